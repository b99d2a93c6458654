// The menus with the generated data at 800x600: one menu frame with the garage scene (frames per second
// and the 99th-percentile frame time), and the time from the click on Race to the end of the first race
// frame. Run under Xvfb: build/vellrun_bench --benchmark_filter=Menu
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "app/frame.h"
#include "app/window.h"
#include "app/winmain.h"
#include "audio/music_rule.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_layout.h"
#include "frontend/window_proc.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "race/race_start.h"

namespace {

uint64_t gBenchNanoseconds = 1'000'000'000ull;
uint64_t BenchClock() { return gBenchNanoseconds; }
int QuietBox(const char*, const char*, UINT) { return IDOK; }

// The game as it stands after its loading phase, in an 800x600 window over the generated data.
class LoadedGame {
public:
    bool Start(const char** why) {
        namespace fs = std::filesystem;
        if (!fs::exists(fs::path(VELLRUN_BASE_DIR) / "garage" / "garage.ms3d") ||
            !fs::exists(fs::path(VELLRUN_BASE_DIR) / "maps" / "1" / "points" / "level.ai")) {
            *why = "the generated garage or track 1 is missing";
            return false;
        }
        if (chdir(fs::path(VELLRUN_BASE_DIR).parent_path().c_str()) != 0) {
            *why = "cannot work beside base/";
            return false;
        }
        device = alcOpenDevice(nullptr);
        if (!device) {
            *why = "no audio device (ALSOFT_DRIVERS=null gives one)";
            return false;
        }
        context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
        SetMessageBoxHandler(QuietBox);
        SetClockSource(BenchClock);
        gResolutionIndex = 1;
        gScreenWidth = 800;
        gScreenHeight = 600;
        gSoundOn = true;
        gMusicOn = true;
        LoadSoundEffects();
        OpenMenuMusic();
        soundsLoaded = true;
        if (!CreateRenderWindow("Vellrun", 800, 600, 32, false)) {
            *why = "no window";
            return false;
        }
        windowMade = true;
        while (gLoadingPhase) Frame();
        SetNewCareerValues();
        return true;
    }
    // Undoes only what Start did.
    ~LoadedGame() {
        if (gRaceRunning) EndRace();
        if (soundsLoaded) {
            ReleaseSoundEffects();
            ReleaseMenuMusic();
        }
        if (windowMade) DestroyRenderWindow();
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        SetClockSource(nullptr);
        SetMessageBoxHandler(nullptr);
    }

    // One frame of the game, on a clock that moves 10 ms per frame, finished by the GPU; seconds taken.
    static double Frame() {
        gBenchNanoseconds += 10'000'000ull;
        const auto start = std::chrono::steady_clock::now();
        RunFrame();
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        SwapBuffers(gDeviceContext);
        return seconds;
    }

private:
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool soundsLoaded = false;
    bool windowMade = false;
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    return values[at];
}

void BM_MenuFrameWithGarage(benchmark::State& state) {
    LoadedGame game;
    const char* why = "";
    if (!game.Start(&why)) {
        state.SkipWithError(why);
        return;
    }
    gGameState = STATE_GARAGE;
    for (int i = 0; i < 30; ++i) LoadedGame::Frame();
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = LoadedGame::Frame();
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    double total = 0.0;
    for (double t : times) total += t;
    state.counters["fps"] = total > 0.0 ? static_cast<double>(times.size()) / total : 0.0;
    state.counters["p99_ms"] = Percentile(times, 0.99) * 1000.0;
}
BENCHMARK(BM_MenuFrameWithGarage)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

// From the press on Race in the choice of race (the race start loads track 1 inside it) to the end of
// the first race frame.
void BM_MenuRaceClickToFirstRaceFrame(benchmark::State& state) {
    LoadedGame game;
    const char* why = "";
    if (!game.Start(&why)) {
        state.SkipWithError(why);
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        gGameState = STATE_CHOICE_OF_RACE;
        gSelectedCompetition = 0;
        gSelectedRace = 1;
        for (int i = 0; i < 5; ++i) LoadedGame::Frame();
        gMenuCursorX = MENU_COLUMN_X[4] + 74;  // Race, bottom right
        gMenuCursorY = 570;
        const auto start = std::chrono::steady_clock::now();
        MainWindowProc(gWindow, WM_LBUTTONDOWN, 0, 0);
        LoadedGame::Frame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (gGameState != STATE_RACE) {
            state.SkipWithError("the race did not start");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
        gGameState = STATE_GARAGE;
        gCareerRace = false;
        gCareerScoringPending = false;
        EndRace();
    }
    state.counters["max_ms"] = Percentile(times, 1.0) * 1000.0;
}
BENCHMARK(BM_MenuRaceClickToFirstRaceFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
