// Four cars on the generated test track: springs settle, drive, steering and a wall, on the real kit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/frame.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/mesh_model.h"
#include "race/car.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "tests/terrain_fixture.h"
#include "tests/test_support.h"

namespace {

constexpr float ROAD_Y = -8.2f;          // the test track's road, under the first track's grid
constexpr float OUTER_WALL_X = 160.0f;   // inner face of the wall ahead of the grid
constexpr float CAR_HALF_LENGTH = 3.0f;  // the lower box reaches 3 ahead of the centre

class CarIntegrationTest : public ::testing::Test {
protected:
    Ms3dModel track;
    test_support::KeepRaceGlobals keep;  // goes first: the world, then the globals, then the track

    void SetUp() override {
        ASSERT_TRUE(track.Load(VELLRUN_BASE_DIR "/maps/test/map.ms3d"));
        gTrackCollisionModel = &track;
        gSoundOn = false;
        gCareerScoringPending = false;
        gFastRaceTrack = 1;
        gRaceStarting = gRaceFinished = false;
        ASSERT_TRUE(SetUpRace(1));
        ASSERT_GT(gSimulator->GetTerrainTriangleCount(), 1000);
    }
    void Run(int steps, float frameStep) {
        gFrameStep = frameStep;
        for (int i = 0; i < steps; ++i) StepRaceWorld();
    }
    static float Upright(const Car& car) { return car.body->GetRotationM3()[1].y; }
};

TEST_F(CarIntegrationTest, FourCarsSettleOnTheirSpringsAndStayUpright) {
    Run(400, 1.0f);  // about eleven simulated seconds
    for (const Car& car : gCars) {
        SCOPED_TRACE(car.slot);
        // Weight 800 over springs of 1000 and 1200 that balance about the centre.
        EXPECT_NEAR(car.wheelLift[0], 0.80f, 0.01f);
        EXPECT_NEAR(car.wheelLift[1], 0.80f, 0.01f);
        EXPECT_NEAR(car.wheelLift[2], 0.833f, 0.01f);
        EXPECT_NEAR(car.wheelLift[3], 0.833f, 0.01f);
        EXPECT_GT(Upright(car), 0.999f);
        // Settled: the springs press along the probes, which tilt with the slight nose-down pitch
        // of the softer front, so a few units push forward against the creep drag (about 0.25).
        neV3 v = car.body->GetVelocity();
        EXPECT_LT(std::fabs(v.y), 0.01f);
        EXPECT_LT(std::fabs(v.z), 0.01f);
        EXPECT_LT(v.x, 0.3f);
        EXPECT_LT(car.body->GetAngularVelocity().Length(), 0.01f);
        EXPECT_NEAR(car.body->GetPos().y, ROAD_Y + 0.82f, 0.03f);
    }
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        neV3 p = gCars[i].body->GetPos();
        EXPECT_NEAR(p.x, -127 + 1.5f, 1.5f);  // the creep of eleven seconds
        EXPECT_NEAR(p.z, 125 + i * START_GRID_SPACING, 0.05f);
    }
}

TEST_F(CarIntegrationTest, SettledCarsCreepForwardAsFastAsTheirPitchGives) {
    // The softer front springs leave the nose lower; the springs press along the tilted probes,
    // so a share of the weight, 800 x tan(pitch), pushes forward until the creep drag 100 s^2
    // balances it: the creep comes from the force model itself (a spring along the surface
    // normal would leave the cars standing).
    Run(600, 1.0f);
    for (const Car& car : gCars) {
        SCOPED_TRACE(car.slot);
        neM3 r = car.body->GetRotationM3();
        float pitch = std::asin(-r[0].y);  // nose down is positive
        float rear = 0.5f * (car.wheelLift[2] + car.wheelLift[3]);
        float front = 0.5f * (car.wheelLift[0] + car.wheelLift[1]);
        EXPECT_NEAR(pitch, std::atan((rear - front) / 4.0f), 5e-4f);
        EXPECT_GT(pitch, 0.007f);
        float creep = std::sqrt(8.0f * std::tan(pitch));  // about 0.26
        neV3 v = car.body->GetVelocity();
        EXPECT_GT(v.x, 0.0f);
        EXPECT_NEAR(v.x, creep, 0.05f * creep);
        EXPECT_NEAR(r[0].z, 0.0f, 1e-3f);  // straight ahead
    }
}

