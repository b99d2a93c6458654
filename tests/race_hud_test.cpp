// The head-up display's logic without drawing: the needle angle, the turn arrow's fade, colour and
// turn, the gauge fill, the ranking of the cars, the countdown's timing and every text it prints.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "graphics/math.h"
#include "graphics/text.h"
#include "race/car.h"
#include "race/player_control.h"
#include "race/race_hud.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "race/standings.h"
#include "race/start_countdown.h"
#include "race/waypoints.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

// Shortens the vectors in the tables and calls below, where written-out coordinates matter more
// than the type.
neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

TEST(RevCounter, TheNeedleTurnsFromIdleAndStopsAtItsEnd) {
    struct Row {
        float rpm, angle;
    };
    // The expected angle grows by 0.035 for each rpm above 1000, so 4000 rpm gives 3000 * 0.035 =
    // 105. The limit of 243 is reached at about 7943 rpm, which the fourth row hits exactly; 500
    // and 15000 check that the angle holds at both ends.
    const Row rows[] = {{500, 0}, {1000, 0}, {4000, 105}, {1000 + 243 / 0.035f, 243}, {15000, 243}};
    for (const Row& row : rows) {
        EXPECT_NEAR(NeedleAngle(row.rpm), row.angle, 1e-3f) << row.rpm;
    }
    // The angle is subtracted from the idle turn, so rising revs lower the result: 152.5 at idle,
    // 152.5 - 105 = 47.5 at 4000 rpm, and 152.5 - 243 = -90.5 at the stop.
    EXPECT_FLOAT_EQ(NEEDLE_IDLE_TURN - NeedleAngle(1000), 152.5f);
    EXPECT_NEAR(NEEDLE_IDLE_TURN - NeedleAngle(4000), 47.5f, 1e-3f);
    EXPECT_NEAR(NEEDLE_IDLE_TURN - NeedleAngle(20000), -90.5f, 1e-3f);
}

// A reserve of 100 is a full gauge and the fill is the reserve's share of it. The reserve of 130
// checks that the fill is cut off at 1 instead of running past the top.
TEST(NitroGauge, FillsByTheReserveUpToTheTop) {
    EXPECT_FLOAT_EQ(NitroFill(100), 1.0f);
    EXPECT_FLOAT_EQ(NitroFill(50), 0.5f);
    EXPECT_FLOAT_EQ(NitroFill(0), 0.0f);
    EXPECT_FLOAT_EQ(NitroFill(130), 1.0f);
}

// A ring whose path runs along +x into waypoint 1 and then turns by the given angle (positive to the
// left, toward -z).
class TurnArrowTest : public ::testing::Test {
protected:
    void SetUp() override {}
    // Waypoint 1 sits at the origin, so a car at x = -d is exactly d away from it. Waypoint 2 lies
    // 100 further on, with its z negated to make a positive angle a left turn: 0.3 puts it at
    // about (95.5, 0, -29.6).
    void Ring(float turn) {
        gWaypointCount = 4;
        SetWaypoint(0, V(-100, 0, 0));
        SetWaypoint(1, V(0, 0, 0));
        SetWaypoint(2, V(100 * std::cos(turn), 0, -100 * std::sin(turn)));
        SetWaypoint(3, V(-50, 0, 80));
    }
    // The waypoint's own index goes in last, after a zero. The entries written here stay in
    // gWaypoints after the test, since the fixture keeps the count but not the table.
    static void SetWaypoint(int i, const neV3& p) { gWaypoints[i] = {p.x, p.y, p.z, 0.0f, i}; }

    // Saved when the fixture is built, before a test body changes them. The types follow the order
    // of the globals in the braces.
    test_support::KeepGlobals<int, bool, bool> keep{gWaypointCount, gRaceStarting, gRaceFinished};
};

TEST_F(TurnArrowTest, FadesInAsTheWaypointNears) {
    // Either flag hides the arrow, so both must be cleared before visibility or fade is checked.
    gRaceStarting = gRaceFinished = false;
    Ring(0.3f);
    struct Row {
        float distance, fade;
    };
    // The fade is (30000 - distance squared) * 0.0000333. At 100 that is 20000 * 0.0000333 =
    // 0.666, at 173.2 the bracket is nearly zero, and at 200 it is -10000, giving -0.333. The
    // negative value is expected to come through unclamped.
    const Row rows[] = {{0, 0.999f}, {100, 0.666f}, {173.2f, 0.0f}, {200, -0.333f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.distance);
        const TurnArrow arrow = TurnArrowFor(V(-row.distance, 0, 0), V(10, 0, 0), 1, 0);
        EXPECT_NEAR(arrow.fade, row.fade, 2e-3f);
        EXPECT_NEAR(arrow.colour[3], row.fade, 2e-3f);  // 200 away: drawn, but with no alpha to show
        EXPECT_TRUE(arrow.visible);
    }
}

