// The chase camera as a function of the car's position and velocity and its own state: the target,
// the smoothing and its dead zone, the views of the modes, the swing at the start and the orbit after
// the finish; then the race frame's call with the view, the listener and the car sounds read back.
#include "tests/driver_fixture.h"

#include <cmath>

#include "app/winmain.h"
#include "graphics/renderer.h"
#include "race/chase_camera.h"
#include "tests/renderer_test_context.h"

namespace {

using driver_test::V;

// Checks the camera in two layers. The first tests pass a hand-made state to StepChaseCamera and
// compare the changed state and the returned ChaseView with worked numbers, with no window or
// sound involved. The later ones call UpdateChaseCamera, which works on the camera globals and
// gCars, and read the result back from OpenGL and OpenAL. In both layers the velocity sets a
// target direction, the direction follows it slowly, and eye, look-at and listener are offsets
// from the car along that direction.
void ExpectNear(const neV3& actual, const neV3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The fields run target x, target z, direction x, direction z, orbit angle. The direction is
// deliberately not of unit length: mode 0 puts the eye at minus 6.5 times it, so -5.5 starts the
// eye 35.75 in front of the car.
ChaseCameraState StartOfRace() { return {1.0f, 0.0f, -5.5f, -1.0f, 0.0f}; }

struct TargetRow {
    const char* what;
    neV3 velocity;
    float targetX, targetZ;
};

TEST(ChaseCameraStep, TheTargetTurnsTowardTheHorizontalTravelAboveSpeedOne) {
    const TargetRow rows[] = {
        {"at rest the target stays", V(0, 0, 0), 1, 0},
        {"slow sideways the target stays", V(0, 5, 0.9f), 1, 0},
        {"along -z", V(0, 0, -10), 0, -1},
        {"climbing shortens it: normalised with its height", V(0, 2, -10), 0, -0.98058f},
        {"diagonal", V(3, 0, 4), 0.6f, 0.8f},
    };
    for (const TargetRow& row : rows) {
        ChaseCameraState state = StartOfRace();
        StepChaseCamera(state, V(0, 0, 0), row.velocity, 1.0f, false, 0);
        EXPECT_NEAR(state.targetDirX, row.targetX, 1e-5f) << row.what;
        EXPECT_NEAR(state.targetDirZ, row.targetZ, 1e-5f) << row.what;
    }
}

struct SmoothRow {
    float target, current, frameStep, after;
};

// The gap shrinks by 0.01 times the frame step: from 0.98 toward 1 it is 0.02, so one step adds
// 0.0002. A gap of 0.01 or less is left alone. At a step of 9.5 nothing moves, while 9.4 still
// covers 9.4 percent.
TEST(ChaseCameraStep, TheDirectionClosesOnePercentOfTheGapPerStepOutsideItsDeadZone) {
    const SmoothRow rows[] = {
        {1, 0.995f, 1, 0.995f},   // within the dead zone
        {1, 0.99f, 1, 0.99f},     // its edge
        {1, 0.98f, 1, 0.9802f},
        {1, 1.02f, 1, 1.0198f},
        {1, 0, 1, 0.01f},
        {1, 0, 2, 0.02f},
        {-1, 0, 1, -0.01f},
        {1, 0, 9.4f, 0.094f},
        {1, 0, 9.5f, 0},          // a frame this slow holds the direction
    };
    for (const SmoothRow& row : rows) {
        // Both axes alike, each on its own.
        ChaseCameraState state = {row.target, -row.target, row.current, -row.current, 0};
        // With zero velocity the target given in the row survives the call, so the change in
        // direction comes from the smoothing alone.
        StepChaseCamera(state, V(0, 0, 0), V(0, 0, 0), row.frameStep, false, 0);
        EXPECT_NEAR(state.dirX, row.after, 1e-6f) << row.current << " step " << row.frameStep;
        EXPECT_NEAR(state.dirZ, -row.after, 1e-6f) << row.current << " step " << row.frameStep;
    }
}

struct ModeRow {
    int mode;
    bool hasView;
    neV3 eye, lookAt;
};

TEST(ChaseCameraStep, EachModeHasItsEyeAndLookAtWhileTheViewerVectorsStayTheSame) {
    const neV3 p = V(10, 2, 30);
    const ModeRow rows[] = {
        {0, true, V(3.5f, 4, 30), V(40, 1, 30)},     {1, true, V(2, 4.2f, 30), V(40, 1, 30)},
        {2, true, V(1, 5, 30), V(25, 2, 30)},        {3, true, V(-4, 502, 30), V(20, 2, 30)},
        {4, false, V(0, 0, 0), V(0, 0, 0)},          {-2, false, V(0, 0, 0), V(0, 0, 0)},
    };
    for (const ModeRow& row : rows) {
        SCOPED_TRACE(row.mode);
        ChaseCameraState state = {1, 0, 1, 0, 0};
        const ChaseView view = StepChaseCamera(state, p, V(0, 0, 0), 1.0f, false, row.mode);
        EXPECT_EQ(view.hasView, row.hasView);
        if (row.hasView) {
            ExpectNear(view.eye, row.eye, 1e-5f, "eye");
            ExpectNear(view.lookAt, row.lookAt, 1e-5f, "look-at");
        }
        ExpectNear(view.cameraEye, V(3.5f, 4, 30), 1e-5f, "mode 0's eye for the glows and effects");
        ExpectNear(view.viewerPosition, V(2, 4.2f, 30), 1e-5f, "mode 1's eye for the lighting");
        ExpectNear(view.viewDirection, V(38, -3.2f, 0) * (1.0f / std::sqrt(38 * 38 + 3.2f * 3.2f)), 1e-6f,
                   "toward mode 1's look-at");
        ExpectNear(view.listenerPosition, V(-2, 7, 30), 1e-5f, "listener");
        // The listener at (-2, 7, 30) faces the point 15 ahead of the car, (25, 2, 30), so its
        // forward vector is (27, -5, 0) made unit length. The last three values are the up vector.
        const float at = 1.0f / std::sqrt(27 * 27 + 25.0f);
        const float expected[6] = {27 * at, -5 * at, 0, 0, 1, 0};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(view.listenerOrientation[i], expected[i], 1e-6f) << i;
    }
}

// The gap in x starts at 6.5 and shrinks to 0.99 of itself each step. The eye passes the car when
// the gap drops below 1, and 6.5 * 0.99^n does so at n = 187, inside the bounds below.
TEST(ChaseCameraStep, AtTheStartTheCameraSwingsFromInFrontOfTheCarToBehindItDuringTheCountdown) {
    ChaseCameraState state = StartOfRace();
    const neV3 p = V(-127, -7.4f, 125);
    ChaseView view = StepChaseCamera(state, p, V(0, 0, 0), 1.0f, false, 0);
    EXPECT_GT(view.eye.x, p.x + 30);  // about 36 away on the far side
    int behindAt = 0;
    for (int frame = 2; frame <= 600; ++frame) {
        view = StepChaseCamera(state, p, V(0, 0, 0), 1.0f, false, 0);
        if (!behindAt && view.eye.x < p.x) behindAt = frame;
    }
    EXPECT_GT(behindAt, 150);
    EXPECT_LT(behindAt, 220);  // under two seconds at 100 frames per second
    // After 600 steps the gap in x is about 6.5 * 0.0024 = 0.016, which the eye distance of 6.5
    // turns into an error of about 0.10.
    EXPECT_NEAR(view.eye.x, p.x - 6.5f, 0.15f);
    EXPECT_NEAR(view.eye.z, p.z, 6.5f * CAMERA_DEAD_ZONE + 1e-4f);  // the dead zone keeps the last bit
    EXPECT_EQ(state.targetDirX, 1.0f);
}

// Each step adds 0.007 to the orbit angle, and the target becomes the cosine and sine of the new
// angle. The angle starts at 2.0 here to show that the orbit goes on from the stored value and not
// from zero.
TEST(ChaseCameraStep, AfterTheFinishTheCameraCirclesTheCarFromWhereTheOrbitAngleHasGot) {
    ChaseCameraState state = {1, 0, 1, 0, 2.0f};
    const neV3 p = V(0, 0, 0);
    StepChaseCamera(state, p, V(12, 0, 0), 1.0f, true, 0);
    EXPECT_NEAR(state.orbitAngle, 2.007f, 1e-6f);
    EXPECT_NEAR(state.targetDirX, std::cos(2.007f), 1e-6f);  // the car's own velocity plays no part
    EXPECT_NEAR(state.targetDirZ, std::sin(2.007f), 1e-6f);
    // The eye goes round the car, always at about the chase distance once it has caught up.
    double turned = 0;
    // The eye lies on the opposite side of the car from the direction, hence both signs are turned
    // to get its angle.
    float previous = std::atan2(-state.dirZ, -state.dirX);
    for (int frame = 0; frame < 1200; ++frame) {
        const ChaseView view = StepChaseCamera(state, p, V(0, 3, 0), 1.0f, true, 0);
        const float angle = std::atan2(view.eye.z - p.z, view.eye.x - p.x);
        float delta = angle - previous;
        // atan2 jumps by a full turn at pi. Going from 3.14 to -3.14 gives a delta of -6.28, and
        // adding 6.28318 leaves the true small step of about 0.003; without this the one-way check
        // and the sum would both break.
        if (delta > 3.14159f) delta -= 6.28318f;
        if (delta < -3.14159f) delta += 6.28318f;
        EXPECT_GE(delta, -1e-4f) << frame;  // one way round
        turned += delta;
        previous = angle;
    }
    EXPECT_GT(turned, 6.0);  // more than most of a turn in twelve seconds
    // The 1201 steps are the single call before the loop and the 1200 in it.
    EXPECT_NEAR(state.orbitAngle, 2.0f + 1201 * 0.007f, 1e-3f);
    // Not reset by anything of a race: the next orbit goes on from here.
}

// The race frame's call: the view on the modelview matrix, the viewer, the listener and the sounds.
class ChaseCameraFrameTest : public driver_test::DriverBench {
protected:
    void SetUp() override {
        DriverBench::SetUp();
        ASSERT_TRUE(context.Create(320, 240));
        // Target and direction start equal, so there is no gap to close and a single call gives
        // the settled view.
        gCameraTargetDirX = gCameraDirX = 1.0f;
        gCameraTargetDirZ = gCameraDirZ = 0.0f;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        context.Destroy();
        DriverBench::TearDown();
    }
    // A point through the current modelview matrix.
    static neV3 InView(const neV3& point) {
        // OpenGL stores the matrix by columns, so m[0], m[4] and m[8] form the row that gives x,
        // and m[12] to m[14] hold the translation.
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        return V(m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12],
                 m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13],
                 m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14]);
    }
    static neV3 Listener(ALenum what) {
        float value[3] = {0, 0, 0};
        alGetListenerfv(what, value);
        return V(value[0], value[1], value[2]);
    }
    static neV3 SourcePosition(const SoundEffect& effect) {
        float value[3] = {0, 0, 0};
        alGetSourcefv(effect.source, AL_POSITION, value);
        return V(value[0], value[1], value[2]);
    }

    test_gl::Context context;
    // The types stand in the same order as the globals in the braces: one int, five floats, three
    // vectors. A global added to one list needs its partner at the same place in the other.
    test_support::KeepGlobals<int, float, float, float, float, float, neV3, neV3, neV3> keepCamera{
        gCameraMode, gCameraTargetDirX, gCameraTargetDirZ, gCameraDirX, gCameraDirZ, gCameraOrbitAngle,
        gCameraEye, gViewerPosition, gViewDirection};
};

