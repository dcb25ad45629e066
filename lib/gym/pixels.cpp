// pixels.cpp -- a frame's display list drawn into a small grey image, in one pass
//
// The picture is the one the viewer's general walk gives (display/picture.h: walk the list,
// then expand each call through display::gameShapes), drawn line by line into the image;
// this file gets the same bytes with less work.  The subroutines' strokes are built once
// for every address and scale (a table) and made ready once per image size, the walk draws
// each line as it meets it (the brighter wins where lines cross, so the order does not
// matter), and a group of the list met again with the same words at the same image size
// (the score, the copyright line, the reserve ships: most lines of a frame) copies the
// cells it lit then instead of drawing again.  tests/gym/pixels_test.cpp compares it with
// the viewer's walk; tests/python/test_observations_pinned.py pins the bytes.
#include "gym/observe.h"

#include "display/picture.h"
#include "display/shapes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <vector>

using display::Shape, display::Stroke, display::SubroutineShapes, display::gameShapes;

namespace gym {

namespace {

constexpr int SCREEN_W = 1024;          // x 0..1023
constexpr int SCREEN_H = 768;           // y 128..895
constexpr int SCREEN_TOP = 895;
constexpr int STEP_LIMIT = 4 * LIST_WORDS;   // display/picture.cpp's bound on a walk
constexpr int ADDRESSES = 4096;         // a JSRL's 12-bit address
constexpr int SCALES = 16;              // a LABS's 4-bit global scale

// What one call of a subroutine draws at one scale: display::gameShapes's shape, and
// whether the walk counts the call as known (expandCall draws only those).
struct CallShape {
    Shape shape;
    bool known = false;
    double moveX = 0, moveY = 0;   // the strokes' sum: where the beam ends, from the drawing's start
    int index = -1;                // its place in the table
};

// Every subroutine the game's shapes know, at every scale; built once, shared by threads.
class ShapeTable {
public:
    ShapeTable()
    {
        SubroutineShapes shapes = gameShapes();
        first_.fill(-1);
        for (int address = 0; address < ADDRESSES; ++address) {
            CallShape probe;
            probe.known = shapes(address, 0, probe.shape);
            if (!probe.known && !probe.shape.placesItself)
                continue;   // an address the shapes do not know: no strokes, no place
            first_[address] = static_cast<int>(calls_.size());
            for (int scale = 0; scale < SCALES; ++scale) {
                CallShape c;
                c.known = shapes(address, scale, c.shape);
                for (const Stroke &stroke : c.shape.strokes) {
                    c.moveX += stroke.dx;
                    c.moveY += stroke.dy;
                }
                c.index = static_cast<int>(calls_.size());
                calls_.push_back(std::move(c));
            }
        }
    }

    const CallShape &at(int address, int scale) const
    {
        int first = first_[address & (ADDRESSES - 1)];
        return first < 0 ? none_ : calls_[static_cast<std::size_t>(first + (scale & (SCALES - 1)))];
    }

