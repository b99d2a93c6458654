// Cost of a whole race step with its drivers and sounds, and speed of a whole four-lap race without a
// window, in race seconds per wall second, on the largest generated track (the test track without one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "audio/sound_effect.h"
#include "tests/audio_loopback.h"
#include "tests/headless_race.h"

namespace {

using headless_race::PlayerSlot;
using headless_race::RaceWorld;

// The generated track with the most collision triangles, 0 when there is none.
int LargestTrack() {
    int largest = 0, most = 0;
    for (int track : headless_race::GeneratedTracks()) {
        Ms3dModel model;
        if (model.Load(headless_race::TrackFile(track, "map.ms3d").c_str()) && model.numTriangles > most) {
            most = model.numTriangles;
            largest = track;
        }
    }
    return largest;
}

bool LoadBenchTrack(RaceWorld& world, benchmark::State& state) {
    const int track = LargestTrack();
    const bool loaded = track ? world.LoadTrack(track)
                              : world.LoadModelAndRing(headless_race::TEST_TRACK_FILE, headless_race::TestTrackRing(),
                                                       headless_race::TEST_TRACK_GRID);
    if (!loaded) state.SkipWithError("no track to race on");
    state.SetLabel(track ? "track " + std::to_string(track) : std::string("test track"));
    state.counters["triangles"] = static_cast<double>(gSimulator ? gSimulator->GetTerrainTriangleCount() : 0);
    return loaded;
}

// The effects load by their relative names, from the folder above the generated base/.
class Sounds {
public:
    Sounds() : home(std::filesystem::current_path()) {
        std::filesystem::current_path(std::string(VELLRUN_BASE_DIR) + "/..");
        LoadSoundEffects();
    }
    ~Sounds() {
        StopRaceSounds();
        ReleaseSoundEffects();
        std::filesystem::current_path(home);
    }
    audio_test::LoopbackDevice device;  // mixes nothing unless asked: the sources cost what the calls cost

private:
    std::filesystem::path home;
};

// One race step as the race frame runs it, with the player's car on scripted keys and the three
// computer cars, their sounds on, after the countdown and a lap's start.
void BM_RaceStepWithDriversAndSounds(benchmark::State& state) {
    Sounds sounds;
    RaceWorld world;
    gSoundOn = true;
    if (!LoadBenchTrack(world, state)) return;
    gFrameStep = 1.0f;
    gRaceStarting = false;
    for (int i = 0; i < 600; ++i) headless_race::RaceStep(PlayerSlot::SCRIPTED);
    for (auto _ : state) headless_race::RaceStep(PlayerSlot::SCRIPTED);
    state.counters["race_s_per_wall_s"] =
        benchmark::Counter(0.01 * gFrameStep, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RaceStepWithDriversAndSounds)->Unit(benchmark::kMicrosecond);

// The drivers' share of a race step: ranking, the player's car and the three computer cars with
// their sounds, on cars driven for a while first, without the world's four simulator steps.
void BM_DriversAndSoundsAlone(benchmark::State& state) {
    Sounds sounds;
    RaceWorld world;
    gSoundOn = true;
    if (!LoadBenchTrack(world, state)) return;
    gFrameStep = 1.0f;
    gRaceStarting = false;
    for (int i = 0; i < 600; ++i) headless_race::RaceStep(PlayerSlot::SCRIPTED);
    for (auto _ : state) {
        RankStandings();
        headless_race::ScriptPlayerKeys();
        gCars[0].UpdatePlayer(gFrameStep);
        for (int i = 1; i < RACE_CAR_COUNT; ++i) gCars[i].UpdateAI(gFrameStep);
    }
}
BENCHMARK(BM_DriversAndSoundsAlone)->Unit(benchmark::kMicrosecond);

// A whole race: the countdown, then four computer cars until the last has done four laps.
void BM_WholeFourLapRace(benchmark::State& state) {
    const float frameStep = static_cast<float>(state.range(0));
    double raceSeconds = 0, wallSeconds = 0;
    long steps = 0;
    for (auto _ : state) {
        RaceWorld world;
        if (!LoadBenchTrack(world, state)) return;
        const auto start = std::chrono::steady_clock::now();
        const headless_race::RaceRecord record =
            headless_race::RunRace(frameStep, PlayerSlot::COMPUTER, RACE_LAPS, 600.0);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        raceSeconds += record.seconds + headless_race::COUNTDOWN_SECONDS;
        steps += record.steps;
    }
    state.counters["race_s"] = raceSeconds / static_cast<double>(state.iterations());
    state.counters["race_s_per_wall_s"] = raceSeconds / wallSeconds;
    state.counters["us_per_step"] = wallSeconds * 1e6 / static_cast<double>(steps);
}
BENCHMARK(BM_WholeFourLapRace)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
