// A whole race frame of the game in the test process: the real start-up and loading frames on the
// generated data, StartRace on a generated track, RunFrame, and the 800 x 600 frame read back and
// kept as a picture: a lit scene, the display in its places and the countdown in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "platform/platform_hooks.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/chase_camera.h"
#include "race/race_start.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"
#include "tools/formats/bmp_writer.h"
#include "tools/formats/output_file.h"

namespace {

const int W = 800, H = 600;
constexpr int RACE_TRACK = 1;

uint64_t gFakeNanoseconds = 0;
uint64_t FakeClock() { return gFakeNanoseconds; }

struct Rgb {
    int r, g, b;
    int Brightest() const { return std::max({r, g, b}); }
};

// The frame as read back, y from the bottom as in the overlay.
struct Frame {
    std::vector<unsigned char> pixels;
    Rgb At(int x, int y) const {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * W + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Mean of each channel over a box of the overlay.
    Rgb Mean(int x0, int y0, int x1, int y1) const {
        long sum[3] = {0, 0, 0};
        long count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++count) {
                const Rgb p = At(x, y);
                sum[0] += p.r;
                sum[1] += p.g;
                sum[2] += p.b;
            }
        return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count), static_cast<int>(sum[2] / count)};
    }
    int CountBrighterThan(int x0, int y0, int x1, int y1, int level) const {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += At(x, y).Brightest() > level;
        return count;
    }
    // Kept beside the test's other temporary files, to look at.
    std::string Save(const std::string& name) const {
        RgbImage image(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Rgb p = At(x, H - 1 - y);
                unsigned char* out = image.At(x, y);
                out[0] = static_cast<unsigned char>(p.r);
                out[1] = static_cast<unsigned char>(p.g);
                out[2] = static_cast<unsigned char>(p.b);
            }
        const std::string path = testing::TempDir() + name;
        WriteFileIfChanged(path, EncodeBmp24(image));
        return path;
    }
};

// Mean over a box of the largest channel difference between two frames.
int MeanDifference(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1) {
    long sum = 0, count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            sum += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return static_cast<int>(sum / count);
}

class RaceFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::LinkGeneratedData(scratch.Path());
        gResolutionIndex = 1;
        gScreenWidth = W;
        gScreenHeight = H;
        gPostTextureWidth = gPostTextureHeight = POST_TEXTURE_SIZE;
        gMusicOn = gSoundOn = false;
        ClearExtensionStringOverride();
        ResetGlExtensions();
        ASSERT_TRUE(CreateRenderWindow("Vellrun", W, H, 32, false));
        oldClock = SetClockSource(FakeClock);
        gFakeNanoseconds = 5'000'000'000ull;
        ResetFrameDriver();
        StartFrameTimer();
        // The loading frames of the game, up to the one that loads the textures, cars and garage.
        gLoadingProgress = 7.99f;
        for (int frames = 0; gLoadingPhase && frames < 100; ++frames) Step();
        ASSERT_FALSE(gLoadingPhase);
        ASSERT_NE(gCarModels[0].body, nullptr);

        gGameState = STATE_RACE;
        gSelectedCar = 4;
        ASSERT_TRUE(StartRace(RACE_TRACK));
        gFrameStep = 1.0f;
        // The camera straight behind the player's car rather than swinging in from its front, and two
        // frames so that the reflection looks from this viewer too.
        gCameraDirX = 1.0f;
        gCameraDirZ = 0.0f;
        Step();
        Step();
    }
    void TearDown() override {
        EndRace();
        test_support::CloseLoadedGame();
        SetClockSource(oldClock);
    }

    // One frame of the game 10 ms after the last, read back before it would be presented.
    Frame Step() {
        gFakeNanoseconds += 10'000'000ull;
        RunFrame();
        return Frame{test_gl::ReadPixels(0, 0, W, H)};
    }

    test_support::ScratchDir scratch{"race_frame"};
    test_support::WorkingDirectory inScratch{scratch.Path()};
    test_support::BoxRecorder boxes;
    test_support::KeepGlobals<bool, bool, GameState, int, bool, bool, float> keep{
        gMusicOn, gSoundOn, gGameState, gSelectedCar, gRaceStarting, gRaceFinished, gOverlayTimer};
    test_support::KeepRaceGlobals keepRace;
    ClockSource oldClock = nullptr;
};

