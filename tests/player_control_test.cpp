// The player's car driven by scripted keys at fixed frame steps on a body whose velocity the test
// sets: gearbox, brake and reverse, nitro, steering, drift, laps and finish, countdown and finish
// holds, and the sounds read back from OpenAL.
#include "tests/driver_fixture.h"

#include <cmath>
#include <iterator>

#include "race/gearbox.h"

namespace {

using driver_test::Playing;
using driver_test::SourceFloat;
using driver_test::V;

// Tests here share the globals that UpdatePlayer reads and writes, so a value left by one step or
// row carries into the next unless the test sets it again. Move gives the body its velocity, Hold
// replaces the held keys, and Step then runs the player's update; the expected numbers hold for
// that order.
class PlayerControlTest : public driver_test::DriverBench {
protected:
    Car& car = gCars[0];
    // A step of 1.0 is a hundredth of a second: the tank test below counts 666.7 of these units as
    // six and two thirds seconds.
    void Step(float frameStep = 1.0f) { car.UpdatePlayer(frameStep); }
};

// The bench's gCarPower of 0.6 gives the player a power of 0.69: 140, 120, 100, 80 and 60 by the band,
// and a quarter more with nitro.
struct BandRow {
    // The speed picks the row's band, and the force is the band's figure times 0.69, so 120 x 0.69
    // = 82.8 in the second band. The boosted force is a quarter more, 82.8 x 1.25 = 103.5.
    float speed;
    int gear;
    float force, boosted;
};

// The speeds sit on both sides of each limit: 9.0 is still first gear and 9.5 second, 12.8 second
// and 13.0 third, 18.0 third and 18.5 fourth, 22.0 fourth and 22.5 fifth.
TEST_F(PlayerControlTest, ThrottlePicksTheGearOfTheSpeedBandEachExcludingItsLowerBound) {
    const BandRow rows[] = {
        {0.0f, 1, 96.6f, 120.75f},  // a standing car gets the first gear's force at once
        {5.0f, 1, 96.6f, 120.75f},  {9.0f, 1, 96.6f, 120.75f}, {9.5f, 2, 82.8f, 103.5f},
        {12.8f, 2, 82.8f, 103.5f},  {13.0f, 3, 69.0f, 86.25f}, {18.0f, 3, 69.0f, 86.25f},
        {18.5f, 4, 55.2f, 69.0f},   {22.0f, 4, 55.2f, 69.0f},  {22.5f, 5, 41.4f, 51.75f},
        {45.0f, 5, 41.4f, 51.75f},
    };
    for (const BandRow& row : rows) {
        SCOPED_TRACE(row.speed);
        // Both gears are put back to 3 for each row, because the first step turns the old wanted
        // gear into the gear in use. Without the reset the check for 3 would see the band of the
        // row before.
        car.gear = car.wantedGear = 3;
        Move(car, V(row.speed, 0, 0));
        Hold({VK_UP});
        Step();
        EXPECT_NEAR(car.driveForce, row.force, 1e-4f);
        EXPECT_EQ(car.wantedGear, row.gear);
        EXPECT_EQ(car.gear, 3);  // the gear in use follows one step later
        Hold({VK_UP, VK_SPACE});
        // This second step is judged at the same velocity, so the force differs by the nitro
        // alone. The gear in use is not checked again, as by now it has taken over the band's
        // gear.
        Step();
        EXPECT_NEAR(car.driveForce, row.boosted, 1e-4f);
    }
}

// The speeds ask for gears 1, 2, 2, 3, 4, 5, 5, 2 in turn, while the gear in use reads 0, 1, 2, 2,
// 3, 4, 5, 5. The sound is therefore expected at the second, third, fifth, sixth and seventh
// steps, and not where the gear stays the same.
TEST_F(PlayerControlTest, TheGearFollowsTheBandsOneStepLateAndTheGearSoundMarksEachChange) {
    const float speeds[] = {5, 10, 10, 15, 20, 25, 25, 10};
    const bool soundRows[] = {true, false};
    for (bool soundOn : soundRows) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        gSoundOn = soundOn;
        car.gear = car.wantedGear = 0;
        int previousBand = 0;
        for (float speed : speeds) {
            // Stopped before the step, so that a sound found playing afterwards was started by
            // this step and is not the tail of an earlier change.
            gGearSound.Stop();
            const int gearBefore = car.gear;
            Move(car, V(speed, 0, 0));
            Hold({VK_UP});
            Step();
            EXPECT_EQ(car.gear, previousBand) << "at " << speed;
            EXPECT_EQ(Playing(gGearSound), soundOn && car.gear != gearBefore) << "at " << speed;
            // What the bands asked for in this step is what the next step must find in use.
            previousBand = car.wantedGear;
        }
        // The brake branch syncs the gear too.
        gGearSound.Stop();
        // The last speed of 10 left second gear wanted while fifth was still in use. A change is
        // thus pending, and the braking step has to carry it out and sound it.
        Hold({VK_DOWN});
        Step();
        EXPECT_EQ(car.gear, previousBand);
        EXPECT_EQ(Playing(gGearSound), soundOn);
    }
}

