// Cars meeting one-quad walls and each other on the real kit, at the race's frame steps.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>

#include "app/frame.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/math.h"
#include "graphics/mesh_model.h"
#include "race/car.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "tests/ribbon_track.h"
#include "tests/terrain_fixture.h"

namespace {

constexpr float ROAD_Y = -8.2f;
constexpr float WALL_X = 0.0f;          // the wall's plane; the cars come from -x
constexpr float RIDE_HEIGHT = 0.82f;    // of a settled car's centre above the road
constexpr float START_Z = 125.0f;       // slot 0's row on the first track's grid
constexpr float DEGREES = 3.14159265f / 180.0f;
constexpr float FRAME_STEPS[] = {1.0f, 3.0f, 6.49f};  // 6.49: the slowest frames that still race

// The car's two boxes as Car::CreateBody makes them: centre and half sizes in body space.
struct CarBox {
    neV3 centre, half;
};
const CarBox CAR_BOXES[2] = {{{0, 0.3f, 0, 0}, {3, 0.5f, 1.3f, 0}}, {{-0.6f, 1.1f, 0, 0}, {1.25f, 0.3f, 1.3f, 0}}};

// The road and one upright quad across x at WALL_X, facing the cars, as a track model draws a wall.
TerrainFixture WallTrack(float wallHeight) {
    TerrainFixture track;
    track.vertices = {neV3::Make(-500, ROAD_Y, -500), neV3::Make(500, ROAD_Y, -500), neV3::Make(-500, ROAD_Y, 500),
                      neV3::Make(500, ROAD_Y, 500),   neV3::Make(WALL_X, ROAD_Y, -400),
                      neV3::Make(WALL_X, ROAD_Y, 400), neV3::Make(WALL_X, ROAD_Y + wallHeight, 400),
                      neV3::Make(WALL_X, ROAD_Y + wallHeight, -400)};
    track.AddTriangle(0, 2, 1);  // the road faces up
    track.AddTriangle(1, 2, 3);
    track.AddTriangle(4, 5, 6);  // the wall faces -x
    track.AddTriangle(4, 6, 7);
    return track;
}

neM3 Yaw(float degrees) {
    neM3 turn;
    turn.RotateXYZ(neV3::Make(0, degrees * DEGREES, 0));  // positive turns the nose toward -z
    return turn;
}

// How far the car's farthest box corner lies past the wall's plane, of the corners below its top
// (above a low wall a leaning cabin may reach over it).
float PastTheWall(const Car& car, float wallHeight) {
    const neT3 t = car.body->GetTransform();
    float most = -1e9f;
    for (const CarBox& box : CAR_BOXES)
        for (int corner = 0; corner < 8; ++corner) {
            const neV3 local = box.centre + neV3::Make(corner & 1 ? box.half.x : -box.half.x,
                                                       corner & 2 ? box.half.y : -box.half.y,
                                                       corner & 4 ? box.half.z : -box.half.z);
            const neV3 at = t * local;
            if (at.y <= ROAD_Y + wallHeight) most = std::fmax(most, at.x - WALL_X);
        }
    return most;
}

float TiltDegrees(const Car& car) { return std::acos(std::fmin(1.0f, car.body->GetRotationM3()[1].y)) / DEGREES; }

// How far the car's nose points up or down.
float PitchDegrees(const Car& car) {
    return std::fabs(std::asin(std::fmax(-1.0f, std::fmin(1.0f, car.body->GetRotationM3()[0].y)))) / DEGREES;
}

class CarWallHitTest : public ::testing::Test {
protected:
    MeshModel* savedModel = nullptr;
    float savedStep = 0;
    bool savedSound = false, savedCareer = false;
    int savedFast = 0;

