// random.h -- the arcade's random numbers: a 16-bit shift register, seeded from the run's seed
//
// Each step shifts the register left; the new bit 0 is the old bit 14 XOR the old bit 0,
// and a register that comes out all zero is set to 1.  A draw returns the low byte; the
// frame steps it once more on its own, so the numbers a rule sees depend on the frame as
// on the arcade machine.  The whole state is 16 bits: a seed reproduces a game exactly.
//
// Bit 15 of the state never reaches a number: the step shifts it out before anything
// reads it.  Two states that differ only in bit 15 play the same game, so there are
// RANDOM16_GAMES different games, and many seeds share one (random16Game says which).
#pragma once

#include <cstdint>

namespace game {

// Different games the register can start: its states with bit 15 left out.
constexpr int RANDOM16_GAMES = 1 << 15;

struct Random16 {
    std::uint16_t state;
};

// The register for a run's seed: the seed's bits folded into 16, never all zero.
inline Random16 random16Seeded(std::uint32_t seed)
{
    std::uint32_t s = seed * 0x9E3779B9u + 0x7F4A7C15u;
    std::uint16_t r = static_cast<std::uint16_t>((s >> 16) ^ (s & 0xFFFF));
    return Random16{r != 0 ? r : static_cast<std::uint16_t>(1)};
}

// Steps the register once; returns its new low byte.
inline int random16Byte(Random16 &r)
{
    unsigned v = r.state;
    unsigned bit = ((v >> 14) ^ v) & 1;
    v = ((v << 1) | bit) & 0xFFFF;
    if (v == 0)
        v = 1;
    r.state = static_cast<std::uint16_t>(v);
    return static_cast<int>(v & 0xFF);
}

// The game a seed starts, 0 .. RANDOM16_GAMES-1: two seeds with the same number play the
// same game, frame for frame and key for key.
inline int random16Game(std::uint32_t seed) { return random16Seeded(seed).state & (RANDOM16_GAMES - 1); }

}  // namespace game
