// The frame driver's work around a race: the assets of the frame that ends the loading phase, the
// chase view and the standings of every race frame, and the race step behind its frame-step limit.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/frame.h"
#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_input.h"
#include "frontend/menu_slide.h"
#include "frontend/results_screen.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "platform/platform_hooks.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/chase_camera.h"
#include "race/player_control.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "race/standings.h"
#include "tests/race_fixture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

uint64_t gFakeNanoseconds = 0;
uint64_t FakeClock() { return gFakeNanoseconds; }

class FrameDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = {gMusicOn, gSoundOn, gGameState, gRaceStarting, gRaceFinished};
        // The race frame draws with the renderer's programs and textures: the real start-up, on the
        // generated data.
        for (const char* folder : {"shaders", "effects", "textures"}) scratch.LinkGenerated(folder);
        ClearExtensionStringOverride();
        ResetGlExtensions();
        gResolutionIndex = 1;
        gScreenWidth = 800;
        gScreenHeight = 600;
        gPostTextureWidth = gPostTextureHeight = POST_TEXTURE_SIZE;
        ASSERT_TRUE(CreateRenderWindow("Vellrun", 800, 600, 32, false));
        oldClock = SetClockSource(FakeClock);
        gFakeNanoseconds = 5'000'000'000ull;
        ResetFrameDriver();
        StartFrameTimer();
        gMusicOn = false;
        gSoundOn = false;
    }
    void TearDown() override {
        DestroyRaceWorld();
        test_support::CloseLoadedGame();
        SetClockSource(oldClock);
        gMusicOn = saved.musicOn;
        gSoundOn = saved.soundOn;
        gGameState = saved.state;
        gRaceStarting = saved.starting;
        gRaceFinished = saved.finished;
    }
    void Frame(double milliseconds) {
        gFakeNanoseconds += static_cast<uint64_t>(milliseconds * 1e6);
        RunFrame();
    }

    race_test::ScratchWorkingDir scratch{"frame_driver"};
    test_support::BoxRecorder boxes;
    ClockSource oldClock = nullptr;
    struct Saved {
        bool musicOn, soundOn;
        GameState state;
        bool starting, finished;
    } saved{};
};

// The frame past eight seconds loads the textures, the 36 car models, the car table and the two
// garage models, and the garage lamps become the scene's lamps.
TEST_F(FrameDriverTest, TheFrameThatEndsLoadingLoadsEveryAsset) {
    race_test::WriteCars();
    race_test::WriteGarage();
    for (CarSpec& row : gCarSpecs) row = CarSpec{0, 0, 0, 0, 0};
    gLoadingProgress = 7.99f;  // the last few loading frames
    for (float& offset : gBottomButtonSlide) offset = 0.0f;
    int frames = 0;
    while (gLoadingPhase && frames < 100) {
        Frame(10.0);
        ++frames;
        if (gLoadingPhase) {
            EXPECT_EQ(gGarageModel, nullptr);
            EXPECT_EQ(gCarModels[0].body, nullptr);
        }
    }
    ASSERT_FALSE(gLoadingPhase);
    EXPECT_LE(gBottomButtonSlide[0], -500.0f) << "the first menu's buttons slide in";

    for (int i = 0; i < TEXTURE_COUNT; ++i) EXPECT_NE(gTextures[i], 0u) << "tex" << i;
    for (int m = 0; m < CAR_MODEL_COUNT; ++m) {
        SCOPED_TRACE(m);
        ASSERT_NE(gCarModels[m].body, nullptr);
        ASSERT_NE(gCarModels[m].wheel, nullptr);
        EXPECT_EQ(gCarModels[m].body->numTriangles, race_test::CarBodyTriangles(m));
        EXPECT_NE(gCarModels[m].body->materials[0].texture, 0u);
        EXPECT_EQ(gCarModels[m].wheel->numTriangles, race_test::CarWheelTriangles(m));
    }
    EXPECT_FLOAT_EQ(gCarSpecs[4].frontAxle, 4.00f);
    EXPECT_FLOAT_EQ(gCarSpecs[17].power, 0.75f);

    ASSERT_NE(gGarageModel, nullptr);
    EXPECT_EQ(gGarageModel->numTriangles, 8);
    EXPECT_NE(gGarageModel->materials[0].texture, 0u);
    ASSERT_NE(gGarageLampModel, nullptr);
    EXPECT_EQ(gGarageLampModel->numTriangles, race_test::GARAGE_LAMPS);
    ASSERT_EQ(gLampCount, race_test::GARAGE_LAMPS);
    EXPECT_NEAR(gLamps[2].position[0], 12 * 3 * LAMP_CENTROID_SCALE, 1e-3f);
    EXPECT_FLOAT_EQ(gLamps[2].colour[1], 0.9f);
}