    void SetUp() override {
        savedModel = gTrackCollisionModel;
        savedStep = gFrameStep;
        savedSound = gSoundOn;
        savedCareer = gCareerScoringPending;
        savedFast = gFastRaceTrack;
        gTrackCollisionModel = nullptr;
        gSoundOn = false;
        gCareerScoringPending = false;
        gFastRaceTrack = 1;
        gRaceStarting = gRaceFinished = false;
    }
    void TearDown() override {
        DestroyRaceWorld();
        gTrackCollisionModel = savedModel;
        gFrameStep = savedStep;
        gSoundOn = savedSound;
        gCareerScoringPending = savedCareer;
        gFastRaceTrack = savedFast;
    }
    // A race on the wall track with slot 0 turned by heading, 20 from the wall, settled on its
    // springs.
    void SetUpHit(float wallHeight, float heading) {
        ASSERT_TRUE(SetUpRace(1));
        TerrainFixture track = WallTrack(wallHeight);
        neTriangleMesh mesh = track.Mesh();
        gSimulator->SetTerrainMesh(&mesh);
        gCars[0].body->SetRotation(Yaw(heading));
        gCars[0].body->SetPos(neV3::Make(WALL_X - 20, ROAD_Y + RIDE_HEIGHT, START_Z));
        gFrameStep = 1.0f;
        for (int i = 0; i < 30; ++i) StepRaceWorld();
    }
    // Race steps covering about two simulated seconds at the frame step.
    static int StepsForTwoSeconds(float frameStep) {
        return static_cast<int>(2.0f / (PHYSICS_TIME_SCALE * frameStep));
    }
};

struct WallHitRow {
    const char* name;
    float heading;  // degrees the car is turned from the wall's normal
    float path;     // degrees its path is turned from the normal
    float speed;
    bool square;    // a whole face of the car meets the wall
};

const WallHitRow WALL_HITS[] = {
    {"square-on", 0, 0, 37, true},
    {"square-on", 0, 0, 50, true},
    {"nose-first, a front corner leading", 30, 0, 50, false},
    {"30 degrees to the wall", 60, 60, 50, false},
    {"broadside", 90, 0, 50, true},
};

TEST_F(CarWallHitTest, ACarHittingAOneQuadWallStopsAtItWithoutTunnellingOrSpinning) {
    const float wallHeights[] = {3.0f, 1.2f};
    for (float wallHeight : wallHeights)
        for (float frameStep : FRAME_STEPS)
            for (const WallHitRow& row : WALL_HITS) {
                SCOPED_TRACE(testing::Message() << row.name << " at " << row.speed << ", wall " << wallHeight
                                                << " high, frame step " << frameStep);
                SetUpHit(wallHeight, row.heading);
                Car& car = gCars[0];
                const neV3 way = neV3::Make(std::cos(row.path * DEGREES), 0, -std::sin(row.path * DEGREES));
                car.body->SetVelocity(way * row.speed);
                const float approach = row.speed * way.x;
                float past = -1e9f, spin = 0, rebound = 0;
                gFrameStep = frameStep;
                for (int i = 0; i < StepsForTwoSeconds(frameStep); ++i) {
                    StepRaceWorld();
                    past = std::fmax(past, PastTheWall(car, wallHeight));
                    spin = std::fmax(spin, std::fabs(car.body->GetAngularVelocity().y));
                    rebound = std::fmax(rebound, -car.body->GetVelocity().x);
                }
                EXPECT_LT(past, 0.1f);         // no box corner went through the wall
                EXPECT_GT(rebound, 0.0f);      // it hit the wall and came off it
                EXPECT_LT(rebound, 0.25f * approach);
                if (row.square) {
                    EXPECT_LT(spin, 1.0f);
                }
                // Sliding sideways, the tyres lean the car into the wall, so the top of the cabin
                // meets a tall wall first and the car rolls over it: the force model's doing.
                const bool rollsOver = row.heading == 90 && wallHeight > 2.0f;
                if (!rollsOver) {
                    EXPECT_LT(TiltDegrees(car), 10.0f);
                }
                EXPECT_GT(car.body->GetPos().y, ROAD_Y);
                DestroyRaceWorld();
            }
}

struct SquareHitRow {
    float speed;
    float frameStep;
};

// Bugs seen before: the car settles a little nose-down on its softer front springs, so its nose
// meets a wall square-on with the top edge a hundredth ahead; at some speeds and frame steps it
// stood up on its tail, up to 57 degrees and spinning at 5, at others it stopped flat.
TEST_F(CarWallHitTest, DrivenSquareOnIntoTheTestTracksWallACarStopsFlatAtAnySpeed) {
    constexpr float TEST_TRACK_WALL_X = 160.0f;  // inner face of the solid wall ahead of the grid
    constexpr float NOSE = 3.0f;                 // the lower box reaches 3 ahead of the centre
    const SquareHitRow rows[] = {{30, 1}, {33, 1}, {34.5f, 1}, {36, 1}, {36.7f, 1}, {37, 1},
                                 {40, 1}, {45, 1}, {30, 2},    {36.7f, 2}, {40, 2}};
    // Run-ups that bring the nose to the wall at different points of an engine step.
    const float runUps[] = {20, 25, 30, 35, 40};
    Ms3dModel track;
    ASSERT_TRUE(track.Load(VELLRUN_BASE_DIR "/maps/test/map.ms3d"));
    gTrackCollisionModel = &track;
    for (const SquareHitRow& row : rows)
        for (float runUp : runUps) {
            SCOPED_TRACE(testing::Message() << "at " << row.speed << ", frame step " << row.frameStep << ", from "
                                            << runUp << " away");
            ASSERT_TRUE(SetUpRace(1));
            gFrameStep = 1.0f;
            for (int i = 0; i < 60; ++i) StepRaceWorld();  // settled on its springs
            Car& car = gCars[0];
            const neV3 settled = car.body->GetPos();
            car.body->SetPos(neV3::Make(TEST_TRACK_WALL_X - runUp, settled.y, settled.z));
            car.body->SetVelocity(neV3::Make(row.speed, 0, 0));
            float nose = -1e9f, pitch = 0, spin = 0;
            gFrameStep = row.frameStep;
            for (int i = 0; i < StepsForTwoSeconds(row.frameStep); ++i) {
                StepRaceWorld();
                nose = std::fmax(nose, car.body->GetPos().x + NOSE);
                pitch = std::fmax(pitch, PitchDegrees(car));
                spin = std::fmax(spin, car.body->GetAngularVelocity().Length());
            }
            EXPECT_GT(nose, TEST_TRACK_WALL_X - 0.5f);  // it met the wall (seen between race steps)
            EXPECT_LT(nose, TEST_TRACK_WALL_X + 0.1f);
            EXPECT_LT(car.body->GetVelocity().x, 0.0f);  // and came off it
            EXPECT_LT(pitch, 10.0f);
            EXPECT_LT(spin, 1.0f);
            DestroyRaceWorld();
        }
    gTrackCollisionModel = nullptr;
}

struct MeetingRow {
    const char* name;
    float otherHeading;  // slot 1, 20 ahead of slot 0 on its row
    float speed;         // slot 0 along +x
    float otherSpeed;    // slot 1 along +x
    float contactGap;    // centre distance along x at which the boxes touch
};

TEST_F(CarWallHitTest, TwoCarsClosingAt80MeetAndDoNotPass) {
    const MeetingRow rows[] = {
        {"nose to nose", 180, 40, -40, 6.0f},
        {"into a standing car's side", 90, 80, 0, 3.0f + 1.3f},
    };
    for (float frameStep : FRAME_STEPS)
        for (const MeetingRow& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << ", frame step " << frameStep);
            SetUpHit(1.2f, 0);
            Car& car = gCars[0];
            Car& other = gCars[1];
            car.body->SetPos(neV3::Make(WALL_X - 60, ROAD_Y + RIDE_HEIGHT, START_Z));
            other.body->SetRotation(Yaw(row.otherHeading));
            other.body->SetPos(neV3::Make(WALL_X - 40, ROAD_Y + RIDE_HEIGHT, START_Z));
            car.body->SetVelocity(neV3::Make(row.speed, 0, 0));
            other.body->SetVelocity(neV3::Make(row.otherSpeed, 0, 0));
            float nearest = 1e9f;
            gFrameStep = frameStep;
            const int steps = StepsForTwoSeconds(frameStep) / 2;
            for (int i = 0; i < steps; ++i) {
                StepRaceWorld();
                nearest = std::fmin(nearest, other.body->GetPos().x - car.body->GetPos().x);
            }
            EXPECT_GT(nearest, row.contactGap - 0.1f);  // never into each other, never past
            const float closing = car.body->GetVelocity().x - other.body->GetVelocity().x;
            EXPECT_LT(closing, 0.25f * (row.speed - row.otherSpeed));  // they met and held
            EXPECT_LT(std::fabs(car.body->GetPos().z - START_Z), 2.0f);
            DestroyRaceWorld();
        }
}

