// Cost of the race step while a car hits a one-quad wall, in the dearest case of the wall-hit table.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/frame.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/mesh_model.h"
#include "race/car.h"
#include "race/race_world.h"
#include "tests/terrain_fixture.h"

namespace {

constexpr float ROAD_Y = -8.2f;
constexpr float WALL_X = 0.0f;

// The road and one upright quad across x at WALL_X, 3 high, facing the cars.
TerrainFixture WallTrack() {
    TerrainFixture track;
    track.vertices = {neV3::Make(-500, ROAD_Y, -500), neV3::Make(500, ROAD_Y, -500), neV3::Make(-500, ROAD_Y, 500),
                      neV3::Make(500, ROAD_Y, 500),   neV3::Make(WALL_X, ROAD_Y, -400),
                      neV3::Make(WALL_X, ROAD_Y, 400), neV3::Make(WALL_X, ROAD_Y + 3, 400),
                      neV3::Make(WALL_X, ROAD_Y + 3, -400)};
    track.AddTriangle(0, 2, 1);
    track.AddTriangle(1, 2, 3);
    track.AddTriangle(4, 5, 6);
    track.AddTriangle(4, 6, 7);
    return track;
}

// Slot 0 comes at the wall again and again from 20 away at 50, turned by heading degrees from
// the wall's normal and moving turned by path degrees; each iteration is one race step, and a hit
// with its approach takes about 0.7 simulated seconds. The other cars go back to their settled
// places with each hit, or their creep would bring them to the wall too.
void BM_RaceStepThroughAWallHit(benchmark::State& state) {
    const float heading = static_cast<float>(state.range(0)), path = static_cast<float>(state.range(1));
    const float frameStep = static_cast<float>(state.range(2)) / 100.0f;
    gSoundOn = false;
    gCareerScoringPending = false;
    gFastRaceTrack = 1;
    gTrackCollisionModel = nullptr;
    SetUpRace(1);
    TerrainFixture track = WallTrack();
    neTriangleMesh mesh = track.Mesh();
    gSimulator->SetTerrainMesh(&mesh);
    gFrameStep = 1.0f;
    for (int i = 0; i < 30; ++i) StepRaceWorld();
    neT3 settled[RACE_CAR_COUNT];
    for (int i = 0; i < RACE_CAR_COUNT; ++i) settled[i] = gCars[i].body->GetTransform();
    const float degrees = 3.14159265f / 180.0f;
    neM3 turn;
    turn.RotateXYZ(neV3::Make(0, heading * degrees, 0));
    const neV3 start = neV3::Make(WALL_X - 20, gCars[0].body->GetPos().y, gCars[0].body->GetPos().z);
    const neV3 velocity = neV3::Make(std::cos(path * degrees), 0, -std::sin(path * degrees)) * 50.0f;
    const int cycle = static_cast<int>(std::ceil(0.7f / (PHYSICS_TIME_SCALE * frameStep)));
    gFrameStep = frameStep;
    int step = 0;
    for (auto _ : state) {
        if (step % cycle == 0) {
            for (int i = 0; i < RACE_CAR_COUNT; ++i) {
                neRigidBody* body = gCars[i].body;
                body->SetRotation(i == 0 ? turn : settled[i].rot);
                body->SetPos(i == 0 ? start : settled[i].pos);
                body->SetVelocity(i == 0 ? velocity : neV3::Make(0, 0, 0));
                body->SetAngularVelocity(neV3::Make(0, 0, 0));
            }
        }
        StepRaceWorld();
        ++step;
    }
    state.counters["steps per hit"] = cycle;
    DestroyRaceWorld();
}
// Of the table's hits the dearest: broadside at the slowest race frames, where the car rolls over
// the wall and its spin keeps the engine steps short.
BENCHMARK(BM_RaceStepThroughAWallHit)->Args({90, 0, 649})->Unit(benchmark::kMicrosecond);

}  // namespace
