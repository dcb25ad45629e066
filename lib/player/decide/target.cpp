// target.cpp -- target selection: the ship, every object's distance and turn cost, one target
#include "decide/target.h"

#include <cmath>

GameObject *ship = nullptr;
GameObject *target = nullptr;

namespace {

constexpr double TURN_COST_FACTOR = 0.25;  // degrees to turnCost units
constexpr int LOOK_AHEAD_DIVISOR = 8;      // distance / 8 frames: where the turn is measured to
constexpr int COLLISION_WINDOW = 127;      // a collision further off than this is not urgent
constexpr int UFO_NEAR_RANGE = 256;
constexpr int TURN_WEIGHT = 30;            // one turnCost unit is worth 30 units of distance
constexpr int COLLISION_START_SCORE = 99999;
constexpr int AIM_START_SCORE = 999999;

bool isCandidate(const GameObject &record) { return record.tag != TAG_SHOT && record.tag != TAG_SHIP; }

// distance and turnCost of every record, measured from the ship's present position to
// the record's present position and to its predicted position distance/8 frames ahead.
void measureRecords(int count)
{
    for (int i = 0; i < count; ++i) {
        GameObject &record = objectTable[i];
        double dx = ship->x - record.x;
        double dy = ship->y - record.y;
        record.distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));

        int ahead = (record.distance / LOOK_AHEAD_DIVISOR) % PATH_LENGTH;
        double error = headingErrorTo(record, ahead);
        record.turnCost = static_cast<int>(std::fabs(error) * TURN_COST_FACTOR);
    }
}

// The colliding candidate cheapest by turnCost + kolt, or null.  Only that one is judged
// against the window and its lock: a runner-up is never tried.
GameObject *chooseCollision(int count)
{
    GameObject *best = nullptr;
    int bestScore = COLLISION_START_SCORE;
    for (int i = 0; i < count; ++i) {
        GameObject &record = objectTable[i];
        if (!isCandidate(record) || record.kolf == 0)
            continue;
        int score = record.turnCost + record.kolt;
        if (score < bestScore) {
            bestScore = score;
            best = &record;
        }
    }
    if (best == nullptr || best->kolt < 1 || best->kolt > COLLISION_WINDOW || best->fireLock != 0)
        return nullptr;
    return best;
}

// The first unlocked UFO record closer than UFO_NEAR_RANGE, or null.
GameObject *chooseNearUfo(int count)
{
    for (int i = 0; i < count; ++i) {
        GameObject &record = objectTable[i];
        if (record.tag == TAG_UFO && record.fireLock == 0 && record.distance < UFO_NEAR_RANGE)
            return &record;
    }
    return nullptr;
}

// The last unlocked UFO record at any distance, or null.
GameObject *chooseAnyUfo(int count)
{
    GameObject *last = nullptr;
    for (int i = 0; i < count; ++i) {
        GameObject &record = objectTable[i];
        if (record.tag == TAG_UFO && record.fireLock == 0)
            last = &record;
    }
    return last;
}

// The unlocked candidate with the smallest distance + 30 * turnCost, or null.
GameObject *chooseBestAim(int count)
{
    GameObject *best = nullptr;
    int bestScore = AIM_START_SCORE;
    for (int i = 0; i < count; ++i) {
        GameObject &record = objectTable[i];
        if (!isCandidate(record) || record.fireLock != 0)
            continue;
        int score = record.distance + TURN_WEIGHT * record.turnCost;
        if (score < bestScore) {
            bestScore = score;
            best = &record;
        }
    }
    return best;
}

} // namespace

// Reads ship; called by measureRecords and aimAndFire with ship set.
double headingErrorTo(const GameObject &r, int ahead)
{
    double direction = std::atan2(pathPointY(r, ahead) - ship->y, pathPointX(r, ahead) - ship->x) * DEGREES_PER_RADIAN;
    double error = ship->heading - direction;
    if (error < -180)
        error += 360;
    if (error > 180)
        error -= 360;
    return error;
}

// Called by decideActions after predictPaths, whose kolf, kolt, fire-lock countdown and
// paths it relies on.  Sets ship to the first "SHIP" record and target to the record
// chosen by the cascade (collision, near UFO, any UFO, best aim), each null when there
// is none; writes distance and turnCost of every record when there is a ship.
void selectTarget()
{
    ship = nullptr;
    target = nullptr;

    int count = tableLength(objectTable);
    for (int i = 0; i < count && ship == nullptr; ++i)
        if (objectTable[i].tag == TAG_SHIP)
            ship = &objectTable[i];
    if (ship == nullptr)
        return;

    measureRecords(count);

    target = chooseCollision(count);
    if (target == nullptr)
        target = chooseNearUfo(count);
    if (target == nullptr)
        target = chooseAnyUfo(count);
    if (target == nullptr)
        target = chooseBestAim(count);
}
