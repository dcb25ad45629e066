// shapes.cpp -- this server's drawings behind the vector ROM's subroutine addresses
#include "game/shapes.h"

#include <cstdlib>
#include <map>
#include <utility>

namespace game {

namespace {

constexpr int OUTLINE_BRIGHT = 12;
constexpr int TEXT_BRIGHT = 12;
constexpr int DOT_BRIGHT = 14;
constexpr int GLYPH_UNIT = 2;       // glyph grid step in units: 5 x 7 points, 8 x 12 units
constexpr int CHAR_ADVANCE = 12;    // units from one character to the next
constexpr int RESERVE_ADVANCE = 40; // units from one reserve ship to the next

// Drawings as text: polylines of "x,y" points, separated by ";".  The beam moves dark
// to the first point of each polyline and draws through the rest.
constexpr const char *ASTEROID_OUTLINES[4] = {
    "-8,32 16,32 32,12 24,-4 32,-20 12,-32 -12,-28 -32,-16 -28,8 -32,20 -8,32",
    "0,24 16,32 32,16 20,0 32,-16 16,-32 -8,-24 -16,-32 -32,-16 -24,0 -32,16 -16,32 0,24",
    "-16,32 8,32 32,20 32,-4 16,-32 -4,-32 -4,-12 -20,-32 -32,-12 -20,0 -32,16 -16,32",
    "-8,32 20,28 32,8 24,-8 32,-24 8,-32 -16,-28 -32,-8 -24,4 -32,20 -16,24 -8,32",
};
constexpr const char *SAUCER_OUTLINE =
    "-32,0 32,0 12,10 -12,10 -32,0 -12,-10 12,-10 32,0; 12,10 6,20 -6,20 -12,10";
constexpr const char *RESERVE_SHIP_OUTLINE = "0,24 -16,-16 -8,-8 8,-8 16,-16 0,24";

// Explosion dots, each stage spread a little differently; drawn at growing scales.
constexpr const char *EXPLOSION_DOTS[4] = {
    "-16,8 0,16 14,10 -6,-2 16,-6 -12,-14 4,-16 8,2",
    "-14,12 4,14 16,4 -4,0 12,-10 -16,-8 0,-16 8,8",
    "-12,16 8,12 14,-2 -2,4 10,-14 -16,-4 -4,-12 16,10",
    "-16,0 2,16 12,8 4,-4 14,-12 -10,-12 -2,-16 -10,10",
};

// Characters on a grid of 5 x 7 points (x 0..4, y 0..6), GLYPH_UNIT units apart.
struct Glyph {
    char c;
    const char *lines;
};
constexpr Glyph GLYPHS[] = {
    {'0', "0,0 4,0 4,6 0,6 0,0 4,6"},
    {'1', "1,5 2,6 2,0"},
    {'2', "0,6 4,6 4,3 0,3 0,0 4,0"},
    {'3', "0,6 4,6 4,0 0,0; 0,3 4,3"},
    {'4', "0,6 0,3 4,3; 4,6 4,0"},
    {'5', "4,6 0,6 0,3 4,3 4,0 0,0"},
    {'6', "4,6 0,6 0,0 4,0 4,3 0,3"},
    {'7', "0,6 4,6 4,0"},
    {'8', "0,0 4,0 4,6 0,6 0,0; 0,3 4,3"},
    {'9', "4,0 4,6 0,6 0,3 4,3"},
    {'A', "0,0 0,4 2,6 4,4 4,0; 0,3 4,3"},
    {'B', "0,0 0,6 3,6 4,5 4,4 3,3 0,3; 3,3 4,2 4,1 3,0 0,0"},
    {'C', "4,0 0,0 0,6 4,6"},
    {'D', "0,0 0,6 2,6 4,4 4,2 2,0 0,0"},
    {'E', "4,0 0,0 0,6 4,6; 0,3 3,3"},
    {'F', "0,0 0,6 4,6; 0,3 3,3"},
    {'G', "4,4 4,6 0,6 0,0 4,0 4,2 2,2"},
    {'H', "0,0 0,6; 4,0 4,6; 0,3 4,3"},
    {'I', "0,0 4,0; 0,6 4,6; 2,0 2,6"},
    {'J', "0,2 2,0 4,0 4,6"},
    {'K', "0,0 0,6; 4,6 0,3 4,0"},
    {'L', "0,6 0,0 4,0"},
    {'M', "0,0 0,6 2,4 4,6 4,0"},
    {'N', "0,0 0,6 4,0 4,6"},
    {'O', "0,0 0,6 4,6 4,0 0,0"},
    {'P', "0,0 0,6 4,6 4,3 0,3"},
    {'Q', "0,0 0,6 4,6 4,2 2,0 0,0; 2,2 4,0"},
    {'R', "0,0 0,6 4,6 4,3 0,3; 1,3 4,0"},
    {'S', "4,6 0,6 0,3 4,3 4,0 0,0"},
    {'T', "0,6 4,6; 2,6 2,0"},
    {'U', "0,6 0,0 4,0 4,6"},
    {'V', "0,6 2,0 4,6"},
    {'W', "0,6 0,0 2,2 4,0 4,6"},
    {'X', "0,0 4,6; 0,6 4,0"},
    {'Y', "0,6 2,3 4,6; 2,3 2,0"},
    {'Z', "0,6 4,6 0,0 4,0"},
    {'@', "0,1 1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1; 3,2 1,2 1,4 3,4"},   // the copyright sign
};
constexpr const char COPYRIGHT_TEXT[] = "@1979 ATARI INC";
constexpr int COPYRIGHT_X = 400, COPYRIGHT_Y = 134, COPYRIGHT_SCALE = 1;   // its own LABS

// A drawing being assembled: the beam's place relative to the start.
struct Pen {
    std::vector<ShapeStroke> strokes;
    int x = 0, y = 0;