struct PedalRow {
    const char* what;
    // An initializer_list only refers to its elements. They live as long as the array of rows
    // built in the test, so a row must not be kept beyond that array.
    std::initializer_list<int> keys;
    float velocityX;  // the car faces +x
    float force;      // the brake's 100 whatever the power; the reverse 140 x 0.69, x 1.25 with nitro
    // Both flags are the state expected after the step, and the next row starts from them.
    bool reverse, brake;
    int wantedGear;
};

// The rows form one sequence and cannot be reordered. Braking sets the brake flag, letting go at
// 0.5 with that flag set engages reverse, and the next press of DOWN drives backward. UP clears
// both flags, which is why letting go at 0.5 afterwards engages nothing. Letting go at speed 2 is
// too fast for reverse and keeps the flag.
TEST_F(PlayerControlTest, BrakeReachesReverseOnlyAfterReleasingBelowSpeedOneAndReverseBrakesAboveNine) {
    const PedalRow rows[] = {
        {"brake at speed", {VK_DOWN}, 20.0f, -100, false, true, 1},
        {"brake softly near a stop", {VK_DOWN}, 0.25f, -50, false, true, 1},
        {"brake rolling backward", {VK_DOWN}, -5.0f, 100, false, true, 1},
        {"let go at speed 0.5", {}, 0.5f, 0, true, true, 1},
        {"reverse drives backward", {VK_DOWN}, -0.5f, -96.6f, true, true, -1},
        {"reverse with nitro", {VK_DOWN, VK_SPACE}, -5.0f, -120.75f, true, true, -1},
        {"reverse faster than nine brakes", {VK_DOWN}, -12.0f, 100.1f, true, true, -1},
        {"reverse from a standstill", {VK_DOWN}, 0.0f, -96.6f, true, true, -1},
        {"throttle clears reverse", {VK_UP}, 0.0f, 96.6f, false, false, 1},
        {"letting go slowly without braking is no reverse", {}, 0.5f, 0, false, false, 1},
        {"brake again", {VK_DOWN}, 2.0f, -100, false, true, 1},
        {"let go at speed 2 keeps the brake", {}, 2.0f, 0, false, true, 1},
    };
    // The first rows expect a wanted gear of 1 although braking does not choose one; it stays at
    // this starting value until reversing asks for -1.
    car.gear = car.wantedGear = 1;
    for (const PedalRow& row : rows) {
        SCOPED_TRACE(row.what);
        Hold(row.keys);
        Move(car, V(row.velocityX, 0, 0));
        Step();
        EXPECT_NEAR(car.driveForce, row.force, 1e-4f);
        EXPECT_EQ(car.reverseEngaged, row.reverse);
        EXPECT_EQ(car.brakeHeld, row.brake);
        EXPECT_EQ(car.wantedGear, row.wantedGear);
    }
}

