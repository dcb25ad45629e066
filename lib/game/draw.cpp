// draw.cpp -- the display list of one frame, as the arcade machine's vector generator reads it
#include "game/game.h"
#include "game/shapes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace game {

namespace {

// The vector ROM's subroutines are called by their addresses in game/shapes.h.
constexpr int EXPLOSION_SCALES[4] = {14, 15, 0, 1};   // growing
constexpr int MAX_RESERVE_DRAWN = 20;

constexpr int OP_LABS = 0xA;
constexpr int OP_HALT_WORD = 0xB0B0;
constexpr int OP_JSRL = 0xC;
constexpr int SHIP_PAIR_OP = 6;     // the outline's two vectors through the nose
constexpr int SHIP_MOVE_OP = 4;     // the dark move from the centre
constexpr int SHIP_EDGE_OP = 5;     // the outline's other vectors and the flame
constexpr int SHIP_SCALE = 14;
constexpr int SHIP_BRIGHT = 12;
constexpr int DEBRIS_OP = 7;
constexpr int SHOT_SCALE = 0;

// The ship's 17 drawn orientations of the first quarter turn, in quarter screen units:
// nose, rear left, rear right, notch left, notch right, flame tip.  Orientation s faces
// s * 4 direction steps; the nose is the facing vector the player knows, the rest is our
// own outline rotated and rounded.
struct ShipShape {
    int p[6][2];
};
constexpr int NOSE = 0, REAR_L = 1, REAR_R = 2, NOTCH_L = 3, NOTCH_R = 4, FLAME_TIP = 5;
constexpr int SHIP_ORIENTATIONS = 17;
constexpr ShipShape SHIP_SHAPES[SHIP_ORIENTATIONS] = {
    {{{56, 0}, {-40, 32}, {-40, -32}, {-22, 20}, {-22, -20}, {-52, 0}}},      //  0
    {{{57, 6}, {-43, 28}, {-37, -36}, {-24, 18}, {-20, -22}, {-52, -5}}},     //  1
    {{{55, 11}, {-45, 24}, {-33, -39}, {-25, 15}, {-18, -24}, {-51, -10}}},   //  2
    {{{54, 17}, {-48, 19}, {-29, -42}, {-27, 13}, {-15, -26}, {-50, -15}}},   //  3
    {{{52, 22}, {-49, 14}, {-25, -45}, {-28, 10}, {-13, -27}, {-48, -20}}},   //  4
    {{{49, 27}, {-50, 9}, {-20, -47}, {-29, 7}, {-10, -28}, {-46, -25}}},     //  5
    {{{47, 31}, {-51, 4}, {-15, -49}, {-29, 4}, {-7, -29}, {-43, -29}}},      //  6
    {{{44, 35}, {-51, -1}, {-11, -50}, {-30, 2}, {-4, -29}, {-40, -33}}},     //  7
    {{{39, 40}, {-51, -6}, {-6, -51}, {-30, -1}, {-1, -30}, {-37, -37}}},     //  8
    {{{35, 43}, {-50, -11}, {-1, -51}, {-29, -4}, {2, -30}, {-33, -40}}},     //  9
    {{{31, 47}, {-49, -15}, {4, -51}, {-29, -7}, {4, -29}, {-29, -43}}},      // 10
    {{{26, 49}, {-47, -20}, {9, -50}, {-28, -10}, {7, -29}, {-25, -46}}},     // 11
    {{{21, 51}, {-45, -25}, {14, -49}, {-27, -13}, {10, -28}, {-20, -48}}},   // 12
    {{{15, 53}, {-42, -29}, {19, -48}, {-26, -15}, {13, -27}, {-15, -50}}},   // 13
    {{{11, 54}, {-39, -33}, {24, -45}, {-24, -18}, {15, -25}, {-10, -51}}},   // 14
    {{{6, 56}, {-36, -37}, {28, -43}, {-22, -20}, {18, -24}, {-5, -52}}},     // 15
    {{{0, 56}, {-32, -40}, {32, -40}, {-20, -22}, {20, -22}, {0, -52}}},      // 16
};
static_assert(std::size(SHIP_SHAPES) == SHIP_ORIENTATIONS);

// The drawn orientation of a direction: fold it into the first quarter (mirroring in y
// from 128 on, then in x from 64 on), a quarter's 17 shapes a fourth of it.
struct FoldedShip {
    const ShipShape *shape;
    int mx, my;  // 1 or -1: how to mirror the shape back
};

FoldedShip foldShip(int dir)
{
    int fold = dir & 255;
    int mx = 1, my = 1;
    if (fold >= 128) {
        fold = 256 - fold;
        my = -1;
    }
    if (fold >= 64) {
        fold = 128 - fold;
        mx = -1;
    }
    return {&SHIP_SHAPES[fold / 4], mx, my};
}

// The ship's debris: six pieces flying out from where it was hit, in quarter units.
constexpr int DEBRIS_PIECES = 6;
constexpr int DEBRIS_HEADING[DEBRIS_PIECES][2] = {{4, 0}, {2, 3}, {-2, 3}, {-4, 0}, {-2, -3}, {2, -3}};
constexpr int DEBRIS_PIECE[DEBRIS_PIECES][2] = {{8, 4}, {-4, 8}, {-8, -2}, {6, -6}, {2, 8}, {-6, -4}};
constexpr int DEBRIS_REACH = 96;   // frames until the pieces stop, 24 units out

// Words of the list being written; never past the word before the last, which is
// kept for HALT.
struct ListWriter {
    unsigned char *packet;
    int word;

