// course_test.cpp -- the ship's coasting course followed from frame to frame: whatever way it
// is brought up to a frame (moved up from the last frame's, or coasted anew), it is the
// course coast() gives from the ship's place and velocity in that frame, field for field
#include "ace/rules.h"
#include "game/game.h"
#include "support/case_id.h"

#include <gtest/gtest.h>

#include <string>

using ace::ACE_PATH_FRAMES, ace::ShipPath, ace::coast, ace::followCourse;
using game::WORLD_H, game::WORLD_W;

namespace {

// Every field a reader of the course sees.
void expectSameCourse(const ShipPath &followed, const ShipPath &fresh, const std::string &where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(followed.moving, fresh.moving);
    ASSERT_EQ(followed.speed, fresh.speed);
    const int last = fresh.moving ? ACE_PATH_FRAMES : 0;
    for (int m = 0; m <= last; ++m) {
        ASSERT_EQ(followed.x(m), fresh.x(m)) << "frame " << m;
        ASSERT_EQ(followed.y(m), fresh.y(m)) << "frame " << m;
        ASSERT_EQ(followed.vx(m), fresh.vx(m)) << "frame " << m;
        ASSERT_EQ(followed.vy(m), fresh.vy(m)) << "frame " << m;
        if (fresh.moving) {
            ASSERT_EQ(followed.errAt(m), fresh.errAt(m)) << "frame " << m;
        }
    }
}

struct CourseCase {
    const char *id;
    int x, y;       // eighths
    int vx, vy;     // 1/256 eighths a frame
    int frame;      // the first frame's number (its parity sets the frames of drag)
    int kickAt;     // the frame of the run in which the ship is pushed (a thrust), -1 for none
};

using case_print::PrintTo;

const CourseCase COURSE_CASES[] = {
    {"FastUpRight", 4000, 3000, 4000, 2500, 7, -1},
    {"FastDownLeftAcrossTheCorner", 40, 30, -4000, -3000, 8, -1},
    {"SlowNegativeOnly", 100, 6100, -1, -300, 0, -1},
    {"AlongXAcrossTheEdge", WORLD_W - 20, 3000, 5000, 0, 255, -1},
    {"AtRestThenPushed", 5000, 1000, 0, 0, 3, 50},
    {"PushedWhileDrifting", 2000, 2000, -2000, 1500, 12, 90},
};

class AceShipCourse : public testing::TestWithParam<CourseCase> {};

// The ship coasts as the rules move it, once in a while pushed; each frame the followed
// course is brought up to the ship's state and compared with one coasted from scratch.
TEST_P(AceShipCourse, FollowedIsTheCourseCoastedAfresh)
{
    const CourseCase &c = GetParam();
    int x = c.x, y = c.y, vx = c.vx, vy = c.vy;
    ShipPath followed;
    for (int n = 0; n < 400; ++n) {
        const int frame = (c.frame + n) & 255;
        if (n == c.kickAt) {
            vx += 600;
            vy -= 900;
        }
        followCourse(x, y, vx, vy, frame, &followed);
        ShipPath fresh;
        coast(x, y, vx, vy, frame, &fresh);
        expectSameCourse(followed, fresh, "frame " + std::to_string(n) + " of the run");
        // One frame of the rules: drag on even frames, then the move by the high bytes.
        if ((frame + 1) % 2 == 0) {
            vx = game::dragged(vx);
            vy = game::dragged(vy);
        }
        x = ace::wrapNear(x + (vx >> 8), WORLD_W);
        y = ace::wrapNear(y + (vy >> 8), WORLD_H);
    }
}

INSTANTIATE_TEST_SUITE_P(Courses, AceShipCourse, testing::ValuesIn(COURSE_CASES), caseId);

// A frame missed (the numbers do not follow) or a ship put elsewhere (a jump) gives the
// course from where the ship now is, not the old one moved up.
TEST(AceShipCourse, AMissedFrameOrAJumpStartsAfresh)
{
    ShipPath followed, fresh;
    coast(3000, 3000, 3000, -2000, 10, &followed);
    const int x1 = followed.x(1), y1 = followed.y(1), vx1 = followed.vx1(), vy1 = followed.vy1();

    ShipPath missed = followed;
    followCourse(x1, y1, vx1, vy1, 12, &missed);   // frame 11 never came
    coast(x1, y1, vx1, vy1, 12, &fresh);
    expectSameCourse(missed, fresh, "a missed frame");

    ShipPath jumped = followed;
    followCourse(600, 5000, vx1, vy1, 11, &jumped);
    coast(600, 5000, vx1, vy1, 11, &fresh);
    expectSameCourse(jumped, fresh, "a jump");
}

}  // namespace
