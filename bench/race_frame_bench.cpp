// A whole race frame as the game runs it (reflection, lit cars and track, sky box, effects, marker,
// lamp glows, the scene copy and four post-processing passes, the display, the race step and the
// frame's presentation) on the generated track with the most drawn triangles, four cars, at the
// three screen sizes: frames per second and the 99th-percentile frame time. Run it under xvfb-run
// with a screen of at least 1024x768. BM_TrackOverdraw counts the fragments the lit track shades.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/window_proc.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/texture.h"
#include "platform/gl.h"
#include "platform/win32.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/race_start.h"
#include "race/race_state.h"
#include "race/chase_camera.h"
#include "race/track_drawing.h"
#include "tests/audio_loopback.h"
#include "tests/headless_race.h"
#include "tests/test_support.h"

namespace {

// The generated track whose drawn model has the most triangles; 0 when there is none.
int LargestDrawnTrack(int* triangles) {
    int largest = 0;
    *triangles = 0;
    for (int track : headless_race::GeneratedTracks()) {
        Ms3dModel model;
        if (model.Load(headless_race::TrackFile(track, "mapvisual.ms3d").c_str()) && model.numTriangles > *triangles) {
            *triangles = model.numTriangles;
            largest = track;
        }
    }
    return largest;
}

// The game from its window to a running race, in the folder above the generated base/.
class RunningRace {
public:
    explicit RunningRace(int resolution) : home(std::filesystem::current_path()) {
        std::filesystem::current_path(std::string(VELLRUN_BASE_DIR) + "/..");
        gResolutionIndex = resolution;
        ResolutionSize(resolution, &gScreenWidth, &gScreenHeight);
        gPostTextureWidth = gPostTextureHeight = POST_TEXTURE_SIZE;
        gSoundOn = gMusicOn = false;
        ResetGlExtensions();
        windowMade = CreateRenderWindow("Vellrun", gScreenWidth, gScreenHeight, 32, false);
        if (!windowMade) return;
        LoadBmpTextures();
        LoadCarModels();
        InitCarSpecs();
        track = LargestDrawnTrack(&trackTriangles);
        gGameState = STATE_RACE;
        gSelectedCar = 4;
        gCarPower = 0.5f;
        started = track != 0 && StartRace(track);
        // Past the countdown, as most of a race is.
        gRaceStarting = false;
        gOverlayTimer = 0.0f;
        gLoadingPhase = false;
    }
    ~RunningRace() {
        if (started) EndRace();
        test_support::FreeCarModels();
        if (windowMade) DestroyRenderWindow();
        std::memset(gKeys, 0, sizeof gKeys);
        std::filesystem::current_path(home);
    }
    RunningRace(const RunningRace&) = delete;
    RunningRace& operator=(const RunningRace&) = delete;

    // One pass of the main loop: the frame, then its presentation; glFinish so that the software
    // renderer's threads have drawn all of it before the clock stops.
    void Frame() {
        headless_race::ScriptPlayerKeys();
        RunFrame();
        SwapBuffers(gDeviceContext);
        glFinish();
    }

    audio_test::LoopbackDevice audio;  // the race music stream needs a context, silent or not
    std::filesystem::path home;
    bool windowMade = false, started = false;
    int track = 0, trackTriangles = 0;
};

// CPU time of the whole process, the software renderer's threads included: the work a frame takes,
// which a busy machine stretches less than the wall time.
double ProcessCpuMilliseconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// CPU time of the calling thread alone.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void BM_RaceFrame(benchmark::State& state) {
    RunningRace race(static_cast<int>(state.range(0)));
    if (!race.started) {
        state.SkipWithError("no window or no generated track to race on");
        return;
    }
    for (int i = 0; i < 300; ++i) race.Frame();  // the frame step settles and the cars get going
    std::vector<double> milliseconds;
    const double cpuStart = ProcessCpuMilliseconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        race.Frame();
        const auto end = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        milliseconds.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    if (milliseconds.empty()) return;
    state.counters["cpu_ms"] = (ProcessCpuMilliseconds() - cpuStart) / static_cast<double>(milliseconds.size());
    double total = 0;
    for (double ms : milliseconds) total += ms;
    std::sort(milliseconds.begin(), milliseconds.end());
    const size_t p99 = std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100);
    state.counters["fps"] = 1000.0 * static_cast<double>(milliseconds.size()) / total;
    state.counters["p99_ms"] = milliseconds[p99];
    state.counters["drawn_triangles"] = race.trackTriangles;
    state.SetLabel("track " + std::to_string(race.track) + ", " + std::to_string(gScreenWidth) + "x" +
                   std::to_string(gScreenHeight));
}
BENCHMARK(BM_RaceFrame)->Arg(0)->Arg(1)->Arg(2)->MinTime(10.0)->UseManualTime()->Unit(benchmark::kMillisecond);

