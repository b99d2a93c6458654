// The physics world of a race: set-up, terrain from the collision model, the race step and clocks.
#include "race/race_world.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/frame.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/mesh_model.h"
#include "race/car.h"
#include "race/pedestrians.h"
#include "race/race_state.h"
#include "race/track_objects.h"

// Builds the physics world of a race, moves it on and takes it down. SetUpRace creates the
// simulator, puts the four cars on the grid, starts their sound loops silently and adds the
// terrain from the collision model, which must be loaded by then. UpdateRace then runs the clocks
// and the drivers before StepRaceWorld advances the simulator. DestroyRaceWorld clears gSimulator
// and the cars' bodies, and a null gSimulator turns both update functions into no-ops.
const neV3 SIM_GRAVITY = {0.0f, -8.0f, 0.0f, 0.0f};

// Everything the cars and the track touch is frictionless: all grip comes from the tyre model.
const SimMaterial SIM_MATERIALS[SIM_MATERIAL_ROWS] = {
    {0, 0.0f, 0.1f}, {1, 0.0f, 0.1f}, {2, 0.0f, 0.1f}, {3, 0.0f, 0.1f},
    {4, 0.0f, 0.1f}, {7, 1.0f, 0.1f}, {8, 0.5f, 0.1f}, {9, 0.5f, 0.1f},
};

neSimulator* gSimulator = nullptr;
RaceClock gRaceTime = {0, 0, 0.0f};
RaceClock gLapTime = {0, 0, 0.0f};
MeshModel* gTrackCollisionModel = nullptr;

neSimulatorSizeInfo RaceSimulatorSizeInfo() {
    neSimulatorSizeInfo size;
    size.rigidBodiesCount = 80;
    size.animatedBodiesCount = 1;
    size.rigidParticleCount = 0;
    size.controllersCount = 50;
    // One entry for each possible pair among the 80 rigid bodies and the single animated one:
    // 3240.
    size.overlappedPairsCount = 81 * 80 / 2;
    size.geometriesCount = 89;
    size.constraintsCount = 448;
    size.constraintSetsCount = 100;
    size.constraintBufferSize = 2000;
    size.sensorsCount = 100;
    size.terrainNodesStartCount = 200;
    size.terrainNodesGrowByCount = -1;
    return size;
}

// Seconds are carried before the minutes are checked, so 59 seconds and 99.5 hundredths plus a
// step of 1 become a full minute with zero seconds and hundredths in one call.
void AdvanceRaceClock(RaceClock& clock, float frameStep) {
    clock.hundredths += frameStep;
    if (clock.hundredths >= 100.0f) {
        clock.hundredths = 0.0f;
        ++clock.seconds;
    }
    if (clock.seconds >= 60) {
        clock.seconds = 0;
        ++clock.minutes;
    }
}

namespace {

// Draws models until one differs from every model already taken.
int DrawOpponentModel(const int* taken, int takenCount) {
    // Ends only if CAR_COUNT is larger than the number of models taken. The last opponent is drawn
    // with three taken, so at least four models are needed.
    for (;;) {
        int candidate = std::rand() % CAR_COUNT;
        bool used = false;
        for (int i = 0; i < takenCount; ++i) used = used || candidate == taken[i];
        if (!used) return candidate;
    }
}

// The effect is already playing at zero gain, so raising the gain is enough to make it heard.
void StartSilently(SoundEffect& effect) {
    effect.Play();
    effect.SetGain(0.0f);
}

}  // namespace