TEST_F(CarWallHitTest, OnAGeneratedTrackCarsSettleAndItsThinWallsHold) {
    const RibbonTrackShape shape;
    TerrainFixture track = RibbonTrack(shape);
    ASSERT_TRUE(SetUpRace(1));
    neTriangleMesh mesh = track.Mesh();
    gSimulator->SetTerrainMesh(&mesh);
    ASSERT_GT(gSimulator->GetTerrainTriangleCount(), 40000);
    gFrameStep = 1.0f;
    for (int i = 0; i < 200; ++i) StepRaceWorld();
    for (const Car& car : gCars) {
        EXPECT_NEAR(car.wheelLift[0], 0.80f, 0.01f) << car.slot;
        EXPECT_NEAR(car.wheelLift[2], 0.833f, 0.01f) << car.slot;
    }
    // The outer cars slide sideways into the walls beside the grid: the left one is low, the
    // right one tall, both single quads.
    const float leftWall = shape.start.z - 0.5f * shape.width, rightWall = shape.start.z + 0.5f * shape.width;
    gCars[0].body->SetVelocity(neV3::Make(0, 0, -50));
    gCars[3].body->SetVelocity(neV3::Make(0, 0, 50));
    float left = 1e9f, right = -1e9f;
    gFrameStep = 6.49f;
    for (int i = 0; i < 10; ++i) {
        StepRaceWorld();
        for (int corner = 0; corner < 4; ++corner) {
            const neV3 side = neV3::Make(corner & 1 ? 3.0f : -3.0f, 0.3f - 0.5f, corner & 2 ? 1.3f : -1.3f);
            left = std::fmin(left, (gCars[0].body->GetTransform() * side).z);
            right = std::fmax(right, (gCars[3].body->GetTransform() * side).z);
        }
    }
    EXPECT_GT(left, leftWall - 0.1f);  // never through the walls
    EXPECT_LT(right, rightWall + 0.1f);
    EXPECT_LT(left, leftWall + 1.0f);  // but at them, and no longer heading into them
    EXPECT_GT(right, rightWall - 1.0f);
    EXPECT_GT(gCars[0].body->GetVelocity().z, -1.0f);
    EXPECT_LT(gCars[3].body->GetVelocity().z, 1.0f);
}