    void to(int nx, int ny, int bright)
    {
        strokes.push_back({nx - x, ny - y, bright});
        x = nx;
        y = ny;
    }
};

// Polylines of "x,y" points (";" between them), scaled by unit and moved by (ox, oy).
// With dots, every point is a dot instead.
void trace(Pen &pen, const char *text, int unit, int ox, int oy, int bright, bool dots)
{
    bool first = true;
    for (const char *p = text; *p != '\0';) {
        if (*p == ';') {
            first = true;
            ++p;
            continue;
        }
        if (*p == ' ') {
            ++p;
            continue;
        }
        char *end = nullptr;
        int x = static_cast<int>(std::strtol(p, &end, 10));
        int y = static_cast<int>(std::strtol(end + 1, &end, 10));
        p = end;
        pen.to(ox + x * unit, oy + y * unit, first || dots ? 0 : bright);
        if (dots)
            pen.to(pen.x, pen.y, bright);
        first = false;
    }
}

std::vector<ShapeStroke> closed(const char *outline, bool dots, int bright)
{
    Pen pen;
    trace(pen, outline, 1, 0, 0, bright, dots);
    pen.to(0, 0, 0);   // back where the call began
    return pen.strokes;
}

const char *glyphOf(char c)
{
    for (const Glyph &g : GLYPHS)
        if (g.c == c)
            return g.lines;
    return "";   // the space
}

// Characters one after the other on a grid of `unit` units, the beam left at the next
// character's place.
std::vector<ShapeStroke> text(const char *s, int unit)
{
    Pen pen;
    int x = 0;
    for (; *s != '\0'; ++s, x += CHAR_ADVANCE * unit / GLYPH_UNIT)
        trace(pen, glyphOf(*s), unit, x, 0, TEXT_BRIGHT, false);
    pen.to(x, 0, 0);
    return pen.strokes;
}

SubroutineShape drawnFromTheBeam(std::vector<ShapeStroke> strokes)
{
    SubroutineShape shape;
    shape.strokes = std::move(strokes);
    return shape;
}

std::map<int, SubroutineShape> buildRom()
{
    std::map<int, SubroutineShape> rom;
    for (int i = 0; i < 4; ++i) {
        rom[ROM_ASTEROIDS[i]] = drawnFromTheBeam(closed(ASTEROID_OUTLINES[i], false, OUTLINE_BRIGHT));
        rom[ROM_EXPLOSIONS[i]] = drawnFromTheBeam(closed(EXPLOSION_DOTS[i], true, DOT_BRIGHT));
    }
    rom[ROM_SAUCER] = drawnFromTheBeam(closed(SAUCER_OUTLINE, false, OUTLINE_BRIGHT));
    Pen reserve;
    trace(reserve, RESERVE_SHIP_OUTLINE, 1, 0, 0, OUTLINE_BRIGHT, false);
    reserve.to(RESERVE_ADVANCE, 0, 0);
    rom[ROM_RESERVE_SHIP] = drawnFromTheBeam(reserve.strokes);
    SubroutineShape copyright = drawnFromTheBeam(text(COPYRIGHT_TEXT, GLYPH_UNIT / 2));   // the small print
    copyright.placesItself = true;
    copyright.x = COPYRIGHT_X;
    copyright.y = COPYRIGHT_Y;
    copyright.scale = COPYRIGHT_SCALE;
    rom[ROM_COPYRIGHT] = copyright;
    rom[ROM_CHAR_SPACE] = drawnFromTheBeam(text(" ", GLYPH_UNIT));
    for (int d = 0; d < 10; ++d) {
        char s[2] = {static_cast<char>('0' + d), '\0'};
        rom[ROM_CHAR_DIGITS[d]] = drawnFromTheBeam(text(s, GLYPH_UNIT));
    }
    for (int l = 0; l < 26; ++l) {
        char s[2] = {static_cast<char>('A' + l), '\0'};
        rom[ROM_CHAR_LETTER_A + 4 * l] = drawnFromTheBeam(text(s, GLYPH_UNIT));
    }
    return rom;
}

} // namespace

const SubroutineShape &subroutineShape(int address)
{
    static const std::map<int, SubroutineShape> rom = buildRom();
    static const SubroutineShape none;
    auto at = rom.find(address & 0xFFF);
    return at == rom.end() ? none : at->second;
}

}  // namespace game
