// The physics world of a race: its set-up on a track's collision model, and the race step.
#pragma once

#include "physics/tokamak.h"
#include "race/start_grid.h"

class MeshModel;

struct RaceClock {
    int minutes;
    int seconds;
    float hundredths;
};

constexpr float PHYSICS_TIME_SCALE = 0.028f;  // simulated seconds per unit of the frame step
constexpr int PHYSICS_SUBSTEPS = 4;
constexpr int SIM_MATERIAL_ROWS = 8;

struct SimMaterial {
    int index;
    float friction;
    float restitution;
};

extern const neV3 SIM_GRAVITY;
extern const SimMaterial SIM_MATERIALS[SIM_MATERIAL_ROWS];

extern neSimulator* gSimulator;  // the running race's world; null when no race is set up
extern RaceClock gRaceTime;      // time since the start of the race
extern RaceClock gLapTime;       // time of the current lap
// Source of the physics terrain, never drawn; loaded by the race start, may be null.
extern MeshModel* gTrackCollisionModel;

// The kit's pool sizes for a race world: the kit's defaults with the race's values.
neSimulatorSizeInfo RaceSimulatorSizeInfo();

// Adds a frame step of hundredths; the excess over 100 is dropped, not carried.
void AdvanceRaceClock(RaceClock& clock, float frameStep);


// Makes a new world with the four cars on the track's grid and the terrain from gTrackCollisionModel.
// A world left from an earlier race is destroyed first. False, with no world, when the kit fails.
bool SetUpRace(int track);
// Makes the simulator's terrain from gTrackCollisionModel (or the model given).
void BuildTerrainMesh(neSimulator* simulator);
void BuildTerrainMesh(neSimulator* simulator, const MeshModel* model);
// One race step of gFrameStep: clocks, drivers, front-wheel headings, four simulator steps.
// Does nothing without a world.
void UpdateRace();
// The race step after the drivers: front-wheel headings from the steering, then four simulator
// steps of gFrameStep. Tests and benchmarks that set the cars' inputs themselves step with this.
void StepRaceWorld();
// Frees the world with every body and clears gSimulator and the body pointers of the cars, the track
// objects and the pedestrians.
void DestroyRaceWorld();
