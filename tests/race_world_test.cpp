// The race world: clocks, the start grid, the set-up of the cars and the terrain, and the race step.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <vector>

#include "app/frame.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/mesh_model.h"
#include "race/car.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "tests/test_support.h"
#include "tools/formats/ms3d_writer.h"

namespace {

// Short form for vector literals, so the tables below stay readable.
neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

// One case: the clock before, the frame step added to its hundredths, and the clock expected
// after.
struct ClockRow {
    RaceClock before;
    float step;
    RaceClock after;
};

TEST(RaceWorldClock, AdvancesByTheFrameStepAndDropsTheExcess) {
    // A second is carried once the hundredths reach 100, and the remainder is thrown away rather
    // than kept. From 2:59 and 99.9 a step of 6 gives 105.9, so the seconds go from 59 to 60,
    // which carries into minute 3, and the 5.9 is lost. The row with 99 + 1 pins the boundary:
    // exactly 100 already carries.
    const ClockRow rows[] = {
        {{0, 59, 99.5f}, 1, {1, 0, 0}},   // 100.5 hundredths become 0, not 0.5
        {{0, 0, 50}, 2, {0, 0, 52}},
        {{0, 5, 99}, 1, {0, 6, 0}},
        {{2, 59, 99.9f}, 6, {3, 0, 0}},
        {{0, 0, 0}, 0.5f, {0, 0, 0.5f}},
    };
    for (const ClockRow& row : rows) {
        // AdvanceRaceClock changes its argument in place, so it works on a copy of the constant
        // row.
        RaceClock clock = row.before;
        AdvanceRaceClock(clock, row.step);
        EXPECT_EQ(clock.minutes, row.after.minutes);
        EXPECT_EQ(clock.seconds, row.after.seconds);
        EXPECT_FLOAT_EQ(clock.hundredths, row.after.hundredths);
    }
}

struct GridRow {
    int track;
    neV3 point;
};

TEST(RaceWorldGrid, TrackTableGivesSlotZerosPlaceAndClampsOutsideIt) {
    const GridRow rows[] = {
        {1, V(-127, -7.4f, 125)}, {9, V(-130, -4.5f, 77)}, {11, V(-268, -6, -198)},
        {15, V(-260, -5.1f, 87)}, {13, V(-230, -7.4f, 125)},
        {0, V(-127, -7.4f, 125)}, {-4, V(-127, -7.4f, 125)},  // below the table: track 1
        {16, V(-260, -5.1f, 87)}, {1000, V(-260, -5.1f, 87)},  // above it: track 15
    };
    for (const GridRow& row : rows) {
        neV3 p = StartGridPosition(row.track);
        EXPECT_FLOAT_EQ(p.x, row.point.x) << row.track;
        EXPECT_FLOAT_EQ(p.y, row.point.y) << row.track;
        EXPECT_FLOAT_EQ(p.z, row.point.z) << row.track;
    }
}

// Every global the race set-up touches comes back after each test.
class RaceWorldTest : public ::testing::Test {
protected:
    // Built with the fixture, so before SetUp writes its first global, and destroyed only after
    // the test body has ended.
    test_support::KeepRaceGlobals keep;

    void SetUp() override {
        gSoundOn = false;
        gSelectedCar = 0;
        gFrameStep = 1;
        gRaceStarting = gRaceFinished = false;
        // Without a collision model the set-up has no terrain to build, so the cars fall freely in
        // each test that does not install a model of its own.
        gTrackCollisionModel = nullptr;
    }
};

TEST_F(RaceWorldTest, CarsLineUpAcrossTheTrackOnItsGrid) {
    ASSERT_TRUE(SetUpRace(11));  // career competition 3, race 2
    ASSERT_NE(gSimulator, nullptr);
    // Slots stand 4.5 apart along z from the track's own point: -198, -198 + 4.5 = -193.5, and so
    // on. The cars face +x, so z runs across the track.
    const float zs[] = {-198, -193.5f, -189, -184.5f};
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        ASSERT_NE(gCars[i].body, nullptr);
        EXPECT_EQ(gCars[i].slot, i);
        neV3 p = gCars[i].body->GetPos();
        EXPECT_FLOAT_EQ(p.x, -268);
        EXPECT_FLOAT_EQ(p.y, -6);
        EXPECT_FLOAT_EQ(p.z, zs[i]);
        // For a rotation matrix, ones on the whole diagonal mean the identity, so checking these
        // three entries is enough.
        neM3 r = gCars[i].startRotation;
        EXPECT_FLOAT_EQ(r[0].x, 1);  // facing +x
        EXPECT_FLOAT_EQ(r[1].y, 1);
        EXPECT_FLOAT_EQ(r[2].z, 1);
    }
}

