// The computer driver on a body whose velocity, place and heading the test sets: steering and the
// speed limit toward its target, the gearbox and brake, the stuck timer and Car::Unstick, the reverse
// escape, the countdown and the roll-out after the finish, its engine sound and emitters.
#include "tests/driver_fixture.h"

#include <cmath>

namespace {

using driver_test::SourceFloat;
using driver_test::V;

// Each test writes the car's state by hand, calls the driver and reads back what it decided. The
// car's speed therefore persists over hundreds of steps unless the driver itself changes it.
class ComputerDriverTest : public driver_test::DriverBench {
protected:
    // Slot 1 is the first computer car; slot 0 belongs to the player.
    Car& car = gCars[1];
    // At a frame step of 1 the driver's timers advance 0.01 seconds, so 300 calls stand for three
    // seconds.
    void Step(float frameStep = 1.0f) { car.UpdateAI(frameStep); }
    // Waypoint 0, the car's target, 100 ahead of it and the given angle to its left.
    void TargetAt(float angle) {
        // The waypoint is laid relative to where the car is now, so place the car before calling
        // this. At 100 away it is well outside the 15 at which the driver moves on to the next
        // target.
        const neV3 p = car.body->GetPos();
        gWaypoints[0].x = p.x + 100.0f * std::cos(angle);
        gWaypoints[0].y = p.y;
        // The car faces +x with y up, which makes -z its left. An angle of 0.6 puts the target
        // about 82.5 ahead and 56.5 to the left.
        gWaypoints[0].z = p.z - 100.0f * std::sin(angle);
        car.aiTargetWaypoint = 0;
    }
};

struct SteerRow {
    const char* what;
    float angle;      // of the target, left of the direction of travel
    float velocityX;  // the car faces +x
    float steer;
    // The factor 0.78 is the power of 0.6 x 1.3, and the brake is (0.6 x 1.5 + 0.5) x 120 = 168.
    float force;  // the bench's gCarPower of 0.6: 140 x 0.78 in gear 1, 120 x 0.78 in gear 2, a brake of 168
    float steerAfter;
};

TEST_F(ComputerDriverTest, TheTargetsAngleSteersAndSetsTheSpeedLimit) {
    // The wheel moves 0.02 a step and stops at 0.7, so 0.69 ends at 0.7 and not at 0.71. The error
    // is measured from the direction of travel, not from the nose: a car rolling backward at 35
    // toward a target behind it has no error, and its brake pushes forward with +168.
    const SteerRow rows[] = {
        {"sharp left at 10: the turn limit brakes", 0.6f, 10, 0, -168, 0.02f},
        {"sharp left at 5: still above the turn limit", 0.6f, 5, 0, -168, 0.02f},
        {"gentle left at 10: drives on in gear 2", 0.3f, 10, 0, 93.6f, 0.02f},
        {"gentle right", -0.3f, 10, 0, 93.6f, -0.02f},
        {"inside the dead zone the wheel returns", 0.05f, 10, 0.3f, 93.6f, 0.28f},
        {"and from the other side", -0.05f, 10, -0.3f, 93.6f, -0.28f},
        {"full lock", 0.6f, 3, 0.69f, 109.2f, 0.7f},
        {"slow in a sharp turn: below the limit of 4", -1.0f, 3, -0.69f, 109.2f, -0.7f},
        {"above the cruising limit", 0.0f, 35, 0, -168, 0},
        {"rolling backward above it", 3.14159f, -35, 0, 168, 0},
        {"a remainder smaller than one step stays", 0.0f, 10, 0.01f, 93.6f, 0.01f},
    };
    for (const SteerRow& row : rows) {
        SCOPED_TRACE(row.what);
        Move(car, V(row.velocityX, 0, 0));
        TargetAt(row.angle);
        car.steer = row.steer;
        // A reverse escape ignores the speed limit and sets its own force, so neither it nor its
        // slow time may carry over between rows.
        car.aiReversing = false;
        car.aiReverseTimer = 0;
        Step();
        EXPECT_NEAR(car.driveForce, row.force, 1e-3f);
        EXPECT_NEAR(car.steer, row.steerAfter, 1e-6f);
    }
}

struct GripSteerRow {
    const char* what;
    float speed;
    float angle;  // of the target, left of the direction of travel
    float steer;
    float steerAfter;
};

// Four tyres of 150 turn a car of 100 at most at 6 across: 24 / speed^2 of steer, past which more
// only slides them.
TEST_F(ComputerDriverTest, TheWheelIsWoundNoFurtherThanTheTyresCanUseAtTheSpeed) {
    // The cap at speed 20 is 24 / 400 = 0.06, so 0.05 + 0.02 is cut to 0.06. A wheel already past
    // the cap on the side of the turn drops to it in one step, from 0.3 to 0.06, while one that is
    // unwinding keeps the 0.02 rate even though 0.28 is still above the cap.
    const GripSteerRow rows[] = {
        {"speed 20: 0.06 at most", 20, 0.3f, 0.05f, 0.06f},
        {"and to the right", 20, -0.3f, -0.05f, -0.06f},
        {"a wheel past it comes back to it", 20, 0.3f, 0.3f, 0.06f},
        {"turning the other way it moves at the usual rate", 20, -0.3f, 0.3f, 0.28f},
        {"inside the dead zone it returns at the usual rate", 20, 0.05f, 0.3f, 0.28f},
        {"speed 10: 0.24", 10, 0.3f, 0.23f, 0.24f},
        {"below 5.86 the lock", 5, 0.3f, 0.69f, 0.7f},
    };
    for (const GripSteerRow& row : rows) {
        SCOPED_TRACE(row.what);
        Move(car, V(row.speed, 0, 0));
        TargetAt(row.angle);
        car.steer = row.steer;
        Step();
        EXPECT_NEAR(car.steer, row.steerAfter, 1e-5f);
    }
}

TEST_F(ComputerDriverTest, ThePlayersPowerDrivesAndBrakesTheComputerCars) {
    // 140 x power x 1.3 in gear 1; a brake of (power x 1.5 + 0.5) x 120.
    const struct {
        // For a power of 0.5 the drive is 140 x 0.5 x 1.3 = 91 and the brake (0.75 + 0.5) x 120 =
        // 150.
        float power, drive, brake;
    } rows[] = {{0.5f, 91, -150}, {0.8f, 145.6f, -204}, {2, 364, -420}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.power);
        gCarPower = row.power;
        Move(car, V(5, 0, 0));
        TargetAt(0);
        Step();
        EXPECT_NEAR(car.driveForce, row.drive, 1e-3f);
        // Straight ahead there is no turn limit, so 31 brakes because it is over the cruising
        // limit.
        Move(car, V(31, 0, 0));
        Step();
        EXPECT_NEAR(car.driveForce, row.brake, 1e-3f);
    }
}

