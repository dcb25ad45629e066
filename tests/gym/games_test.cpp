// games_test.cpp -- lib/gym: the crew's pieces, the same arrays on one thread or many, the seeds of each game,
// observations of any bytes
#include "game/rng.h"
#include "gym/actions.h"
#include "gym/crew.h"
#include "gym/games.h"
#include "gym/observe.h"
#include "support/case_id.h"
#include "support/dvg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using game::Rng, game::rngNext, game::rngSeeded;

namespace {

// The arrays of one GameVector, owned by the test.
struct Arrays {
    // Sizes obs as n times obsBytes(form), zeroes every flag through new bool[n](), and gives info
    // seven columns of n each. It leaves size at 0, so the caller must set it to n or operator==
    // compares no flags at all.
    explicit Arrays(int n, const gym::ObsForm &form)
        : obs(n * gym::obsBytes(form)), reward(n), terminated(n), truncated(n), autoreset(n), info(7, std::vector<std::int64_t>(n))
    {
    }
    // Hands the GameVector raw pointers into these arrays, in the order obs, reward, the three
    // flags, then the seven info columns, so the Arrays must outlive it and never be resized while
    // it runs.
    gym::StepArrays out()
    {
        return {obs.data(), reward.data(), terminated.get(), truncated.get(), autoreset.get(), info[0].data(),
                info[1].data(), info[2].data(), info[3].data(), info[4].data(), info[5].data(), info[6].data()};
    }
    // The flags are compared byte by byte over size entries; the vectors are compared whole.
    bool operator==(const Arrays &o) const
    {
        return obs == o.obs && reward == o.reward && std::memcmp(terminated.get(), o.terminated.get(), size) == 0 &&
               std::memcmp(truncated.get(), o.truncated.get(), size) == 0 &&
               std::memcmp(autoreset.get(), o.autoreset.get(), size) == 0 && info == o.info;
    }
    std::vector<unsigned char> obs;
    std::vector<float> reward;
    // A unique_ptr<bool[]> rather than std::vector<bool>, which packs its bits and has no bool
    // pointer to hand out.
    struct Flags {
        explicit Flags(int n) : v(new bool[n]()) {}
        bool *get() const { return v.get(); }
        std::unique_ptr<bool[]> v;
    } terminated, truncated, autoreset;
    std::vector<std::vector<std::int64_t>> info;
    std::size_t size = 0;
};

struct ThreadCase {
    const char *id;
    gym::ObsKind kind;
    int games;
};

const ThreadCase THREAD_CASES[] = {
    {"frame", gym::ObsKind::Frame, 21},     // more games than a piece of a step holds
    {"objects", gym::ObsKind::Objects, 9},
    {"pixels", gym::ObsKind::Pixels, 5},
};

TEST(GameVector, OneThreadAndThreeGiveTheSameArraysEveryStep)
{
    for (const ThreadCase &c : THREAD_CASES) {
        SCOPED_TRACE(c.id);
        gym::ObsForm form{c.kind, 40, 50};
        // Two sets of arrays of the same shape, one for each GameVector, so every step can compare
        // them whole.
        Arrays a(c.games, form), b(c.games, form);
        a.size = b.size = c.games;
        // Both vectors take the same arguments but the sixth, 1 against 3, and the same actions
        // below, so any difference in a[] and b[] comes from how the work is split.
        gym::GameVector one(c.games, form, false, 90, true, 1, a.out());
        gym::GameVector three(c.games, form, false, 90, true, 3, b.out());
        one.reset();
        three.reset();
        ASSERT_TRUE(a == b);
        // Seeding with a fixed value makes every run replay the same 300 action rows.
        Rng random = rngSeeded(7);
        std::vector<std::int64_t> actions(c.games);
        bool autoreset = false;
        for (int step = 0; step < 300; ++step) {
            for (std::int64_t &x : actions)
                x = rngNext(random) % gym::ACTION_COUNT;
            one.step(actions.data());
            three.step(actions.data());
            ASSERT_TRUE(a == b) << "step " << step;
            autoreset = autoreset || a.autoreset.get()[0];
        }
        EXPECT_TRUE(autoreset);
    }
}

struct CrewCase {
    int threads, count;
};

// Counts below the thread count ({3, 1}, {2, 0}) leave threads with no indices.
const CrewCase CREW_CASES[] = {
    {1, 10}, {2, 64}, {2, 5}, {2, 2}, {3, 100}, {4, 7}, {2, 0}, {3, 1},
};

// Every job of a run: each index in exactly one piece, all of them done (and their writes
// seen) when run() returns; jobs one after another, as the steps of a GameVector come.
TEST(Crew, EveryIndexOnceEachJobAndDoneOnReturn)
{
    for (const CrewCase &c : CREW_CASES) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.count << " indices");
        gym::Crew crew(c.threads);
        ASSERT_EQ(crew.threads(), c.threads);
        std::vector<int> visits(static_cast<std::size_t>(c.count));
        std::atomic<int> misplaced{0};
        for (int job = 1; job <= 300; ++job) {
            crew.run(c.count, [&](int from, int to) {
                // An empty piece counts too, since from >= to. With count 0 any call at all is
                // misplaced, so run() must not call the job then.
                if (from < 0 || to > c.count || from >= to)
                    ++misplaced;
                // Picks the last piece when it is not the whole range. Delaying it checks that
                // run() waits for the slowest piece.
                if (to == c.count && from > 0)   // a crew thread's first piece, slow: run() waits for it
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                // Plain ints, not atomics, hold only because the pieces are disjoint and run()
                // makes their writes visible before it returns.
                for (int i = from; i < to; ++i)
                    ++visits[static_cast<std::size_t>(i)];   // one writer an index a job
            });
            // After job j every index must read exactly j; an index skipped or visited twice stays
            // off by one from then on.
            for (int i = 0; i < c.count; ++i)
                ASSERT_EQ(visits[static_cast<std::size_t>(i)], job) << "index " << i;
        }
        EXPECT_EQ(misplaced.load(), 0);
    }
}