// The grid is the one of the track the race start was given, not one worked out from the race
// choice: a choice that names another track changes nothing.
TEST_F(RaceWorldTest, TheTrackGivenPicksTheGridPointAndTracksOutsideTheTableStillGetOne) {
    // Track 7 shares the point of track 1. The last three rows lie outside the table: 0 falls back
    // to track 1, 20 and 99 to track 15.
    struct Row {
        int track;
        neV3 point;
    } rows[] = {
        {9, V(-130, -4.5f, 77)}, {7, V(-127, -7.4f, 125)}, {0, V(-127, -7.4f, 125)},
        {20, V(-260, -5.1f, 87)}, {99, V(-260, -5.1f, 87)},
    };
    const bool career = gCareerScoringPending;
    const int competition = gSelectedCompetition, race = gSelectedRace, fastTrack = gFastRaceTrack;
    // This choice names track 11, whose grid point has x = -268. No row expects that x, so a
    // set-up that looked at the choice would fail the x check for each row.
    gCareerScoringPending = true;
    gSelectedCompetition = 3;
    gSelectedRace = 2;  // would be track 11
    gFastRaceTrack = 5;
    for (const Row& row : rows) {
        ASSERT_TRUE(SetUpRace(row.track));
        neV3 p = gCars[0].body->GetPos();
        EXPECT_FLOAT_EQ(p.x, row.point.x) << row.track;
        EXPECT_FLOAT_EQ(p.z, row.point.z) << row.track;
    }
    gCareerScoringPending = career;
    gSelectedCompetition = competition;
    gSelectedRace = race;
    gFastRaceTrack = fastTrack;
}

TEST_F(RaceWorldTest, OpponentModelsDifferFromEachOtherAndThePlayers) {
    const int selected[] = {0, 5, 17};
    for (int seed = 1; seed <= 40; ++seed) {
        // Fixed seeds give std::rand the same sequence on each run, so a failure can be repeated
        // from the seed printed with it.
        std::srand(static_cast<unsigned>(seed));
        // The remainder cycles through the player's cars: seed 1 takes model 5, seed 2 takes 17,
        // seed 3 takes 0.
        gSelectedCar = selected[seed % 3];
        ASSERT_TRUE(SetUpRace(1));
        EXPECT_EQ(gCars[0].model, gSelectedCar);
        for (int i = 0; i < RACE_CAR_COUNT; ++i) {
            EXPECT_GE(gCars[i].model, 0);
            EXPECT_LT(gCars[i].model, CAR_COUNT);
            // Comparing only with lower slots meets each pair once, and slot 0 brings the player's
            // car into the comparison.
            for (int j = 0; j < i; ++j) EXPECT_NE(gCars[i].model, gCars[j].model) << "seed " << seed;
        }
    }
}

TEST_F(RaceWorldTest, ANewRaceKeepsEngineStateButClearsLapAndEscapeStateAndRefillsNitro) {
    ASSERT_TRUE(SetUpRace(1));
    // The values are all different from what a reset would leave, so a field the second set-up
    // skips can be told from one it writes. gCars outlives the world, which is why anything not
    // reset carries over into the next race.
    for (Car& car : gCars) {
        car.gear = 4;
        car.rpm = 5200;
        car.crashCooldown = 3.5f;
        car.nitro = 12;
        car.lap = 3;
        car.progress = 40;
        car.nextWaypoint = 7;
        car.aiTargetWaypoint = 9;
        car.driveForce = 80;
        car.steer = 0.4f;
        // A race left while a driver was backing out, or in the player's reverse gear.
        car.aiStuckTimer = 4.4f;
        car.aiReverseTimer = 2.9f;
        car.aiReversing = true;
        car.reverseEngaged = car.brakeHeld = true;
    }
    ASSERT_TRUE(SetUpRace(1));
    for (Car& car : gCars) {
        EXPECT_EQ(car.gear, 4);
        EXPECT_FLOAT_EQ(car.rpm, 5200);
        EXPECT_FLOAT_EQ(car.crashCooldown, 3.5f);
        EXPECT_FLOAT_EQ(car.nitro, NITRO_FULL);
        EXPECT_EQ(car.lap, 0);
        EXPECT_EQ(car.progress, 0);
        EXPECT_EQ(car.nextWaypoint, 0);
        EXPECT_EQ(car.aiTargetWaypoint, 0);
        EXPECT_EQ(car.driveForce, 0.0f);
        EXPECT_EQ(car.steer, 0.0f);
        EXPECT_EQ(car.aiStuckTimer, 0.0f);
        EXPECT_EQ(car.aiReverseTimer, 0.0f);
        EXPECT_FALSE(car.aiReversing);
        EXPECT_FALSE(car.reverseEngaged);
        EXPECT_FALSE(car.brakeHeld);
    }
    EXPECT_EQ(gSimulator->GetRigidBodyCount(), RACE_CAR_COUNT);  // the old world went first
}

