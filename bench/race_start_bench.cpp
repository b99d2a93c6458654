// The loads around a race on the generated world: the frame that ends the loading phase, a race
// start on a track, and one race step with the four cars on each of the fifteen tracks.
// Run under Xvfb: every benchmark here needs an OpenGL context.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "app/frame.h"
#include "audio/music.h"
#include "bench/largest_track.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/window_proc.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/texture.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/race_start.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "tests/audio_loopback.h"
#include "tests/headless_race.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

constexpr int WORLD_TRACKS = 15;


// What a race needs around it, as the game has it by the time a menu starts one: the folder that
// holds base/, an 800x600 context, an audio device with the sound effects, music and sound off.
class RaceBench {
public:
    RaceBench() : mInBuild(std::filesystem::path(VELLRUN_BASE_DIR).parent_path()) {
        mReady = mContext.Create(800, 600) && mAudio.Ready();
        if (!mReady) return;
        LoadSoundEffects();
        gMusicOn = false;
        gSoundOn = false;
        gSelectedCar = 0;
        gGameState = STATE_RACE;
    }
    ~RaceBench() {
        EndRace();
        gRaceMusic.Release();
        ReleaseSoundEffects();
        gAudioBufferCache.clear();
        gLampCount = 0;
    }
    RaceBench(const RaceBench&) = delete;
    RaceBench& operator=(const RaceBench&) = delete;

    // False, with the reason given to the state, when the benchmark cannot run here.
    bool Ready(benchmark::State& state) const {
        if (!mReady) state.SkipWithError("no OpenGL context or audio device (run under Xvfb)");
        return mReady;
    }
    // A message box means a refused load: the numbers would not be a race's.
    bool Quiet(benchmark::State& state) const {
        if (!mBoxes.Boxes().empty()) state.SkipWithError(mBoxes.Boxes()[0].text.c_str());
        return mBoxes.Boxes().empty();
    }

private:
    test_support::WorkingDirectory mInBuild;
    test_gl::Context mContext;
    audio_test::LoopbackDevice mAudio;
    test_support::BoxRecorder mBoxes;
    bool mReady = false;
};

// Everything the loading frame makes, so that the next one makes it all again; the start-up
// pictures that the texture table shares stay.
void ReleaseLoadedAssets() {
    for (GLuint& name : gTextures) {
        bool startup = false;
        for (GLuint picture : gStartupTextures) startup = startup || name == picture;
        if (!startup) glDeleteTextures(1, &name);
        name = 0;
    }
    test_support::FreeCarModels();
    test_support::FreeGarageModels();
}

// The frame that ends the loading phase: the 51 textures, the 36 car models with their textures,
// the car table and the garage with its lamps. The start-up pictures are loaded before it, as the
// renderer's start-up loads them.
void BM_LoadingFrame(benchmark::State& state) {
    RaceBench bench;
    if (!bench.Ready(state)) return;
    if (LoadStartupTextures() != 1) {
        state.SkipWithError("no start-up pictures");
        return;
    }
    gGameState = STATE_MAIN_MENU;
    int carTextures = 0;
    for (auto _ : state) {
        ResetFrameDriver();
        StartFrameTimer();
        gLoadingProgress = LOADING_START_SECONDS + 1.0f;  // this frame is the one that loads
        RunFrame();
        glFinish();
        state.PauseTiming();
        carTextures = 0;
        for (const CarModelPair& pair : gCarModels)
            for (const Ms3dModel* model : {pair.body, pair.wheel})
                for (int m = 0; model && m < model->numMaterials; ++m) carTextures += model->materials[m].texture != 0;
        const bool loaded = !gLoadingPhase && gTextures[TEXTURE_COUNT - 1] != 0 && gGarageModel != nullptr;
        ReleaseLoadedAssets();
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("the loading frame did not load");
            break;
        }
    }
    state.counters["car_textures"] = carTextures;
    glDeleteTextures(STARTUP_TEXTURE_COUNT, gStartupTextures);
    for (GLuint& name : gStartupTextures) name = 0;
    bench.Quiet(state);
}
BENCHMARK(BM_LoadingFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// StartRace on the largest track: waypoints, the three models with the drawn one's textures, the lamps, the
// world with the terrain and the four cars, and the race music; EndRace is not timed.
void BM_StartRace(benchmark::State& state) {
    RaceBench bench;
    if (!bench.Ready(state)) return;
    const int track = LargestTrack();
    state.SetLabel("track " + std::to_string(track));
    int drawn = 0, terrain = 0, lamps = 0;
    for (auto _ : state) {
        if (!StartRace(track)) break;
        glFinish();
        state.PauseTiming();
        drawn = gTrackModel->numTriangles;
        terrain = gSimulator->GetTerrainTriangleCount();
        lamps = gLampCount;
        EndRace();
        state.ResumeTiming();
    }
    state.counters["drawn_triangles"] = drawn;
    state.counters["terrain_triangles"] = terrain;
    state.counters["lamps"] = lamps;
    bench.Quiet(state);
}
BENCHMARK(BM_StartRace)->Unit(benchmark::kMillisecond)->Iterations(5);

// One race step as the race frame runs it, at 100 frames per second, on each track: the ranking,
// the player's car on scripted keys, the three computer cars and the four bodies in the world,
// after the countdown and a few seconds of driving.
void BM_RaceStepOnTrack(benchmark::State& state) {
    RaceBench bench;
    if (!bench.Ready(state)) return;
    if (!StartRace(static_cast<int>(state.range(0)))) {
        bench.Quiet(state);
        return;
    }
    gRaceStarting = false;
    gFrameStep = 1.0f;
    for (int i = 0; i < 600; ++i) headless_race::RaceStep(headless_race::PlayerSlot::SCRIPTED);
    for (auto _ : state) headless_race::RaceStep(headless_race::PlayerSlot::SCRIPTED);
    state.counters["terrain_triangles"] = gSimulator->GetTerrainTriangleCount();
    state.counters["bodies"] = gSimulator->GetRigidBodyCount();
    std::memset(gKeys, 0, sizeof gKeys);
    EndRace();
    bench.Quiet(state);
}
BENCHMARK(BM_RaceStepOnTrack)->DenseRange(1, WORLD_TRACKS)->Unit(benchmark::kMicrosecond);

}  // namespace