    std::size_t size() const { return calls_.size(); }

private:
    std::array<int, ADDRESSES> first_;
    std::vector<CallShape> calls_;
    CallShape none_;
};

// Screen units to image cells: columns from x, rows from the top of the screen down.
struct Image {
    std::uint8_t *cells;
    int height, width;
    double perX, perY;
};

// The one cell a line's sample lands in, or -1 off the image.
inline int cellOf(const Image &m, double col, double row)
{
    if (!(col >= 0 && row >= 0 && col < m.width && row < m.height))
        return -1;
    return static_cast<int>(row) * m.width + static_cast<int>(col);
}

inline void light(std::uint8_t &p, std::uint8_t grey)
{
    p = std::max(p, grey);   // stored either way: no branch to mispredict
}

// What a line covers in cells, from its length alone: its cell-space run (dc, dr), the
// samples it takes (steps + 1 of them, sc and sr apart; 0 steps: one sample at its middle,
// a dot or a line inside one cell) and its grey.  dx = x1 - x0, dy = y0 - y1 (rows grow down).
struct Reach {
    double dc, dr, sc, sr;
    int steps;
    std::uint8_t grey;
};

Reach reachOf(const Image &m, double dx, double dy, int brightness)
{
    Reach r{};
    r.dc = dx * m.perX;
    r.dr = dy * m.perY;
    r.grey = static_cast<std::uint8_t>(std::min(brightness, 15) * 17);
    double longer = std::max(std::fabs(r.dc), std::fabs(r.dr));
    if (longer < 1.0)
        return r;
    r.steps = static_cast<int>(std::min(std::ceil(longer), 2.0 * PIXELS_MAX_SIZE));
    r.sc = r.dc / r.steps;
    r.sr = r.dr / r.steps;
    return r;
}

// Far enough inside the image that no rounding of a sample can take it out: a line whose
// ends are both this far in needs no test per sample.
constexpr double INSIDE = 1e-6;

// A line from cell (c0, r0) lit at its samples, each cell lit also handed to keep (a call
// being remembered).  The samples are those of the viewer's walk drawn cell by cell.
template <typename Keep>
void drawReach(const Image &m, double c0, double r0, const Reach &r, Keep &&keep)
{
    if (r.steps == 0) {
        int at = cellOf(m, c0 + r.dc * 0.5, r0 + r.dr * 0.5);
        if (at >= 0) {
            light(m.cells[at], r.grey);
            keep(at, r.grey);
        }
        return;
    }
    double c1 = c0 + r.dc, r1 = r0 + r.dr;
    if (std::min(c0, c1) >= INSIDE && std::min(r0, r1) >= INSIDE && std::max(c0, c1) < m.width - INSIDE &&
        std::max(r0, r1) < m.height - INSIDE) {
        for (int i = 0; i <= r.steps; ++i) {
            int at = static_cast<int>(r0 + r.sr * i) * m.width + static_cast<int>(c0 + r.sc * i);
            light(m.cells[at], r.grey);
            keep(at, r.grey);
        }
        return;
    }
    for (int i = 0; i <= r.steps; ++i) {
        int at = cellOf(m, c0 + r.sc * i, r0 + r.sr * i);
        if (at >= 0) {
            light(m.cells[at], r.grey);
            keep(at, r.grey);
        }
    }
}

struct Forget {
    void operator()(int, std::uint8_t) const {}
};

// A bright stroke of a call, ready for one image size: where it starts from the drawing's
// start, and its reach.  The beam's places are sums of multiples of 2^-9 far below 2^40,
// exact in a double, so a start summed once and the strokes added one by one (the viewer's
// walk) land on the same place, and the same length in cells.
struct Prepared {
    double ax, ay;
    Reach reach;
};

// One sample of a call's bright strokes, for a call drawn inside the image: where its
// stroke starts from the drawing's start (y negated), and where the sample lies from there
// in cells (the product drawReach takes, r.sc * i, or the middle of a stroke inside one
// cell, r.dc * 0.5), so that the sample lands where drawReach puts it.
struct Sample {
    double pc, pr;     // ax and nay in cells (exact where SizedShapes::exact)
    double oc, orow;
    double ax, nay;
};

constexpr int SAMPLES_MOST = 512;   // a call's samples kept, at most

// A call shape made ready for one image size: its bright strokes, their samples, and the
// box their ends lie in, from the drawing's start (screen units).
struct ReadyCall {
    int first = -1;   // its first stroke; -1: not ready yet
    int count = 0;
    int firstSample = 0, samples = 0;   // samples -1: too many to keep (a large image), drawn stroke by stroke
    double left = 0, right = 0, bottom = 0, top = 0;
};

// The bright strokes of every call shape at one image size, each shape made ready the first
// time it is drawn.
struct SizedShapes {
    int height = 0, width = 0;
    // Every product of a beam place and a size per unit is exact: a column's always (the
    // width over 1024), a row's where the height is a multiple of 3 (the height over 768).
    // A sample's cell is then the sum of the call's place in cells and the sample's own,
    // both exact, plus its offset: one rounding, the same as drawReach's.
    bool exact = false;
    std::vector<ReadyCall> calls;      // per ShapeTable index
    std::vector<Prepared> strokes;
    std::vector<Sample> samples;
    std::vector<std::uint8_t> greys;   // of each sample
};

const ReadyCall &readyCall(SizedShapes &sized, const Image &m, const CallShape &call)
{
    ReadyCall &ready = sized.calls[static_cast<std::size_t>(call.index)];
    if (ready.first < 0) {
        ready.first = static_cast<int>(sized.strokes.size());
        double ax = 0, ay = 0;
        bool any = false;
        for (const Stroke &s : call.shape.strokes) {
            if (s.brightness > 0) {
                sized.strokes.push_back({ax, ay, reachOf(m, s.dx, -s.dy, s.brightness)});
                ready.left = any ? std::min({ready.left, ax, ax + s.dx}) : std::min(ax, ax + s.dx);
                ready.right = any ? std::max({ready.right, ax, ax + s.dx}) : std::max(ax, ax + s.dx);
                ready.bottom = any ? std::min({ready.bottom, ay, ay + s.dy}) : std::min(ay, ay + s.dy);
                ready.top = any ? std::max({ready.top, ay, ay + s.dy}) : std::max(ay, ay + s.dy);
                any = true;
            }
            ax += s.dx;
            ay += s.dy;
        }
        ready.count = static_cast<int>(sized.strokes.size()) - ready.first;
        int samples = 0;
        for (int k = ready.first; k < ready.first + ready.count; ++k)
            samples += std::max(sized.strokes[static_cast<std::size_t>(k)].reach.steps + 1, 1);
        ready.firstSample = static_cast<int>(sized.samples.size());
        ready.samples = samples <= SAMPLES_MOST ? samples : -1;
        for (int k = ready.first; k < ready.first + ready.count && ready.samples >= 0; ++k) {
            const Prepared &p = sized.strokes[static_cast<std::size_t>(k)];
            const Reach &r = p.reach;
            if (r.steps == 0) {
                sized.samples.push_back({p.ax * m.perX, -p.ay * m.perY, r.dc * 0.5, r.dr * 0.5, p.ax, -p.ay});
                sized.greys.push_back(r.grey);
                continue;
            }
            for (int i = 0; i <= r.steps; ++i) {
                sized.samples.push_back({p.ax * m.perX, -p.ay * m.perY, r.sc * i, r.sr * i, p.ax, -p.ay});
                sized.greys.push_back(r.grey);
            }
        }
    }
    return ready;
}

// The frame's words, read once: the list's LIST_WORDS and the frame number's word after
// them, which a VCTR or LABS in the last word reads as the walk does.
constexpr int WORDS = LIST_WORDS + 1;
static_assert(2 * WORDS == FRAME_SIZE);

void readWords(const unsigned char *frame, std::uint16_t *list)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(list, frame, 2 * WORDS);
    } else {
        for (int n = 0; n < WORDS; ++n)
            list[n] = static_cast<std::uint16_t>(frame[2 * n] | frame[2 * n + 1] << 8);
    }
}

