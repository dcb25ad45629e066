// rom.h -- the vector ROM's subroutine addresses that a frame's display list calls
//
// A display list names asteroids, the saucer, explosions, the reserve ships, the
// copyright line and every character only by the address of a subroutine (JSRL) in the
// machine's vector ROM.  The one map of them: the game server draws its frames with them
// (lib/game), the player's decoder tells objects and digits by them (src/decode), and the
// tests' display-list assembler calls them.
#pragma once

constexpr int ROM_ASTEROIDS[4] = {0x8F3, 0x8FF, 0x90D, 0x91A};   // the four asteroid shapes
constexpr int ROM_EXPLOSIONS[4] = {0x880, 0x896, 0x8B5, 0x8D0};  // growing
constexpr int ROM_SAUCER = 0x929;
constexpr int ROM_COPYRIGHT = 0x852;   // called bare: it places itself (its own LABS)
constexpr int ROM_RESERVE_SHIP = 0xA6D;
constexpr int ROM_CHAR_SPACE = 0xB2C;
constexpr int ROM_CHAR_DIGITS[10] = {0xADD, 0xB2E, 0xB32, 0xB3A, 0xB41, 0xB48, 0xB4F, 0xB56, 0xB5B, 0xB63};
constexpr int ROM_CHAR_LETTER_A = 0xA78;  // the server's letters: A, then every fourth word up to Z
