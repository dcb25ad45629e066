// scene.cpp -- what one frame shows, read from its display list
#include "ace/scene.h"

#include "game/shapes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace ace {

using game::LARGE, game::MEDIUM, game::SMALL;

namespace {

constexpr int OP_LABS = 0xA;
constexpr int OP_HALT = 0xB;
constexpr int OP_JSRL = 0xC;
constexpr int OP_RTSL = 0xD;
constexpr int OP_JMPL = 0xE;
constexpr int OP_SVEC = 0xF;
constexpr int SHIP_SCALE = 14;
constexpr int SHIP_PAIR_OP = 6;
constexpr int SHIP_BRIGHT = 12;
constexpr int DEBRIS_OP = 7;
constexpr int SHOT_BRIGHT = 15;
constexpr int SCORE_X = 100, SCORE_Y = 876;
constexpr int RESERVE_X = 160, RESERVE_Y = 852;
constexpr int PLAYER_TEXT_Y = 728, GAME_OVER_TEXT_Y = 628, TEXT_X = 400;

// The list's words are little-endian: on a little-endian machine one load.
int word(const unsigned char *frame, int i)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t w;
        std::memcpy(&w, frame + 2 * i, sizeof w);
        return w;
    } else {
        return frame[2 * i] | frame[2 * i + 1] << 8;
    }
}

// A long vector's signed part: 10 bits and a sign bit.
int signedPart(int w) { return (w & 0x400) ? -(w & 0x3FF) : (w & 0x3FF); }

// What a subroutine the list calls draws, by its address: one look instead of a search of
// the tables of digits and shapes.
enum Called : signed char {
    CALLS_NOTHING_KNOWN = -1,
    CALLS_DIGIT_0 = 0,   // 0..9: that digit (a space reads as 0)
    CALLS_ASTEROID = 10,
    CALLS_EXPLOSION,
    CALLS_SAUCER,
    CALLS_RESERVE_SHIP,
};

struct CallTable {
    signed char at[4096];
    CallTable()
    {
        std::fill(std::begin(at), std::end(at), CALLS_NOTHING_KNOWN);
        auto put = [this](int address, int called) {
            if (at[address] != CALLS_NOTHING_KNOWN)
                throw std::logic_error("two of the vector ROM's subroutines at one address");
            at[address] = static_cast<signed char>(called);
        };
        for (int d = 0; d < 10; ++d)
            put(ROM_CHAR_DIGITS[d], CALLS_DIGIT_0 + d);
        put(ROM_CHAR_SPACE, CALLS_DIGIT_0);
        for (int a : ROM_ASTEROIDS)
            put(a, CALLS_ASTEROID);
        for (int a : ROM_EXPLOSIONS)
            put(a, CALLS_EXPLOSION);
        put(ROM_SAUCER, CALLS_SAUCER);
        put(ROM_RESERVE_SHIP, CALLS_RESERVE_SHIP);
    }
};
const CallTable CALLS;

// What the last LABS began.
enum class Place { None, Object, Score, Reserve, Other };

} // namespace