TEST_F(RaceWorldTest, DestroyingTheWorldClearsEveryPointerToIt) {
    ASSERT_TRUE(SetUpRace(1));
    DestroyRaceWorld();
    EXPECT_EQ(gSimulator, nullptr);
    for (Car& car : gCars) EXPECT_EQ(car.body, nullptr);
    UpdateRace();  // without a world the step does nothing
    // A second call meets pointers that are already null and has to cope with that.
    DestroyRaceWorld();
}

TEST_F(RaceWorldTest, ClocksStopWhileStartingOrFinishedButTheWorldMoves) {
    struct Row {
        bool starting, finished, clocksRun;
    } rows[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const Row& row : rows) {
        ASSERT_TRUE(SetUpRace(1));
        // The two clocks start at different values so that swapping them would show: with a step
        // of 2 the race clock must read 12 and the lap clock 22.
        gRaceTime = {0, 0, 10};
        gLapTime = {0, 0, 20};
        gRaceStarting = row.starting;
        gRaceFinished = row.finished;
        gFrameStep = 2;
        // Read after the set-up and before the update, so the difference is the work of one
        // UpdateRace alone.
        s32 steps = gSimulator->GetStepCount();
        float y = gCars[0].body->GetPos().y;
        UpdateRace();
        EXPECT_FLOAT_EQ(gRaceTime.hundredths, row.clocksRun ? 12 : 10);
        EXPECT_FLOAT_EQ(gLapTime.hundredths, row.clocksRun ? 22 : 20);
        EXPECT_EQ(gSimulator->GetStepCount(), steps + PHYSICS_SUBSTEPS);
        EXPECT_LT(gCars[0].body->GetPos().y, y);  // no terrain: falling
    }
}

TEST_F(RaceWorldTest, ARaceStepAdvancesTheFrameStepTimesPointZeroTwoEightInFourSteps) {
    ASSERT_TRUE(SetUpRace(1));  // no terrain: the cars fall freely
    gFrameStep = 2;
    UpdateRace();
    // Four steps of 0.014 s under gravity 8, each against the creep drag of the speed it starts with
    // (100 v^2 on a mass of 100). One step of 0.056 would give -0.448 exactly.
    float v = 0;
    // Drag acts against the fall, so v * v is added to the negative gravity. The speeds run 0,
    // -0.112, -0.2238, -0.3351, -0.4456. The last differs from the single-step -0.448 by about
    // 0.0024, far more than the tolerance of 1e-4, so the test really tells four steps from one.
    for (int i = 0; i < 4; ++i) v += (-8 + v * v) * 0.014f;
    for (Car& car : gCars) EXPECT_NEAR(car.body->GetVelocity().y, v, 1e-4f);
    EXPECT_EQ(gSimulator->GetStepCount(), 4);
}

TEST_F(RaceWorldTest, FrontWheelHeadingTurnsTheForwardAxisLeftForPositiveSteer) {
    struct Row {
        float steer;
        neV3 heading;
    } rows[] = {{0.7f, V(0.7648f, 0, -0.6442f)}, {-0.7f, V(0.7648f, 0, 0.6442f)}, {0, V(1, 0, 0)}};
    for (const Row& row : rows) {
        ASSERT_TRUE(SetUpRace(1));
        // Steer is set after SetUpRace because the set-up zeroes it; the step then works out the
        // heading from it.
        for (Car& car : gCars) car.steer = row.steer;
        StepRaceWorld();
        for (Car& car : gCars) {
            EXPECT_NEAR(car.frontWheelHeading.x, row.heading.x, 1e-4f);
            EXPECT_NEAR(car.frontWheelHeading.y, row.heading.y, 1e-4f);
            EXPECT_NEAR(car.frontWheelHeading.z, row.heading.z, 1e-4f);
        }
    }
}

TEST_F(RaceWorldTest, SetUpStartsTheCarLoopsSilentlyOnlyWithSoundOn) {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // A context is opened only when none is current. Otherwise both pointers stay null, which
    // tells the end of the test that there is nothing of its own to close.
    if (!alcGetCurrentContext()) {
        device = alcOpenDevice(nullptr);
        ASSERT_NE(device, nullptr);
        context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
    }
    LoadSoundEffects();  // the generated files under base/sound
    SoundEffect* loops[] = {&gEngineSounds[0], &gEngineSounds[1], &gEngineSounds[2], &gEngineSounds[3],
                            &gEngineCoastSound, &gSkidSound, &gWindSound};
    const bool soundRows[] = {false, true};
    for (bool soundOn : soundRows) {
        for (SoundEffect* loop : loops) {
            loop->Stop();
            // A known gain that is not zero: afterwards 0 can only come from the set-up, and 0.7
            // shows that it left the loop alone.
            loop->SetGain(0.7f);
        }
        gSoundOn = soundOn;
        ASSERT_TRUE(SetUpRace(1));
        for (SoundEffect* loop : loops) {
            ALint state = 0;
            float gain = -1;
            alGetSourcei(loop->source, AL_SOURCE_STATE, &state);
            alGetSourcef(loop->source, AL_GAIN, &gain);
            EXPECT_EQ(state == AL_PLAYING, soundOn);
            // With sound on, the loops are already playing but at gain 0; with sound off, neither
            // state nor gain is touched.
            EXPECT_FLOAT_EQ(gain, soundOn ? 0.0f : 0.7f);
        }
        EXPECT_NE(gSimulator, nullptr);
    }
    for (SoundEffect* loop : loops) loop->Stop();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // The sounds go while a context is still current, since OpenAL calls act on the current
    // context. That context is then detached before it is destroyed, and the device is closed
    // last.
    ReleaseSoundEffects();
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
}