inline int wordAt(const std::uint16_t *list, int n)
{
    return list[n];
}

// display::vectorLength's magnitude / 2^(9 - total) as a product by 2^-(9 - total), the
// same double (both exact), without a division.
constexpr double SHIFTED[10] = {1.0 / 512, 1.0 / 256, 1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1.0};

double signedPart(int word, int magnitude, int signBit, int op, int scale)
{
    int total = (op + scale) & 15;
    double v = total > 9 ? 0.0 : magnitude * SHIFTED[total];
    return (word & signBit) != 0 ? -v : v;
}

// The walk's state: the beam, the global scale, the next word, the instructions run.
struct Beam {
    double x = 512, y = 512;   // before the first LABS: the middle
    int scale = 0;
    int n = 0;
    int step = 0;
};

// A known call's lines, drawn from (x, y).  A call whose box lies inside the image with
// room to spare (most of them) lights its samples, kept ready, in one loop without a test
// each: every stroke of it would pass drawReach's test, and each sample comes to the same
// double as there (the same sums and products, or, where they are exact, the same value
// from fewer of them), so it lands in the same cell.
template <typename Keep>
void drawCall(const Image &m, SizedShapes &sized, const CallShape &call, double x, double y, Keep &&keep)
{
    const ReadyCall &ready = readyCall(sized, m, call);
    const Prepared *p = sized.strokes.data() + ready.first;
    constexpr double ROOM = 2 * INSIDE;   // far more than the few units in the last place a sum or product moves
    bool inside = ready.samples >= 0 && (x + ready.left) * m.perX >= ROOM &&
                  (x + ready.right) * m.perX < m.width - ROOM && (SCREEN_TOP - (y + ready.top)) * m.perY >= ROOM &&
                  (SCREEN_TOP - (y + ready.bottom)) * m.perY < m.height - ROOM;
    if (!inside) {
        for (int k = 0; k < ready.count; ++k)
            drawReach(m, (x + p[k].ax) * m.perX, (SCREEN_TOP - (y + p[k].ay)) * m.perY, p[k].reach, keep);
        return;
    }
    const Sample *q = sized.samples.data() + ready.firstSample;
    const std::uint8_t *grey = sized.greys.data() + ready.firstSample;
    // Kept in locals: a store through cells could otherwise be any of them.
    std::uint8_t *const cells = m.cells;
    const int width = m.width, samples = ready.samples;
    if (sized.exact) {
        const double col = x * m.perX, row = (SCREEN_TOP - y) * m.perY;
#if defined(__SSE2__)
        const __m128d at0 = _mm_set_pd(row, col);
        for (int k = 0; k < samples; ++k) {
            __m128i cell = _mm_cvttpd_epi32(_mm_add_pd(_mm_add_pd(at0, _mm_loadu_pd(&q[k].pc)), _mm_loadu_pd(&q[k].oc)));
            int at = _mm_cvtsi128_si32(_mm_srli_si128(cell, 4)) * width + _mm_cvtsi128_si32(cell);
            light(cells[at], grey[k]);
            keep(at, grey[k]);
        }
#else
        for (int k = 0; k < samples; ++k) {
            int at = static_cast<int>((row + q[k].pr) + q[k].orow) * width + static_cast<int>((col + q[k].pc) + q[k].oc);
            light(cells[at], grey[k]);
            keep(at, grey[k]);
        }
#endif
        return;
    }
    // The row: SCREEN_TOP + (-y + -ay) is SCREEN_TOP - (y + ay) to the last bit (rounding to
    // nearest is symmetric), drawReach's r0.
    for (int k = 0; k < samples; ++k) {
        int at = static_cast<int>((SCREEN_TOP + (-y + q[k].nay)) * m.perY + q[k].orow) * width +
                 static_cast<int>((x + q[k].ax) * m.perX + q[k].oc);
        light(cells[at], grey[k]);
        keep(at, grey[k]);
    }
}

