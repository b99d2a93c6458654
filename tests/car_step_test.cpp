// The car's force model against probe results and velocities set by the test, and the car body.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>

#include "app/frame.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "race/car.h"
#include "tests/test_support.h"

namespace {

neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

// Distinct, nonzero coordinates: the crash tests park every sound source at the origin and
// recognise the one that played because it has moved exactly here.
const neV3 CAR_AT = {5.0f, 6.0f, 7.0f, 0.0f};
const neV3 UP = {0.0f, 1.0f, 0.0f, 0.0f};

// One car in a world without gravity or terrain, whose probe results the test writes.
class CarStepTest : public ::testing::Test {
protected:
    // Owned by the fixture: made in SetUp and destroyed in TearDown, so bodies taken from it must
    // not be used after that.
    neSimulator* sim = nullptr;
    Car car;
    // Indexed by wheel in the order the body hands out its probes, which has to match
    // WHEEL_OFFSETS because Ground uses one index for both.
    neSensor* sensors[WHEEL_COUNT] = {};
    neRigidBodyController* controller = nullptr;
    // SetUp and several tests overwrite the frame step and the sound switch without putting them
    // back, so their restoring is left to this member.
    test_support::KeepGlobals<float, bool> keep{gFrameStep, gSoundOn};

    void SetUp() override {
        gFrameStep = 1.0f;
        gSoundOn = false;
        neV3 none = V(0, 0, 0);
        sim = neSimulator::CreateSimulator(neSimulatorSizeInfo(), nullptr, &none);
        ASSERT_NE(sim, nullptr);
        // Slot 1 is a computer car: its tyre force is not scaled by grip and it makes no crash
        // sound. Tests about the player switch to slot 0 themselves.
        car.slot = 1;
        ASSERT_TRUE(car.CreateBody(sim, CAR_AT));
        // The iteration has to be restarted before the first GetNextSensor. The test of the new
        // body checks that these four come in wheel order.
        car.body->BeginIterateSensor();
        for (neSensor*& sensor : sensors) sensor = car.body->GetNextSensor();
        car.body->BeginIterateController();
        controller = car.body->GetNextController();
        ASSERT_NE(controller, nullptr);
        // Same direction as the forward axis of the unrotated body, so front and rear wheels roll
        // alike until a test turns this heading. Changing steer alone does not turn it here.
        car.frontWheelHeading = V(1, 0, 0);
        // A crash sound needs a cooldown above 1, so starting from 0 keeps the force tests free of
        // crashes.
        car.crashCooldown = 0.0f;
    }
    void TearDown() override {
        neSimulator::DestroySimulator(sim);
    }
    // The probe of a wheel meets level ground depth before its end.
    void Ground(int wheel, float depth, neV3 normal = UP) {
        // The probe is 1 long and points down, so depth 0.2 puts the contact 0.8 below the probe
        // start. Depth 0 means no contact. A result stays in place until it is written again, so a
        // test may step twice on one call.
        neV3 start = CAR_AT + WHEEL_OFFSETS[wheel];
        sensors[wheel]->SetDetectResult(depth, normal, start - V(0, 1 - depth, 0));
    }
    // With depth 0 this lifts the whole car off the ground; tests do that first to clear the
    // contacts of the previous row, then ground the wheels they want.
    void GroundAll(float depth) {
        for (int i = 0; i < WHEEL_COUNT; ++i) Ground(i, depth);
    }
    // Runs the force model directly and does not advance the simulator, so position and velocity
    // stay as the test set them. Force and Torque then read what this one call left on the
    // controller; expected values are per step, not sums.
    void Step() { car.ApplyPhysics(controller); }
    neV3 Force() { return controller->GetControllerForce(); }
    neV3 Torque() { return controller->GetControllerTorque(); }
};

// Compares x, y and z and leaves the fourth component out. A tolerance of 0 asks for exact
// equality.
void ExpectNear(neV3 actual, neV3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

struct LiftRow {
    float depth;
    float lift;
};

TEST_F(CarStepTest, WheelLiftIsOneMinusDepthHeldBetweenTheLimits) {
    const LiftRow rows[] = {{0.0f, 0.9f}, {0.05f, 0.9f}, {0.1f, 0.9f}, {0.2f, 0.8f},
                            {0.25f, 0.75f}, {0.3f, 0.7f}, {0.5f, 0.7f}, {1.0f, 0.7f}};
    // One wheel at a time is grounded and the other three must still read the airborne 0.9, so a
    // result credited to the wrong wheel shows up.
    for (const LiftRow& row : rows)
        for (int wheel = 0; wheel < WHEEL_COUNT; ++wheel) {
            GroundAll(0.0f);
            Ground(wheel, row.depth);
            Step();
            EXPECT_NEAR(car.wheelLift[wheel], row.lift, 1e-6f) << "depth " << row.depth << " wheel " << wheel;
            for (int other = 0; other < WHEEL_COUNT; ++other)
                if (other != wheel) {
                    EXPECT_FLOAT_EQ(car.wheelLift[other], 0.9f);
                }
        }
}

struct SpringRow {
    int wheel;
    float depth;
    neV3 normal;
    float lift;  // expected upward force
};

// The force is rate x depth x the normal's share along the probe: 1000 x 0.2 x 0.8 = 160 for the
// tilted surface. Even there it points straight up, without a sideways part from the normal.
TEST_F(CarStepTest, SpringPushesAlongTheProbeByRateDepthAndNormal) {
    const SpringRow rows[] = {
        {0, 0.2f, UP, 200.0f},                  // front rate 1000
        {1, 0.2f, UP, 200.0f},
        {2, 0.2f, UP, 240.0f},                  // rear rate 1200
        {3, 0.1f, UP, 120.0f},
        {0, 0.2f, V(0, 0.8f, 0.6f), 160.0f},   // a tilted surface pushes less
    };
    for (const SpringRow& row : rows) {
        GroundAll(0.0f);
        Ground(row.wheel, row.depth, row.normal);
        Step();
        // At rest: no damper, no slide, no drag; the force is the spring alone, at the probe start.
        ExpectNear(Force(), V(0, row.lift, 0), 1e-3f, "spring force");
        // The car is not rotated, so the body offset is also the world arm from the centre to the
        // probe start.
        neV3 arm = WHEEL_OFFSETS[row.wheel];
        ExpectNear(Torque(), arm.Cross(V(0, row.lift, 0)), 1e-3f, "spring torque");
    }
}

struct TiltRow {
    neV3 angles;  // body rotation (RotateXYZ); z negative pitches the nose down
    neV3 push;    // expected spring force of front-right wheel 0 at depth 0.2 on level ground
};

TEST_F(CarStepTest, SpringPushesAlongTheTiltedProbeNotAlongTheNormal) {
    // K d dot(u, n) u with u the probe direction in world space: a pitched car is pushed along
    // its own up axis, so a nose-down car is pushed forward (this is the settled cars' creep).
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // Worked for nose down by 0.3: the probe direction is (s, c, 0) and its dot product with the
    // level normal is c, so the push is 200 x c x (s, c, 0), about (56.5, 182.5, 0).
    const TiltRow rows[] = {
        {V(0, 0, 0), V(0, 200, 0)},
        {V(0, 0, -0.3f), V(200 * c * s, 200 * c * c, 0)},   // nose down: forward
        {V(0, 0, 0.3f), V(-200 * c * s, 200 * c * c, 0)},   // nose up: backward
        {V(0.3f, 0, 0), V(0, 200 * c * c, 200 * c * s)},    // rolled: sideways
    };
    for (const TiltRow& row : rows) {
        neM3 r;
        r.RotateXYZ(row.angles);
        car.body->SetRotation(r);
        GroundAll(0.0f);
        Ground(0, 0.2f);
        Step();
        ExpectNear(Force(), row.push, 1e-3f, "tilted spring");
        // Force and torque are in world space, so the wheel offset has to be turned with the body
        // before the cross product.
        neV3 arm = r * WHEEL_OFFSETS[0];
        ExpectNear(Torque(), arm.Cross(row.push), 1e-3f, "tilted spring torque");
    }
}

TEST_F(CarStepTest, DamperOpposesTheProbeStartsSpeedAlongTheProbe) {
    car.body->SetVelocity(V(0, -0.5f, 0));  // sinking
    Ground(0, 0.2f);
    Step();
    // Spring 200, damper 0.5 x 150 = 75, creep drag 100 x 0.25 = 25 against the motion.
    ExpectNear(Force(), V(0, 300, 0), 1e-2f, "sinking");
    // The probe result from the sinking case is still in place; only the speed changes sign.
    // Damper and drag now both act downward and are taken off the spring's 200.
    car.body->SetVelocity(V(0, 0.5f, 0));  // rising
    Step();
    ExpectNear(Force(), V(0, 200 - 75 - 25, 0), 1e-2f, "rising");
}

struct TyreRow {
    int slot;
    float slide;   // sideways speed of the car (+z)
    float steer;   // drives the grips only; the rolling direction stays +x
    // Given as a positive size; the check puts the minus sign in front because the slide is toward
    // +z.
    float tyre;    // expected tyre force per wheel against the slide
};

// Below a slide of 1 the force is 150 x the square root of the slide, so 0.81 gives 150 x 0.9 =
// 135. From 1 on it stays at 150, and only slot 0 has it multiplied by the grip.
TEST_F(CarStepTest, TyreForceOpposesTheSlideAndIsCapped) {
    // Repeats the grip formula for the player's row: at speed 3 and steer 0.5 it gives about
    // 0.688, which is above the front minimum of 0.6 and so is not floored.
    auto grip = [](float speed, float steer, float minimum) {
        float g = 1 - GRIP_STEER_FACTOR * 2 * std::sqrt(speed) * std::fabs(steer);
        return g < minimum ? minimum : g;
    };
    const TyreRow rows[] = {
        {1, 0.25f, 0, 75.0f},   // 150 x sqrt(0.25)
        {1, 0.81f, 0, 135.0f},
        {1, 1.0f, 0, 150.0f},
        {1, 3.0f, 0, 150.0f},   // capped
        {1, 30.0f, 0.5f, 150.0f},  // a computer car keeps full grip
        {0, 0.25f, 0, 75.0f},   // steer 0: the player's grip is 1
        {0, 3.0f, 0.5f, 150.0f * grip(3.0f, 0.5f, FRONT_GRIP_MIN)},
    };
    for (const TyreRow& row : rows) {
        car.slot = row.slot;
        car.steer = row.steer;
        // Purely sideways motion: the wheels have no rolling speed along x, so the whole speed
        // counts as slide.
        car.body->SetVelocity(V(0, 0, row.slide));
        GroundAll(0.0f);
        Ground(0, 0.2f);  // one front wheel
        Step();
        float s = row.slide;
        // Drag opposes the slide as well and has to be added to the tyre force. At slide 3 it is
        // 0.05 x 9 + 1.5 x 3 = 4.95, making -154.95 in total for the computer car.
        float drag = s >= 1 ? AIR_DRAG * s * s + ROLLING_DRAG * s : CREEP_DRAG * s * s;
        EXPECT_NEAR(Force().z, -row.tyre - drag, 1e-2f) << "slot " << row.slot << " slide " << s;
        EXPECT_NEAR(Force().x, 0, 1e-3f);
        EXPECT_NEAR(Force().y, 200, 1e-2f);
    }
}

TEST_F(CarStepTest, FrontTyresSlideAcrossTheSteeredHeadingAndTurnTheCarLeft) {
    // Heading turned left (toward -z) while the car runs along +x: the front contact slides to
    // the right of its wheel, (10, 0, 0) - h x 6 = (6.4, 0, 4.8), and the capped force pushes it
    // left with a positive yaw torque; a rear wheel rolls along the body axis and does not slide.
    car.frontWheelHeading = V(0.6f, 0, -0.8f);
    // The slide (6.4, 0, 4.8) has length 8, well over the cap, so the tyre gives 150 against its
    // direction: -150 x (0.8, 0, 0.6) = (-120, 0, -90). Drag at speed 10 adds -20 along x.
    car.body->SetVelocity(V(10, 0, 0));
    GroundAll(0.0f);
    Ground(0, 0.2f);
    Step();
    ExpectNear(Force(), V(-120 - 20, 200, -90), 1e-2f, "front tyre and drag");
    // The y part of arm x force, with wheel 0 at x 2 and z 1.25: -150 + 180 = 30. Drag has no
    // share in it because it causes no torque.
    EXPECT_NEAR(Torque().y, 1.25f * -120 - 2 * -90, 1e-2f);
    // The heading is still turned, but now a rear wheel alone touches: it has to ignore
    // frontWheelHeading.
    GroundAll(0.0f);
    Ground(2, 0.2f);
    Step();
    ExpectNear(Force(), V(-20, 240, 0), 1e-2f, "rear wheel: drag only");
}

TEST_F(CarStepTest, OnlyThePlayersTyreForceIsScaledByGrip) {
    const float slides[] = {0.3f, 2.0f, 12.0f};
    for (float slide : slides) {
        // Indexed by slot: 0 is the player, 1 a computer car. Everything else is equal, drag
        // included, so the difference between the two comes from grip alone.
        float magnitude[2];
        for (int slot = 0; slot < 2; ++slot) {
            car.slot = slot;
            car.steer = 0.6f;
            car.body->SetVelocity(V(0, 0, slide));
            GroundAll(0.2f);
            Step();
            magnitude[slot] = std::fabs(Force().z);
        }
        EXPECT_LE(magnitude[0], magnitude[1]) << slide;
        EXPECT_LT(magnitude[0], magnitude[1] - 1.0f) << slide;
    }
}

TEST_F(CarStepTest, PlayersFrontTyresTakeTheFrontGripAndRearTyresTheRearGrip) {
    // Sliding at 16 with steer 0.5: g = 0.72, front grip 0.6, rear grip 0.35 (both floored).
    const float drag = AIR_DRAG * 16 * 16 + ROLLING_DRAG * 16;
    // One wheel touches at a time, so each force shows that wheel's own grip. The steering takes
    // off 0.72 and leaves 0.28, below both floors; with drag 36.8 the expected z forces are -126.8
    // in front and -89.3 at the rear.
    const struct {
        int wheel;
        float tyre;
    } rows[] = {{0, 150 * 0.6f}, {1, 150 * 0.6f}, {2, 150 * 0.35f}, {3, 150 * 0.35f}};
    car.slot = 0;
    car.steer = 0.5f;
    for (const auto& row : rows) {
        car.body->SetVelocity(V(0, 0, 16));
        GroundAll(0.0f);
        Ground(row.wheel, 0.2f);
        Step();
        EXPECT_NEAR(Force().z, -row.tyre - drag, 1e-2f) << "wheel " << row.wheel;
    }
}

struct GripRow {
    float speed;
    float steer;
    float front;
    float rear;
};

// Speed 4 with steer 0.25 loses 0.18 x 2 x 2 x 0.25 = 0.18 and leaves 0.82. The size of the steer
// counts, not its sign. The car is in slot 1 here: grips are worked out for computer cars too,
// though their tyre force does not use them.
TEST_F(CarStepTest, GripsFallWithSpeedAndSteering) {
    const GripRow rows[] = {
        {4, 0.25f, 0.82f, 0.82f},
        {16, 0.5f, 0.6f, 0.35f},
        {9, 0, 1, 1},
        {40, 0, 1, 1},
        {1, -0.7f, 0.748f, 0.748f},
        {100, 0.7f, 0.6f, 0.35f},
    };
    for (const GripRow& row : rows) {
        car.steer = row.steer;
        car.body->SetVelocity(V(row.speed, 0, 0));
        GroundAll(0.2f);
        Step();
        EXPECT_NEAR(car.frontGrip, row.front, 1e-4f) << row.speed << " " << row.steer;
        EXPECT_NEAR(car.rearGrip, row.rear, 1e-4f) << row.speed << " " << row.steer;
        EXPECT_FLOAT_EQ(car.lastRearGrip, car.rearGrip);
    }
    // Airborne: the grips keep their last values.
    car.steer = 0;
    // The last row left both grips at their floors. Steer 0 with a wheel on the ground would bring
    // them back to 1, so finding the floors again shows that nothing was recomputed.
    GroundAll(0.0f);
    Step();
    EXPECT_NEAR(car.frontGrip, 0.6f, 1e-4f);
    EXPECT_NEAR(car.lastRearGrip, 0.35f, 1e-4f);
}

struct DecayRow {
    float drive;
    float speed;
    float steer;
    float frameStep;
    int grounded;
    float after;
};

// Each touching wheel takes its share, front wheels included although they do not drive. At speed
// 10, steer 0.5 and frame step 1 a share is 0.25; frame step 2 doubles it, so four wheels take 2
// from 100.
TEST_F(CarStepTest, DriveForceDecaysAtEveryGroundedWheelWhileSteering) {
    const DecayRow rows[] = {
        {100, 10, 0.5f, 1, 4, 99},      // 100 - 4 x 0.25
        {100, 10, 0.5f, 2, 4, 98},
        {100, 10, -0.5f, 1, 2, 99.5f},
        {100, 10, 0.5f, 1, 0, 100},     // airborne: no decay
        {100, 10, 0, 1, 4, 100},
        {0.9f, 10, 0.5f, 1, 4, 0.9f},   // braking and coasting values are left alone
        {-100, 10, 0.5f, 1, 4, -100},
        {2, 30, 0.7f, 1, 4, 0},         // stops at 0
    };
    for (const DecayRow& row : rows) {
        gFrameStep = row.frameStep;
        car.driveForce = row.drive;
        car.steer = row.steer;
        car.body->SetVelocity(V(row.speed, 0, 0));
        GroundAll(0.0f);
        // Grounds wheels from 0 upward, so a count of 2 means the front pair alone.
        for (int i = 0; i < row.grounded; ++i) Ground(i, 0.2f);
        Step();
        EXPECT_NEAR(car.driveForce, row.after, 1e-4f) << row.drive << " at " << row.speed;
    }
}

// The force is applied once per rear wheel in contact, so a drive of 50 pushes with 100 when both
// touch and with nothing when only the front wheels do.
TEST_F(CarStepTest, DriveActsAlongTheForwardAxisAtTheRearContacts) {
    car.driveForce = 50;
    GroundAll(0.2f);
    Step();
    // Springs 200 + 200 + 240 + 240; drive 2 x 50 along +x; at rest nothing else.
    ExpectNear(Force(), V(100, 880, 0), 1e-2f, "drive");
    GroundAll(0.0f);
    Ground(0, 0.2f);
    Ground(1, 0.2f);
    Step();
    EXPECT_NEAR(Force().x, 0, 1e-3f);  // front wheels do not drive
}

struct DragRow {
    neV3 velocity;
    neV3 drag;
};

// At exactly speed 1 the faster law already holds, giving 0.05 + 1.5 = 1.55 and not the creep
// value of 100. The diagonal row has speed 50 and direction (0.6, 0, 0.8).
TEST_F(CarStepTest, DragGrowsWithSpeedAndCreepsBelowOne) {
    const DragRow rows[] = {
        {V(10, 0, 0), V(-20, 0, 0)},      // 0.05 x 100 + 1.5 x 10
        {V(0, 0, -10), V(0, 0, 20)},
        {V(0.5f, 0, 0), V(-25, 0, 0)},    // 100 x 0.25
        {V(1, 0, 0), V(-1.55f, 0, 0)},
        {V(30, 0, 40), V(-0.6f * 200, 0, -0.8f * 200)},  // speed 50: 125 + 75
        {V(0, 0, 0), V(0, 0, 0)},
        {V(0.0005f, 0, 0), V(0, 0, 0)},   // below the kit's length threshold
    };
    for (const DragRow& row : rows) {
        car.body->SetVelocity(row.velocity);
        // With every wheel in the air there is no spring, tyre or drive force, so the total is the
        // drag alone.
        GroundAll(0.0f);
        Step();
        ExpectNear(Force(), row.drag, 1e-3f, "drag");
        // No torque: the drag acts through the centre and does not turn the car.
        ExpectNear(Torque(), V(0, 0, 0), 1e-6f, "drag torque");
    }
}

TEST_F(CarStepTest, WheelsSpinWithTheirRollingSpeedEvenInTheAir) {
    struct Row {
        neV3 velocity;
        float spin;
    } rows[] = {
        {V(10, 0, 0), -10 * WHEEL_SPIN_RATE},  // forward lowers the angle
        {V(-10, 0, 0), 10 * WHEEL_SPIN_RATE},
        {V(0, 0, 5), 0},                       // sideways: no rolling
        {V(0, 0, 0), 0},
    };
    for (const Row& row : rows) {
        // The expected values are angles turned in one step from zero, so each row has to start at
        // zero.
        for (float& spin : car.wheelSpin) spin = 0;
        car.body->SetVelocity(row.velocity);
        GroundAll(0.0f);
        Step();
        for (int wheel = 0; wheel < WHEEL_COUNT; ++wheel)
            EXPECT_NEAR(car.wheelSpin[wheel], row.spin, 1e-4f) << wheel;
    }
    // The steered wheels roll along frontWheelHeading.
    for (float& spin : car.wheelSpin) spin = 0;
    car.frontWheelHeading = V(0.6f, 0, 0.8f);
    // The wheels are still in the air from the last row. The front pair rolls with the part of the
    // velocity along its heading, 10 x 0.6 = 6; the rear pair follows the body axis and gets the
    // full 10.
    car.body->SetVelocity(V(10, 0, 0));
    Step();
    EXPECT_NEAR(car.wheelSpin[0], -6 * WHEEL_SPIN_RATE, 1e-4f);
    EXPECT_NEAR(car.wheelSpin[2], -10 * WHEEL_SPIN_RATE, 1e-4f);
}

// The crash sounds need sources; a missing file still gives one.
class CarStepCrashTest : public CarStepTest {
protected:
    // Device and context stay null when a context is already current; TearDown then leaves that
    // one alone and closes only what this fixture opened.
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // The position in this array is the sound number used in CrashRow and returned by
    // SoundAtTheCar.
    SoundEffect* sounds[4] = {&gCrashSound0, &gCrashSound1, &gCrashSound2, &gCrashSound3};
    SoundEffect saved[4];

    void SetUp() override {
        CarStepTest::SetUp();
        if (!alcGetCurrentContext()) {
            device = alcOpenDevice(nullptr);
            ASSERT_NE(device, nullptr);
            context = alcCreateContext(device, nullptr);
            alcMakeContextCurrent(context);
        }
        for (int i = 0; i < 4; ++i) {
            // Copied before Load overwrites the global, so that TearDown can put the earlier sound
            // back.
            saved[i] = *sounds[i];
            sounds[i]->Load("base/sound/no_such_crash.wav", false);
        }
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) {
            // Released before the saved value is copied over it, since the copy would lose the
            // handle of the test's source. All of this comes before the context goes, because the
            // sources belong to it.
            sounds[i]->Release();
            *sounds[i] = saved[i];
        }
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
            alcCloseDevice(device);
        }
        CarStepTest::TearDown();
    }
    // Gives the index of the one source standing at the car, -1 if there is none and 99 if there
    // are several, so a row fails when two sounds play at once.
    int SoundAtTheCar() {
        int found = -1;
        for (int i = 0; i < 4; ++i) {
            float x = 0, y = 0, z = 0;
            alGetSource3f(sounds[i]->source, AL_POSITION, &x, &y, &z);
            if (x == CAR_AT.x && y == CAR_AT.y && z == CAR_AT.z) found = found == -1 ? i : 99;
        }
        return found;
    }
};