// Where a frame's time goes: each part of the race frame finished (glFinish) before the next, its
// wall time and the CPU time of the whole process meanwhile. The finishes make the parts add up to
// more than a frame takes without them.

struct PartClock {
    std::chrono::steady_clock::time_point wallStart;
    double cpuStart = 0;
    double threadStart = 0;
    struct Spent {
        double wall = 0, cpu = 0, thread = 0;  // milliseconds: wall, the process's CPU, the drawing thread's CPU
    };
    std::map<std::string, Spent> spent;
};
PartClock gPartClock;

void StartParts() {
    glFinish();
    gPartClock.wallStart = std::chrono::steady_clock::now();
    gPartClock.cpuStart = ProcessCpuMilliseconds();
    gPartClock.threadStart = ThreadCpuMilliseconds();
}

void EndPart(const char* part) {
    // The drawing thread's own work (the vertex stages and binning) before the finish; the
    // rasteriser threads' after it.
    const double thread = ThreadCpuMilliseconds();
    glFinish();
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuMilliseconds();
    auto& spent = gPartClock.spent[part];
    spent.wall += std::chrono::duration<double, std::milli>(wall - gPartClock.wallStart).count();
    spent.cpu += cpu - gPartClock.cpuStart;
    spent.thread += thread - gPartClock.threadStart;
    gPartClock.wallStart = wall;
    gPartClock.cpuStart = cpu;
    gPartClock.threadStart = ThreadCpuMilliseconds();
}

void BM_RaceFrameParts(benchmark::State& state) {
    RunningRace race(static_cast<int>(state.range(0)));
    if (!race.started) {
        state.SkipWithError("no window or no generated track to race on");
        return;
    }
    for (int i = 0; i < 300; ++i) race.Frame();
    gPartClock = PartClock{};
    gRaceFramePartObserver = EndPart;
    for (auto _ : state) {
        StartParts();
        race.Frame();
    }
    gRaceFramePartObserver = nullptr;
    const double frames = static_cast<double>(state.iterations());
    for (const auto& [part, spent] : gPartClock.spent) {
        state.counters[part + " ms"] = spent.wall / frames;
        state.counters[part + " cpu_ms"] = spent.cpu / frames;
        state.counters[part + " own_ms"] = spent.thread / frames;
    }
    state.SetLabel("track " + std::to_string(race.track) + ", " + std::to_string(gScreenWidth) + "x" +
                   std::to_string(gScreenHeight));
}
BENCHMARK(BM_RaceFrameParts)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

// The track's overdraw at 800x600 in the race's view: the fragments the lit track shades when
// drawn as it comes (each one that passes the depth test when it arrives), against those it
// shades once its depths are drawn first (only the nearest surface of each pixel: the fragments
// that pass again over the finished depths).
void BM_TrackOverdraw(benchmark::State& state) {
    RunningRace race(1);
    if (!race.started) {
        state.SkipWithError("no window or no generated track to race on");
        return;
    }
    using GenQueries = void (*)(GLsizei, GLuint*);
    using Query = void (*)(GLenum, GLuint);
    using EndQuery = void (*)(GLenum);
    using QueryResult = void (*)(GLuint, GLenum, GLuint*);
    const auto genQueries = reinterpret_cast<GenQueries>(wglGetProcAddress("glGenQueries"));
    const auto beginQuery = reinterpret_cast<Query>(wglGetProcAddress("glBeginQuery"));
    const auto endQuery = reinterpret_cast<EndQuery>(wglGetProcAddress("glEndQuery"));
    const auto queryResult = reinterpret_cast<QueryResult>(wglGetProcAddress("glGetQueryObjectuiv"));
    if (!genQueries || !beginQuery || !endQuery || !queryResult) {
        state.SkipWithError("no occlusion queries");
        return;
    }
    for (int i = 0; i < 300; ++i) race.Frame();
    GLuint query = 0;
    genQueries(1, &query);
    auto samples = [&](auto draw) {
        beginQuery(GL_SAMPLES_PASSED, query);
        draw();
        endQuery(GL_SAMPLES_PASSED);
        GLuint count = 0;
        queryResult(query, GL_QUERY_RESULT, &count);
        return static_cast<double>(count);
    };
    double shadedPlainly = 0, shadedOnce = 0, frames = 0;
    for (auto _ : state) {
        race.Frame();
        ResizeViewToDisplayMode();
        glLoadIdentity();
        UpdateChaseCamera(0);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shadedPlainly += samples(DrawTrackModel);
        shadedOnce += samples(DrawTrackModel);
        frames += 1;
    }
    state.counters["shaded_plainly"] = shadedPlainly / frames;
    state.counters["shaded_once"] = shadedOnce / frames;
    state.counters["overdraw_plainly"] = shadedPlainly / std::max(1.0, shadedOnce);
    state.SetLabel("track " + std::to_string(race.track) + ", 800x600, fragments per frame");
}
BENCHMARK(BM_TrackOverdraw)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