    void put(int w)
    {
        if (word >= LIST_WORDS - 1)
            return;
        packet[2 * word] = static_cast<unsigned char>(w & 0xFF);
        packet[2 * word + 1] = static_cast<unsigned char>((w >> 8) & 0xFF);
        word += 1;
    }
    // Room for n more words and the closing LABS and HALT.
    bool room(int n) const { return word + n + 3 <= LIST_WORDS - 1; }
};

void labs(ListWriter &w, int sx, int sy, int scale)
{
    w.put(OP_LABS << 12 | (sy & 0x3FF));
    w.put((scale & 15) << 12 | (sx & 0x3FF));
}

// A long vector; dx, dy are raw magnitudes (the generator divides them by its scale).
void vctr(ListWriter &w, int op, int dx, int dy, int bright)
{
    w.put(op << 12 | (dy < 0 ? 0x400 : 0) | std::min(std::abs(dy), 0x3FF));
    w.put(bright << 12 | (dx < 0 ? 0x400 : 0) | std::min(std::abs(dx), 0x3FF));
}

// The blank zero-length vector that follows a LABS: its opcode matches the scale.
void blank(ListWriter &w, int scale) { vctr(w, (7 - scale) & 15, 0, 0, 0); }

// The blanks of the text and the scores, whose opcodes do not follow their scales.
constexpr int TEXT_BLANK_OP = 7;
constexpr int HIGH_SCORE_BLANK_OP = 5;
void blankOp(ListWriter &w, int op) { vctr(w, op, 0, 0, 0); }

void jsrl(ListWriter &w, int address) { w.put(OP_JSRL << 12 | (address & 0xFFF)); }

int screenX(int x) { return x / 8; }
int screenY(int y) { return y / 8 + 128; }

void text(ListWriter &w, int sx, int sy, const char *s)
{
    labs(w, sx, sy, 1);
    blankOp(w, TEXT_BLANK_OP);
    for (; *s != '\0'; ++s) {
        if (*s >= '0' && *s <= '9')
            jsrl(w, ROM_CHAR_DIGITS[*s - '0']);
        else if (*s >= 'A' && *s <= 'Z')
            jsrl(w, ROM_CHAR_LETTER_A + 4 * (*s - 'A'));
        else
            jsrl(w, ROM_CHAR_SPACE);
    }
}

// Five digits: the score in tens with leading zeros blank, then the fixed last 0.
void score(ListWriter &w, int sx, int sy, int scale, int blank, int value)
{
    labs(w, sx, sy, scale);
    blankOp(w, blank);
    int tens = (value % 100000) / 10;
    int digits[4] = {tens / 1000, tens / 100 % 10, tens / 10 % 10, tens % 10};
    bool leading = true;
    for (int i = 0; i < 4; ++i) {
        leading = leading && digits[i] == 0 && i < 3;
        jsrl(w, leading ? ROM_CHAR_SPACE : ROM_CHAR_DIGITS[digits[i]]);
    }
    jsrl(w, ROM_CHAR_DIGITS[0]);
}

void shot(ListWriter &w, const Shot &s)
{
    if (!s.used || !w.room(6))
        return;
    labs(w, screenX(s.x), screenY(s.y), SHOT_SCALE);
    blank(w, SHOT_SCALE);
    vctr(w, 7, 0, 0, 15);
}

void explosion(ListWriter &w, int x, int y, int timer)
{
    if (!w.room(5))
        return;
    int stage = (EXPLOSION_FRAMES - timer) * 4 / EXPLOSION_FRAMES;
    stage = std::clamp(stage, 0, 3);
    labs(w, screenX(x), screenY(y), EXPLOSION_SCALES[stage]);
    blank(w, EXPLOSION_SCALES[stage]);
    jsrl(w, ROM_EXPLOSIONS[stage]);
}

// Chains long vectors through points given in quarter units, from the beam's place.
struct Pen {
    ListWriter &w;
    int op;
    int rawPerQuarter;
    int qx = 0, qy = 0;   // where the beam is, relative to the LABS