TEST_F(TurnArrowTest, SharpTurnsShowRedAndThrobGentleOnesGreen) {
    gRaceStarting = gRaceFinished = false;
    struct Row {
        float turn;  // radians, + left
        float rotation, halfSize;
        bool throbs;
    };
    // With this value the sine is close to its peak, so a throbbing arrow measures about 47.98 and
    // cannot be mistaken for the steady 41.
    const float pulse = 30.0f;  // 8 sin(1.5) = 7.98
    // The rotation is the turn in degrees, limited to 90 either way: 0.3 radians gives 17.189,
    // while 2.0 would give 114.6 and is held at 90. The size changes from steady to throbbing
    // somewhere between 0.78 and 1.0 radians, and the sign of the turn has no influence on it.
    const Row rows[] = {
        {0.3f, 17.189f, 41.0f, false},
        {-0.5f, -28.648f, 41.0f, false},
        {0.78f, 44.691f, 41.0f, false},
        {1.0f, 57.296f, 40.0f + 8.0f * std::sin(1.5f), true},
        {2.0f, 90.0f, 40.0f + 8.0f * std::sin(1.5f), true},    // the rotation stops at a quarter turn
        {-2.5f, -90.0f, 40.0f + 8.0f * std::sin(1.5f), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        Ring(row.turn);
        const TurnArrow arrow = TurnArrowFor(V(-50, 0, 0), V(10, 0, 0), 1, pulse);
        // The car is 50 from the waypoint, so the squared distance is 2500 and the fade is about
        // 0.916 in every row.
        const float fade = (30000.0f - 2500.0f) * 0.0000333f;
        EXPECT_NEAR(arrow.turn, row.turn, 1e-4f);
        EXPECT_NEAR(arrow.rotation, row.rotation, 1e-2f);
        EXPECT_NEAR(arrow.halfSize, row.halfSize, 1e-4f);
        // Red grows with the size of the turn, reaching about 1 at a quarter turn, and green is
        // what remains of the fade. A turn of 0.3 gives red 0.191 and green 0.725; a turn of 1.0
        // gives 0.637 and 0.279. Neither is clamped: at -2.5 red is about 1.59 and green is
        // negative.
        EXPECT_NEAR(arrow.colour[0], std::fabs(0.637f * row.turn), 1e-4f);
        EXPECT_NEAR(arrow.colour[1], fade - std::fabs(0.637f * row.turn), 1e-4f);
        EXPECT_EQ(arrow.colour[2], 0.0f);
        EXPECT_NEAR(arrow.colour[3], fade, 1e-4f);
    }
}

TEST_F(TurnArrowTest, IsHiddenOffThePathBeforeTheStartAfterTheFinishAndWithoutARing) {
    Ring(0.3f);
    struct Row {
        const char* what;
        float headingDegrees;  // of the car's motion against the path
        bool starting, finished;
        int next, waypoints;
        bool visible;
    };
    // The first row is the visible baseline, and the others change one condition at a time, except
    // that the empty ring also moves the next index to 0. The heading limit lies between 34 and 40
    // degrees and applies to both sides. Index 4 is one past the last of four waypoints.
    const Row rows[] = {
        {"on the path", 0, false, false, 1, 4, true},
        {"34 degrees off", 34, false, false, 1, 4, true},
        {"40 degrees off", 40, false, false, 1, 4, false},
        {"40 degrees off the other way", -40, false, false, 1, 4, false},
        {"starting", 0, true, false, 1, 4, false},
        {"finished", 0, false, true, 1, 4, false},
        {"no waypoints", 0, false, false, 0, 0, false},
        {"next waypoint outside the ring", 0, false, false, 4, 4, false},
        {"negative next waypoint", 0, false, false, -1, 4, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The count alone is changed; the four points laid down by Ring stay in the table, so it
        // is the count that must make an index invalid.
        gWaypointCount = row.waypoints;
        gRaceStarting = row.starting;
        gRaceFinished = row.finished;
        const float a = row.headingDegrees * DEGREES_TO_RADIANS;
        // The motion keeps its length of 10 and is only rotated. Its z is negated as in Ring, so a
        // positive heading is to the left: 40 degrees gives about (7.66, 0, -6.43).
        const TurnArrow arrow = TurnArrowFor(V(-50, 0, 0), V(10 * std::cos(a), 0, -10 * std::sin(a)), row.next, 0);
        EXPECT_EQ(arrow.visible, row.visible);
        // The angle is compared only for visible arrows, because a hidden one makes no promise
        // about its other values.
        if (row.visible) {
            EXPECT_NEAR(arrow.offDegrees, row.headingDegrees, 1e-2f);
        }
    }
}

// One waypoint has no separate neighbours to form a path direction, and a zero velocity has no
// direction either. Both angles must come out as exactly 0, which leaves a visible, steady arrow
// of size 41.
TEST_F(TurnArrowTest, ASingleWaypointGivesNoTurnAndAStandingCarNoHeading) {
    gRaceStarting = gRaceFinished = false;
    gWaypointCount = 1;
    SetWaypoint(0, V(20, 0, 0));
    const TurnArrow arrow = TurnArrowFor(V(0, 0, 0), V(0, 0, 0), 0, 0);
    EXPECT_EQ(arrow.turn, 0.0f);
    EXPECT_EQ(arrow.offDegrees, 0.0f);
    EXPECT_TRUE(arrow.visible);
    EXPECT_FLOAT_EQ(arrow.halfSize, 41.0f);
}

TEST(Standings, RankByProgressAndNeverSwapEquals) {
    test_support::KeepGlobals<int, int, int, int> keep{gCars[0].progress, gCars[1].progress, gCars[2].progress,
                                                        gCars[3].progress};
    struct Row {
        int progress[4];
        int slots[4];
    };
    // In the first row slot 2 has the most progress and changes places with slot 0, which lands
    // behind slot 1. Slots 0 and 1 are equal, so nothing swaps them back. In the last row slot 1
    // changes places with slot 0 and the three equal cars stay in order.
    const Row rows[] = {
        {{1, 1, 2, 0}, {2, 1, 0, 3}},  // the tie of slots 0 and 1 ends reversed
        {{0, 0, 0, 0}, {0, 1, 2, 3}},
        {{0, 1, 2, 3}, {3, 2, 1, 0}},
        {{5, 9, 5, 5}, {1, 0, 2, 3}},
    };
    for (const Row& row : rows) {
        for (int i = 0; i < RACE_CAR_COUNT; ++i) gCars[i].progress = row.progress[i];
        // The second row expects 0, 1, 2, 3 although the first left the table as 2, 1, 0, 3, so
        // each ranking has to begin from slot order and not from the previous result.
        RankStandings();
        for (int i = 0; i < RACE_CAR_COUNT; ++i) {
            EXPECT_EQ(gStandings[i].slot, row.slots[i]) << "place " << i + 1;
            EXPECT_EQ(gStandings[i].progress, row.progress[row.slots[i]]);
        }
    }
}

TEST(Countdown, ShowsEachCountForItsSecondAndTheStartImageForTwo) {
    struct Row {
        float t;
        int texture;
        float alpha, x, width;
    };
    // Images 46, 45 and 44 take one second each from 3 to 6, with alpha equal to the fraction of
    // the second passed: 3.25 gives 0.25. Image 43 is twice as wide and lasts from 6 to 8, rising
    // to 1 at 7 and falling again, so 7.75 gives 0.25. The boundaries 3, 4, 6 and 8 show nothing.
    const Row rows[] = {
        {0.0f, COUNTDOWN_NO_IMAGE, 0, 0, 0},  {3.0f, COUNTDOWN_NO_IMAGE, 0, 0, 0}, {3.25f, 46, 0.25f, 336, 128},
        {4.0f, COUNTDOWN_NO_IMAGE, 0, 0, 0},  {4.5f, 45, 0.5f, 336, 128},          {5.9f, 44, 0.9f, 336, 128},
        {6.0f, COUNTDOWN_NO_IMAGE, 0, 0, 0},  {6.5f, 43, 0.5f, 272, 256},          {7.0f, 43, 1.0f, 272, 256},
        {7.75f, 43, 0.25f, 272, 256},         {8.0f, COUNTDOWN_NO_IMAGE, 0, 0, 0}, {9.5f, COUNTDOWN_NO_IMAGE, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        const CountdownImage image = CountdownImageAt(row.t);
        EXPECT_EQ(image.texture, row.texture);
        // Without an image the position, size and alpha have no meaning, so they are not compared.
        if (row.texture == COUNTDOWN_NO_IMAGE) continue;
        EXPECT_NEAR(image.alpha, row.alpha, 1e-5f);
        EXPECT_EQ(image.x, row.x);
        EXPECT_EQ(image.y, 236.0f);
        EXPECT_EQ(image.width, row.width);
        EXPECT_EQ(image.height, 128.0f);
        EXPECT_EQ(image.x + image.width / 2, 400.0f);  // centred on the overlay
    }
}

TEST(Countdown, RunsFromTheStartUntilItsTimerIsBackAtZeroAndNeverAfterTheFinish) {
    test_support::KeepGlobals<bool, bool, float> keep{gRaceStarting, gRaceFinished, gOverlayTimer};
    struct Row {
        bool starting, finished;
        float t;
        bool runs;
    };
    // The starting flag is enough even with the timer at 0. Once it is cleared, the timer must be
    // above 0 and below 10: 9.99 still runs, 10 does not. The finished flag overrides both, as the
    // rows at 3 and 5 check.
    const Row rows[] = {{true, false, 0, true},    {false, false, 0, false},  {false, false, 7, true},
                        {false, false, 10, false}, {true, true, 3, false},    {false, true, 5, false},
                        {false, false, 9.99f, true}};
    for (const Row& row : rows) {
        gRaceStarting = row.starting;
        gRaceFinished = row.finished;
        gOverlayTimer = row.t;
        EXPECT_EQ(CountdownRuns(), row.runs) << row.starting << row.finished << " at " << row.t;
    }
}

// --- Texts ------------------------------------------------------------------------------------

using test_support::Printed;

class HudTextTest : public ::testing::Test {
protected:
    // Also called by hand for every row of the table test, so it must be repeatable: the context
    // is created only the first time, while the values are set again on each call.
    void SetUp() override {
        if (!context) {
            context = std::make_unique<test_gl::Context>();  // the printers draw as well as report
            ASSERT_TRUE(context->Create(64, 64));
        }
        gSpeedometer = 0.0f;
        gDriftScore = 0.0f;
        gCars[0].lap = 0;
        gRaceLaps = 4;
        // The fractions check that hundredths are cut and not rounded: 42.9 must print as 42 and
        // 3.5 as 3.
        gRaceTime = {1, 7, 42.9f};
        gLapTime = {0, 59, 3.5f};
        gBestLapTime = {0, 0, 0.0f};
        gPlayerPlace = 3;
        gTextColor = 0;
        gTextAlpha = 1.0f;
    }
    // The recorder is emptied first, so the result holds this call's texts alone. The race texts
    // come before the place, and the order test relies on that sequence.
    std::vector<Printed> Print() {
        printed.Clear();
        PrintRaceTexts();
        PrintPlaceText();
        return printed.Texts();
    }

    std::unique_ptr<test_gl::Context> context;
    test_support::PrintRecorder printed;
    test_support::KeepGlobals<float, float, int, int, RaceClock, RaceClock, RaceClock, int> keep{
        gSpeedometer, gDriftScore, gCars[0].lap, gRaceLaps, gRaceTime, gLapTime, gBestLapTime, gPlayerPlace};
};

TEST_F(HudTextTest, EveryLineInItsPlaceAndOrder) {
    gSpeedometer = 10.0f;  // 85 km/h
    // A line is built from several texts at the same position, with leading spaces moving each
    // part into its gap: the five spaces before the lap number put it between the colon and the
    // slash of " Lap: /". Lap 0 is shown as 1, one-digit values are padded with a space, and a
    // drift score of 0 adds no line.
    const std::vector<Printed> expected = {
        {true, 727, 37, 1, 0, 1, "85"},
        {false, 732, 17, 1, 0, 1, "Km/h"},
        {true, 16, 570, 1, 0, 1, " Lap: /"},
        {true, 16, 570, 0, 0, 1, "     1"},
        {true, 16, 570, 0, 0, 1, "       4"},
        {false, 582, 580, 1, 0, 1, "Race Time    1"},
        {false, 582, 580, 1, 0, 1, "              : 7"},
        {false, 582, 580, 1, 0, 1, "                 .42"},
        {false, 582, 562, 1, 0, 1, "Current Lap  0"},
        {false, 582, 562, 1, 0, 1, "              :59"},
        {false, 582, 562, 1, 0, 1, "                 . 3"},
        {false, 582, 544, 1, 0, 1, "Best Lap     0"},
        {false, 582, 544, 1, 0, 1, "              : 0"},
        {false, 582, 544, 1, 0, 1, "                 . 0"},
        {true, 7, 543, 1, 0, 1, "Place: /"},
        {true, 7, 543, 0, 0, 1, "      3"},
        {true, 7, 543, 0, 0, 1, "        4"},
    };
    const std::vector<Printed> got = Print();
    // Stops the test on a different count, since the loop indexes both lists by the same number.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(got[i].large, expected[i].large);
        EXPECT_EQ(got[i].x, expected[i].x);
        EXPECT_EQ(got[i].y, expected[i].y);
        EXPECT_EQ(got[i].set, expected[i].set);
        EXPECT_EQ(got[i].colour, expected[i].colour);
        EXPECT_EQ(got[i].alpha, expected[i].alpha);
        EXPECT_EQ(got[i].text, expected[i].text);
    }
}

// One state per row, and the line it changes: the speed, the drift's colour and alpha, the lap,
// the clocks and the place.
TEST_F(HudTextTest, EachValueShowsAsItShould) {
    struct Row {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so each row can
        // change a global directly.
        void (*set)();
        int x, y;   // the line; a y of -1 means the drift line must not be printed
        int colour;
        float alpha;
        const char* text;
    };
    // Speed is multiplied by 8.5 and cut to a whole number: 27.9 gives 237.15, printed as 237. The
    // drift score is cut the same way, so 2.5 prints as 2. Its colour changes between 25 and 30
    // and again between 30 and 60.
    const Row rows[] = {
        {"speed 0", [] { gSpeedometer = 0.0f; }, 727, 37, 0, 1, " 0"},
        {"speed 27.9 is 237 km/h", [] { gSpeedometer = 27.9f; }, 727, 37, 0, 1, "237"},
        {"drift 0.05 shows nothing", [] { gDriftScore = 0.05f; }, 330, -1, 0, 0, ""},
        {"drift 2.5: white, half faded", [] { gDriftScore = 2.5f; }, 330, 380, 0, 0.5f, "Drift: + 2"},
        {"drift 10: white", [] { gDriftScore = 10.0f; }, 330, 380, 0, 1, "Drift: +10"},
        {"drift 25 is still white", [] { gDriftScore = 25.0f; }, 330, 380, 0, 1, "Drift: +25"},
        {"drift 30: green", [] { gDriftScore = 30.0f; }, 330, 380, 2, 1, "Drift: +30"},
        {"drift 60: red", [] { gDriftScore = 60.0f; }, 330, 380, 1, 1, "Drift: +60"},
        {"lap 1 prints 1", [] { gCars[0].lap = 1; }, 16, 570, 0, 1, "     1"},
        {"lap 3", [] { gCars[0].lap = 3; }, 16, 570, 0, 1, "     3"},
        {"best lap minutes", [] { gBestLapTime = {2, 5, 99.9f}; }, 582, 544, 0, 1, "Best Lap     2"},
        {"best lap hundredths truncated", [] { gBestLapTime = {2, 5, 99.9f}; }, 582, 544, 0, 1, "                 .99"},
        {"current lap seconds", [] { gLapTime = {0, 5, 0.0f}; }, 582, 562, 0, 1, "              : 5"},
        {"first place", [] { gPlayerPlace = 1; }, 7, 543, 0, 1, "      1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Restores the starting values, so that a drift score or clock set by one row does not
        // reach the next.
        SetUp();
        row.set();
        const std::vector<Printed> got = Print();
        bool found = false;
        for (const Printed& p : got) {
            // The drift line is the one at x 330, so for the row that forbids it any text left
            // after this check is a failure.
            if (p.x != row.x) continue;
            if (row.y < 0) {
                ADD_FAILURE() << "printed " << p.text;
                continue;
            }
            // Texts that share a position are told apart by their wording. A wrong text is
            // therefore passed over here and reported below as not found.
            if (p.y != row.y || p.text != row.text) continue;
            found = true;
            EXPECT_EQ(p.colour, row.colour);
            EXPECT_FLOAT_EQ(p.alpha, row.alpha);
        }
        EXPECT_TRUE(found || row.y < 0);
        EXPECT_EQ(gTextColor, 0);  // put back after the drift line
        EXPECT_EQ(gTextAlpha, 1.0f);
    }
}

}  // namespace