TEST_F(PlayerControlTest, BrakingHardLiftsTheSquealBeforeItsUpdate) {
    Move(car, V(20, 0, 0));
    Hold({VK_DOWN});
    Step();
    // One step of full grip takes 0.0125 off, which leaves 0.9875. Were the lift to come after the
    // fall, the level would read 1.
    EXPECT_FLOAT_EQ(gPlayerSkid, 1.0f - 0.0125f);  // lifted to 1, then the full grip lets it fall
    // The gain matches the level after the fall, so the sound is set from the updated value.
    EXPECT_NEAR(SourceFloat(gSkidSound.source, AL_GAIN), gPlayerSkid, 1e-6f);
}

// The tank loses 0.15 for a step of 1.0, so 100 becomes 99.85. Space stays held through the first
// four steps, which shows that an empty tank, and not the key, ends the boost and the sound.
TEST_F(PlayerControlTest, NitroBoostsWhileItLastsAndItsSoundStopsWhenItRunsOut) {
    Move(car, V(5, 0, 0));
    Hold({VK_UP, VK_SPACE});
    Step();
    EXPECT_FLOAT_EQ(car.nitro, 99.85f);
    EXPECT_TRUE(Playing(gNitroSound));
    EXPECT_NEAR(car.driveForce, 120.75f, 1e-4f);
    // A reference to the live emitter, so the later checks see the values of the latest step. The
    // flame has no red while nitro burns and full red once it is gone.
    const ParticleEmitter& fire = gExhaustFireEmitters[0];
    EXPECT_FLOAT_EQ(fire.colour[0], 0.0f);
    EXPECT_FLOAT_EQ(fire.colour[1], 1.0f);
    EXPECT_FLOAT_EQ(fire.initialLife, 1.0f);

    car.nitro = 0.1f;  // the last of it still boosts this step, and then the tank is empty
    Step();
    EXPECT_NEAR(car.driveForce, 120.75f, 1e-4f);
    // The step would burn 0.15 but 0.1 is left, so the tank is held at exactly zero and does not
    // go negative.
    EXPECT_EQ(car.nitro, 0.0f);
    EXPECT_FALSE(Playing(gNitroSound));
    Step();
    EXPECT_NEAR(car.driveForce, 96.6f, 1e-4f);
    EXPECT_FALSE(Playing(gNitroSound));
    EXPECT_FLOAT_EQ(fire.colour[0], 1.0f);

    // Letting go of Space stops it as well.
    car.nitro = 50;
    // Space is still down from before, so refilling the tank is enough to start the boost and its
    // sound again.
    Step();
    EXPECT_TRUE(Playing(gNitroSound));
    Hold({VK_UP});
    Step();
    EXPECT_FALSE(Playing(gNitroSound));
    // One step burnt 0.15 and the step without Space burnt nothing.
    EXPECT_FLOAT_EQ(car.nitro, 50 - 0.15f);
}

// The tank burns 0.15 for each unit of frame step, and 100 / 0.15 = 666.7. The longer step burns
// 0.375 at a time and empties the tank in about 267 steps, so the time is the same at either frame
// rate. Space alone burns it, without the throttle.
TEST_F(PlayerControlTest, AFullTankLastsSixAndTwoThirdSeconds) {
    const float steps[] = {1.0f, 2.5f};
    for (float frameStep : steps) {
        car.nitro = 100;
        Hold({VK_SPACE});
        float burnt = 0;
        // The limit of 2000 ends the loop with a failed check, not a hang, if the nitro stops
        // burning.
        while (car.nitro > 0.0f && burnt < 2000) {
            Step(frameStep);
            burnt += frameStep;
        }
        // The tank runs dry somewhere inside the last step, so the count can be over by up to one
        // frame step; the extra 0.5 allows for rounding.
        EXPECT_NEAR(burnt, 666.7f, frameStep + 0.5f) << frameStep;
    }
}

struct SteerRow {
    std::initializer_list<int> keys;
    float before, frameStep, after;
};