// The race advances after the frame is drawn, and not at all in a frame whose step is 6.5 or more.
TEST_F(FrameDriverTest, TheRaceFrameStepsTheRaceOnlyBelowTheStepLimit) {
    gLoadingPhase = false;
    gGameState = STATE_RACE;
    gRaceStarting = gRaceFinished = false;
    ASSERT_TRUE(SetUpRace(1));
    struct Row {
        float stepBefore, stepAfter;  // a long frame raises the step by a tenth
        bool advances;
    };
    const Row rows[] = {{6.3f, 6.4f, true}, {6.4f, 6.5f, false}, {9.0f, 9.1f, false}, {0.9f, 1.0f, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stepBefore);
        gFrameStep = row.stepBefore;
        gRaceTime = {0, 0, 0.0f};
        const s32 steps = gSimulator->GetStepCount();
        Frame(1000.0);
        ASSERT_FLOAT_EQ(gFrameStep, row.stepAfter);
        EXPECT_EQ(gSimulator->GetStepCount(), steps + (row.advances ? PHYSICS_SUBSTEPS : 0));
        EXPECT_FLOAT_EQ(gRaceTime.hundredths, row.advances ? row.stepAfter : 0.0f);
    }
}

// Every race frame sets the chase view and ranks the cars, also a frame too slow to advance the race.
TEST_F(FrameDriverTest, EveryRaceFrameSetsTheChaseViewAndRanksTheCars) {
    gLoadingPhase = false;
    gGameState = STATE_RACE;
    gRaceStarting = gRaceFinished = false;
    ASSERT_TRUE(SetUpRace(1));
    gCars[2].progress = 3;
    const float steps[] = {9.0f, 1.0f};
    for (float step : steps) {
        SCOPED_TRACE(step);
        gCameraTargetDirX = gCameraDirX = 1.0f;
        gCameraTargetDirZ = gCameraDirZ = 0.0f;
        gCameraEye.Set(0, 0, 0);
        gFrameStep = step;
        const neV3 p = gCars[0].body->GetPos();
        Frame(10.0 * step);
        EXPECT_NEAR(gCameraEye.x, p.x - 6.5f, 0.05f);
        EXPECT_NEAR(gCameraEye.y, p.y + 2.0f, 0.05f);
        EXPECT_NEAR(gCameraEye.z, p.z, 0.05f);
        EXPECT_EQ(gStandings[0].slot, 2);
        EXPECT_EQ(gStandings[0].progress, 3);
    }
}

// Once the player has finished, every race frame runs the results screen: the career race is scored one
// second after the finish, and past ten seconds the race ends and the same frame draws the garage after
// the race.
TEST_F(FrameDriverTest, AfterTheFinishTheRaceFrameShowsTheResults) {
    test_support::KeepGlobals<int, int, RaceSlot, bool, bool, int, int, int, float> keep(
        gCareerPoints, gMoney, gRaceSlots[0], gCareerRace, gCareerScoringPending, gSelectedCompetition, gSelectedRace,
        gPlayerPlace, gOverlayTimer);
    gLoadingPhase = false;
    gGameState = STATE_RACE;
    ASSERT_TRUE(SetUpRace(1));
    gRaceStarting = false;
    gRaceFinished = true;
    gCareerRace = true;
    gCareerScoringPending = true;
    gSelectedCompetition = 0;
    gSelectedRace = 1;
    gRaceSlots[0].place = 0;
    gPlayerPlace = 2;
    gCareerPoints = 0;
    gMoney = 0;
    gOverlayTimer = 1.5f;
    Frame(10.0);
    EXPECT_FALSE(gCareerScoringPending);
    EXPECT_EQ(gCareerPoints, 75);
    EXPECT_EQ(gMoney, 500);
    EXPECT_EQ(gRaceSlots[0].place, 2);
    EXPECT_EQ(gGameState, STATE_RACE);
    gOverlayTimer = 10.5f;
    test_support::PrintRecorder printed;
    Frame(10.0);
    EXPECT_EQ(gGameState, STATE_GARAGE);
    EXPECT_FALSE(gCareerRace);
    EXPECT_EQ(gCareerPoints, 75) << "scored once";
    // That frame drew the race with its display first, and then the garage screen over it.
    auto indexOf = [&printed](const char* text) {
        const std::vector<test_support::Printed>& texts = printed.Texts();
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].text == text) return static_cast<int>(i);
        return -1;
    };
    EXPECT_GE(indexOf("Km/h"), 0) << "the race's display";
    EXPECT_GT(indexOf("Garage"), indexOf("Km/h")) << "the garage after it";
}

// With the pointer standing still over a button no message arrives, yet the menu frame's own hover pass
// sounds the button once.
int gHoverSounds = 0;
void CountHover() { ++gHoverSounds; }
void Quiet() {}
bool QuietStart(int) { return false; }

TEST_F(FrameDriverTest, TheMenuFrameHoversWhereThePointerStands) {
    const MenuActions previous = SetMenuActions(
        MenuActions{Quiet, CountHover, QuietStart, Quiet, Quiet, Quiet, Quiet, Quiet});
    test_support::KeepGlobals<int, bool> keep(gResolutionIndex, gSoundOn);
    gResolutionIndex = 1;
    gLoadingPhase = false;
    gGameState = STATE_INFORMATION;
    for (bool& latch : gButtonHover) latch = false;
    gHoverSounds = 0;
    ASSERT_TRUE(SetCursorPos(400, 570));  // on Back; the test window stands at the screen's origin
    for (int i = 0; i < 200 && !gButtonHover[2]; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        Frame(10.0);
    }
    EXPECT_TRUE(gButtonHover[2]);
    EXPECT_EQ(gHoverSounds, 1);
    Frame(10.0);
    EXPECT_EQ(gHoverSounds, 1) << "once, not every frame";
    SetMenuActions(previous);
}

}  // namespace
