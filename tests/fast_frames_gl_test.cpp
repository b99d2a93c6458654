// The frame drawn the fast way (the passes straight into their textures) shows the same picture as
// drawn the plain way (every pass copied out of the back buffer): the first frames of a seeded race
// at the three screen sizes and of the garage behind the menus, each run twice from a new window on
// the same data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/frame.h"
#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_screens.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/particles.h"
#include "graphics/renderer.h"
#include "graphics/render_targets.h"
#include "graphics/texture.h"
#include "platform/platform_hooks.h"
#include "race/car.h"
#include "race/computer_driver.h"
#include "race/player_control.h"
#include "race/race_hud.h"
#include "race/race_start.h"
#include "race/race_state.h"
#include "race/track_drawing.h"
#include "tests/headless_race.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

constexpr int FRAMES = 25;
constexpr int RACE_TRACK = 1;
constexpr unsigned SEED = 2027;
// What a run in a process of its own is to do: "index width height fast race file".
constexpr const char* RUN_REQUEST = "VELLRUN_FRAMES_RUN";

uint64_t gFakeNanoseconds = 0;
int gParticleDraws = 0;
int CountingRandom() { return gParticleDraws++ * 7919; }
uint64_t FakeClock() { return gFakeNanoseconds; }

struct Size {
    int index, width, height;
};

// Every frame as read back before it would be presented.
using Frames = std::vector<std::vector<unsigned char>>;

// The largest difference of any channel of any pixel, and how many pixels differ at all.
struct Difference {
    int largest = 0;
    long pixels = 0;
};

Difference Compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    Difference d;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a[i + c]) - int(b[i + c])));
        d.largest = std::max(d.largest, worst);
        d.pixels += worst > 0;
    }
    return d;
}

class FastFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::LinkGeneratedData(scratch.Path());
        gMusicOn = gSoundOn = false;
        oldClock = SetClockSource(FakeClock);
        oldRandom = gParticleRandom;
        gParticleRandom = CountingRandom;
    }
    void TearDown() override {
        gDrawIntoTextures = savedIntoTextures;
        std::memset(gKeys, 0, sizeof gKeys);
        SetClockSource(oldClock);
        gParticleRandom = oldRandom;
    }

    // A new window at this size, the game's loading frames, then either a race on the test track
    // with the countdown passed and the player's car driven, or the main menu over the garage.
    Frames Run(const Size& size, bool fast, bool race) {
        Frames frames;
        gDrawIntoTextures = fast;
        gResolutionIndex = size.index;
        gScreenWidth = size.width;
        gScreenHeight = size.height;
        gPostTextureWidth = gPostTextureHeight = POST_TEXTURE_SIZE;
        ClearExtensionStringOverride();
        ResetGlExtensions();
        if (!CreateRenderWindow("Vellrun", size.width, size.height, 32, false)) {
            ADD_FAILURE() << "no window";
            return frames;
        }
        gFakeNanoseconds = 5'000'000'000ull;
        ResetFrameDriver();
        StartFrameTimer();
        // The renderer seeded the random numbers from the clock, and its exhaust and dust particles
        // and the menus' slide-in draw from them.
        std::srand(SEED);
        gParticleDraws = 0;
        LoadCarEffectEmitters();
        // The first reflection looks toward the viewer of the frame before.
        gViewerPosition = neV3{0.0f, 0.0f, 0.0f, 0.0f};
        gViewDirection = neV3{0.0f, 0.0f, -1.0f, 0.0f};
        gCameraEye = neV3{0.0f, 0.0f, 0.0f, 0.0f};
        gShaderLights = firstLights;  // and with the lamps of the frame before
        gMarkerPulse = 0.0f;           // which no race start resets,
        gAiSkid = gThrottleBlend = 0.0f;  // nor the computer cars' squeal or the engine loop's gain
        gLoadingProgress = 7.99f;
        for (int i = 0; gLoadingPhase && i < 100; ++i) Frame();
        gGameState = STATE_MAIN_MENU;
        gSelectedCar = 4;
        gMenuClock = 40.0f;
        bool started = false;
        if (race) {
            gGameState = STATE_RACE;
            for (Car& car : gCars) car = Car();  // the engines as the game's first race finds them
            std::srand(SEED);  // the opponents' cars and the music
            started = StartRace(RACE_TRACK);
            EXPECT_TRUE(started);
            gFrameStep = 1.0f;
        }
        for (int i = 0; i < FRAMES; ++i) {
            if (race) gKeys[VK_UP] = 1;  // the engine revs through the countdown
            Frame();
            frames.push_back(test_gl::ReadPixels(0, 0, size.width, size.height));
        }
        if (started) EndRace();
        test_support::CloseLoadedGame();
        return frames;
    }

    // Runs in a new process of this test binary, which starts from nothing as the game does: a
    // second run in this process would find what the first left in the race's globals, the
    // particles and the heap.
    Frames RunApart(const Size& size, bool fast, bool race) {
        const std::string file =
            (scratch.Path() / ("frames_" + std::to_string(size.width) + (fast ? "_fast" : "_plain"))).string();
        const std::string request = std::to_string(size.index) + " " + std::to_string(size.width) + " " +
                                    std::to_string(size.height) + " " + (fast ? "1" : "0") + " " +
                                    (race ? "1" : "0") + " " + file;
        setenv(RUN_REQUEST, request.c_str(), 1);
        std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=FastFramesTest.DISABLED_OneRunOfTheComparison";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
        pid_t child = -1;
        const int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
        unsetenv(RUN_REQUEST);
        Frames frames;
        if (spawned != 0) {
            ADD_FAILURE() << "no process for the run";
            return frames;
        }
        int status = -1;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the run " << (fast ? "drawn fast" : "drawn plainly") << " at " << size.width << " failed";
        FILE* in = std::fopen(file.c_str(), "rb");
        const size_t bytes = static_cast<size_t>(size.width) * size.height * 4;
        for (int i = 0; in && i < FRAMES; ++i) {
            std::vector<unsigned char> frame(bytes);
            if (std::fread(frame.data(), 1, bytes, in) != bytes) break;
            frames.push_back(std::move(frame));
        }
        if (in) std::fclose(in);
        return frames;
    }

    static void Frame() {
        gFakeNanoseconds += 10'000'000ull;
        RunFrame();
    }

    void ExpectSameFrames(const Size& size, bool race) {
        const Frames plain = RunApart(size, false, race);
        const Frames fastFrames = RunApart(size, true, race);
        ASSERT_EQ(plain.size(), static_cast<size_t>(FRAMES));
        ASSERT_EQ(fastFrames.size(), static_cast<size_t>(FRAMES));
        for (int i = 0; i < FRAMES; ++i) {
            const Difference d = Compare(plain[i], fastFrames[i]);
            EXPECT_EQ(d.largest, 0) << size.width << "x" << size.height << " frame " << i << ": " << d.pixels
                                    << " pixels differ";
        }
    }

    test_support::ScratchDir scratch{"fast_frames"};
    test_support::WorkingDirectory inScratch{scratch.Path()};
    test_support::BoxRecorder boxes;
    test_support::KeepGlobals<bool, bool, GameState, int, bool, bool, float, int, int, int, float> keep{
        gMusicOn, gSoundOn, gGameState, gSelectedCar, gRaceStarting, gRaceFinished, gOverlayTimer,
        gResolutionIndex, gScreenWidth, gScreenHeight, gMenuClock};
    test_support::KeepRaceGlobals keepRace;
    ClockSource oldClock = nullptr;
    const bool savedIntoTextures = gDrawIntoTextures;
    ParticleRandomSource oldRandom = nullptr;
    const ShaderLights firstLights = gShaderLights;
};

// Not a test of its own: the comparisons start it in a new process for each run.
TEST_F(FastFramesTest, DISABLED_OneRunOfTheComparison) {
    const char* request = std::getenv(RUN_REQUEST);
    if (!request) GTEST_SKIP() << "started by the comparisons only";
    Size size{};
    int fast = 0, race = 0;
    char file[4096] = {};
    ASSERT_EQ(std::sscanf(request, "%d %d %d %d %d %4095s", &size.index, &size.width, &size.height, &fast,
                          &race, file),
              6);
    // Other tests on the same display move the pointer: both runs see it at one place.
    const CursorSource oldCursor = SetCursorSource([] { return POINT{300, 200}; });
    const Frames frames = Run(size, fast != 0, race != 0);
    SetCursorSource(oldCursor);
    ASSERT_EQ(frames.size(), static_cast<size_t>(FRAMES));
    FILE* out = std::fopen(file, "wb");
    ASSERT_NE(out, nullptr);
    for (const auto& frame : frames) EXPECT_EQ(std::fwrite(frame.data(), 1, frame.size(), out), frame.size());
    std::fclose(out);
}

TEST_F(FastFramesTest, ARaceLooksTheSameAtEveryScreenSize) {
    for (const Size& size : {Size{0, 640, 480}, Size{1, 800, 600}, Size{2, 1024, 768}}) ExpectSameFrames(size, true);
}

TEST_F(FastFramesTest, TheGarageBehindTheMenusLooksTheSame) {
    for (const Size& size : {Size{0, 640, 480}, Size{1, 800, 600}}) ExpectSameFrames(size, false);
}

}  // namespace