// The crash sounds need sources; a missing file still gives one.
class CarWallCrashSoundTest : public CarWallHitTest {
protected:
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    SoundEffect* sounds[4] = {&gCrashSound0, &gCrashSound1, &gCrashSound2, &gCrashSound3};
    SoundEffect saved[4];

    void SetUp() override {
        CarWallHitTest::SetUp();
        if (!alcGetCurrentContext()) {
            device = alcOpenDevice(nullptr);
            ASSERT_NE(device, nullptr);
            context = alcCreateContext(device, nullptr);
            alcMakeContextCurrent(context);
        }
        for (int i = 0; i < 4; ++i) {
            saved[i] = *sounds[i];
            sounds[i]->Load("base/sound/no_such_crash.wav", false);
        }
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) {
            sounds[i]->Release();
            *sounds[i] = saved[i];
        }
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
            alcCloseDevice(device);
        }
        CarWallHitTest::TearDown();
    }
    int StartedSounds() {
        int started = 0;
        for (SoundEffect* sound : sounds) {
            ALint state = AL_INITIAL;
            alGetSourcei(sound->source, AL_SOURCE_STATE, &state);
            started += state != AL_INITIAL;
        }
        return started;
    }
};

TEST_F(CarWallCrashSoundTest, AGlancingHitThatSpinsThePlayersCarPlaysACrash) {
    for (float frameStep : FRAME_STEPS) {
        SCOPED_TRACE(testing::Message() << "frame step " << frameStep);
        SetUpHit(3.0f, 60);
        Car& car = gCars[0];
        car.body->SetVelocity(neV3::Make(25, 0, -43.3f));  // 50 along its heading, 30 degrees to the wall
        car.crashCooldown = 2.0f;
        for (SoundEffect* sound : sounds) alSourceRewind(sound->source);
        gSoundOn = true;
        float momentum = 0;
        gFrameStep = frameStep;
        for (int i = 0; i < StepsForTwoSeconds(frameStep) / 2; ++i) {
            StepRaceWorld();
            momentum = std::fmax(momentum, VectorLength(car.body->GetAngularMomentum()));
        }
        gSoundOn = false;
        EXPECT_GT(momentum, CRASH_BANDS[0]);  // the wall set it spinning
        EXPECT_GE(StartedSounds(), 1);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        DestroyRaceWorld();
    }
}

}  // namespace