// Runs the instruction at b.n as display::drawDisplayList does and draws what it draws.
// False at a HALT (the walk ends).
template <typename Keep>
bool runInstruction(const std::uint16_t *list, const Image &m, const ShapeTable &table, SizedShapes &sized, Beam &b,
                    Keep &&keep)
{
    int w = wordAt(list, b.n);
    int op = w >> 12;
    ++b.step;
    if (op <= 9 || op == 0xF) {
        double dx, dy;
        int brightness;
        if (op == 0xF) {   // SVEC: 2-bit magnitudes standing in bits 9-8 and 1-0
            int own = 2 + (((w >> 11) & 1) | ((w >> 2) & 2));
            dx = signedPart(w, (w & 3) << 8, 0x4, own, b.scale);
            dy = signedPart(w, w & 0x300, 0x400, own, b.scale);
            brightness = (w >> 4) & 0xF;
            b.n += 1;
        } else {           // VCTR
            int w2 = wordAt(list, b.n + 1);
            dx = signedPart(w2, w2 & 0x3FF, 0x400, op, b.scale);
            dy = signedPart(w, w & 0x3FF, 0x400, op, b.scale);
            brightness = w2 >> 12;
            b.n += 2;
        }
        if (brightness > 0) {
            double x1 = b.x + dx, y1 = b.y + dy;
            drawReach(m, b.x * m.perX, (SCREEN_TOP - b.y) * m.perY, reachOf(m, x1 - b.x, b.y - y1, brightness), keep);
        }
        b.x += dx;
        b.y += dy;
    } else if (op == 0xA) {   // LABS
        int w2 = wordAt(list, b.n + 1);
        b.y = w & 0x3FF;
        b.x = w2 & 0x3FF;
        b.scale = w2 >> 12;
        b.n += 2;
    } else if (op == 0xB) {   // HALT
        return false;
    } else if (op == 0xC) {   // JSRL
        const CallShape &call = table.at(w & 0xFFF, b.scale);
        const Shape &shape = call.shape;
        double sx = shape.placesItself ? shape.x : b.x;
        double sy = shape.placesItself ? shape.y : b.y;
        if (call.known)
            drawCall(m, sized, call, sx, sy, keep);
        if (shape.placesItself)
            b.scale = shape.scale;
        b.x = sx + call.moveX;   // where the subroutine leaves the beam
        b.y = sy + call.moveY;
        b.n += 1;
    } else if (op == 0xE) {   // JMPL
        b.n = w & 0x1FF;
    } else {
        b.n += 1;   // a return with nothing to return to
    }
    return true;
}