void readScene(const unsigned char *frame, int length, Scene *scene)
{
    // Everything before the rows (clearing the whole would cost this reader a tenth of
    // its time: a memset of that size is a string instruction slow to start).
    std::memset(scene, 0, offsetof(Scene, rocks));
    if (length != FRAME_SIZE)
        return;
    scene->frameNumber = frame[FRAME_NUMBER_AT];

    Place place = Place::None;
    int lx = 0, ly = 0, scale = 0;
    bool outline = false;     // inside a ship's outline: summing it up to the nose
    bool noseFound = false;
    int qx = 0, qy = 0;       // the outline's beam, quarter units from the centre
    int scoreDigits = 0;
    bool halted = false;
    for (int i = 1; i < LIST_WORDS && !halted;) {
        int w = word(frame, i);
        int op = w >> 12;
        switch (op) {
        case OP_LABS: {
            if (i + 1 >= LIST_WORDS) {
                halted = true;
                break;
            }
            int w2 = word(frame, i + 1);
            ly = w & 0x3FF;
            lx = w2 & 0x3FF;
            scale = w2 >> 12;
            outline = false;
            noseFound = false;
            if (lx == SCORE_X && ly == SCORE_Y && scale == 1)
                place = Place::Score;
            else if (lx == RESERVE_X && ly == RESERVE_Y)
                place = Place::Reserve;
            else if (scale == 1 && lx == TEXT_X && (ly == PLAYER_TEXT_Y || ly == GAME_OVER_TEXT_Y)) {
                place = Place::Other;
                scene->playerText = scene->playerText || ly == PLAYER_TEXT_Y;
                scene->gameOver = scene->gameOver || ly == GAME_OVER_TEXT_Y;
            } else
                place = Place::Object;
            i += 2;
            break;
        }
        case OP_HALT:
            halted = true;
            break;
        case OP_JSRL: {
            const int called = CALLS.at[w & 0xFFF];
            if (place == Place::Score) {
                if (called >= CALLS_DIGIT_0 && called <= CALLS_DIGIT_0 + 9 && scoreDigits < 5) {
                    scene->score = scene->score * 10 + called;
                    ++scoreDigits;
                }
            } else if (place == Place::Reserve && called == CALLS_RESERVE_SHIP) {
                ++scene->ships;
            } else if (place == Place::Object) {
                if (called == CALLS_ASTEROID && scene->rockCount < SCENE_MAX_ROCKS) {
                    int size = scale == 0 ? LARGE : scale == 15 ? MEDIUM : SMALL;
                    scene->rocks[scene->rockCount++] = SceneRock{lx, ly, size};
                } else if (called == CALLS_EXPLOSION) {
                    ++scene->explosionCount;
                } else if (called == CALLS_SAUCER) {
                    scene->saucer = true;
                    scene->saucerSmall = scale == SHIP_SCALE;
                    scene->saucerX = lx;
                    scene->saucerY = ly;
                }
                place = Place::Other;
            }
            i += 1;
            break;
        }
        case OP_SVEC:
            // A short vector: only the arcade's own ship outline is drawn with them.
            if (place == Place::Object && scale == SHIP_SCALE) {
                int sop = 2 + (((w >> 11) & 1) | ((w >> 2) & 2));
                int sx = (w & 3) << 8, sy = w & 0x300;
                qx += ((w & 0x4) ? -sx : sx) / (1 << (9 - sop));
                qy += ((w & 0x400) ? -sy : sy) / (1 << (9 - sop));
                outline = true;
            }
            i += 1;
            break;
        case OP_RTSL:
        case OP_JMPL:
            i += 1;
            break;
        default: {   // a long vector, opcodes 0..9
            if (i + 1 >= LIST_WORDS) {
                halted = true;
                break;
            }
            int w2 = word(frame, i + 1);
            int dy = signedPart(w), dx = signedPart(w2);
            int bright = w2 >> 12;
            i += 2;
            if (place != Place::Object)
                break;
            if (dx == 0 && dy == 0) {
                if (bright == SHOT_BRIGHT && scale == 0 && scene->shotCount < SCENE_MAX_SHOTS) {
                    scene->shots[scene->shotCount++] = SceneShot{lx, ly};
                    place = Place::Other;
                }
                break;   // the blank after a LABS
            }
            if (scale != SHIP_SCALE)
                break;
            if (op == DEBRIS_OP) {
                scene->debris = true;
                place = Place::Other;
                break;
            }
            // The outline, in quarter units: opcode op at scale 14 draws raw / 2^(9 - op).
            outline = true;
            if (op < 2) {
                place = Place::Other;
                break;
            }
            int shift = 9 - op;
            qx += dx / (1 << shift);
            qy += dy / (1 << shift);
            if (op == SHIP_PAIR_OP && bright == SHIP_BRIGHT && !noseFound) {
                noseFound = true;
                scene->ship = true;
                scene->shipX = lx;
                scene->shipY = ly;
                scene->noseX = qx;
                scene->noseY = qy;
            }
            break;
        }
        }
        if (!outline) {
            qx = 0;
            qy = 0;
        }
    }
    scene->valid = true;
}

}  // namespace ace
