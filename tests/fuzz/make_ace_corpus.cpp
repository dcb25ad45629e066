// make_ace_corpus.cpp -- writes the ace fuzzer's seed corpus: runs of frames of real play
//
//     build-asan/tests/fuzz/make_ace_corpus tests/fuzz/corpus/ace_fuzz
//
// The ace plays seeded games of the model; at a few moments of each (a wave's start, a full
// field, a saucer on it, the ship's debris) the next 8 frames are written as one input.
#include "ace/ace.h"
#include "fuzz/corpus_file.h"
#include "game/game.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using ace::AcePlayer;
using game::Game, game::gameDraw, game::gameInit, game::gameStep;

namespace {

constexpr int KEY_ALWAYS = 0x40;
constexpr int RUN_FRAMES = 8;

struct Moment {
    int seed;
    int frame;   // the first frame of the run
};

// Moments of seeds 21 and 7: the first wave, a full field, saucers, a lost ship, late play.
const Moment MOMENTS[] = {
    {21, 40}, {21, 700}, {21, 2240}, {21, 2300}, {21, 5000}, {21, 9000}, {7, 300}, {7, 3000}, {7, 12000},
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ace_corpus DIRECTORY\n");
        return 1;
    }
    for (const Moment &m : MOMENTS) {
        auto g = std::make_unique<Game>();
        gameInit(*g, m.seed);
        AcePlayer a;
        int keys = 0;
        unsigned char packet[FRAME_SIZE];
        std::vector<unsigned char> run;
        for (int i = 0; i < m.frame + RUN_FRAMES; ++i) {
            gameStep(*g, KEY_ALWAYS | keys);
            gameDraw(*g, packet);
            keys = a.play(packet, FRAME_SIZE);
            if (i >= m.frame)
                run.insert(run.end(), packet, packet + FRAME_SIZE);
        }
        std::string path = std::string(argv[1]) + "/seed" + std::to_string(m.seed) + "_frame" + std::to_string(m.frame);
        if (!writeCorpusFile(path, run)) {
            std::fprintf(stderr, "make_ace_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