// A collision model in memory, from the same writer as the game's data.
// A square of road 1000 wide at the test track's height, as two triangles.
Ms3dModelData PlaneModel() {
    using test_support::TriangleOf;
    using test_support::VertexAt;
    Ms3dModelData data;
    data.vertices = {VertexAt(-500, -8.2f, -500), VertexAt(500, -8.2f, -500), VertexAt(-500, -8.2f, 500),
                     VertexAt(500, -8.2f, 500)};
    // The triangles share the edge between vertices 1 and 2, and both are wound so that their
    // normals point up, towards the cars.
    data.triangles = {TriangleOf(0, 2, 1), TriangleOf(1, 2, 3)};
    data.groups.resize(1);
    data.groups[0].triangleIndices = {0, 1};
    return data;
}

TEST_F(RaceWorldTest, TerrainComesFromTheCollisionModel) {
    std::vector<unsigned char> bytes = WriteMs3d(PlaneModel());
    Ms3dModel model;
    ASSERT_TRUE(model.LoadFromMemory(bytes.data(), bytes.size()));
    // Must be set before SetUpRace, which builds the terrain from this pointer.
    gTrackCollisionModel = &model;
    ASSERT_TRUE(SetUpRace(1));
    EXPECT_EQ(gSimulator->GetTerrainTriangleCount(), 2);
    gFrameStep = 1;
    // At 0.028 s for each update this is 8.4 s of race time, enough for a car without ground to
    // fall far below the road.
    for (int i = 0; i < 300; ++i) UpdateRace();
    // The body's centre rests 0.8 above the road at -8.2, which is also the height of the grid
    // point.
    for (Car& car : gCars) EXPECT_NEAR(car.body->GetPos().y, -7.4f, 0.1f);
}

TEST_F(RaceWorldTest, BuildTerrainMeshSkipsWhatItCannotUse) {
    neV3 none = V(0, 0, 0);
    // A bare simulator without bodies or gravity, since only its terrain count is looked at. It is
    // not gSimulator, so the test destroys it itself.
    neSimulator* sim = neSimulator::CreateSimulator(RaceSimulatorSizeInfo(), nullptr, &none);
    BuildTerrainMesh(sim, nullptr);
    EXPECT_EQ(sim->GetTerrainTriangleCount(), 0);
    Ms3dModel empty;
    BuildTerrainMesh(sim, &empty);
    EXPECT_EQ(sim->GetTerrainTriangleCount(), 0);
    BuildTerrainMesh(nullptr, &empty);
    // The reader refuses a file with an index beyond its vertices, so a bad index can only come from a
    // model damaged in memory; the terrain drops those triangles.
    Ms3dModelData badIndex = PlaneModel();
    // The model has four vertices, so valid indices are 0 to 3.
    badIndex.triangles[1].vertexIndices[2] = 9;
    std::vector<unsigned char> refused = WriteMs3d(badIndex);
    Ms3dModel model;
    EXPECT_FALSE(model.LoadFromMemory(refused.data(), refused.size()));
    std::vector<unsigned char> good = WriteMs3d(PlaneModel());
    struct Row {
        const char* name;
        int index;
    };
    // The value 4 is the first index past the end and catches a check that is off by one.
    const Row rows[] = {{"negative", -3}, {"at the vertex count", 4}, {"far past it", 9}};
    for (const Row& row : rows) {
        Ms3dModel plane;
        ASSERT_TRUE(plane.LoadFromMemory(good.data(), good.size()));
        // Changed after loading, which gets the bad index past the reader's own check.
        plane.triangles[1].vertexIndices[0] = row.index;
        // The same simulator serves each row, and the count stays at 1 instead of growing: a new
        // build replaces the terrain of the one before, and the intact triangle is kept.
        BuildTerrainMesh(sim, &plane);
        EXPECT_EQ(sim->GetTerrainTriangleCount(), 1) << row.name;
    }
    neSimulator::DestroySimulator(sim);
}

}  // namespace