TEST_F(CarIntegrationTest, DriveForceAcceleratesACarAlongPlusX) {
    Run(200, 1.0f);
    neV3 start = gCars[0].body->GetPos();
    // Two rear wheels of 150 against the drag, over the same simulator steps of 0.007 s.
    float expected = gCars[0].body->GetVelocity().x;
    gFrameStep = 1.0f;
    for (int i = 0; i < 100; ++i) {
        gCars[0].driveForce = 150;
        StepRaceWorld();
        for (int k = 0; k < PHYSICS_SUBSTEPS; ++k) {
            float s = std::fabs(expected);
            float drag = s >= CREEP_SPEED ? AIR_DRAG * s * s + ROLLING_DRAG * s : CREEP_DRAG * s * s;
            expected += (2 * 150 - drag) / CAR_MASS * PHYSICS_TIME_SCALE / PHYSICS_SUBSTEPS;
        }
    }
    const Car& car = gCars[0];
    neV3 v = car.body->GetVelocity();
    EXPECT_GT(v.x, 4.0f);
    EXPECT_NEAR(v.x, expected, 0.05f * expected);  // about 8.2
    EXPECT_LT(std::fabs(v.z), 0.05f * v.x);
    EXPECT_GT(car.body->GetPos().x - start.x, 5.0f);
    EXPECT_GT(Upright(car), 0.99f);
    EXPECT_GT(car.body->GetRotationM3()[0].x, 0.999f);  // still heading along +x
    // The others only creep.
    EXPECT_LT(gCars[1].body->GetVelocity().Length(), 0.3f);
}

TEST_F(CarIntegrationTest, PositiveSteerTurnsLeftAndNegativeRight) {
    Run(200, 1.0f);
    struct Row {
        int slot;
        float steer;
        float zSign;  // left is -z for a car facing +x
    } rows[] = {{0, 0.4f, -1}, {3, -0.4f, 1}};
    neV3 start[RACE_CAR_COUNT];
    for (int i = 0; i < RACE_CAR_COUNT; ++i) start[i] = gCars[i].body->GetPos();
    gFrameStep = 1.0f;
    for (int i = 0; i < 150; ++i) {
        for (const Row& row : rows) {
            gCars[row.slot].driveForce = 120;
            gCars[row.slot].steer = row.steer;
        }
        StepRaceWorld();
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        const Car& car = gCars[row.slot];
        neV3 forward = car.body->GetRotationM3()[0];
        EXPECT_GT(forward.z * row.zSign, 0.2f);
        EXPECT_GT((car.body->GetPos().z - start[row.slot].z) * row.zSign, 1.0f);
        EXPECT_GT(car.body->GetPos().x - start[row.slot].x, 2.0f);
        EXPECT_GT(Upright(car), 0.95f);
    }
}