// A held key moves the wheel by 0.05 for each unit of frame step, up to 0.7 either way: 0.68 +
// 0.05 stops at 0.7. Let go, it loses 7.5 percent per unit: 0.5 x 0.925 = 0.4625, and at a step of
// 2, -0.3 x 0.85 = -0.255. A remainder under 0.02 snaps to zero, as with 0.0216 x 0.925 = 0.01998.
TEST_F(PlayerControlTest, ArrowsSteerToFullLockAndTheWheelReturnsWhenLetGo) {
    const SteerRow rows[] = {
        {{VK_LEFT}, 0.0f, 1.0f, 0.05f},         {{VK_LEFT}, 0.68f, 1.0f, 0.7f},
        {{VK_RIGHT}, -0.69f, 1.0f, -0.7f},      {{VK_RIGHT}, 0.2f, 2.0f, 0.1f},
        {{VK_LEFT, VK_RIGHT}, 0.0f, 1.0f, 0.05f},  // LEFT wins
        {{}, 0.5f, 1.0f, 0.4625f},              {{}, -0.3f, 2.0f, -0.255f},
        {{}, 0.019f, 1.0f, 0.0f},               {{}, 0.0216f, 1.0f, 0.0f},  // below 0.02 after the return
    };
    for (const SteerRow& row : rows) {
        car.steer = row.before;
        Hold(row.keys);
        Step(row.frameStep);
        EXPECT_NEAR(car.steer, row.after, 1e-6f) << row.before;
    }
}

struct DriftRow {
    const char* what;
    float grip, speed, meter, score, nitro;
    float meterAfter, scoreAfter, nitroAfter;
};

// The meter gains 0.01 in a sliding step and loses 0.02 otherwise, between 0 and 4. The score and
// the nitro then each gain a tenth of what the new meter has above one: from 2 it goes to 2.01 and
// pays 0.101. At one or below nothing is paid and the score is reset.
TEST_F(PlayerControlTest, ALongSlideBuildsTheMeterWhichPaysScoreAndNitroAboveOne) {
    const DriftRow rows[] = {
        {"a slide starts the meter", 0.3f, 10, 0, 0, 50, 0.01f, 0, 50},
        {"above one it pays", 0.3f, 10, 2, 3, 50, 2.01f, 3.101f, 50.101f},
        {"grip back: it falls and still pays", 0.5f, 10, 2, 3, 50, 1.98f, 3.098f, 50.098f},
        {"too slow to drift", 0.3f, 8, 2, 3, 50, 1.98f, 3.098f, 50.098f},
        {"the meter stops at four", 0.3f, 10, 4, 0, 50, 4, 0.3f, 50.3f},
        {"the nitro is capped", 0.3f, 10, 4, 0, 99.9f, 4, 0.3f, 100},
        {"at one the score is gone", 0.5f, 10, 1.02f, 7, 50, 1.0f, 0, 50},
        {"an empty meter stays empty", 0.5f, 10, 0, 0, 50, 0, 0, 50},
    };
    for (const DriftRow& row : rows) {
        SCOPED_TRACE(row.what);
        car.lastRearGrip = row.grip;
        car.nitro = row.nitro;
        gPlayerDriftMeter = row.meter;
        gDriftScore = row.score;
        Move(car, V(row.speed, 0, 0));
        // With no key held no nitro burns, so a change in the tank comes from the meter alone.
        Hold({});
        Step();
        EXPECT_NEAR(gPlayerDriftMeter, row.meterAfter, 1e-5f);
        EXPECT_NEAR(gDriftScore, row.scoreAfter, 1e-5f);
        EXPECT_NEAR(car.nitro, row.nitroAfter, 1e-4f);
    }
}

struct LapRow {
    const char* what;
    int waypoint;            // where the car is put: its next waypoint
    RaceClock lapTime;       // the lap clock when the car gets there
    int lap;
    RaceClock bestLap;
    bool finished;
};