    void to(int x, int y, int bright)
    {
        vctr(w, op, (x - qx) * rawPerQuarter, (y - qy) * rawPerQuarter, bright);
        qx = x;
        qy = y;
    }
};

// The outline: a dark move from the centre to the left notch, the notch and the right
// rear edge, then the two vectors of opcode 6 (the first ending at the nose), and the
// closing vector back to the left notch; the flame's two vectors follow while THRUST is
// held and bit 2 of the frame counter is set.  Raw magnitudes per quarter unit at scale
// 14: opcode 4 32, opcode 5 16, opcode 6 8.
void ship(ListWriter &w, const Game &g)
{
    const Ship &s = g.ship;
    if (s.state != ShipState::Alive || !w.room(20))
        return;
    FoldedShip folded = foldShip(s.dir);
    const ShipShape &shape = *folded.shape;
    int mx = folded.mx, my = folded.my;
    Pen pen{w, 0, 0};
    auto at = [&](int i, int op, int rawPerQuarter, int bright) {
        pen.op = op;
        pen.rawPerQuarter = rawPerQuarter;
        pen.to(mx * shape.p[i][0], my * shape.p[i][1], bright);
    };

    labs(w, screenX(s.x), screenY(s.y), SHIP_SCALE);
    blank(w, SHIP_SCALE);
    at(NOTCH_L, SHIP_MOVE_OP, 32, 0);
    at(NOTCH_R, SHIP_EDGE_OP, 16, SHIP_BRIGHT);
    at(REAR_R, SHIP_EDGE_OP, 16, SHIP_BRIGHT);
    at(NOSE, SHIP_PAIR_OP, 8, SHIP_BRIGHT);
    at(REAR_L, SHIP_PAIR_OP, 8, SHIP_BRIGHT);
    at(NOTCH_L, SHIP_EDGE_OP, 16, SHIP_BRIGHT);
    if (s.thrusting && (g.framesPlayed & 4) != 0) {
        at(FLAME_TIP, SHIP_EDGE_OP, 16, SHIP_BRIGHT);
        at(NOTCH_R, SHIP_EDGE_OP, 16, SHIP_BRIGHT);
    }
}

void debris(ListWriter &w, const Ship &s)
{
    if (s.state != ShipState::Exploding || !w.room(4 + 4 * DEBRIS_PIECES))
        return;
    int elapsed = SHIP_DEBRIS_FRAMES - s.timer;
    int reach = std::min(elapsed, DEBRIS_REACH) / 4;
    int bright = std::max(4, 11 - elapsed / 32);
    labs(w, screenX(s.x), screenY(s.y), SHIP_SCALE);
    blank(w, SHIP_SCALE);
    Pen pen{w, DEBRIS_OP, 4};   // scale 14, opcode 7: 16 per unit
    for (int i = 0; i < DEBRIS_PIECES; ++i) {
        int x = DEBRIS_HEADING[i][0] * reach;
        int y = DEBRIS_HEADING[i][1] * reach;
        pen.to(x, y, 0);
        pen.to(x + DEBRIS_PIECE[i][0], y + DEBRIS_PIECE[i][1], bright);
    }
}

void saucer(ListWriter &w, const Saucer &u)
{
    if (u.state == SaucerState::Exploding) {
        explosion(w, u.x, u.y, u.timer);
        return;
    }
    if (u.state != SaucerState::Flying || !w.room(5))
        return;
    int scale = u.small ? 14 : 15;
    labs(w, screenX(u.x), screenY(u.y), scale);
    blank(w, scale);
    jsrl(w, ROM_SAUCER);
}

void asteroid(ListWriter &w, const Asteroid &a)
{
    if (!a.used)
        return;
    if (a.exploding) {
        explosion(w, a.x, a.y, a.timer);
        return;
    }
    if (!w.room(5))
        return;
    static constexpr int SCALES[3] = {0, 15, 14};
    labs(w, screenX(a.x), screenY(a.y), SCALES[a.size]);
    blank(w, SCALES[a.size]);
    jsrl(w, ROM_ASTEROIDS[a.shape & 3]);
}

} // namespace

