// Cost of the physics of one race step (four cars, four simulator steps, probes and force model, with
// the inputs set here rather than by the drivers) and of building the terrain.
#include <benchmark/benchmark.h>

#include "app/frame.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/mesh_model.h"
#include "race/car.h"
#include "race/race_world.h"
#include "tests/ribbon_track.h"
#include "tests/terrain_fixture.h"

namespace {

// A flat square of side 2000 around the first track's grid, cut into cells x cells quads.
TerrainFixture FlatGrid(int cells) { return FlatTerrain(-127, 125, 1000, -8.2f, cells); }

void PrepareRace(MeshModel* model) {
    gSoundOn = false;
    gTrackCollisionModel = model;
    SetUpRace(1);
}

// Settled cars rolling gently, so every probe meets the road and every wheel works.
void RunSteps(benchmark::State& state) {
    gFrameStep = 1.0f;
    for (int i = 0; i < 100; ++i) StepRaceWorld();
    int step = 0;
    for (auto _ : state) {
        for (Car& car : gCars) {
            car.driveForce = (step / 200) % 2 ? -20.0f : 20.0f;  // back and forth, staying on the grid
            car.steer = 0.1f;
        }
        StepRaceWorld();
        ++step;
    }
    state.counters["triangles"] = static_cast<double>(gSimulator->GetTerrainTriangleCount());
    DestroyRaceWorld();
    gTrackCollisionModel = nullptr;
}

void BM_RaceStepOnTestTrack(benchmark::State& state) {
    Ms3dModel track;
    if (!track.Load(VELLRUN_BASE_DIR "/maps/test/map.ms3d")) {
        state.SkipWithError("test track missing");
        return;
    }
    PrepareRace(&track);
    RunSteps(state);
}
BENCHMARK(BM_RaceStepOnTestTrack)->Unit(benchmark::kMicrosecond);

// A generated track of about 40,000 triangles: road ribbon, thin wall quads and a ground plane.
void BM_RaceStepOnGeneratedTrack(benchmark::State& state) {
    TerrainFixture track = RibbonTrack();
    PrepareRace(nullptr);
    neTriangleMesh mesh = track.Mesh();
    gSimulator->SetTerrainMesh(&mesh);
    RunSteps(state);
}
BENCHMARK(BM_RaceStepOnGeneratedTrack)->Unit(benchmark::kMicrosecond);

void BM_RaceStepByTerrainSize(benchmark::State& state) {
    TerrainFixture grid = FlatGrid(static_cast<int>(state.range(0)));
    PrepareRace(nullptr);
    neTriangleMesh mesh = grid.Mesh();
    gSimulator->SetTerrainMesh(&mesh);
    RunSteps(state);
}
BENCHMARK(BM_RaceStepByTerrainSize)->Arg(4)->Arg(16)->Arg(64)->Arg(128)->Arg(180)->Unit(benchmark::kMicrosecond);

// Cars fast enough at the slowest race frames that the kit cuts every simulator step into several
// engine steps.
void BM_RaceStepFastCarsAtTheSlowestFrames(benchmark::State& state) {
    TerrainFixture grid = FlatGrid(64);
    PrepareRace(nullptr);
    neTriangleMesh mesh = grid.Mesh();
    gSimulator->SetTerrainMesh(&mesh);
    gFrameStep = 1.0f;
    for (int i = 0; i < 100; ++i) StepRaceWorld();
    neV3 start[RACE_CAR_COUNT];
    for (int i = 0; i < RACE_CAR_COUNT; ++i) start[i] = gCars[i].body->GetPos();
    gFrameStep = 6.49f;
    int step = 0;
    for (auto _ : state) {
        if (step % 50 == 0)
            for (int i = 0; i < RACE_CAR_COUNT; ++i) {
                gCars[i].body->SetPos(start[i]);
                gCars[i].body->SetVelocity(neV3::Make(40, 0, 0));
            }
        StepRaceWorld();
        ++step;
    }
    DestroyRaceWorld();
}
BENCHMARK(BM_RaceStepFastCarsAtTheSlowestFrames)->Unit(benchmark::kMicrosecond);

void BM_TerrainBuildBySize(benchmark::State& state) {
    TerrainFixture grid = FlatGrid(static_cast<int>(state.range(0)));
    neV3 gravity = neV3::Make(0, -8, 0);
    neSimulator* sim = neSimulator::CreateSimulator(RaceSimulatorSizeInfo(), nullptr, &gravity);
    neTriangleMesh mesh = grid.Mesh();
    for (auto _ : state) sim->SetTerrainMesh(&mesh);
    state.counters["triangles"] = static_cast<double>(sim->GetTerrainTriangleCount());
    neSimulator::DestroySimulator(sim);
}
BENCHMARK(BM_TerrainBuildBySize)->Arg(16)->Arg(64)->Arg(180)->Unit(benchmark::kMillisecond);

}  // namespace
