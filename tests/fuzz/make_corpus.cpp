// make_corpus.cpp -- writes the fuzzer's seed corpus: valid frames built with the assembler
//
//     build-asan/tests/fuzz/make_corpus tests/fuzz/corpus/frame_fuzz
//
// Each file is one input of frame_fuzz: one or more 1026-byte frames.  A spare byte of 1
// makes the fuzz target trace that frame.
#include "fuzz/corpus_file.h"
#include "support/dvg.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> frames(const std::vector<DisplayList> &lists)
{
    std::vector<unsigned char> bytes;
    for (const DisplayList &l : lists)
        bytes.insert(bytes.end(), l.bytes().begin(), l.bytes().end());
    return bytes;
}

// The ship, a UFO, shots and asteroids: 64 records.
DisplayList busy(int number, int shift)
{
    DisplayList list;
    list.frameNumber(number).ship(512 + shift, 512, 3, 2).ufo(1006, 10 + shift, 15);
    for (int i = 0; i < 8; ++i)
        list.shot(20 + 120 * i + shift, 40 + 7 * i);
    for (int i = 0; i < 50; ++i)
        list.asteroid(17 * i + 5 + shift, 1000 - 19 * i, i % 3 == 0 ? 0 : i % 3 == 1 ? 15 : 14, 1 + i % 4);
    return list.halt();
}

bool write(const std::string &dir, const char *name, const std::vector<unsigned char> &bytes)
{
    return writeCorpusFile(dir + "/" + name, bytes);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus DIRECTORY\n");
        // A usage error exits with 2 and a failed write with 1, so a caller can tell the two
        // apart.
        return 2;
    }
    const std::string dir = argv[1];

    DisplayList empty;
    empty.halt();
    DisplayList traced = busy(1, 0);
    // The spare byte is set on a copy of busy(1, 0), so the "busy" and "busy_traced" inputs differ
    // only in that byte.
    traced.spare(1);
    DisplayList game1, game2, game3;
    // Across game1 to game3 the asteroids drift by one or two units, a shot appears and then a
    // UFO, so tracking that carries from frame to frame has movement to follow.
    game1.frameNumber(1).ship(500, 500, -2, 3).asteroid(100, 100, 0, 1).asteroid(800, 300, 15, 3).halt();
    game2.frameNumber(2).ship(500, 500, -2, 3).asteroid(101, 102, 0, 1).asteroid(798, 301, 15, 3).shot(490, 510).halt();
    game3.frameNumber(3).ship(500, 500, -1, 3).asteroid(102, 104, 0, 1).asteroid(796, 302, 15, 3).shot(480, 520)
        .ufo(1010, 600, 0).halt();
    DisplayList edges;
    // These records sit at the screen's corners, mixed with short vectors, a return, character
    // calls and a call to an arbitrary address.
    edges.ufo(1010, 500, 15).ufo(3, 1020, 0).asteroid(1023, 0, 14, 2).svec(3, -3, 3, 7).svec(1, 2, -1, 2).rts()
        .jsrl(DVG_CHAR_0).jsrl(DVG_CHAR_SPACE).jsrl(0x123).halt();
    DisplayList loop;
    // This list ends in a jump to word 1 instead of a halt.
    loop.asteroid(9, 9, 15, 4).jmpl(1);
    DisplayList noHalt;
    // No halt is ever added here: the list ends on raw words, a frame number and a spare byte.
    noHalt.labs(1, 2, 3).at(0x1FF).raw(0xA1E0).frameNumber(0x90).spare(0x31);

    // The && chain stops at the first write that fails, so no later file is attempted.
    bool ok = write(dir, "empty", frames({empty})) && write(dir, "busy", frames({busy(1, 0)})) &&
              write(dir, "busy_traced", frames({traced})) &&
              write(dir, "busy_moving", frames({busy(1, 0), busy(2, 3), busy(3, 6)})) &&
              write(dir, "game", frames({game1, game2, game3})) && write(dir, "edges", frames({edges})) &&
              write(dir, "loop", frames({loop})) && write(dir, "no_halt", frames({noHalt}));
    if (!ok) {
        std::fprintf(stderr, "make_corpus: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