// A group: a LABS (or a call of a subroutine that places itself) and the VCTRs, SVECs and
// JSRLs after it.  Its start sets the beam and the scale, so what a group draws and where
// it leaves the beam follow from its words alone: a group met again (the score, the copyright line, the reserve ships, an asteroid
// at rest) is copied from the cells it lit.  A direct-mapped table per thread; a group is
// remembered once met SIGHTINGS times in a row, so that those that move (the asteroids,
// some of which rest a frame or two) cost next to nothing to remember.
struct Lit {
    int at;
    std::uint8_t grey;
};

constexpr int SIGHTINGS = 3;   // a group is remembered when met this many times
// A remembered group keeps its slot against this many other groups met there since it was
// last copied: without it a moving asteroid of any game that lands on the slot (the games
// of a thread share its memory) put out the score or the copyright line of another, which
// then had to be met three times again.
constexpr int CREDIT = 256;

struct Remembered {
    int seen = 0;                       // times a group of these words was met
    int credit = 0;                     // other groups it still keeps its slot against (CREDIT)
    bool valid = false;                 // and cells holds what it lit
    std::vector<std::uint16_t> words;   // its words, the LABS first
    int instructions = 0;
    double x = 0, y = 0;                // the beam after it
    int scale = 0;
    std::vector<Lit> cells;             // keeps its room: a thread allocates only while it warms up
};

constexpr int REMEMBERED_SLOTS = 256;
constexpr std::size_t REMEMBERED_MOST = 4096;   // cells; a group that lights more is drawn each time

// What one thread keeps between frames: the shapes made ready and the groups remembered,
// for the image size it last drew (another size starts both afresh).
struct Memory {
    SizedShapes sized;
    std::array<Remembered, REMEMBERED_SLOTS> slots;
};

// The memory ready for an image of m's size.
void fitMemory(Memory &memory, const Image &m, std::size_t shapes)
{
    if (memory.sized.height == m.height && memory.sized.width == m.width && memory.sized.calls.size() == shapes)
        return;
    memory.sized.height = m.height;
    memory.sized.width = m.width;
    memory.sized.exact = m.height % 3 == 0;
    memory.sized.calls.assign(shapes, ReadyCall{});
    memory.sized.strokes.clear();
    memory.sized.samples.clear();
    memory.sized.greys.clear();
    for (Remembered &r : memory.slots)
    {
        r.seen = 0;
        r.valid = false;
    }
}

// Whether the instruction word w begins a group: a LABS, or a call of a subroutine that
// places itself (its own LABS).
bool beginsGroup(const ShapeTable &table, int w)
{
    int op = w >> 12;
    return op == 0xA || (op == 0xC && table.at(w & 0xFFF, 0).shape.placesItself);
}

// The group at n: its end (the word after it; it may reach the frame number's word, as
// the walk reads it), its instructions, and a hash of its words.
int groupEnd(const ShapeTable &table, const std::uint16_t *list, int n, int *instructions, unsigned *hash)
{
    unsigned h = 2166136261u;
    int count = 1;
    int end = n + (wordAt(list, n) >> 12 == 0xA ? 2 : 1);
    for (int k = n; k < end; ++k)
        h = (h ^ static_cast<unsigned>(wordAt(list, k))) * 16777619u;
    while (end < LIST_WORDS) {
        int w = wordAt(list, end);
        int op = w >> 12;
        int size = op <= 9 ? 2 : (op == 0xF || op == 0xC) ? 1 : 0;
        if (size == 0 || beginsGroup(table, w))
            break;
        for (int k = 0; k < size; ++k)
            h = (h ^ static_cast<unsigned>(wordAt(list, end + k))) * 16777619u;
        end += size;
        ++count;
    }
    *instructions = count;
    *hash = h ^ (h >> 15);
    return end;
}

