// aim.h -- aiming and fire control, and ShotTab, the ship's 87 orientations
#pragma once

#include <cstdint>

struct GameObject;

constexpr int SHOT_DIRECTIONS = 87;
constexpr int SHOT_STEPS = 8;

struct ShotTabEntry {
    double facingX;        // the ship's facing vector in this orientation
    double facingY;
    double facingAngle;    // its heading, to the hundredth of a degree
    double shotAngle;      // direction of a shot's flight; computed at start-up
    std::int32_t offsetX;  // about 18 to 24 units along the entry's direction
    std::int32_t offsetY;
    std::int32_t shotSteps[SHOT_STEPS][2];  // a shot's movement in eight frames
};

// The ship's SHOT_DIRECTIONS orientations, constant but for shotAngle; its definition
// checks the count.
extern ShotTabEntry ShotTab[];

// Fills in every shotAngle and, with a trace file open, lists the table.  Once at start-up.
void computeShotTab();

// The frame of the target's predicted path that the ship aims at: its distance from the
// ship / 8.9 frames ahead, modulo the path's length.
int aimLead(const GameObject &ship, const GameObject &target);

// Turns towards the target's predicted position or fires when aligned, locking the
// target.  Called by the decision cycle with a ship and a target.
void aimAndFire();