TEST_F(CarIntegrationTest, ACarDrivenIntoAWallStopsAtItAtTheLowestRaceFrameRate) {
    // The engine's gyroscopic term is zero for the cars' inertia and only changes rounding: the hit
    // must not hang on rounding.
    const bool gyroscopicRows[] = {false, true};
    for (bool gyroscopic : gyroscopicRows) {
        SCOPED_TRACE(gyroscopic ? "gyroscopic term on" : "gyroscopic term off");
        ASSERT_TRUE(SetUpRace(1));
        gSimulator->SetGyroscopicTerm(gyroscopic);
        Run(100, 1.0f);
        const float lowest = 6.49f;  // the race step runs only below 6.5
        float furthest = -1e9f, fastest = 0, spin = 0, lowestUp = 1;
        gFrameStep = lowest;
        for (int i = 0; i < 400; ++i) {
            gCars[0].driveForce = 140 * 1.15f;  // the player's first-gear force
            StepRaceWorld();
            neV3 p = gCars[0].body->GetPos();
            furthest = std::fmax(furthest, p.x + CAR_HALF_LENGTH);
            fastest = std::fmax(fastest, gCars[0].body->GetVelocity().x);
            spin = std::fmax(spin, gCars[0].body->GetAngularVelocity().Length());
            lowestUp = std::fmin(lowestUp, Upright(gCars[0]));
        }
        const Car& car = gCars[0];
        EXPECT_GT(fastest, 20.0f);                 // it hit the wall at speed
        EXPECT_GT(furthest, OUTER_WALL_X - 1.0f);  // it reached the wall
        EXPECT_LT(furthest, OUTER_WALL_X + 0.1f);  // and never went into it
        EXPECT_LT(std::fabs(car.body->GetVelocity().x), 2.0f);
        EXPECT_GT(car.body->GetPos().y, ROAD_Y);  // still on the road
        // The front meets the wall as a whole face: no spin, no tilt, still facing it.
        EXPECT_LT(spin, 1.0f);
        EXPECT_GT(lowestUp, 0.985f);
        EXPECT_GT(car.body->GetRotationM3()[0].x, 0.99f);
    }
}

// A track model's walls may be single quads: the road under the grid and one upright quad along x
// at z = 110, 15 units to the left of slot 0, wound either way.
TerrainFixture ThinWallTrack(bool facesTheCars) {
    TerrainFixture track;
    track.vertices = {
        neV3::Make(-500, ROAD_Y, -500), neV3::Make(500, ROAD_Y, -500), neV3::Make(-500, ROAD_Y, 500),
        neV3::Make(500, ROAD_Y, 500),   neV3::Make(-500, ROAD_Y, 110), neV3::Make(500, ROAD_Y, 110),
        neV3::Make(500, ROAD_Y + 4, 110), neV3::Make(-500, ROAD_Y + 4, 110)};
    track.AddTriangle(0, 2, 1);  // the road faces up
    track.AddTriangle(1, 2, 3);
    track.AddTriangle(4, 5, 6, !facesTheCars);  // the wall faces +z, toward the cars
    track.AddTriangle(4, 6, 7, !facesTheCars);
    return track;
}

TEST_F(CarIntegrationTest, ACarSlidingIntoAThinWallStaysOnItsSideAtTheLowestRaceFrameRate) {
    struct Row {
        bool facesTheCars;
        neV3 velocity;  // slot 0 starts 15 from the wall, sliding toward it
    } rows[] = {
        {true, neV3::Make(0, 0, -40)},  {true, neV3::Make(0, 0, -50)},  {false, neV3::Make(0, 0, -50)},
        {true, neV3::Make(0, 0, -60)},  {false, neV3::Make(0, 0, -60)}, {true, neV3::Make(42, 0, -42)},
        {false, neV3::Make(42, 0, -42)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.facesTheCars ? "facing" : "facing away") << " at "
                                        << row.velocity.x << ", " << row.velocity.z);
        ASSERT_TRUE(SetUpRace(1));
        TerrainFixture wall = ThinWallTrack(row.facesTheCars);
        neTriangleMesh mesh = wall.Mesh();
        gSimulator->SetTerrainMesh(&mesh);
        Run(100, 1.0f);
        Car& car = gCars[0];
        car.body->SetVelocity(row.velocity);
        float nearest = 1e9f;
        gFrameStep = 6.49f;
        for (int i = 0; i < 100; ++i) {
            StepRaceWorld();
            nearest = std::fmin(nearest, car.body->GetPos().z);
        }
        EXPECT_GT(nearest, 110.0f);                    // the centre never got past the wall
        EXPECT_GT(car.body->GetPos().z, 110.0f + 1.2f); // the car ends clear of it, on the road side
        EXPECT_GT(car.body->GetPos().y, ROAD_Y);
        EXPECT_GT(car.body->GetVelocity().z, -1.0f);  // and no longer heads into it
    }
}

}  // namespace