TEST_F(ComputerDriverTest, TheGearFollowsTheBandsOneStepLateWithoutASound) {
    const float speeds[] = {0, 5, 10, 15, 20, 25};
    const int bands[] = {1, 1, 2, 3, 4, 5};
    // With both at 0 the first step must still report gear 0, which shows that the gear takes the
    // value wanted on the step before.
    car.gear = car.wantedGear = 0;
    TargetAt(0);
    int previous = 0;
    for (int i = 0; i < 6; ++i) {
        // Silencing it before each step means that a sound found afterwards was started by that
        // step.
        gGearSound.Stop();
        Move(car, V(speeds[i], 0, 0));
        Step();
        EXPECT_EQ(car.wantedGear, bands[i]) << speeds[i];
        EXPECT_EQ(car.gear, previous);
        EXPECT_FALSE(driver_test::Playing(gGearSound));
        previous = car.wantedGear;
    }
}

TEST_F(ComputerDriverTest, TheTargetMovesOnWithinFifteenAndWrapsAtTheEndOfTheRing) {
    Move(car, V(5, 0, 0));
    // One entry more than there are steps: each pass checks the target before its step and the
    // next entry after it.
    const int order[] = {0, 1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(car.aiTargetWaypoint, order[k]);
        Place(car, driver_test::RingPoint(order[k]) + V(0, 0, 14.9f));
        Step();
        EXPECT_EQ(car.aiTargetWaypoint, order[k + 1]);
    }
    // The loop has brought the target back to waypoint 0, so this tests the edge of the radius on
    // the same waypoint.
    Place(car, driver_test::RingPoint(0) + V(0, 0, 15.0f));  // exactly 15 is not there yet
    Step();
    EXPECT_EQ(car.aiTargetWaypoint, 0);
}