// Clears any earlier world first. When a car's body cannot be made, the partly built world is
// destroyed again, so false always leaves gSimulator null; sounds already started are left to the
// caller to stop.
bool SetUpRace(int track) {
    DestroyRaceWorld();
    const neSimulatorSizeInfo size = RaceSimulatorSizeInfo();
    gSimulator = neSimulator::CreateSimulator(size, nullptr, &SIM_GRAVITY);
    if (!gSimulator) return false;
    gBodyListCount = 0;
    for (const SimMaterial& material : SIM_MATERIALS)
        gSimulator->SetMaterial(material.index, material.friction, material.restitution);

    neV3 position = StartGridPosition(track);
    int taken[RACE_CAR_COUNT] = {gSelectedCar, 0, 0, 0};
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        Car& car = gCars[i];
        if (i > 0) taken[i] = DrawOpponentModel(taken, i);
        car.model = taken[i];
        car.slot = i;
        if (!car.CreateBody(gSimulator, position)) {
            DestroyRaceWorld();
            return false;
        }
        position.z += START_GRID_SPACING;
        car.startRotation = car.body->GetRotationM3();
        car.aiTargetWaypoint = 0;
        car.progress = 0;
        car.nextWaypoint = 0;
        car.lap = 0;
        car.driveForce = 0.0f;
        car.steer = 0.0f;
        // A driver's escape or reverse gear left from the last race would act on the start line.
        car.aiStuckTimer = 0.0f;
        car.aiReverseTimer = 0.0f;
        car.aiReversing = false;
        car.reverseEngaged = false;
        car.brakeHeld = false;
        if (gSoundOn) {
            StartSilently(gEngineSounds[i]);
            if (i == 0) StartSilently(gEngineCoastSound);
        }
    }
    // One squeal and one wind loop serve the player's car; started once, not once per car.
    if (gSoundOn) {
        StartSilently(gSkidSound);
        StartSilently(gWindSound);
    }
    BuildTerrainMesh(gSimulator);
    return true;
}

void BuildTerrainMesh(neSimulator* simulator) { BuildTerrainMesh(simulator, gTrackCollisionModel); }

void BuildTerrainMesh(neSimulator* simulator, const MeshModel* model) {
    if (!simulator || !model) return;
    if (model->numVertices <= 0 || model->numTriangles <= 0 || !model->vertices || !model->triangles) return;
    std::vector<neV3> vertices;
    std::vector<neTriangle> triangles;
    try {
        vertices.resize(static_cast<size_t>(model->numVertices));
        triangles.resize(static_cast<size_t>(model->numTriangles));
    } catch (const std::bad_alloc&) {
        return;  // no terrain: the cars fall, as on an empty model
    }
    for (int k = 0; k < model->numVertices; ++k) {
        const float* at = model->vertices[k].position;
        vertices[k].Set(at[0], at[1], at[2]);
    }
    for (int k = 0; k < model->numTriangles; ++k) {
        for (int c = 0; c < 3; ++c) triangles[k].indices[c] = model->triangles[k].vertexIndices[c];
        // Row 0 of SIM_MATERIALS, which has no friction and a restitution of 0.1.
        triangles[k].materialID = 0;
        triangles[k].flag = 0;
    }
    neTriangleMesh mesh;
    mesh.vertices = vertices.data();
    mesh.vertexCount = model->numVertices;
    mesh.triangles = triangles.data();
    mesh.triangleCount = model->numTriangles;
    simulator->SetTerrainMesh(&mesh);  // the kit keeps its own copy
}

void UpdateRace() {
    if (!gSimulator) return;
    // The clocks stand still in the countdown and after the finish, but the cars are still updated
    // and the world still moves.
    if (!gRaceStarting && !gRaceFinished) {
        AdvanceRaceClock(gRaceTime, gFrameStep);
        AdvanceRaceClock(gLapTime, gFrameStep);
    }
    gCars[0].UpdatePlayer(gFrameStep);
    for (int i = 1; i < RACE_CAR_COUNT; ++i) gCars[i].UpdateAI(gFrameStep);
    StepRaceWorld();
}

void StepRaceWorld() {
    if (!gSimulator) return;
    for (Car& car : gCars) {
        if (!car.body) continue;
        const neM3 r = car.body->GetTransform().rot;
        // The car's forward axis is its local x, and a positive steer turns the heading towards
        // negative z: 0 gives (1, 0, 0), 0.7 about (0.76, 0, -0.64). Set before Advance, so it
        // belongs to the pose at the start of the step.
        car.frontWheelHeading = r * neV3::Make(std::cos(car.steer), 0.0f, -std::sin(car.steer));
    }
    gSimulator->Advance(PHYSICS_TIME_SCALE * gFrameStep, PHYSICS_SUBSTEPS);
}

void DestroyRaceWorld() {
    // The bodies belong to the simulator and go with it, so each pointer kept to one must be
    // dropped here too. Calling this with no world is harmless.
    if (gSimulator) neSimulator::DestroySimulator(gSimulator);
    gSimulator = nullptr;
    for (Car& car : gCars) car.body = nullptr;
    ForgetTrackObjectBodies();
    ForgetZombieBodies();
}