void shipFacing(int dir, int *qx, int *qy)
{
    FoldedShip folded = foldShip(dir);
    *qx = folded.mx * folded.shape->p[NOSE][0];
    *qy = folded.my * folded.shape->p[NOSE][1];
}

// gameDraw: called by the server after every gameStep (and by tests).  Writes the whole
// packet: word 0 the jump that alternates between frames, the list from word 1 to its
// HALT, zeros after it, then the frame number and a spare 0.
void gameDraw(const Game &g, unsigned char *packet)
{
    std::memset(packet, 0, FRAME_SIZE);
    ListWriter w{packet, 0};
    w.put(g.framesPlayed % 2 == 1 ? 0xE001 : 0xE201);

    if (g.phase == Phase::PlayerText)
        text(w, 400, 728, "PLAYER 1");
    else if (g.phase == Phase::GameOver)
        text(w, 400, 628, "GAME OVER");

    for (const Shot &s : g.shipShots)
        shot(w, s);
    for (const Shot &s : g.saucerShots)
        shot(w, s);
    saucer(w, g.saucer);
    ship(w, g);
    debris(w, g.ship);
    for (const Asteroid &a : g.asteroids)
        asteroid(w, a);

    jsrl(w, ROM_COPYRIGHT);   // bare: the subroutine sets its own place and scale
    score(w, 100, 876, 1, TEXT_BLANK_OP, g.score);
    if (g.ships > 0) {
        labs(w, 160, 852, SHIP_SCALE);   // the ship in play, or the next one, counted
        for (int i = 0; i < std::min(g.ships, MAX_RESERVE_DRAWN); ++i)
            jsrl(w, ROM_RESERVE_SHIP);
    }
    score(w, 480, 876, 0, HIGH_SCORE_BLANK_OP, g.finishedHighScore);
    labs(w, 768, 876, 1);   // the second player's score: empty in a one-player game
    blankOp(w, HIGH_SCORE_BLANK_OP);
    labs(w, 508, 508, 0);
    w.word = std::min(w.word, LIST_WORDS - 1);
    packet[2 * w.word] = OP_HALT_WORD & 0xFF;
    packet[2 * w.word + 1] = OP_HALT_WORD >> 8;

    packet[FRAME_NUMBER_AT] = static_cast<unsigned char>(g.framesPlayed & 0xFF);
    packet[1025] = 0;
}

}  // namespace game
