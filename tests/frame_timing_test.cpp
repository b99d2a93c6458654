// Frame timing: the smoothed frame step, the frame-rate average and the loading schedule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "app/frame.h"
#include "platform/platform_hooks.h"

namespace {

// Runs the frame driver and its smoothing function on a clock moved by hand, so every expected
// number follows from the test's own figures and not from the machine's speed. The fixture
// installs the fake clock before it resets the driver and starts the timer, and puts the old one
// back afterwards. Its Frame moves the nanosecond counter first and then runs one frame, which
// leaves its results in globals. The smoothing tests call SmoothFrameStep directly, where a step
// of 1.0 stands for 10 ms.
uint64_t gFakeNanoseconds = 0;
uint64_t FakeClock() { return gFakeNanoseconds; }

class FrameTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = SetClockSource(FakeClock);
        gFakeNanoseconds = 5'000'000'000ull;
        ResetFrameDriver();
        StartFrameTimer();
    }
    void TearDown() override { SetClockSource(old); }
    // Steps the clock by the frame time and runs the frame driver.
    void Frame(double milliseconds) {
        gFakeNanoseconds += static_cast<uint64_t>(milliseconds * 1e6);
        RunFrame();
    }
    ClockSource old;
};

TEST(FrameStepTest, SmoothingFollowsTheMeasuredTime) {
    struct Row {
        const char* name;
        float frameMilliseconds;
        int frames;
        float low, high;
    };
    const Row rows[] = {
        {"100 fps settles at 1.0", 10.0f, 40, 0.9f, 1.0001f},
        {"60 fps settles at 1.6", 1000.0f / 60.0f, 60, 1.59f, 1.61f},
        {"tiny steps are taken as they are", 0.5f, 3, 0.05f, 0.05f},
        {"10 fps climbs to about 9.9", 100.0f, 200, 9.85f, 10.0f},
    };
    for (const Row& row : rows) {
        float step = 0.0f;
        // Each result feeds the next call. At 60 fps the measured step is 16.67 / 10 = 1.667, and
        // the band from 1.59 to 1.61 holds the result at the last tenth below it.
        for (int i = 0; i < row.frames; ++i) step = SmoothFrameStep(step, row.frameMilliseconds / 10.0f);
        EXPECT_GE(step, row.low) << row.name;
        EXPECT_LE(step, row.high) << row.name;
    }
}

TEST(FrameStepTest, ALongStallAddsOnlyATenth) {
    float step = 1.0f;
    step = SmoothFrameStep(step, 300.0f);  // a frame of 3 s
    EXPECT_NEAR(step, 1.1f, 1e-5f);
}

TEST(FrameStepTest, RisesByATenthPerFrameFromStart) {
    float step = 0.0f;
    for (int frame = 1; frame <= 10; ++frame) {
        // The measured step lies slightly above 1.0, so the tenth rise, which ends at 1.0, still
        // stays below it.
        step = SmoothFrameStep(step, 1.003f);
        EXPECT_NEAR(step, 0.1f * frame, 1e-4f);
    }
}

TEST_F(FrameTimingTest, FramesPerSecondAfterTheSecondGroup) {
    for (int i = 0; i < 20; ++i) Frame(10.0);
    EXPECT_NEAR(gFramesPerSecond, 100.0f, 0.01f);
}

TEST_F(FrameTimingTest, ClockThatDoesNotMoveLeavesTheRateAlone) {
    for (int i = 0; i < 10; ++i) Frame(10.0);
    float before = gFramesPerSecond;
    for (int i = 0; i < 10; ++i) Frame(0.0);
    EXPECT_EQ(gFramesPerSecond, before);
    // Equality alone would also pass if the rate had been infinite before the clock stopped.
    EXPECT_TRUE(std::isfinite(gFramesPerSecond));
}

TEST_F(FrameTimingTest, LoadingPhaseEndsInTheFirstFramePastEightSeconds) {
    int frame = 0;
    int frameAtSeven = -1;
    while (gLoadingPhase && frame < 2000) {
        Frame(10.02);  // a measured clock never gives exactly 10 ms
        ++frame;
        if (frameAtSeven < 0 && gLoadingProgress >= LOADING_TEXT_SECONDS) frameAtSeven = frame;
    }
    EXPECT_FALSE(gLoadingPhase);
    // The step needs about ten frames to reach 1.0 at 100 fps, so about 8 s plus a few frames.
    EXPECT_NEAR(frame, 805, 10);
    // The climb costs the same few frames here: the first ten steps add up to about 5.5 instead of
    // 10, so 700 frames become about 705.
    EXPECT_NEAR(frameAtSeven, 705, 10);
    EXPECT_GT(gLoadingProgress, LOADING_START_SECONDS);
}

TEST_F(FrameTimingTest, ClockKeepsMillisecondsAfterHours) {
    // Twenty hours are 72,000,000 ms, where neighbouring float values lie 8 ms apart, so a time
    // kept in a float could not measure 10 ms frames.
    gFakeNanoseconds += 20ull * 3600 * 1'000'000'000ull;  // twenty hours in
    // One frame takes up the whole jump, so the thirty after it measure 10 ms each.
    Frame(0.0);
    for (int i = 0; i < 30; ++i) Frame(10.0);
    EXPECT_NEAR(gFrameStep, 1.0f, 0.11f);
}

}  // namespace