// Waypoint 0 is passed five times. The first pass only starts lap one, so its 5 seconds never
// become a best lap. The second has nothing to beat and keeps 1:02.50, 1:05.00 loses to it, and
// 0:59.99 replaces it. The fifth finishes the race with the lap count still at 4.
TEST_F(PlayerControlTest, LapsBestLapAndFinishCountAtWaypointZero) {
    const RaceClock zero = {0, 0, 0.0f};
    const LapRow rows[] = {
        {"first pass starts lap one", 0, {0, 5, 0}, 1, zero, false},
        {"waypoint 1", 1, {0, 9, 0}, 1, zero, false},
        {"waypoint 2", 2, {0, 20, 0}, 1, zero, false},
        {"lap two always keeps its lap", 0, {1, 2, 50}, 2, {1, 2, 50}, false},
        {"waypoint 1", 1, {0, 9, 0}, 2, {1, 2, 50}, false},
        {"waypoint 2", 2, {0, 20, 0}, 2, {1, 2, 50}, false},
        {"a slower lap is not kept", 0, {1, 5, 0}, 3, {1, 2, 50}, false},
        {"waypoint 1", 1, {0, 9, 0}, 3, {1, 2, 50}, false},
        {"waypoint 2", 2, {0, 20, 0}, 3, {1, 2, 50}, false},
        {"a faster one is", 0, {0, 59, 99}, 4, {0, 59, 99}, false},
        {"waypoint 1", 1, {0, 9, 0}, 4, {0, 59, 99}, false},
        {"waypoint 2", 2, {0, 20, 0}, 4, {0, 59, 99}, false},
        {"the fifth pass finishes with lap four", 0, {1, 0, 0}, 4, {0, 59, 99}, true},
        {"waypoint 1", 1, zero, 4, {0, 59, 99}, true},
        {"waypoint 2", 2, zero, 4, {0, 59, 99}, true},
        // The clocks stand after the finish: this lap would read 0:00.00.
        {"after the finish no lap is timed", 0, zero, 4, {0, 59, 99}, true},
    };
    int progress = 0;
    for (const LapRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Fatal, because after one missed waypoint the later rows would all be checked against the
        // wrong place.
        ASSERT_EQ(car.nextWaypoint, row.waypoint);
        gLapTime = row.lapTime;
        // The car is put 14.9 to the side of the waypoint and at rest, so a pass depends on the
        // distance and needs neither a hit on the centre nor movement.
        Place(car, driver_test::RingPoint(row.waypoint) + V(0, 0, 14.9f));
        Move(car, V(0, 0, 0));
        Step();
        EXPECT_EQ(car.lap, row.lap);
        EXPECT_EQ(gBestLapTime.minutes, row.bestLap.minutes);
        EXPECT_EQ(gBestLapTime.seconds, row.bestLap.seconds);
        EXPECT_FLOAT_EQ(gBestLapTime.hundredths, row.bestLap.hundredths);
        EXPECT_EQ(gRaceFinished, row.finished);
        // The progress goes up at each waypoint, also after the finish, where lap and best lap
        // stand still.
        EXPECT_EQ(car.progress, ++progress);
        EXPECT_EQ(car.nextWaypoint, (row.waypoint + 1) % driver_test::RING_SIZE);
        // A pass of waypoint 0 restarts the lap clock. The rows checked here bring 5, 2, 5 and 59
        // seconds, so a clock left running would show.
        if (row.waypoint == 0 && !row.finished) {
            EXPECT_EQ(gLapTime.seconds, 0);
        }
    }
}

TEST_F(PlayerControlTest, ThePlaceComesFromTheStandingsAtAPassAndTheWaypointSoundPlaysThere) {
    gCars[1].progress = 5;  // one car ahead, two level with the player
    RankStandings();
    Place(car, V(50, 0, 50));  // far from every waypoint
    Move(car, V(3, 0, 0));
    Step();
    // The standings already have the player second, yet the place keeps its old value until a
    // waypoint is passed.
    EXPECT_EQ(gPlayerPlace, 4);  // no pass yet
    EXPECT_FALSE(Playing(gWaypointSound));

    const neV3 at = driver_test::RingPoint(0) + V(0, 0, 10);
    Place(car, at);
    Step();
    // Ties never swap: slots 1, 0, 2, 3.
    EXPECT_EQ(gPlayerPlace, 2);
    EXPECT_TRUE(Playing(gWaypointSound));
    float position[3] = {0, 0, 0}, velocity[3] = {0, 0, 0};
    alGetSourcefv(gWaypointSound.source, AL_POSITION, position);
    alGetSourcefv(gWaypointSound.source, AL_VELOCITY, velocity);
    // The sound sits where the car is, 10 away from the waypoint's own point, and takes the car's
    // velocity of 3 along x.
    EXPECT_FLOAT_EQ(position[0], at.x);
    EXPECT_FLOAT_EQ(position[2], at.z);
    EXPECT_FLOAT_EQ(velocity[0], 3.0f);

    // The place reflects the standings as ranked before the step, not the progress of this pass.
    gCars[2].progress = 9;
    gCars[3].progress = 9;
    // Ranked again by hand, since the pass reads the order as it stands. Progress of 9, 9 and 5
    // puts three cars ahead of the player.
    RankStandings();
    Place(car, driver_test::RingPoint(1));
    Step();
    EXPECT_EQ(gPlayerPlace, 4);
}

