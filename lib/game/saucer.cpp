// saucer.cpp -- the saucer: its timer and gate, size, entry, course, fire and aim, its end
#include "game/rules.h"

#include <algorithm>

namespace game {

namespace {

constexpr int SAUCER_POINTS_LARGE = 200;
constexpr int SAUCER_POINTS_SMALL = 1000;
constexpr int SAUCER_GATE_LIMIT_START = 5;   // before the first wave; one more per wave
constexpr int AIM_LEAD_FRAMES = 32;          // the small saucer aims this far behind itself
constexpr int EDGE_FOLD = 24;                // a random high byte of 24..31: 16..23

// A random vertical speed: down, level (twice as likely) or up.
int pickCourse(Game &g)
{
    static constexpr int COURSES[4] = {-SAUCER_SPEED, 0, 0, SAUCER_SPEED};
    return COURSES[randomByte(g) & 3];
}

// The saucer is gone and the next one comes after the reload.
void endSaucer(Game &g)
{
    g.saucer.state = SaucerState::None;
    g.saucerTimer = g.saucerReload;
}

// The large saucer fires anywhere; the small one aims, with an error that halves from
// 35,000 points.  Its shot inherits the saucer's velocity.
void saucerFires(Game &g)
{
    Saucer &u = g.saucer;
    int dir;
    if (u.small) {
        int error = g.score >= SAUCER_SHARP_AIM_SCORE ? (randomByte(g) & 15) - 8 : (randomByte(g) & 31) - 16;
        dir = saucerAim(g) + error;
    } else {
        dir = randomByte(g);
    }
    fireShot(g.saucerShots, MAX_SAUCER_SHOTS, dir & 255, u.x, u.y, u.vx, u.vy);
}

// A saucer enters flying level from a side edge (random bit) at a random height.  The
// reload drops first, and the size is chosen from the dropped reload.
void launchSaucer(Game &g)
{
    Saucer &u = g.saucer;
    if (g.saucerReload - SAUCER_RELOAD_STEP >= SAUCER_RELOAD_MIN)
        g.saucerReload -= SAUCER_RELOAD_STEP;
    u = Saucer{};
    u.small = saucerIsSmall(g.saucerReload, g.score, randomByte(g));
    g.saucersThisGame += 1;
    u.state = SaucerState::Flying;
    bool fromLeft = (randomByte(g) & 1) == 0;
    u.x = fromLeft ? 0 : WORLD_W - 1;
    u.vx = fromLeft ? SAUCER_SPEED : -SAUCER_SPEED;
    int hi = randomByte(g) & 31;
    u.y = (hi >= EDGE_FOLD ? hi - 8 : hi) << 8;
    u.vy = 0;
    u.fireTimer = SAUCER_LARGE_FIRST_SHOT;
    if (u.small) {
        saucerFires(g);
        u.fireTimer = SAUCER_FIRE_FRAMES;
    }
}

} // namespace

int saucerGateLimit(int wave) { return std::min(SAUCER_GATE_LIMIT_START + wave, SAUCER_GATE_LIMIT_MAX); }

bool saucerMayCome(const Game &g)
{
    if (g.hitTimer == 0)
        return true;
    int n = asteroidsOnField(g);
    return n >= 1 && n < saucerGateLimit(g.wave);
}

bool saucerIsSmall(int reload, int score, int random)
{
    if (reload >= SAUCER_LARGE_RELOAD)
        return false;
    if (score >= SAUCER_ALL_SMALL_SCORE)
        return true;
    return random > reload / 2;
}

int saucerAim(const Game &g)
{
    const Saucer &u = g.saucer;
    int dx = g.ship.x - u.x;
    if (dx > WORLD_W / 2)
        dx -= WORLD_W;
    else if (dx < -WORLD_W / 2)
        dx += WORLD_W;
    int dy = g.ship.y - u.y;
    dx -= AIM_LEAD_FRAMES * u.vx;
    dy -= AIM_LEAD_FRAMES * u.vy;
    return (directionTo(dx, dy) + 1) & 0xFE;
}

// runSaucer: the saucer's step of a frame, after the ship's.  With no saucer, every
// fourth frame of play the hit timer and the saucer timer tick; when the saucer timer has
// run out the gate is tested and the saucer launched, or the test comes again in 18
// ticks.  A flying saucer picks a new course on the frame counter's beat and fires when
// its countdown (which runs only while the ship is in play) ends.
void runSaucer(Game &g)
{
    Saucer &u = g.saucer;
    bool inPlay = shipInPlay(g);
    if (u.state == SaucerState::None) {
        if (!inPlay || !fourthFrame(g))
            return;
        if (g.hitTimer > 0)
            g.hitTimer -= 1;
        if (g.saucerTimer > 0 && --g.saucerTimer > 0)
            return;
        if (saucerMayCome(g))
            launchSaucer(g);
        else
            g.saucerTimer = SAUCER_RETRY_TICKS;
        return;
    }
    if (u.state != SaucerState::Flying)
        return;
    if (frameCounter(g) % SAUCER_COURSE_FRAMES == 0)
        u.vy = pickCourse(g);
    if (inPlay && --u.fireTimer == 0) {
        u.fireTimer = SAUCER_FIRE_FRAMES;
        saucerFires(g);
    }
}

// moveSaucer: the move step for the saucer.  It flies across and leaves at the edge it
// flies towards, wrapping vertically; an explosion runs its 37 frames.
void moveSaucer(Game &g)
{
    Saucer &u = g.saucer;
    if (u.state == SaucerState::Exploding) {
        if (u.timer == 0)
            endSaucer(g);
        else
            u.timer -= 1;
        return;
    }
    if (u.state != SaucerState::Flying)
        return;
    u.x += u.vx;
    if (u.x < 0 || u.x >= WORLD_W) {
        endSaucer(g);
        return;
    }
    u.y = wrapY(u.y + u.vy);
}

// destroySaucer: shot, or rammed by the ship: it explodes and its timer is reloaded.
void destroySaucer(Game &g, bool byPlayer)
{
    g.saucer.state = SaucerState::Exploding;
    g.saucer.timer = EXPLOSION_FRAMES;
    g.saucerTimer = g.saucerReload;
    g.events |= EVENT_SAUCER;
    if (byPlayer) {
        addScore(g, g.saucer.small ? SAUCER_POINTS_SMALL : SAUCER_POINTS_LARGE);
        stats(g).saucers[g.saucer.small ? 1 : 0] += 1;
    }
}

// saucerCrashes: it hit an asteroid and just vanishes; its timer is not reloaded, so
// the next one can come soon.
void saucerCrashes(Game &g) { g.saucer.state = SaucerState::None; }

// removeSaucer: taken away while the next ship waits; its timer is reloaded.
void removeSaucer(Game &g)
{
    if (g.saucer.state != SaucerState::None)
        endSaucer(g);
}

}  // namespace game
