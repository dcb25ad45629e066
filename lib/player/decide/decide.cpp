// decide.cpp -- the decision cycle: prediction, target, aim, then hyperspace and thrust
#include "decide/decide.h"

#include "decide/aim.h"
#include "decide/target.h"
#include "decode/objects.h"
#include "run/run.h"
#include "track/predict.h"

#include <cmath>

int turnLeft = 0;
int turnRight = 0;
int wantFire = 0;
int wantThrust = 0;
int wantHyperspace = 0;

namespace {

constexpr double SHOT_DANGER_DISTANCE = 30;  // a foreign shot this close: jump
constexpr double IMPACT_FACTOR = 0.9;        // next position closer than 0.9 * radius: jump
constexpr double THRUST_X = 512;             // the middle of the screen
constexpr double THRUST_Y = 512;
constexpr double THRUST_MIN_DISTANCE = 100;
constexpr double THRUST_TOLERANCE = 20;      // degrees
constexpr int THRUST_PERIOD = 5;             // frames

// The first foreign shot closer than SHOT_DANGER_DISTANCE to the ship, or false.
bool shotDanger(int count)
{
    for (int i = 0; i < count; ++i) {
        const GameObject &record = objectTable[i];
        if (record.tag != TAG_SHOT || record.fireLock == OWN_SHOT_MARK)
            continue;
        double dx = ship->x - record.x;
        double dy = ship->y - record.y;
        if (std::sqrt(dx * dx + dy * dy) < SHOT_DANGER_DISTANCE)
            return true;
    }
    return false;
}

// True when an asteroid or the UFO will be, one frame ahead, closer to the ship's
// present position than 0.9 of its radius.
bool impactDanger(int count)
{
    for (int i = 0; i < count; ++i) {
        const GameObject &record = objectTable[i];
        if (!isTargetKind(record.tag))
            continue;
        double dx = ship->x - pathPointX(record, 0);
        double dy = ship->y - pathPointY(record, 0);
        if (std::sqrt(dx * dx + dy * dy) < record.radius * IMPACT_FACTOR)
            return true;
    }
    return false;
}

} // namespace

// Called by playFrame once per cycle, after tracking, with the five decision flags
// at 0.  Runs prediction and selection; with a ship, aims at the target (if any) and
// decides hyperspace and thrust.  Leaves its results in the decision flags and in the
// objectTable fields that the called steps write.
void decideActions()
{
    predictPaths();
    selectTarget();
    if (ship == nullptr)
        return;
    if (target != nullptr)
        aimAndFire();
    decideHyperspaceAndThrust();
}

// Called by decideActions with ship set.  Reads objectTable, ship, wantFire,
// FrameCounter and asteroidCount.  Sets wantHyperspace when a foreign shot is close or
// an impact is one frame away; otherwise, unless aiming fired, sets wantThrust every
// fifth frame when the ship is far from the middle and already points there.  Turn and
// fire flags set by aiming stay as they are.
void decideHyperspaceAndThrust()
{
    if (ship == nullptr)
        return;
    int count = tableLength(objectTable);

    if (shotDanger(count)) {
        wantHyperspace = 1;
        return;
    }
    if (impactDanger(count)) {
        wantHyperspace = 1;
        return;
    }
    if (wantFire)
        return;

    double dx = THRUST_X - ship->x;
    double dy = THRUST_Y - ship->y;
    // Not wrapped into -180..180: with the heading just below 180 degrees and the middle
    // just past it, the plain difference is near 360 and the ship does not thrust.
    double offCourse = std::fabs(std::atan2(dy, dx) * DEGREES_PER_RADIAN - ship->heading);
    if (std::sqrt(dx * dx + dy * dy) > THRUST_MIN_DISTANCE && offCourse < THRUST_TOLERANCE &&
        FrameCounter % THRUST_PERIOD == 0 && asteroidCount > 0)
        wantThrust = 1;
}

void clearDecisions() { turnLeft = turnRight = wantFire = wantThrust = wantHyperspace = 0; }

int decisionKeys()
{
    int keys = 0;
    if (turnLeft)
        keys |= KEY_LEFT;
    if (turnRight)
        keys |= KEY_RIGHT;
    if (wantFire)
        keys |= KEY_FIRE;
    if (wantThrust)
        keys |= KEY_THRUST;
    if (wantHyperspace)
        keys |= KEY_HYPERSPACE;
    return keys;
}
