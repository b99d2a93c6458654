// What the menu screens compute: the buttons' slide-in, the effective ratings and their bars, and the
// colours of the competition and race lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/frame.h"
#include "frontend/car_ratings.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_slide.h"
#include "frontend/menu_widgets.h"
#include "race/car_assets.h"

namespace {

// Each call draws new random offsets, so twenty rounds widen the sample. Top and bottom ranges
// mirror each other, as do right and left, with the side buttons starting 200 units farther out.
// The sign tells the side a button comes from.
TEST(MenuSlide, StartOffsetsLieOffScreen) {
    for (int round = 0; round < 20; ++round) {
        RandomizeMenuSlideOffsets();
        for (int i = 0; i < MENU_SLIDE_ENTRIES; ++i) {
            EXPECT_GE(gTopButtonSlide[i], 500.0f);
            EXPECT_LE(gTopButtonSlide[i], 2299.0f);
            EXPECT_LE(gBottomButtonSlide[i], -500.0f);
            EXPECT_GE(gBottomButtonSlide[i], -2299.0f);
            EXPECT_GE(gRightButtonSlide[i], 700.0f);
            EXPECT_LE(gRightButtonSlide[i], 2499.0f);
            EXPECT_LE(gLeftButtonSlide[i], -700.0f);
            EXPECT_GE(gLeftButtonSlide[i], -2499.0f);
        }
    }
}

// Each step removes 7% of the offset times the frame step, but not less than 0.05: from 0.5 the
// share would be 0.035, so 0.05 goes and 0.45 is left. An offset within `floor` of its place
// becomes 0 directly, which is why the same 0.5 lands at once when the floor is 1.
TEST(MenuSlide, OneEntryStep) {
    struct Row {
        float offset, frameStep;
        bool fromAbove;
        float floor, expected;
    };
    const Row rows[] = {
        {100.0f, 1.0f, true, 0.0f, 93.0f},      // 7% of what is left
        {100.0f, 2.0f, true, 0.0f, 86.0f},      // times the frame step
        {-100.0f, 1.0f, false, 0.0f, -93.0f},
        {0.5f, 1.0f, true, 0.0f, 0.45f},        // at least 0.05
        {0.5f, 1.0f, true, 1.0f, 0.0f},         // the top buttons land within a unit
        {0.03f, 1.0f, true, 0.0f, 0.0f},        // no overshoot below the place
        {-0.03f, 1.0f, false, 0.0f, 0.0f},      // nor above it
        {100.0f, 20.0f, true, 0.0f, 0.0f},      // a huge frame step lands at once
        {0.0f, 1.0f, true, 1.0f, 0.0f},
        {0.0f, 1.0f, false, 0.0f, 0.0f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(SlideTowardPlace(row.offset, row.frameStep, row.fromAbove, row.floor), row.expected, 1e-4f)
            << row.offset << " " << row.frameStep;
}

// From any start the buttons move toward their places without crossing them and land exactly on them,
// at slow and quick frame rates alike.
TEST(MenuSlide, ConvergesAtEveryFrameStep) {
    const float keptStep = gFrameStep;
    for (float step : {0.5f, 1.0f, 3.0f, 9.9f, 20.0f}) {
        gFrameStep = step;
        RandomizeMenuSlideOffsets();
        // Two entries are pinned to the far end of their range, so a long slide is covered
        // whatever the random draw gave.
        gTopButtonSlide[0] = 2299.0f;
        gBottomButtonSlide[0] = -2299.0f;
        // These point at the live arrays, so the loop below sees each new frame, while `previous`
        // holds copies of the frame before.
        const float* arrays[4] = {gTopButtonSlide, gBottomButtonSlide, gRightButtonSlide, gLeftButtonSlide};
        std::vector<float> previous;
        for (const float* entries : arrays) previous.insert(previous.end(), entries, entries + MENU_SLIDE_ENTRIES);
        int frames = 0;
        bool landed = false;
        // The cap only keeps an offset that never lands from hanging the test. The real limit is
        // the 400 frames below: at step 0.5 an entry loses 3.5% a frame, so 2499 takes about 220
        // frames to shrink to 1.
        while (!landed && frames < 2000) {
            AnimateMenuSlideOffsets();
            ++frames;
            landed = true;
            // `k` runs on across all four arrays, in the order in which `previous` was filled.
            size_t k = 0;
            for (const float* entries : arrays) {
                for (int i = 0; i < MENU_SLIDE_ENTRIES; ++i, ++k) {
                    const float now = entries[i];
                    // Equality is allowed because entries that have landed stay at 0 while others
                    // are still moving.
                    EXPECT_LE(std::fabs(now), std::fabs(previous[k])) << "moves toward its place";
                    EXPECT_TRUE(now == 0.0f || (now > 0.0f) == (previous[k] > 0.0f)) << "never crosses it";
                    previous[k] = now;
                    landed = landed && now == 0.0f;
                }
            }
        }
        EXPECT_TRUE(landed) << "frame step " << step;
        EXPECT_LT(frames, 400) << "frame step " << step;
    }
    // The frame step is shared state, so it is put back for later tests. EXPECT checks carry on
    // after a failure and reach this line; an ASSERT would return early and skip it.
    gFrameStep = keptStep;
}

TEST(CarRatings, EffectiveRatingAddsPackagesUpToOne) {
    struct Row {
        float table;
        int packages;
        float expected;
    };
    const Row rows[] = {
        {0.5f, 0, 0.5f}, {0.5f, 1, 0.55f}, {0.5f, 3, 0.65f}, {0.9f, 2, 1.0f}, {0.95f, 3, 1.0f}, {1.0f, 0, 1.0f},
    };
    for (const Row& row : rows) EXPECT_FLOAT_EQ(EffectiveRating(row.table, row.packages), row.expected);
}

// All three packages raise every rating of the selected car by 0.15; any non-zero stored value counts.
TEST(CarRatings, TheSelectedCarsPackagesCount) {
    // Comes first because the expected values below are read from the car table.
    InitCarSpecs();
    const int keptCar = gSelectedCar;
    int keptPackages[TUNING_PACKAGE_COUNT];
    for (int p = 0; p < TUNING_PACKAGE_COUNT; ++p) keptPackages[p] = gTuningPackages[11][p];
    struct Row {
        int packages[TUNING_PACKAGE_COUNT];
        int bought;
    };
    // The last row tells counting from summing: 5, 0 and -1 are two bought packages, a bonus of
    // 0.10, where their sum would give 0.20.
    const Row rows[] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 1}, {{0, 0, 1}, 1}, {{1, 1, 1}, 3}, {{5, 0, -1}, 2}};
    gSelectedCar = 11;
    for (const Row& row : rows) {
        for (int p = 0; p < TUNING_PACKAGE_COUNT; ++p) gTuningPackages[11][p] = row.packages[p];
        DeriveEffectiveRatings();
        // The expected value has no cap, so this holds only while car 11's table ratings are at
        // most 0.85; a higher one would stop at 1 with three packages.
        const float bonus = 0.05f * static_cast<float>(row.bought);
        EXPECT_FLOAT_EQ(gCarPower, gCarSpecs[11].power + bonus);
        EXPECT_FLOAT_EQ(gCarSpeed, gCarSpecs[11].speed + bonus);
        EXPECT_FLOAT_EQ(gCarSuspension, gCarSpecs[11].suspension + bonus);
    }
    // Fast racing takes the table row alone.
    SetRatingsFromTable(11);
    // The packages of the last row are still stored here, so a plain table value shows that they
    // were left out.
    EXPECT_FLOAT_EQ(gCarPower, gCarSpecs[11].power);
    gSelectedCar = keptCar;
    for (int p = 0; p < TUNING_PACKAGE_COUNT; ++p) gTuningPackages[11][p] = keptPackages[p];
}

// The bar grows by 600 per unit of rating above 0.4, so 0.7 gives 0.3 * 600 = 180. NaN has its own
// row because every ordered comparison with it is false, so a bare "less than 0.4" test would let
// it through.
TEST(StatBar, LengthPerRating) {
    struct Row {
        float rating, length;
    };
    const Row rows[] = {
        {0.4f, 0.0f}, {0.5f, 60.0f}, {1.0f, 360.0f}, {0.7f, 180.0f},
        {0.39f, 0.0f},  // below 0.4 no bar, not one reaching left of its label
        {0.0f, 0.0f},   {-3.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Row& row : rows) EXPECT_NEAR(StatBarLength(row.rating), row.length, 1e-3f) << row.rating;
}

// Colours are 0 for white, 1 for red and 2 for green, one per competition. Slots not listed in
// `places` count as 0, no place.
struct ColourRow {
    const char* name;
    int unlocked;
    std::vector<std::pair<int, int>> places;  // slot, place
    int colours[COMPETITION_COUNT];
};

// `unlocked` is the index of the last open competition, so 1 opens the first two. Competition c
// owns slots 3c to 3c + 2 and turns green only when all three hold a place from 1 to 3. The lock
// is tested before the places.
TEST(CompetitionColours, LockedRedCompletedGreenElseWhite) {
    RaceSlot keptSlots[RACE_SLOT_COUNT];
    for (int s = 0; s < RACE_SLOT_COUNT; ++s) keptSlots[s] = gRaceSlots[s];
    const int keptUnlocked = gUnlockedCompetition;
    const std::vector<ColourRow> rows = {
        {"a new career", 0, {}, {0, 1, 1, 1, 1}},
        {"the first completed, the second open", 1, {{0, 1}, {1, 2}, {2, 3}}, {2, 0, 1, 1, 1}},
        {"a missing place keeps it white", 1, {{0, 1}, {1, 2}}, {0, 0, 1, 1, 1}},
        {"a stored 4 keeps it white", 1, {{0, 1}, {1, 4}, {2, 3}}, {0, 0, 1, 1, 1}},
        {"a stored 6 keeps it white", 1, {{0, 1}, {1, 6}, {2, 3}}, {0, 0, 1, 1, 1}},
        {"a locked competition is red even when placed", 1, {{6, 1}, {7, 1}, {8, 1}}, {0, 0, 1, 1, 1}},
        {"all open, the last completed", 4, {{12, 1}, {13, 1}, {14, 1}}, {0, 0, 0, 0, 2}},
    };
    for (const ColourRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row stored, since a row lists only the slots it needs.
        for (RaceSlot& slot : gRaceSlots) slot.place = 0;
        for (const auto& place : row.places) gRaceSlots[place.first].place = place.second;
        gUnlockedCompetition = row.unlocked;
        for (int c = 0; c < COMPETITION_COUNT; ++c) EXPECT_EQ(CompetitionColour(c), row.colours[c]) << c;
    }
    // The race lines of the selected competition.
    const int keptCompetition = gSelectedCompetition;
    for (RaceSlot& slot : gRaceSlots) slot.place = 0;
    gSelectedCompetition = 1;
    gRaceSlots[3].place = 2;
    gRaceSlots[4].place = 4;
    gRaceSlots[5].place = 9;
    EXPECT_EQ(RaceLineColour(1), 2);
    EXPECT_EQ(RaceLineColour(2), 0);
    EXPECT_EQ(RaceLineColour(3), 0);
    gSelectedCompetition = keptCompetition;
    gUnlockedCompetition = keptUnlocked;
    for (int s = 0; s < RACE_SLOT_COUNT; ++s) gRaceSlots[s] = keptSlots[s];
}

}  // namespace