TEST_F(ChaseCameraFrameTest, TheViewLooksFromTheEyeOfTheModeInUseTowardItsLookAtPoint) {
    const neV3 p = V(10, 2, 30);
    Place(gCars[0], p);
    const struct {
        int mode;
        neV3 eye, lookAt;
    } rows[] = {{0, V(3.5f, 4, 30), V(40, 1, 30)}, {1, V(2, 4.2f, 30), V(40, 1, 30)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        gCameraMode = row.mode;
        // Starting from the identity makes the matrix read back below the work of this one call,
        // with nothing left from the previous mode.
        glLoadIdentity();
        UpdateChaseCamera(0);
        ExpectNear(InView(row.eye), V(0, 0, 0), 1e-4f, "the eye is the view's origin");
        const neV3 ahead = InView(row.lookAt);
        EXPECT_NEAR(ahead.x, 0, 1e-4f);
        EXPECT_NEAR(ahead.y, 0, 1e-4f);
        EXPECT_LT(ahead.z, -30.0f);  // straight ahead, down the view's -z
        ExpectNear(gCameraEye, V(3.5f, 4, 30), 1e-5f, "camera eye");
        ExpectNear(gViewerPosition, V(2, 4.2f, 30), 1e-5f, "viewer");
        EXPECT_NEAR(gViewDirection.Length(), 1.0f, 1e-6f);
    }
}

// Facing +z, the listener stands 12 behind the car and 5 above it, so (10, 2, 30) gives (10, 7,
// 18).
TEST_F(ChaseCameraFrameTest, TheListenerSitsBehindAndAboveThePlayersCarWithItsVelocity) {
    Place(gCars[0], V(10, 2, 30));
    gCars[0].body->SetVelocity(V(7, 0.5f, -1));
    gCameraTargetDirX = gCameraDirX = 0.0f;
    gCameraTargetDirZ = gCameraDirZ = 1.0f;  // looking along +z
    gFrameStep = 9.5f;                       // the direction holds this frame
    gRaceFinished = true;                    // the orbit's made-up velocity is not the listener's
    UpdateChaseCamera(0);
    ExpectNear(Listener(AL_POSITION), V(10, 7, 18), 1e-5f, "listener position");
    ExpectNear(Listener(AL_VELOCITY), V(7, 0.5f, -1), 1e-6f, "listener velocity");
    float orientation[6] = {0, 0, 0, 0, 0, 0};
    alGetListenerfv(AL_ORIENTATION, orientation);
    const float at = 1.0f / std::sqrt(27 * 27 + 25.0f);
    const float expected[6] = {0, -5 * at, 27 * at, 0, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(orientation[i], expected[i], 1e-5f) << i;
    // OpenAL keeps an error until it is read, so this one check also covers the listener calls
    // made before it.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Each car gets its own place and speed, so a source tied to the wrong slot shows up. Slot 2 has
// the velocity 1 + 2 = 3, read back at the end.
TEST_F(ChaseCameraFrameTest, TheCarSoundsArePlacedAtTheirCars) {
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        Place(gCars[i], V(10.0f * i, 1, -5.0f * i));
        gCars[i].body->SetVelocity(V(1.0f + i, 0, 0));
    }
    UpdateChaseCamera(0);
    for (int i = 0; i < RACE_CAR_COUNT; ++i)
        ExpectNear(SourcePosition(gEngineSounds[i]), V(10.0f * i, 1, -5.0f * i), 1e-5f, "engine");
    for (const SoundEffect* effect : {&gEngineCoastSound, &gGearSound, &gNitroSound, &gWindSound})
        ExpectNear(SourcePosition(*effect), V(0, 1, 0), 1e-5f, "the player's sounds");
    float velocity[3] = {0, 0, 0};
    alGetSourcefv(gEngineSounds[2].source, AL_VELOCITY, velocity);
    EXPECT_FLOAT_EQ(velocity[0], 3.0f);
}

TEST_F(ChaseCameraFrameTest, TheOverheadViewLooksDownOnSlotZeroAndOtherCarsSetNothing) {
    Place(gCars[0], V(40, 3, -60));
    UpdateChaseCamera(CAMERA_OVERHEAD);
    // The car's own x and z drop out, so the view is centred relative to it. Raising the point by
    // 10 changes only the view's z, from -147 to -137.
    ExpectNear(InView(V(40, 3, -60)), V(0, 7, -147), 1e-3f, "the car under the camera");
    ExpectNear(InView(V(40, 13, -60)), V(0, 7, -137), 1e-3f, "up is toward the camera");

    // With the identity loaded, a point comes back unchanged exactly when no view was applied,
    // which is why the tolerance can be 0. The eye gets a marker value for the same purpose.
    glLoadIdentity();
    gCameraEye = V(1, 2, 3);
    const int outside[] = {4, -2, 100};
    for (int car : outside) {
        UpdateChaseCamera(car);
        ExpectNear(InView(V(5, 6, 7)), V(5, 6, 7), 0, "no view");
        ExpectNear(gCameraEye, V(1, 2, 3), 0, "no viewer");
    }
    neSimulator::DestroySimulator(sim);  // no race: no body to follow
    sim = neSimulator::CreateSimulator(RaceSimulatorSizeInfo());
    // The bodies belong to the destroyed simulator, so these pointers must be cleared before the
    // calls below look at them.
    for (Car& car : gCars) car.body = nullptr;
    UpdateChaseCamera(0);
    UpdateChaseCamera(CAMERA_OVERHEAD);
    ExpectNear(InView(V(5, 6, 7)), V(5, 6, 7), 0, "no view without a race");
}

}  // namespace
