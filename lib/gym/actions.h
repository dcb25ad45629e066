// actions.h -- the actions a learner picks from: the key combinations that make sense
//
// The full action space is the key byte's five buttons themselves (0..31, the link's
// KEY_* bits).  The reduced one leaves out what does nothing more than a smaller
// combination: LEFT and RIGHT together (LEFT wins), hyperspace with anything else (the
// ship is gone at once).  FIRE shoots only when it was not held in the frame before.
#pragma once

#include "wire/wire.h"

#include <iterator>

namespace gym {

constexpr int FULL_ACTIONS = 32;   // every combination of the five button bits

struct Action {
    const char *name;
    int keys;   // KEY_* bits
};

constexpr Action ACTIONS[] = {
    {"NOOP", 0},                                   // 0
    {"FIRE", KEY_FIRE},                            // 1
    {"THRUST", KEY_THRUST},                        // 2
    {"RIGHT", KEY_RIGHT},                          // 3
    {"LEFT", KEY_LEFT},                            // 4
    {"THRUST_FIRE", KEY_THRUST | KEY_FIRE},        // 5
    {"RIGHT_FIRE", KEY_RIGHT | KEY_FIRE},          // 6
    {"LEFT_FIRE", KEY_LEFT | KEY_FIRE},            // 7
    {"THRUST_RIGHT", KEY_THRUST | KEY_RIGHT},      // 8
    {"THRUST_LEFT", KEY_THRUST | KEY_LEFT},        // 9
    {"THRUST_RIGHT_FIRE", KEY_THRUST | KEY_RIGHT | KEY_FIRE},  // 10
    {"THRUST_LEFT_FIRE", KEY_THRUST | KEY_LEFT | KEY_FIRE},    // 11
    {"HYPERSPACE", KEY_HYPERSPACE},                // 12
};
constexpr int ACTION_COUNT = 13;
static_assert(std::size(ACTIONS) == ACTION_COUNT);

// The number of actions: ACTION_COUNT, or FULL_ACTIONS for the full space.
constexpr int actionCount(bool full) { return full ? FULL_ACTIONS : ACTION_COUNT; }

// The button bits of an action in range (actionCount(full) checked by the caller).
constexpr int actionKeys(int action, bool full) { return full ? action : ACTIONS[action].keys; }

} // namespace gym