TEST_F(ComputerDriverTest, ANearlyStandingCarIsLiftedBackOntoItsWheelsAfterFourAndAHalfSeconds) {
    struct Row {
        float speed;
        // A lift needs about 450 steps, so 700 leave room for one but not for a second, which
        // would come near 900.
        int lifts;  // in 700 steps
    } rows[] = {{0.1f, 1}, {0.25f, 0}, {0.35f, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        neM3 onItsSide;
        // 1.5 radians about the car's long axis is nearly a quarter turn, which lays it on its
        // side.
        onItsSide.RotateXYZ(V(1.5f, 0, 0));
        Place(car, driver_test::HomeOf(1));
        car.body->SetRotation(onItsSide);
        car.body->SetVelocity(V(row.speed, 0, 0));
        car.aiStuckTimer = 0;
        TargetAt(0);
        int lifts = 0, firstLift = 0;
        float y = car.body->GetPos().y;
        for (int i = 1; i <= 700; ++i) {
            Step();
            if (car.body->GetPos().y > y + 1.0f) {
                ++lifts;
                if (!firstLift) firstLift = i;
                // Raising the reference height makes each lift count once, not on every step after
                // it.
                y = car.body->GetPos().y;
                EXPECT_EQ(car.aiStuckTimer, 0.0f);
                // This is the upward part of the car's own y axis, which is 1 when it stands
                // level.
                EXPECT_GT(car.body->GetRotationM3()[1].y, 0.999f);  // upright again
            }
        }
        EXPECT_EQ(lifts, row.lifts);
        if (row.lifts) {
            // The window of a few steps allows for rounding in the sum of many small time steps.
            EXPECT_GE(firstLift, 450);
            EXPECT_LE(firstLift, 452);
        }
        if (row.speed >= 0.3f) {
            EXPECT_EQ(car.aiStuckTimer, 0.0f);
        }
    }
}

TEST_F(ComputerDriverTest, TheStuckAndSlowTimersRestDuringTheCountdownAndAfterTheFinish) {
    const bool starting[] = {true, false};
    for (bool countdown : starting) {
        gRaceStarting = countdown;
        gRaceFinished = !countdown;
        car.aiStuckTimer = 2;
        car.aiReverseTimer = 2;
        Move(car, V(0.1f, 0, 0));
        TargetAt(0);
        // Six seconds is longer than both the stuck and the slow limit, so a timer that kept
        // running would have acted by now.
        for (int i = 0; i < 600; ++i) Step();
        EXPECT_EQ(car.aiStuckTimer, 0.0f);
        // The two timers rest differently: the stuck timer is cleared, while the slow timer keeps
        // its 2 seconds.
        EXPECT_FLOAT_EQ(car.aiReverseTimer, 2.0f);
        EXPECT_FALSE(car.aiReversing);
    }
}

TEST_F(ComputerDriverTest, SlowForThreeSecondsItBacksOutForAboutOneAndAHalfIgnoringTheLimit) {
    TargetAt(0);
    // A speed of 1 is slow enough to start the escape but too fast for the stuck timer, which does
    // not lift a car even at 0.25.
    car.body->SetVelocity(V(1.0f, 0, 0));
    int started = 0, ended = 0;
    for (int i = 1; i <= 600 && !ended; ++i) {
        // Keep the car away from Car::Unstick's speed so only the escape acts.
        Step();
        if (car.aiReversing && !started) started = i;
        if (started && !car.aiReversing) ended = i;
        if (car.aiReversing) {
            EXPECT_NEAR(car.driveForce, -124.8f, 1e-3f);  // 160 x 0.78
        }
    }
    EXPECT_GE(started, 300);
    EXPECT_LE(started, 302);
    EXPECT_NEAR(ended - started, 150, 2);
    EXPECT_EQ(car.aiReverseTimer, 0.0f);
    Step();
    EXPECT_NEAR(car.driveForce, 109.2f, 1e-3f);  // drives on

    // Getting going before three seconds forgets the slow time.
    for (int i = 0; i < 200; ++i) Step();
    EXPECT_GT(car.aiReverseTimer, 1.9f);
    // The slow time stands near two seconds here, and a single step at speed 2 clears it
    // completely.
    car.body->SetVelocity(V(2.0f, 0, 0));
    Step();
    EXPECT_EQ(car.aiReverseTimer, 0.0f);
    EXPECT_FALSE(car.aiReversing);
}

TEST_F(ComputerDriverTest, TheCountdownHoldsTheCarStill) {
    gRaceStarting = true;
    Move(car, V(10, 1, 2));
    car.body->SetAngularMomentum(V(5, 6, 7));
    // The target is sharply to the left, so a steer of 0 shows that the countdown overrides the
    // steering.
    TargetAt(0.6f);
    Step();
    EXPECT_FLOAT_EQ(car.driveForce, 0.01f);
    EXPECT_EQ(car.steer, 0.0f);
    EXPECT_EQ(car.body->GetVelocity().Length(), 0.0f);
    EXPECT_EQ(car.body->GetAngularMomentum().Length(), 0.0f);
}

struct RollRow {
    // The force column also serves the wheel test further down, where it holds the expected wheel
    // spin.
    float velocityX, force;
};

TEST_F(ComputerDriverTest, OnceThePlayerHasFinishedTheCarsRollOutStraightAndKeepCounting) {
    gRaceFinished = true;
    // The force opposes the motion whichever way the car rolls, and is weaker near standstill: 0.5
    // at a speed of 0.25 against 1 at 10.
    const RollRow rows[] = {{10, -1}, {-10, 1}, {0.25f, -0.5f}, {-0.25f, 0.5f}};
    for (const RollRow& row : rows) {
        Move(car, V(row.velocityX, 0, 0));
        TargetAt(0.6f);
        car.steer = 0.4f;
        Step();
        EXPECT_NEAR(car.driveForce, row.force, 1e-6f) << row.velocityX;
        EXPECT_EQ(car.steer, 0.0f);
    }
    Move(car, V(10, 0, 0));
    // TargetAt has moved waypoint 0, so its place is read from the array and not from RingPoint.
    Place(car, V(gWaypoints[0].x, gWaypoints[0].y, gWaypoints[0].z));
    Step();
    EXPECT_EQ(car.lap, 1);
    EXPECT_EQ(car.progress, 1);
    EXPECT_EQ(car.nextWaypoint, 1);
}

TEST_F(ComputerDriverTest, LapsAndProgressCountByThePassRuleWithoutAFinish) {
    Move(car, V(5, 0, 0));
    // Three laps are driven against a limit of one, so a finish triggered by a computer car would
    // show up here.
    gRaceLaps = 1;
    for (int pass = 0; pass < 7; ++pass) {
        // Passes go 0, 1, 2, 0, 1, 2, 0 around the ring of three, so waypoint 0 comes on the
        // first, fourth and seventh.
        Place(car, driver_test::RingPoint(car.nextWaypoint));
        Step();
    }
    EXPECT_EQ(car.lap, 3);  // waypoint 0 passed three times
    EXPECT_EQ(car.progress, 7);
    EXPECT_FALSE(gRaceFinished);
}

struct EngineRow {
    float rpm, pitch, gain;
};

TEST_F(ComputerDriverTest, EachCarSetsTheGainAndPitchOfItsOwnEngineLoop) {
    // The rows fit a pitch of 0.15 + rpm x 0.0002, held at 2.5, and a gain of 0.4 x pitch that is
    // never below 0.15. At 1000 the pitch is 0.35 and 0.14 is raised to 0.15; at 14000 the pitch
    // would be 2.95.
    const EngineRow rows[] = {{1000, 0.35f, 0.15f}, {5000, 1.15f, 0.46f}, {9000, 1.95f, 0.78f}, {14000, 2.5f, 1.0f}};
    for (int slot = 1; slot < RACE_CAR_COUNT; ++slot)
        for (const EngineRow& row : rows) {
            Car& driver = gCars[slot];
            driver.rpm = driver.targetRpm = row.rpm;
            driver.gear = 7;  // no such gear: the engine speed stays where it is
            driver.UpdateAI(1.0f);
            EXPECT_NEAR(SourceFloat(gEngineSounds[slot].source, AL_PITCH), row.pitch, 1e-5f) << slot;
            EXPECT_NEAR(SourceFloat(gEngineSounds[slot].source, AL_GAIN), row.gain, 1e-5f) << slot;
        }
    EXPECT_FLOAT_EQ(SourceFloat(gEngineSounds[0].source, AL_PITCH), 1.0f);  // the player's is not touched
}

TEST_F(ComputerDriverTest, OneSquealValueServesAllThreeAndDrivesTheirDustAndFlames) {
    gWaypoints[0] = {10000.0f, 0.0f, 1200.0f, 0.0f, 0};  // far ahead of every car: no braking
    // An arbitrary marker value, to show later that the driver leaves the smoke's life untouched.
    for (ParticleEmitter& smoke : gExhaustSmokeEmitters) smoke.initialLife = 0.37f;
    for (int slot = 1; slot < RACE_CAR_COUNT; ++slot) {
        gCars[slot].lastRearGrip = 0.5f;
        gCars[slot].body->SetVelocity(V(20, 0, 0));
    }
    for (int i = 0; i < 40; ++i)
        for (int slot = 1; slot < RACE_CAR_COUNT; ++slot) gCars[slot].UpdateAI(1.0f);
    EXPECT_NEAR(gAiSkid, 3 * 40 * 0.005f, 1e-4f);  // three cars sliding
    for (int slot = 1; slot < RACE_CAR_COUNT; ++slot) {
        const ParticleEmitter& dust = gDustEmitters[slot];
        // Each car's dust copies the squeal at its own turn. After the last round the first car
        // can be two rises of 0.005 behind the final value, hence the tolerance of just over 0.01.
        EXPECT_NEAR(dust.initialLife, gAiSkid, 0.011f);
        EXPECT_TRUE(dust.emitting);
        const ParticleEmitter& fire = gExhaustFireEmitters[slot];
        EXPECT_FLOAT_EQ(fire.colour[0], 0.0f);  // green above speed 17
        EXPECT_NEAR(fire.initialLife, (gCars[slot].rpm - 1000) * 0.0002f, 1e-6f);
        EXPECT_FLOAT_EQ(gExhaustSmokeEmitters[slot].initialLife, 0.37f);  // left as loaded
    }
    // Below 1000 the flame's life turns negative: (500 - 1000) x 0.0002 = -0.1. Gear 7 keeps the
    // engine speed at 500 during the step.
    gCars[1].rpm = gCars[1].targetRpm = 500;
    gCars[1].gear = 7;
    gCars[1].body->SetVelocity(V(10, 0, 0));
    gCars[1].UpdateAI(1.0f);
    EXPECT_FLOAT_EQ(gExhaustFireEmitters[1].colour[0], 1.0f);
    EXPECT_NEAR(gExhaustFireEmitters[1].initialLife, -0.1f, 1e-6f);  // not clamped
}

// Braking squeals by 0.005 a step on top of the slide's rise and the grip's fall.
TEST_F(ComputerDriverTest, BrakingAddsToTheSharedSqueal) {
    struct Row {
        const char* what;
        float speed, grip, skid, skidAfter;
    };
    // A rear grip of 0.5 counts as sliding and 1 does not; a speed of 35 is over the cruising
    // limit, so those rows brake. In the last row 0.995 + 0.005 + 0.005 would pass 1 and is held
    // there.
    const Row rows[] = {
        {"driving with grip: the squeal fades", 10, 1.0f, 0.3f, 0.295f},
        {"driving in a slide: it builds", 10, 0.5f, 0.3f, 0.305f},
        {"braking with grip: the brake holds it", 35, 1.0f, 0.3f, 0.3f},
        {"braking in a slide: twice the rise", 35, 0.5f, 0.3f, 0.31f},
        {"braking in a slide at the top", 35, 0.5f, 0.995f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Move(car, V(row.speed, 0, 0));
        TargetAt(0);
        car.lastRearGrip = row.grip;
        gAiSkid = row.skid;
        Step();
        EXPECT_NEAR(gAiSkid, row.skidAfter, 1e-6f);
    }
}

TEST_F(ComputerDriverTest, TheFrontRightWheelTurnsExtraWithTheSpeedAlongTheCar) {
    const RollRow rows[] = {{10, -10.995574f}, {-10, 10.995574f}};
    for (const RollRow& row : rows) {
        car.wheelSpin[0] = 0;
        // The sideways 3 must not count: the overall speed would be about 10.44 and give a larger
        // turn.
        Move(car, V(row.velocityX, 0, 3));
        Step();
        EXPECT_NEAR(car.wheelSpin[0], row.force, 1e-4f);
        EXPECT_EQ(car.wheelSpin[1], 0.0f);
    }
}

TEST_F(ComputerDriverTest, WithoutAUsableTargetTheCarDrivesStraightAndNeverReadsPastTheRing) {
    struct Row {
        const char* what;
        int count, target;
        neV3 at;  // where the car stands
    } rows[] = {
        {"no waypoints", 0, 0, driver_test::HomeOf(1)},
        {"a target index past the ring", 3, 7, driver_test::HomeOf(1)},
        {"right above its target", 3, 0, driver_test::RingPoint(0) + V(0, 20, 0)},
        {"at rest on its target's line", 3, 0, driver_test::RingPoint(0) + V(0, 0, 30)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        gWaypointCount = row.count;
        car.aiTargetWaypoint = row.target;
        Place(car, row.at);
        Move(car, V(0, 0, 0));
        car.steer = 0.3f;
        Step();
        // Normalising a direction of zero length would give a steer that is not a number, and it
        // would stay so on later steps.
        EXPECT_TRUE(std::isfinite(car.steer));
        EXPECT_FLOAT_EQ(car.steer, 0.28f);  // no heading error: the wheel returns
        EXPECT_GE(car.aiTargetWaypoint, 0);
        // With an empty ring the index must still be 0, so the bound is at least 1. The index of 7
        // has to be back within 0 to 2 after one step.
        EXPECT_LT(car.aiTargetWaypoint, std::max(row.count, 1));
        EXPECT_EQ(car.progress, 0);
    }
}

}  // namespace
