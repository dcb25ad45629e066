// fp_probe.cpp -- digests of the arc tangents, square roots and numbers in the trace that the player computes
//
// Built for Linux and for Windows; the Wine end-to-end test runs both and wants the same
// lines.  atan2 differs between glibc and mingw-w64's x87 routine in the last bit of
// about one result in a thousand, so the probe digests what the player makes of the
// values: the turn decision and turn cost of aiming and target selection, the thrust
// test, and the numbers as "%7.2f" and "%6.2f" print them.  Headings are those of the
// ship's 63 facing vectors; directions are all whole-number differences of positions.
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577950560105;
constexpr int SPAN = 1023;  // positions are 0..1023 on both axes

// The ship's facing vectors, as the decoder reads them from the two ship vectors.
constexpr double FACING[][2] = {
    {14, 0},        {14.25, 1.5},    {13.75, 2.75},  {13.5, 4.25},   {13, 5.5},      {12.25, 6.75},
    {11.75, 7.75},  {11, 8.75},      {9.75, 10},     {8.75, 10.75},  {7.75, 11.75},  {6.5, 12.25},
    {5.25, 12.75},  {3.75, 13.25},   {2.75, 13.5},   {1.5, 14},      {-1.5, 14},     {-2.75, 13.5},
    {-3.75, 13.25}, {-5.25, 12.75},  {-6.5, 12.25},  {-7.75, 11.75}, {-8.75, 10.75}, {-9.75, 10},
    {-11, 8.75},    {-11.75, 7.75},  {-12.25, 6.75}, {-13, 5.5},     {-13.5, 4.25},  {-13.75, 2.75},
    {-14.25, 1.5},  {-14, 0},        {-14.25, -1.5}, {-13.75, -2.75}, {-13.5, -4.25}, {-13, -5.5},
    {-12.25, -6.75}, {-11.75, -7.75}, {-11, -8.75},  {-9.75, -10},   {-8.75, -10.75}, {-7.75, -11.75},
    {-6.5, -12.25}, {-5.25, -12.75}, {-3.75, -13.25}, {-2.75, -13.5}, {-1.5, -14},   {0, -14},
    {1.5, -14},     {2.75, -13.5},   {3.75, -13.25}, {5.25, -12.75}, {6.5, -12.25},  {7.75, -11.75},
    {8.75, -10.75}, {9.75, -10},     {11, -8.75},    {11.75, -7.75}, {12.25, -6.75}, {13, -5.5},
    {13.5, -4.25},  {13.75, -2.75},  {14.25, -1.5},
};

struct Digest {
    std::uint64_t h = 1469598103934665603ULL;
    void add(const void *p, std::size_t n)
    {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ULL;
        }
    }
    void add(int v) { add(&v, sizeof v); }
};

double wrapped(double e)
{
    if (e < -180)
        e += 360;
    if (e > 180)
        e -= 360;
    return e;
}

} // namespace

int main()
{
    static double direction[2 * SPAN + 1][2 * SPAN + 1];
    Digest printed, roots;
    for (int dy = -SPAN; dy <= SPAN; ++dy) {
        for (int dx = -SPAN; dx <= SPAN; ++dx) {
            double a = std::atan2(dy, dx) * DEGREES_PER_RADIAN;
            direction[dy + SPAN][dx + SPAN] = a;
            char text[32];
            printed.add(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%7.2f", a)));
            double root = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
            roots.add(&root, sizeof root);
        }
    }
    std::printf("directions printed %016llx\n", static_cast<unsigned long long>(printed.h));
    std::printf("distances %016llx\n", static_cast<unsigned long long>(roots.h));

    for (const auto &f : FACING) {
        double heading = std::atan2(f[1], f[0]) * DEGREES_PER_RADIAN;
        Digest decisions;
        for (int dy = -SPAN; dy <= SPAN; ++dy) {
            for (int dx = -SPAN; dx <= SPAN; ++dx) {
                double a = direction[dy + SPAN][dx + SPAN];
                double e = wrapped(heading - a);
                int turn = static_cast<int>(e * 0.2777777777777778);
                decisions.add(turn < 0 ? -1 : turn > 0 ? 1 : 0);
                decisions.add(static_cast<int>(std::fabs(e) * 0.25));
                decisions.add(std::fabs(a - heading) < 20 ? 1 : 0);
            }
        }
        std::printf("heading %7.2f %6.2f decisions %016llx\n", heading, heading,
                    static_cast<unsigned long long>(decisions.h));
    }
    return 0;
}