TEST_F(PlayerControlTest, WithoutWaypointsNothingIsPassed) {
    gWaypointCount = 0;  // the records left in the table belong to no ring
    Place(car, driver_test::RingPoint(0));
    Move(car, V(1, 0, 0));
    Step();
    EXPECT_EQ(car.progress, 0);
    EXPECT_EQ(car.lap, 0);
    EXPECT_EQ(car.nextWaypoint, 0);
}

// The hold comes after the controls have run: nitro at this speed would give 103.5, but the force
// ends at 0.01 and the steering at zero. What the controls changed on the way, the tank and the
// wanted gear, stays changed.
TEST_F(PlayerControlTest, TheCountdownHoldsTheCarStillWhileTheKeysStillWork) {
    gRaceStarting = true;
    car.gear = car.wantedGear = 1;
    Move(car, V(10, 1, 2));
    car.body->SetAngularMomentum(V(5, 6, 7));
    Hold({VK_UP, VK_SPACE, VK_LEFT});
    Step();
    EXPECT_FLOAT_EQ(car.driveForce, 0.01f);
    EXPECT_EQ(car.steer, 0.0f);
    EXPECT_EQ(car.body->GetVelocity().Length(), 0.0f);
    EXPECT_EQ(car.body->GetAngularMomentum().Length(), 0.0f);
    EXPECT_FLOAT_EQ(car.nitro, 99.85f);  // the nitro burns in the countdown
    EXPECT_EQ(car.wantedGear, 2);                    // the bands saw speed 10
    EXPECT_TRUE(Playing(gNitroSound));
}

struct FinishRow {
    float velocityX;
    float force;
};

// Forward, the braking force is 200 times the speed up to 100, so 0.25 gives -50 and 10 gives
// -100. Rolling backward the push is far weaker, twice the speed up to 1. At rest it is zero, so
// the car is not set moving again.
TEST_F(PlayerControlTest, AfterTheFinishTheCarBrakesAtFullLeftLock) {
    gRaceFinished = true;
    const FinishRow rows[] = {{10, -100}, {-10, 1}, {0.25f, -50}, {-0.25f, 0.5f}, {0, 0}};
    for (const FinishRow& row : rows) {
        Hold({VK_UP, VK_RIGHT});  // the keys are still read but overridden
        Move(car, V(row.velocityX, 0, 0));
        Step();
        EXPECT_NEAR(car.driveForce, row.force, 1e-5f) << row.velocityX;
        EXPECT_FLOAT_EQ(car.steer, 0.7f);
    }
}

struct EngineRow {
    int gear;
    float speed, rpm;
    float rpmAfter, pitch;
};

