// A fixture in which races start and end as they do in the game: a scratch working folder, an
// 800x600 OpenGL context, the loopback audio device with the sound effects loaded, the garage lamps
// lit, and the globals a race start touches put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame.h"
#include "audio/music.h"
#include "audio/music_rule.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/results_screen.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "race/car.h"
#include "race/chase_camera.h"
#include "race/player_control.h"
#include "race/race_start.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "tests/audio_loopback.h"
#include "tests/race_fixture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace race_test {

constexpr const char* GARAGE_LAMP_FILE = "base/garage/light.ms3d";

class RaceSessionTest : public ::testing::Test {
protected:
    explicit RaceSessionTest(const std::string& scratchName) : scratch(scratchName) {}

    // Fills base/ with the tracks and the garage the test races on; the music and the sounds are
    // linked from the generated data already.
    virtual void PrepareBase() = 0;

    void SetUp() override {
        ASSERT_TRUE(context.Create(800, 600));
        ASSERT_TRUE(device.Ready());
        gAudioBufferCache.clear();
        scratch.LinkGenerated("music");
        scratch.LinkGenerated("sound");
        PrepareBase();
        LoadSoundEffects();  // as the game does before any race
        gMusicOn = false;
        gSoundOn = false;
        gMenuMusicRestartPending = false;
        gGameState = STATE_RACE;  // every caller of the race start enters the race state first
        gSelectedCar = 0;
        garageLamps = new Ms3dModel();
        ASSERT_TRUE(garageLamps->Load(GARAGE_LAMP_FILE));
        gGarageLampModel = garageLamps;
        garageLamps->BuildFlatTriangles();
        garageLamps->BuildLamps();
        ASSERT_GT(gLampCount, 0);
        garageLampTable.assign(gLamps, gLamps + gLampCount);
    }

    void TearDown() override {
        EndRace();
        gRaceMusic.Release();
        gMenuMusic.Release();
        ReleaseSoundEffects();
        delete garageLamps;
        gMusicFade = MUSIC_FADE_START;
        gLampCount = 0;
        gAudioBufferCache.clear();
    }

    // Everything a race owns is gone, and the garage lights the scene again with the lamps it had.
    void ExpectNoRace() const {
        EXPECT_FALSE(gRaceRunning);
        EXPECT_EQ(gSimulator, nullptr);
        for (const Car& car : gCars) EXPECT_EQ(car.body, nullptr);
        EXPECT_EQ(gTrackCollisionModel, nullptr);
        EXPECT_EQ(gTrackModel, nullptr);
        EXPECT_EQ(gTrackLampModel, nullptr);
        EXPECT_FALSE(gRaceMusic.IsOpen());
        ASSERT_EQ(gLampCount, static_cast<int>(garageLampTable.size()));
        for (int i = 0; i < gLampCount; ++i) {
            SCOPED_TRACE(testing::Message() << "garage lamp " << i);
            for (int k = 0; k < 3; ++k) {
                EXPECT_FLOAT_EQ(gLamps[i].position[k], garageLampTable[i].position[k]);
                EXPECT_FLOAT_EQ(gLamps[i].colour[k], garageLampTable[i].colour[k]);
            }
        }
    }

    // Race-wide values other than a race start's, so that the start has to set every one.
    static void ScrambleRaceValues() {
        gMusicFade = 0.8f;
        gPlayerPlace = 2;
        gRaceLaps = 9;
        gRaceStarting = false;
        gRaceFinished = true;
        gOverlayTimer = 7.5f;
        gCameraTargetDirX = gCameraTargetDirZ = gCameraDirX = gCameraDirZ = 0.3f;
        gRaceTime = gLapTime = gBestLapTime = {3, 12, 45.5f};
        gNewCarOpened = true;
        // What the last race's finish left in the player's car: braking at full lock, sliding.
        gPlayerSpeed = gSpeedometer = 25.0f;
        gPlayerSkid = 0.9f;
        gPlayerDriftMeter = 3.5f;
        gDriftScore = 140.0f;
    }

    // The race-wide values right after a race start.
    static void ExpectRaceStartValues() {
        EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);
        EXPECT_EQ(gPlayerPlace, 4);
        EXPECT_EQ(gRaceLaps, 4);
        EXPECT_TRUE(gRaceStarting);
        EXPECT_FALSE(gRaceFinished);
        EXPECT_FLOAT_EQ(gOverlayTimer, 0.0f);
        EXPECT_FLOAT_EQ(gCameraTargetDirX, 1.0f);
        EXPECT_FLOAT_EQ(gCameraTargetDirZ, 0.0f);
        EXPECT_FLOAT_EQ(gCameraDirX, -5.5f);
        EXPECT_FLOAT_EQ(gCameraDirZ, -1.0f);
        for (const RaceClock* clock : {&gRaceTime, &gLapTime, &gBestLapTime}) {
            EXPECT_EQ(clock->minutes, 0);
            EXPECT_EQ(clock->seconds, 0);
            EXPECT_FLOAT_EQ(clock->hundredths, 0.0f);
        }
        EXPECT_FALSE(gNewCarOpened);
        // None of the last race reaches the new one: no squeal, no drift points or nitro paid in
        // its countdown.
        for (float value : {gPlayerSpeed, gSpeedometer, gPlayerSkid, gPlayerDriftMeter, gDriftScore}) {
            EXPECT_EQ(value, 0.0f);
        }
    }

    ScratchWorkingDir scratch;
    test_gl::Context context;
    audio_test::LoopbackDevice device;
    test_support::BoxRecorder boxes;
    Ms3dModel* garageLamps = nullptr;
    std::vector<Lamp> garageLampTable;  // gLamps as the garage lamp model built them

private:
    test_support::KeepGlobals<bool, bool, bool, GameState, int, Ms3dModel*> mKeep{
        gMusicOn, gSoundOn, gMenuMusicRestartPending, gGameState, gSelectedCar, gGarageLampModel};
};

}  // namespace race_test
