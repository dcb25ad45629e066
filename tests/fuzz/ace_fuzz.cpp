// ace_fuzz.cpp -- libFuzzer target: sequences of frames through the ace (ace::AcePlayer)
//
// The ace reads frames from the network and, through the Python module, from anyone's
// code: every byte pattern must leave it sound.  One input is a run of frames (1026 bytes
// each) played from a fresh AcePlayer, so that what the tracks carry from frame to frame is
// exercised; a short last piece is played as it is, a frame of the wrong length.  The seed
// corpus (corpus/ace_fuzz, written by make_ace_corpus) is real play: runs of frames of a
// seeded game the ace plays, so that mutations start from fields the ace really follows.
#include "ace/ace.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using ace::AcePlayer, ace::SCENE_MAX_ROCKS, ace::SCENE_MAX_SHOTS;

namespace {

constexpr int ACE_KEYS = KEY_HYPERSPACE | KEY_FIRE | KEY_THRUST | KEY_RIGHT | KEY_LEFT;

// What the ace promises whatever it was shown: keys among its own, a direction, its
// tables within their sizes, its ship where a LABS can put it (a frame may draw it off the
// playfield, below screen y 128 or above 895: the ace believes what is drawn).
void check(const AcePlayer &a, int keys)
{
    if ((keys & ~ACE_KEYS) != 0)
        __builtin_trap();
    if (a.direction() < 0 || a.direction() > 255)
        __builtin_trap();
    const ace::AceTracks &t = a.tracks();
    if (t.rockCount < 0 || t.rockCount > SCENE_MAX_ROCKS || t.shotCount < 0 || t.shotCount > SCENE_MAX_SHOTS)
        __builtin_trap();
    if (t.shipX < 0 || t.shipX >= game::WORLD_W || t.shipY < 8 * -128 || t.shipY >= 8 * (1024 - 128))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto a = std::make_unique<AcePlayer>();
    for (std::size_t at = 0; at < size; at += FRAME_SIZE) {
        std::size_t n = size - at < static_cast<std::size_t>(FRAME_SIZE) ? size - at : FRAME_SIZE;
        // A buffer of exactly the piece's length: a read past it is the sanitizer's to see.
        std::vector<unsigned char> frame(data + at, data + at + n);
        int keys = a->play(frame.data(), static_cast<int>(n));
        check(*a, keys);
    }
    return 0;
}