// The engine speed moves a tenth of the way to its target in a step: 1000 + 0.1 x 12271.5 =
// 2227.15. The pitch is 0.15 + 0.0002 x rpm, so 4888.5 gives 1.1277. At 13271.5 that would be
// 2.80, and it is held at 2.5.
TEST_F(PlayerControlTest, EnginePitchFollowsTheRpmOfTheGearInUseOnBothLoops) {
    const EngineRow rows[] = {
        {0, 0, 1000, 1000, 0.35f},                  // idle
        {0, 0, 0, 100, 0.17f},                      // a tenth of the way up from a cold engine
        {1, 5, 4888.5f, 4888.5f, 1.1277f},          // 1000 + 777.7 x 5
        {3, 10, 4888, 4888, 1.1276f},               // 1000 + 388.8 x 10
        {5, 45, 1000, 2227.15f, 0.59543f},          // a tenth of the way to its target of 13271.5
        {5, 45, 13271.5f, 13271.5f, 2.5f},          // held at the top
        {-1, 5, 4888.5f, 4888.5f, 1.1277f},         // reverse uses the first gear
    };
    for (const EngineRow& row : rows) {
        SCOPED_TRACE(row.rpm);
        // The two gears agree, so no gear change is pending while the row is measured.
        car.gear = car.wantedGear = row.gear;
        car.rpm = row.rpm;
        Move(car, V(row.speed, 0, 0));
        Hold({});
        Step();
        EXPECT_NEAR(car.rpm, row.rpmAfter, 0.05f);
        EXPECT_NEAR(SourceFloat(gEngineSounds[0].source, AL_PITCH), row.pitch, 1e-4f);
        EXPECT_NEAR(SourceFloat(gEngineCoastSound.source, AL_PITCH), row.pitch, 1e-4f);
    }
}

// The gains come from the blend as it was before the step, 0.3 for the engine and the remaining
// 0.7 for the coast loop. Only then does the blend move by 0.02 to 0.32.
TEST_F(PlayerControlTest, TheThrottleCrossFadesTheEngineAgainstTheCoastLoopOneStepBehind) {
    gThrottleBlend = 0.3f;
    Hold({VK_UP});
    Move(car, V(5, 0, 0));
    Step();
    EXPECT_NEAR(SourceFloat(gEngineSounds[0].source, AL_GAIN), 0.3f, 1e-6f);
    EXPECT_NEAR(SourceFloat(gEngineCoastSound.source, AL_GAIN), 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(gThrottleBlend, 0.32f);
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_EQ(gThrottleBlend, 1.0f);
    Hold({});
    // Fifty steps bring the blend from 1 to 0, but the gain lags one step behind it. The extra
    // steps let the coast loop reach its full gain.
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(gThrottleBlend, 0.0f);
    EXPECT_NEAR(SourceFloat(gEngineCoastSound.source, AL_GAIN), 1.0f, 1e-6f);
}

// While braking the engine loop fades toward the coast loop; in reverse it comes back, from the step
// after the one that engages the reverse gear.
TEST_F(PlayerControlTest, BrakingFadesTheEngineLoopOutAndReversingBringsItBack) {
    struct Row {
        const char* what;
        bool reverseEngaged;
        int wantedGear;
        float blend, blendAfter;
    };
    const Row rows[] = {
        {"braking", false, 1, 0.5f, 0.48f},
        {"braking to the floor", false, 1, 0.01f, 0.0f},
        {"the step that engages the reverse gear", true, 1, 0.5f, 0.48f},
        {"reversing", true, -1, 0.5f, 0.52f},
        {"reversing to the top", true, -1, 0.99f, 1.0f},
    };
    // DOWN is held in each row and the blend moves by 0.02, held within 0 and 1. The third row has
    // reverse engaged but still gear 1 at the start, so it fades like braking. With gear -1 the
    // blend rises.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        car.reverseEngaged = row.reverseEngaged;
        car.gear = car.wantedGear = row.wantedGear;
        gThrottleBlend = row.blend;
        Move(car, V(-0.5f, 0, 0));
        Hold({VK_DOWN});
        Step();
        EXPECT_NEAR(gThrottleBlend, row.blendAfter, 1e-6f);
    }
}

struct WindRow {
    float speed, gain;
};

