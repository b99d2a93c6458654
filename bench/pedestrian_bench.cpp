// Cost of a race step with pedestrians walking: the race world's four cars at rest and 0, 1 or 8
// ragdolls on flat ground, their updates and four simulator steps, at the usual and the slowest
// race frames.
#include <benchmark/benchmark.h>

#include "app/frame.h"
#include "frontend/data_files.h"
#include "race/car.h"
#include "race/pedestrians.h"
#include "race/race_world.h"
#include "tests/terrain_fixture.h"

namespace {

void BM_RaceStepWithPedestrians(benchmark::State& state) {
    const int pedestrians = static_cast<int>(state.range(0));
    gFrameStep = static_cast<float>(state.range(1)) / 10.0f;
    gSoundOn = false;
    gTrackCollisionModel = nullptr;
    SetUpRace(1);
    TerrainFixture ground = FlatTerrain(-100, 125, 300, -8.2f, 24);
    neTriangleMesh mesh = ground.Mesh();
    gSimulator->SetTerrainMesh(&mesh);
    const neV3 here = neV3::Make(-100, -6.3f, 125);
    for (int k = 0; k < pedestrians; ++k)
        gZombies[k].Create(here + neV3::Make(6.0f * (k % 4), 0, -6.0f + 8.0f * (k / 4)));
    gCars[0].body->SetPos(here + neV3::Make(-15, -1, 0));
    auto step = [pedestrians] {
        for (int k = 0; k < pedestrians; ++k) gZombies[k].Update();
        StepRaceWorld();
    };
    for (int i = 0; i < 50; ++i) step();  // standing and walking
    for (auto _ : state) step();
    DestroyRaceWorld();
}
BENCHMARK(BM_RaceStepWithPedestrians)
    ->Args({0, 10})->Args({1, 10})->Args({8, 10})->Args({8, 64})
    ->ArgNames({"pedestrians", "frameStepx10"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