bool sameWords(const Remembered &r, const std::uint16_t *list, int n, int end)
{
    return static_cast<int>(r.words.size()) == end - n &&
           std::memcmp(r.words.data(), list + n, sizeof(std::uint16_t) * static_cast<std::size_t>(end - n)) == 0;
}

// The group at b.n, which the walk runs whole (its step bound lies beyond it): copied
// from memory, or run (and remembered the second time).
void runGroup(const std::uint16_t *list, const Image &m, const ShapeTable &table, Memory &memory, Beam &b)
{
    int instructions;
    unsigned hash;
    int end = groupEnd(table, list, b.n, &instructions, &hash);
    Remembered &r = memory.slots[hash % REMEMBERED_SLOTS];
    bool same = r.seen > 0 && sameWords(r, list, b.n, end);
    if (same && r.valid) {
        r.credit = CREDIT;
        for (const Lit &c : r.cells)
            light(m.cells[c.at], c.grey);
        b.x = r.x;
        b.y = r.y;
        b.scale = r.scale;
        b.n = end;
        b.step += instructions;
        return;
    }
    int from = b.n;
    if (!same && r.valid && --r.credit > 0) {   // the slot's group stays; this one is drawn
        while (b.n < end)
            runInstruction(list, m, table, memory.sized, b, Forget{});
        return;
    }
    if (!same) {
        r.seen = 0;
        r.valid = false;
        r.words.assign(list + from, list + end);
    }
    if (++r.seen < SIGHTINGS) {
        while (b.n < end)
            runInstruction(list, m, table, memory.sized, b, Forget{});
        return;
    }
    r.cells.clear();
    bool fits = true;
    auto keep = [&](int at, std::uint8_t grey) {
        if (r.cells.size() < REMEMBERED_MOST)
            r.cells.push_back({at, grey});
        else
            fits = false;
    };
    while (b.n < end)
        runInstruction(list, m, table, memory.sized, b, keep);
    if (!fits) {
        r.seen = 0;
        return;
    }
    std::sort(r.cells.begin(), r.cells.end(), [](const Lit &p, const Lit &q) {
        return p.at != q.at ? p.at < q.at : p.grey > q.grey;
    });
    r.cells.erase(std::unique(r.cells.begin(), r.cells.end(), [](const Lit &p, const Lit &q) { return p.at == q.at; }),
                  r.cells.end());   // each cell once, at its brightest
    r.instructions = instructions;
    r.x = b.x;
    r.y = b.y;
    r.scale = b.scale;
    r.valid = true;
    r.credit = CREDIT;
}

} // namespace

// Walks the list as display::drawDisplayList does (the same instructions, the same beam,
// the same bound) and draws each line where that walk and display::expandCall put it.
void observePixels(const unsigned char *frame, int height, int width, std::uint8_t *out)
{
    static const ShapeTable table;
    thread_local std::unique_ptr<Memory> memory = std::make_unique<Memory>();
    std::memset(out, 0, static_cast<std::size_t>(height) * width);
    Image m{out, height, width, static_cast<double>(width) / SCREEN_W, static_cast<double>(height) / SCREEN_H};
    fitMemory(*memory, m, table.size());
    std::uint16_t list[WORDS];
    readWords(frame, list);
    Beam b;
    while (b.step < STEP_LIMIT && b.n < LIST_WORDS) {
        if (beginsGroup(table, wordAt(list, b.n)) && b.n + 1 < LIST_WORDS && b.step + LIST_WORDS <= STEP_LIMIT) {
            runGroup(list, m, table, *memory, b);
            continue;
        }
        if (!runInstruction(list, m, table, memory->sized, b, Forget{}))
            return;
    }
}

} // namespace gym