// The wind gains 0.066 for each unit of speed: 0.32 at 20 and 0.98 at 30. The same line would give
// -0.34 at 10 and 1.64 at 40, so those ends are held at 0 and 1.
TEST_F(PlayerControlTest, WindRisesWithSpeedWhileItsLoopPlaysAndTheSquealWithTheSlide) {
    gWindSound.Play();
    const WindRow rows[] = {{10, 0}, {20, 0.32f}, {30, 0.98f}, {40, 1}};
    for (const WindRow& row : rows) {
        Move(car, V(row.speed, 0, 0));
        Step();
        EXPECT_NEAR(SourceFloat(gWindSound.source, AL_GAIN), row.gain, 1e-5f) << row.speed;
    }
    gWindSound.Stop();
    // The speed is still 40, so a step that touched the stopped loop would raise this gain to 1.
    gWindSound.SetGain(0.7f);
    Step();
    EXPECT_FLOAT_EQ(SourceFloat(gWindSound.source, AL_GAIN), 0.7f);  // a stopped loop is left alone

    // The squeal builds while the rear slides above speed 5.4 and follows the car.
    car.lastRearGrip = 0.5f;
    Move(car, V(10, 0, 0));
    // Enough steps for the squeal to settle at 0.5, what the rear grip of 0.5 lacks to full grip.
    // The dust takes its life from the same level.
    for (int i = 0; i < 50; ++i) Step();
    EXPECT_NEAR(gPlayerSkid, 0.5f, 1e-4f);
    EXPECT_NEAR(SourceFloat(gSkidSound.source, AL_GAIN), 0.5f, 1e-4f);
    const ParticleEmitter& dust = gDustEmitters[0];
    EXPECT_NEAR(dust.initialLife, 0.5f, 1e-4f);
    EXPECT_TRUE(dust.emitting);
    float position[3] = {0, 0, 0};
    alGetSourcefv(gSkidSound.source, AL_POSITION, position);
    EXPECT_FLOAT_EQ(position[2], driver_test::HomeOf(0).z);
    Move(car, V(5, 0, 0));  // too slow to squeal
    // At 0.0125 a step, forty steps are just what a level of 0.5 needs to reach zero, and the dust
    // stops with it.
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_NEAR(gPlayerSkid, 0.0f, 1e-4f);
    EXPECT_FALSE(dust.emitting);
}

// The flame's life is the engine speed above 4000 divided by 4000: 1000 / 4000 = 0.25 at 5000. It
// is held at zero below that and at 1 above 8000. The emitter keeps running even at zero life, and
// the smoke does not depend on the engine speed.
TEST_F(PlayerControlTest, TheExhaustFlamesAboveFourThousandRpm) {
    struct Row {
        float rpm, life;
    } rows[] = {{3000, 0}, {5000, 0.25f}, {9000, 1}};
    for (const Row& row : rows) {
        // Engine speed and target are set alike, otherwise the step would move the speed a tenth
        // of the way to an old target.
        car.rpm = car.targetRpm = row.rpm;
        car.gear = 7;  // no such gear: the engine speed stays where it is
        Step();
        const ParticleEmitter& fire = gExhaustFireEmitters[0];
        EXPECT_NEAR(fire.initialLife, row.life, 1e-5f) << row.rpm;
        EXPECT_FLOAT_EQ(fire.colour[2], 1.0f);
        EXPECT_TRUE(fire.emitting);
        EXPECT_FLOAT_EQ(gExhaustSmokeEmitters[0].initialLife, 1.0f);
    }
}

TEST_F(PlayerControlTest, TheRaceEndStopsEveryLoopAndLetsTheOneShotsFinish) {
    SoundEffect* loops[] = {&gSkidSound,       &gEngineCoastSound, &gEngineSounds[0], &gEngineSounds[1],
                            &gEngineSounds[2], &gEngineSounds[3],  &gWindSound,       &gNitroSound};
    SoundEffect* oneShots[] = {&gGearSound, &gWaypointSound, &gCrashSound0, &gCrashSound3};
    // The loops have to play first: a source that was never started reports AL_INITIAL and not
    // AL_STOPPED.
    for (SoundEffect* sound : loops) sound->Play();
    for (SoundEffect* sound : oneShots) sound->Play();
    StopRaceSounds();
    for (size_t i = 0; i < std::size(loops); ++i) EXPECT_EQ(audio_test::SourceState(loops[i]->source), AL_STOPPED) << i;
    for (size_t i = 0; i < std::size(oneShots); ++i) {
        EXPECT_TRUE(Playing(*oneShots[i])) << i;
        // Stopped here because StopRaceSounds leaves them running, and they would still be playing
        // when another test looks.
        oneShots[i]->Stop();
    }
}

}  // namespace
