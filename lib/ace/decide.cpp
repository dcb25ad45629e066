// decide.cpp -- the choice of action: jump, fire, turn, from what threatens the ship and what a shot meets
#include "ace/decide.h"

#include "ace/aim.h"
#include "ace/rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ace {

using game::MAX_SHIP_SHOTS, game::SMALL, game::TURN_STEP, game::WORLD_H, game::WORLD_W;

int chooseKeys(const AceTracks &tr, const Scene &s, int lastKeys, long long clock)
{
    if (!s.ship)
        return 0;
    const int px = tr.shipX, py = tr.shipY;
    const int dir = middleDirection(tr.dirs);
    const bool fireReady = !(lastKeys & KEY_FIRE);
    int mineInFlight = 0;
    for (int i = 0; i < tr.shotCount; ++i)
        if (tr.shots[i].mine)
            ++mineInFlight;

    // Everything that can be hit, its course, and when it would hit the ship.  Frames in
    // which it cannot come near are left out.
    AceTarget targets[SCENE_MAX_ROCKS + 1];
    AceCourse courses[SCENE_MAX_ROCKS + 1];
    int nt = 0;
    const AceTrack *rocks = currentRocks(tr);
    for (int i = 0; i < tr.rockCount; ++i) {
        const AceTrack &r = rocks[i];
        AceTarget t{r.x, r.y, r.vx, r.vy, r.spread, r.vspread, SHOT_VS_ROCK[r.size], 0, 0, false, i};
        const AceCourse &c = courses[nt] = courseOf(t);
        const int close = closing(c, 0, 0);
        const int reach = 2 * (SHIP_VS_ROCK[r.size] + 8 + c.unsure(THREAT_HORIZON)) + 1;
        for (int m = 1; m <= THREAT_HORIZON;) {
            int tx = c.x(m), ty = c.y(m);
            if (hits(px, py, tx, ty, SHIP_VS_ROCK[r.size] + 8 + c.unsure(m))) {
                t.threat = m;
                break;
            }
            m += framesApart(px, py, tx, ty, reach, close);
        }
        targets[nt++] = t;
    }
    if (tr.saucer) {
        const AceTrack &u = tr.saucerTrack;
        AceTarget t{u.x, u.y, u.vx, u.vy, u.spread, u.vspread, SHOT_VS_SAUCER[u.size], 0, 0, true, -1};
        const AceCourse &c = courses[nt] = courseOf(t);
        const int close = closing(c, 0, 0);
        const int reach = 2 * (SAUCER_VS_SHIP[u.size] + 16 + c.vs2 * THREAT_HORIZON / 4) + 1;
        for (int m = 1; m <= THREAT_HORIZON && m < c.end;) {
            int tx = c.x(m), ty = c.y(m);
            if (hits(px, py, tx, ty, SAUCER_VS_SHIP[u.size] + 16 + c.vs2 * m / 4)) {
                t.threat = m;
                break;
            }
            m += framesApart(px, py, tx, ty, reach, close);
        }
        targets[nt++] = t;
    }

    // Our shots in flight: which target each will take, and when (the first meeting; at
    // the same frame the target listed first).
    int claimedAt[SCENE_MAX_ROCKS + 1];
    std::fill(claimedAt, claimedAt + nt, 0);
    for (int i = 0; i < tr.shotCount; ++i) {
        const AceShot &sh = tr.shots[i];
        if (!sh.mine)
            continue;
        int left = std::min(sh.life - static_cast<int>(clock - sh.born), ACE_PATH_FRAMES - 1);
        int first = left + 1, hit = -1;
        for (int t = 0; t < nt; ++t) {
            if (claimedAt[t] != 0)
                continue;
            const AceCourse &c = courses[t];
            const int radius = targets[t].radius - 6;
            const int close = closing(c, 2 * sh.vx, 2 * sh.vy);
            for (int m = 1; m < first && m < c.end;) {
                int sx = wrapNear(roundHalfAway(sh.x + sh.vx * m), WORLD_W);
                int sy = wrapNear(roundHalfAway(sh.y + sh.vy * m), WORLD_H);
                int tx = c.x(m), ty = c.y(m);
                if (hits(sx, sy, tx, ty, radius)) {
                    first = m;
                    hit = t;
                    break;
                }
                m += framesApart(sx, sy, tx, ty, 2 * radius + 1, close);
            }
        }
        if (hit >= 0)
            claimedAt[hit] = first;
    }

    // The danger that only a jump escapes: something hits the ship next frame and no
    // shot of ours takes it first; the saucer's shots.
    bool jump = false;
    for (int t = 0; t < nt; ++t)
        if (targets[t].threat == 1 && !(claimedAt[t] > 0 && claimedAt[t] <= 1))
            jump = true;
    for (int i = 0; i < tr.shotCount && !jump; ++i) {
        const AceShot &sh = tr.shots[i];
        if (sh.mine || !sh.velocityKnown)
            continue;
        int sx = wrap(static_cast<int>(std::lround(sh.x + sh.vx)), WORLD_W);
        int sy = wrap(static_cast<int>(std::lround(sh.y + sh.vy)), WORLD_H);
        if (hits(px, py, sx, sy, SHOT_VS_SHIP + 8))
            jump = true;
    }
    if (jump)
        return KEY_HYPERSPACE;

    // Worth: the saucer first, then what threatens the ship, then the rest, small ones
    // (which leave nothing behind) a little before the others.
    for (int t = 0; t < nt; ++t) {
        AceTarget &g = targets[t];
        if (claimedAt[t] > 0 && (g.threat == 0 || claimedAt[t] <= g.threat))
            g.cost = -1;   // taken care of
        else if (g.saucer)
            g.cost = tr.saucerTrack.size ? -600 : -400;
        else if (g.threat > 0)
            g.cost = -300 + 3 * g.threat;
        else
            g.cost = rocks[g.index].size == SMALL ? -10 : 0;
    }

    // For every target the earliest meeting of a shot and it: turn k frames (left or
    // right), fire, fly j frames.
    // The targets by worth, nearest first among equals: a target is searched only for
    // meetings that could still beat the best one found before it.
    int bestTarget = -1, bestK = 0, bestTurn = 0;
    double bestCost = 1e18;
    int order[SCENE_MAX_ROCKS + 1];
    double near[SCENE_MAX_ROCKS + 1];
    for (int t = 0; t < nt; ++t) {
        order[t] = t;
        double dx = unwrapNear(targets[t].x, static_cast<double>(px), WORLD_W) - px;
        double dy = unwrapNear(targets[t].y, static_cast<double>(py), WORLD_H) - py;
        near[t] = dx * dx + dy * dy;
    }
    std::sort(order, order + nt, [&](int a, int b) {
        return targets[a].cost != targets[b].cost ? targets[a].cost < targets[b].cost : near[a] < near[b];
    });
    for (int o = 0; o < nt; ++o) {
        int t = order[o];
        const AceTarget &g = targets[t];
        if (g.cost == -1)
            continue;
        int hitBest = SHOT_FRAMES_MAX + MAX_TURN_FRAMES + 1;
        if (bestTarget >= 0)
            hitBest = std::min(hitBest, static_cast<int>(std::ceil(bestCost - g.cost)));
        int kBest = -1, turnBest = 0;
        earliestMeeting(courses[t], px, py, dir, fireReady && mineInFlight < MAX_SHIP_SHOTS, clock, &hitBest, &kBest,
                        &turnBest);
        if (kBest < 0)
            continue;
        if (g.threat > 0 && hitBest > g.threat && !g.saucer)
            continue;   // too late to save the ship this way
        double cost = g.cost + hitBest;
        if (cost < bestCost) {
            bestCost = cost;
            bestTarget = t;
            bestK = kBest;
            bestTurn = turnBest;
        }
    }

    // Whether a shot fired now, in the present direction, meets any target on the way.
    bool fireNowHits = false;
    if (bestTarget >= 0 && bestK > 0 && fireReady && mineInFlight < MAX_SHIP_SHOTS - 1) {
        int sx0, sy0, vx, vy;
        shotStart(px, py, dir, &sx0, &sy0, &vx, &vy);
        int life = lifeOfShot(clock + 1);
        for (int t = 0; t < nt && !fireNowHits; ++t) {
            if (targets[t].cost == -1)
                continue;
            const AceCourse &c = courses[t];
            const int close = closing(c, 2 * vx, 2 * vy);
            for (int j = 1; j <= life && j < c.end;) {
                int sx = wrapNear(sx0 + (j - 1) * vx, WORLD_W), sy = wrapNear(sy0 + (j - 1) * vy, WORLD_H);
                int tx = c.x(j), ty = c.y(j), tr = c.r(j);
                if (hits(sx, sy, tx, ty, tr)) {
                    fireNowHits = true;
                    break;
                }
                j += framesApart(sx, sy, tx, ty, 2 * tr + 1, close);
            }
        }
    }

    int keys = 0;
    if (bestTarget >= 0) {
        if (bestK == 0) {
            keys |= KEY_FIRE;
        } else {
            keys |= bestTurn > 0 ? KEY_LEFT : KEY_RIGHT;
            // A shot on the way costs nothing while another stays free for the main aim.
            if (fireNowHits)
                keys |= KEY_FIRE;
        }
    } else {
        // Nothing to shoot: face along x, where saucers come in.
        int toZero = dir <= 128 ? -dir : 256 - dir;
        int toHalf = 128 - dir;
        int turn = std::abs(toZero) < std::abs(toHalf) ? toZero : toHalf;
        if (turn >= TURN_STEP)
            keys |= KEY_LEFT;
        else if (turn <= -TURN_STEP)
            keys |= KEY_RIGHT;
    }
    return keys;
}

}  // namespace ace