TEST_F(RaceFrameTest, ALitSceneUnderTheDisplayWithTheCountdownInTheMiddle) {
    ASSERT_TRUE(gRaceStarting);
    gOverlayTimer = 1.5f;  // before the first count: no image
    const Frame plain = Step();
    // A road lamp hung just over the player's car lights it: the lamps reach the cars through their
    // own space. The selection sorts the table in place, so the table is put back whole.
    const neV3 car = gCars[0].body->GetPos();
    const std::vector<Lamp> trackLamps(gLamps, gLamps + gLampCount);
    Lamp& lamp = gLamps[gLampCount++];
    lamp = trackLamps[0];
    lamp.position[0] = car.x;
    lamp.position[1] = car.y + 4.0f;
    lamp.position[2] = car.z;
    lamp.colour[0] = lamp.colour[1] = lamp.colour[2] = 1.0f;
    const Frame underLamp = Step();
    gLampCount = static_cast<int>(trackLamps.size());
    std::copy(trackLamps.begin(), trackLamps.end(), gLamps);
    gOverlayTimer = 6.5f;  // the start image, half faded in
    const Frame counted = Step();
    EXPECT_FALSE(gRaceStarting);
    const std::string path = counted.Save("vellrun_race_frame_800x600.bmp");
    plain.Save("vellrun_race_frame_800x600_before_the_count.bmp");
    underLamp.Save("vellrun_race_frame_800x600_under_a_lamp.bmp");
    SCOPED_TRACE("the frame is in " + path);

    // A lit scene: the 3D part between the top strip and the dial holds road, cars and buildings.
    EXPECT_GT(plain.CountBrighterThan(0, 200, W, 530, 30), W * 330 / 20) << "of " << W * 330 << " pixels";
    EXPECT_GT(MeanDifference(underLamp, plain, 330, 285, 470, 300), 30);  // the roof

    // The rev counter in the lower right: the bezel's lit top, its dark face around the hub.
    EXPECT_GT(plain.At(706, 94 + 93).Brightest(), 120);
    EXPECT_LT(plain.Mean(690, 60, 722, 80).Brightest(), 70);
    // The top strip's orange edge along overlay y 536..539.
    const Rgb edge = plain.Mean(300, 537, 500, 539);
    EXPECT_GT(edge.r, 120);
    EXPECT_GT(edge.r, edge.b + 60);
    // White text on the strip: the lap on the left, the race time on the right.
    EXPECT_GT(plain.CountBrighterThan(16, 570, 140, 597, 200), 40);
    EXPECT_GT(plain.CountBrighterThan(582, 577, 790, 597, 200), 60);
    // The speed in its plate inside the dial.
    EXPECT_GT(plain.CountBrighterThan(727, 37, 780, 64, 200), 15);
    // The nitro tube on the left, full at the start: blue from the bottom to the top.
    for (int y : {30, 100, 160}) {
        const Rgb tube = plain.Mean(26, y, 40, y + 8);
        EXPECT_GT(tube.b, 120) << y;
        EXPECT_GT(tube.b, tube.r + 40) << y;
    }

    // The start image: green added in the middle, at half its strength; nothing outside its quad.
    const Rgb before = plain.Mean(330, 270, 470, 330), after = counted.Mean(330, 270, 470, 330);
    EXPECT_GT(after.g, before.g + 30);
    EXPECT_GT(after.g - before.g, after.r - before.r + 20);
    const Rgb outsideBefore = plain.Mean(100, 380, 200, 440), outsideAfter = counted.Mean(100, 380, 200, 440);
    EXPECT_NEAR(outsideAfter.g, outsideBefore.g, 12);
}

// The player's car stands in the lower middle of the view with its wheels and paint.
TEST_F(RaceFrameTest, ThePlayersCarStandsInTheMiddleOfTheView) {
    const Frame frame = Step();
    frame.Save("vellrun_race_frame_800x600_behind_the_car.bmp");
    CarModelPair& models = gCarModels[gCars[0].model];
    Ms3dModel* body = models.body;
    Ms3dModel* wheel = models.wheel;
    models.body = models.wheel = nullptr;
    const Frame without = Step();
    models.body = body;
    models.wheel = wheel;
    without.Save("vellrun_race_frame_800x600_without_the_car.bmp");
    // Where the car stands the picture changes; beside the road it does not.
    EXPECT_GT(MeanDifference(frame, without, 300, 130, 500, 300), 15);
    EXPECT_LT(MeanDifference(frame, without, 20, 380, 120, 500), 6);
}

}  // namespace