struct CrashRow {
    int slot;
    float momentum;
    float cooldown;
    int sound;  // -1: none
};

// The rows sit close to the band edges: 1099.5 picks sound 0 and 1100.5 sound 1, while 599.5 is
// too weak and 30001 too strong for a sound.
TEST_F(CarStepCrashTest, CrashBandsPickOneSoundAfterTheCooldown) {
    const CrashRow rows[] = {
        {0, 1099.5f, 1.2f, 0}, {0, 1100.5f, 1.2f, 1}, {0, 1200, 1.2f, 1}, {0, 1500, 1.2f, 2},
        {0, 2000.5f, 1.2f, 3}, {0, 29999, 1.2f, 3}, {0, 30001, 1.2f, -1}, {0, 599.5f, 1.2f, -1},
        {0, 1099.5f, 1.0f, -1},  // the cooldown must exceed 1
        {1, 1500, 5.0f, -1},     // a computer car never crashes aloud
    };
    gSoundOn = true;
    // Frame step 1.5 makes the cooldown grow by 0.015 per step. A sound first sets it back to 0,
    // so 1.2 ends at 0.015 after a crash and at 1.215 without one.
    gFrameStep = 1.5f;
    for (const CrashRow& row : rows) {
        // Moves every source away from the car; otherwise the sound of an earlier row would still
        // be found there.
        for (SoundEffect* sound : sounds) alSource3f(sound->source, AL_POSITION, 0, 0, 0);
        car.slot = row.slot;
        car.crashCooldown = row.cooldown;
        car.body->SetAngularMomentum(V(0, row.momentum, 0));
        GroundAll(0.0f);
        Step();
        EXPECT_EQ(SoundAtTheCar(), row.sound) << row.momentum << " slot " << row.slot;
        float after = row.sound >= 0 ? 0.015f : row.cooldown + 0.015f;
        EXPECT_NEAR(car.crashCooldown, after, 1e-5f) << row.momentum;
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(CarStepTest, ControllerCallbackReachesTheCarOfTheBody) {
    // A second car in the same simulator, so the shared callback has two bodies to tell apart.
    Car other;
    other.slot = 2;
    ASSERT_TRUE(other.CreateBody(sim, V(50, 6, 7)));
    other.body->BeginIterateController();
    neRigidBodyController* otherController = other.body->GetNextController();
    GroundAll(0.0f);
    // Whatever order the kit visits the bodies in.
    neRigidBodyController* order[] = {otherController, controller, otherController};
    for (neRigidBodyController* c : order) {
        // 0 lies outside the 0.7 to 0.9 that a step writes, so a lift that is still 0 proves the
        // car was not stepped.
        for (float& lift : car.wheelLift) lift = 0;
        for (float& lift : other.wheelLift) lift = 0;
        gCarController.RigidBodyControllerCallback(c);
        bool mine = c == controller;
        EXPECT_FLOAT_EQ(car.wheelLift[0], mine ? 0.9f : 0.0f);
        EXPECT_FLOAT_EQ(other.wheelLift[0], mine ? 0.0f : 0.9f);
    }
}

// The body a car is given.
TEST_F(CarStepTest, NewBodyHasTwoBoxesFourProbesAndTheCabinInertia) {
    EXPECT_NE(car.body, nullptr);
    EXPECT_FLOAT_EQ(car.nitro, NITRO_FULL);
    // The body carries the address of its Car, so the Car object must not move while the body is
    // in use.
    EXPECT_EQ(car.body->GetUserData(), reinterpret_cast<uintptr_t>(&car));
    neM3 r = car.body->GetRotationM3();
    ExpectNear(r[0], V(1, 0, 0), 0, "x axis");
    ExpectNear(r[1], V(0, 1, 0), 0, "y axis");
    ExpectNear(r[2], V(0, 0, 1), 0, "z axis");
    ExpectNear(car.body->GetPos(), CAR_AT, 0, "position");
    EXPECT_FLOAT_EQ(car.body->GetMass(), CAR_MASS);
    // Equal values on all three axes make the inertia the same however the body is turned.
    ExpectNear(car.body->GetInertiaTensor(), V(450.6667f, 450.6667f, 450.6667f), 0.01f, "inertia");

    // Corners in body space, in the order the geometries are created. The cabin starts at 0.8, on
    // top of the lower box, and its middle lies at x -0.6, behind the centre.
    struct Box {
        neV3 min, max;
    } boxes[] = {{V(-3, -0.2f, -1.3f), V(3, 0.8f, 1.3f)}, {V(-1.85f, 0.8f, -1.3f), V(0.65f, 1.4f, 1.3f)}};
    car.body->BeginIterateGeometry();
    for (const Box& box : boxes) {
        neGeometry* g = car.body->GetNextGeometry();
        ASSERT_NE(g, nullptr);
        neV3 size;
        ASSERT_TRUE(g->GetBoxSize(size));
        neV3 centre = g->GetTransform().pos;
        ExpectNear(centre - size * 0.5f, box.min, 1e-5f, "box min");
        ExpectNear(centre + size * 0.5f, box.max, 1e-5f, "box max");
    }
    // A null here shows there is no third box.
    EXPECT_EQ(car.body->GetNextGeometry(), nullptr);

    car.body->BeginIterateSensor();
    for (int i = 0; i < WHEEL_COUNT; ++i) {
        neSensor* s = car.body->GetNextSensor();
        ASSERT_EQ(s, sensors[i]);
        ExpectNear(s->GetLinePos(), WHEEL_OFFSETS[i], 0, "probe start");
        // Each probe reaches exactly 1 straight down, the length that Ground assumes when it turns
        // a depth into a contact point.
        ExpectNear(s->GetLinePos() + s->GetLineVector(), WHEEL_OFFSETS[i] - V(0, 1, 0), 0, "probe end");
    }
    EXPECT_EQ(car.body->GetNextSensor(), nullptr);
}

struct UnstickRow {
    float speed;
    float frameStep;
    bool acts;
};

TEST_F(CarStepTest, UnstickTurnsASlowCarBackAndLiftsIt) {
    const UnstickRow rows[] = {{0.1f, 1, true}, {0.0f, 9.4f, true}, {0.25f, 1, false},
                               {0.2f, 1, false}, {0.1f, 9.5f, false}};
    // Unstick turns the car back to this rotation, so with the identity the body's up axis has to
    // end along world y.
    car.startRotation.SetIdentity();
    for (const UnstickRow& row : rows) {
        neM3 tipped;
        // 2.5 radians about x puts the car on its roof, so an untouched car cannot pass for an
        // upright one.
        tipped.RotateXYZ(V(2.5f, 0, 0.3f));
        car.body->SetRotation(tipped);
        // An earlier row may have lifted the car, so the position is set again before each try.
        car.body->SetPos(CAR_AT);
        car.body->SetVelocity(V(0, 0, row.speed));
        car.driveForce = 50;
        gFrameStep = row.frameStep;
        car.Unstick();
        neM3 r = car.body->GetRotationM3();
        if (row.acts) {
            ExpectNear(r[1], V(0, 1, 0), 1e-5f, "upright");
            ExpectNear(car.body->GetPos(), CAR_AT + V(0, UNSTICK_LIFT, 0), 1e-5f, "lifted");
            EXPECT_EQ(car.driveForce, 0.0f);
        } else {
            ExpectNear(r[1], tipped[1], 1e-5f, "left tipped");
            ExpectNear(car.body->GetPos(), CAR_AT, 0, "left in place");
            EXPECT_EQ(car.driveForce, 50.0f);
        }
        // Holds in both cases: the velocity is kept even when the car is turned back and lifted.
        EXPECT_NEAR(car.body->GetVelocity().z, row.speed, 1e-6f);
    }
}

TEST(CarStepBodyList, AppendRefusesBeyondTheCapacity) {
    // The list is global, so its count is cleared before the test and again at the end, leaving an
    // empty list to whatever runs next.
    gBodyListCount = 0;
    // Stores i + 1, so the last slot has to hold the capacity itself. The refused 999 must leave
    // both that entry and the count unchanged.
    for (int i = 0; i < BODY_LIST_CAPACITY; ++i) EXPECT_TRUE(AppendBodyToList(0, 0, 0, static_cast<uintptr_t>(i + 1)));
    EXPECT_FALSE(AppendBodyToList(0, 0, 0, 999));
    EXPECT_EQ(gBodyListCount, BODY_LIST_CAPACITY);
    EXPECT_EQ(gBodyList[BODY_LIST_CAPACITY - 1], static_cast<uintptr_t>(BODY_LIST_CAPACITY));
    gBodyListCount = 0;
}

TEST(CarStepBody, CreateBodyReportsAFullWorld) {
    neSimulatorSizeInfo size;
    // The first car takes four and leaves two, so creating the second fails at its probes.
    size.sensorsCount = 6;  // room for one car's four probes, not two
    neV3 none = V(0, 0, 0);
    neSimulator* sim = neSimulator::CreateSimulator(size, nullptr, &none);
    Car a, b;
    EXPECT_TRUE(a.CreateBody(sim, V(0, 0, 0)));
    EXPECT_FALSE(b.CreateBody(sim, V(10, 0, 0)));
    EXPECT_EQ(b.body, nullptr);
    // Still one body: the failed attempt must not leave a partly built one in the world.
    EXPECT_EQ(sim->GetRigidBodyCount(), 1);
    EXPECT_FALSE(b.CreateBody(nullptr, V(0, 0, 0)));
    // A car that still holds a body of another world does not keep it when a new one fails.
    b.body = a.body;
    EXPECT_FALSE(b.CreateBody(sim, V(10, 0, 0)));
    EXPECT_EQ(b.body, nullptr);
    b.body = a.body;
    EXPECT_FALSE(b.CreateBody(nullptr, V(0, 0, 0)));
    EXPECT_EQ(b.body, nullptr);
    neSimulator::DestroySimulator(sim);
}

}  // namespace
