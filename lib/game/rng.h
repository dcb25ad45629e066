// rng.h -- a small seeded generator for the tools around the game (the arena's players)
//
// The game itself draws from the arcade's shift register (random.h).  This one is
// Marsaglia's xorshift32 (shifts 13,
// 17, 5; period 2^32 - 1), started from the seed through one multiply-and-add so that
// small seeds (0, 1, 2 ...) still give unrelated games and the state is never 0.  Ranges
// are taken by multiplying into 64 bits and keeping the high word, which needs no
// division and is exact integer arithmetic everywhere: a seed reproduces a game.
#pragma once

#include <cstdint>

namespace game {

struct Rng {
    std::uint32_t state;
};

// The generator for a seed; never in the all-zero state.
inline Rng rngSeeded(std::uint32_t seed)
{
    std::uint32_t s = seed * 0x9E3779B9u + 0x7F4A7C15u;
    return Rng{s != 0 ? s : 0x6D2B79F5u};
}

// The next 32 random bits.
inline std::uint32_t rngNext(Rng &r)
{
    std::uint32_t x = r.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    r.state = x;
    return x;
}

}  // namespace game