struct SeedCase {
    const char *id;
    std::vector<std::uint32_t> list;
    std::uint32_t base;
    int n, i;
    long long k;
    std::uint32_t seed;
};

// The cases bear out: with no list, seed = base + k*n + i modulo 2^32 (1 + 2*4 + 3 = 12;
// 0xFFFFFFFF + 1 wraps to 0). With a list, game i takes the entries at i, i+n, ..., and k wraps
// within that share. Game 1 of 2 has {6, 8}, so k=2 gives 6; game 0 has {5, 7, 9}, so k=3 gives 5.
const SeedCase SEED_CASES[] = {
    {"run-first", {}, 1, 4, 0, 0, 1},
    {"run-later", {}, 1, 4, 3, 2, 12},
    {"run-wraps", {}, 0xFFFFFFFFu, 2, 1, 0, 0},
    {"list-first", {5, 6, 7, 8, 9}, 0, 2, 1, 0, 6},
    {"list-second", {5, 6, 7, 8, 9}, 0, 2, 0, 2, 9},
    {"list-over", {5, 6, 7, 8, 9}, 0, 2, 0, 3, 5},
    {"list-short-share", {5, 6, 7, 8, 9}, 0, 2, 1, 2, 6},
};

TEST(GameVector, EachGameTakesItsShareOfTheSeeds)
{
    for (const SeedCase &c : SEED_CASES)
        EXPECT_EQ(gym::seedOf(c.list, c.base, c.n, c.i, c.k), c.seed) << c.id;
}

TEST(Observe, AnyBytesAreSafe)
{
    Rng random = rngSeeded(3);
    unsigned char frame[FRAME_SIZE];
    std::vector<unsigned char> out(gym::obsBytes({gym::ObsKind::Pixels, 84, 84}));
    std::vector<float> objects(gym::OBJECT_ROWS * gym::OBJECT_COLUMNS);
    // Every round fills the whole frame with random bytes; neither observer may fault, and each
    // object value must stay within -512..1023.
    for (int round = 0; round < 2000; ++round) {
        for (unsigned char &b : frame)
            b = static_cast<unsigned char>(rngNext(random));
        gym::observePixels(frame, 84, 84, out.data());
        gym::observeObjects(frame, objects.data());
        for (float v : objects)
            ASSERT_TRUE(v >= -512 && v <= 1023);
    }
}

// A rock's offset from the ship in its row: the shorter way round the wrapping screen (x
// -512..511, y -384..383), from coordinates anywhere in the list's 10 bits.
struct OffsetCase {
    const char *id;
    int shipX, shipY, rockX, rockY;
    int dx, dy;
};

// Worked: 1020 - 10 = 1010 is more than half the width, so 1010 - 1024 = -14. For y, 130 - 890 =
// -760 becomes -760 + 768 = 8, and 1023 - 0 becomes 255.
const OffsetCase OFFSET_CASES[] = {
    {"same_place", 500, 500, 500, 500, 0, 0},
    {"left_across_the_edge", 10, 500, 1020, 500, -14, 0},
    {"right_across_the_edge", 1020, 500, 10, 500, 14, 0},
    {"half_the_width_is_to_the_left", 0, 500, 512, 500, -512, 0},
    {"just_under_half_the_width", 0, 500, 511, 500, 511, 0},
    {"down_across_the_bottom", 500, 890, 500, 130, 0, 8},
    {"up_across_the_top", 500, 130, 500, 890, 0, -8},
    {"half_the_height_is_below", 500, 128, 500, 512, 0, -384},
    {"just_under_half_the_height", 500, 128, 500, 511, 0, 383},
    {"far_above_the_screen", 500, 1000, 500, 0, 0, -232},
    {"far_below_the_screen", 500, 0, 500, 1023, 0, 255},
};

using case_print::PrintTo;

class ObjectOffset : public testing::TestWithParam<OffsetCase> {};

TEST_P(ObjectOffset, IsTheShorterWayRound)
{
    const OffsetCase &c = GetParam();
    DisplayList list;
    list.labs(c.shipX, c.shipY, 14).vctr(6, 80, 0, 12);   // the ship: its nose ten quarter units to the right
    list.asteroid(c.rockX, c.rockY, 0, 1).halt();
    std::vector<float> table(gym::OBJECT_ROWS * gym::OBJECT_COLUMNS);
    gym::observeObjects(list.data(), table.data());
    const float *ship = table.data() + gym::OBJECT_SHIP_ROW * gym::OBJECT_COLUMNS;
    ASSERT_EQ(ship[0], 1.0f);
    EXPECT_EQ(ship[3], 1.0f);
    EXPECT_EQ(ship[4], 0.0f);
    const float *rock = table.data() + gym::OBJECT_FIRST_ROCK * gym::OBJECT_COLUMNS;
    ASSERT_EQ(rock[0], 1.0f);
    EXPECT_EQ(rock[3], static_cast<float>(c.dx));
    EXPECT_EQ(rock[4], static_cast<float>(c.dy));
}

// caseId names each instance after the case's id.
INSTANTIATE_TEST_SUITE_P(Cases, ObjectOffset, testing::ValuesIn(OFFSET_CASES), caseId);

} // namespace
