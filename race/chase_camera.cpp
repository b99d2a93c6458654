// The chase camera behind the player's car and the sound listener that goes with it.
#include "race/chase_camera.h"

#include <AL/al.h>

#include <cmath>

#include "app/frame.h"
#include "app/winmain.h"
#include "audio/sound_effect.h"
#include "graphics/math.h"
#include "graphics/renderer.h"
#include "platform/gl.h"
#include "race/car.h"
#include "race/race_state.h"

// Turns a car's position and velocity into the race view, the renderer's viewer data and the
// OpenAL listener. UpdateChaseCamera packs the direction globals into a ChaseCameraState, lets
// StepChaseCamera advance it and compute a ChaseView, stores the state back and only then applies
// the view. The step itself touches neither GL nor AL, so the smoothing and orbit rules can be run
// on their own.
float gCameraTargetDirX = 0.0f;
float gCameraTargetDirZ = 0.0f;
float gCameraDirX = 0.0f;
float gCameraDirZ = 0.0f;
float gCameraOrbitAngle = 0.0f;

namespace {

// Eye distance behind the car, eye height, look-ahead distance and look-at height of each mode.
struct CameraMode {
    float back, height, ahead, lookHeight;
};
constexpr int CAMERA_MODE_COUNT = 4;
// Rows 0 and 1 also give cameraEye and viewerPosition whatever mode is chosen, so changing them
// affects every mode.
constexpr CameraMode CAMERA_MODES[CAMERA_MODE_COUNT] = {
    {6.5f, 2.0f, 30.0f, -1.0f},
    {8.0f, 2.2f, 30.0f, -1.0f},
    {9.0f, 3.0f, 15.0f, 0.0f},
    {14.0f, 500.0f, 10.0f, 0.0f},
};
constexpr float LISTENER_BACK = 12.0f;
constexpr float LISTENER_HEIGHT = 5.0f;
constexpr float LISTENER_AHEAD = 15.0f;

// The direction is not a unit vector, so its length scales the distance: in mode 0 a direction of
// (-5.5, -1) puts the eye 35.75 along +x and 6.5 along +z from the car.
neV3 Eye(const CameraMode& mode, const neV3& p, float dirX, float dirZ) {
    return neV3::Make(p.x - mode.back * dirX, p.y + mode.height, p.z - mode.back * dirZ);
}

neV3 LookAt(const CameraMode& mode, const neV3& p, float dirX, float dirZ) {
    return neV3::Make(p.x + mode.ahead * dirX, p.y + mode.lookHeight, p.z + mode.ahead * dirZ);
}

// Closes 1 % of the gap per frame step, outside a dead zone that keeps the view from trembling.
float Smooth(float current, float target, float frameStep) {
    // The step is a share of the remaining gap: a gap of 0.5 at frame step 1 moves 0.005. Below
    // CAMERA_MAX_FRAME_STEP the share stays under 9.5 %, so the target is never overshot.
    if (target - current > CAMERA_DEAD_ZONE) current += CAMERA_SMOOTHING * AbsF(target - current) * frameStep;
    else if (current - target > CAMERA_DEAD_ZONE) current -= CAMERA_SMOOTHING * AbsF(target - current) * frameStep;
    return current;
}

void SetOverheadView() {
    glLoadIdentity();
    // GL applies these to a point in reverse order. The rotation turns world (x, y, z) into (x,
    // -z, y), the second translation cancels the car's x and z, and this one sets it 7 up and 150
    // away, less the car's own height.
    glTranslatef(0.0f, 7.0f, -150.0f);
    const neV3 p = gCars[0].body->GetPos();
    glTranslatef(-p.x, p.z, 0.0f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
}

void PlaceCarSounds() {
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        if (!gCars[i].body) continue;
        const neV3 p = gCars[i].body->GetPos();
        const neV3 v = gCars[i].body->GetVelocity();
        if (i == 0) {
            SoundEffect* const playerSounds[] = {&gEngineCoastSound, &gGearSound, &gNitroSound, &gWindSound};
            for (SoundEffect* effect : playerSounds) effect->SetPositionVelocity(p.x, p.y, p.z, v.x, v.y, v.z);
        }
        gEngineSounds[i].SetPositionVelocity(p.x, p.y, p.z, v.x, v.y, v.z);
    }
}

}  // namespace

ChaseView StepChaseCamera(ChaseCameraState& state, const neV3& position, const neV3& velocity,
                          float frameStep, bool finished, int mode) {
    // Advances before the finish too, so the orbit begins at whatever angle has built up; a full
    // circle takes about 898 frame steps.
    state.orbitAngle += CAMERA_ORBIT_RATE * frameStep;

    // After the finish the camera follows a made-up velocity that turns, so it circles the car.
    neV3 followed = velocity;
    if (finished) {
        followed.x = CAMERA_ORBIT_SPEED * std::cos(state.orbitAngle);
        followed.z = CAMERA_ORBIT_SPEED * std::sin(state.orbitAngle);
    }
    const float horizontalSpeed = std::sqrt(followed.x * followed.x + followed.z * followed.z);
    // At low speed the heading is mostly noise, so the last target is kept; this also keeps a zero
    // vector out of the normalisation.
    if (horizontalSpeed > CAMERA_TURN_MIN_SPEED) {
        // A velocity of (3, 4, 0) gives a target x of 0.6, which draws the eye closer to the car.
        const neV3 travel = NormalizeVector(followed);  // with its y: a climb shortens the target
        state.targetDirX = travel.x;
        state.targetDirZ = travel.z;
    }
    // A long frame skips only the smoothing; the orbit angle and target have already moved on.
    if (frameStep < CAMERA_MAX_FRAME_STEP) {
        state.dirX = Smooth(state.dirX, state.targetDirX, frameStep);
        state.dirZ = Smooth(state.dirZ, state.targetDirZ, frameStep);
    }

    const float dx = state.dirX, dz = state.dirZ;
    ChaseView view = {};
    view.hasView = mode >= 0 && mode < CAMERA_MODE_COUNT;
    if (view.hasView) {
        view.eye = Eye(CAMERA_MODES[mode], position, dx, dz);
        view.lookAt = LookAt(CAMERA_MODES[mode], position, dx, dz);
    }
    view.cameraEye = Eye(CAMERA_MODES[0], position, dx, dz);
    view.viewerPosition = Eye(CAMERA_MODES[1], position, dx, dz);
    // 38 and -3.2 are mode 1's 8 + 30 and -1 - 2.2, so they must change along with that row.
    view.viewDirection = NormalizeVector(neV3::Make(38.0f * dx, -3.2f, 38.0f * dz));
    view.listenerPosition = neV3::Make(position.x - LISTENER_BACK * dx, position.y + LISTENER_HEIGHT,
                                       position.z - LISTENER_BACK * dz);
    const neV3 at = NormalizeVector(neV3::Make((LISTENER_BACK + LISTENER_AHEAD) * dx, -LISTENER_HEIGHT,
                                               (LISTENER_BACK + LISTENER_AHEAD) * dz));
    const float orientation[6] = {at.x, at.y, at.z, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 6; ++i) view.listenerOrientation[i] = orientation[i];
    return view;
}

void UpdateChaseCamera(int car) {
    if (car == CAMERA_OVERHEAD) {
        if (gCars[0].body) SetOverheadView();
        return;
    }
    // Car 0 is needed even when another car is followed, because the listener takes its velocity
    // from it.
    if (car < 0 || car >= RACE_CAR_COUNT || !gCars[car].body || !gCars[0].body) return;

    ChaseCameraState state = {gCameraTargetDirX, gCameraTargetDirZ, gCameraDirX, gCameraDirZ, gCameraOrbitAngle};
    const ChaseView view = StepChaseCamera(state, gCars[car].body->GetPos(), gCars[car].body->GetVelocity(),
                                           gFrameStep, gRaceFinished, gCameraMode);
    gCameraTargetDirX = state.targetDirX;
    gCameraTargetDirZ = state.targetDirZ;
    gCameraDirX = state.dirX;
    gCameraDirZ = state.dirZ;
    gCameraOrbitAngle = state.orbitAngle;

    // gluLookAt multiplies onto the current matrix; without a view the matrix stays as it is,
    // while the viewer and listener are still updated.
    if (view.hasView)
        gluLookAt(view.eye.x, view.eye.y, view.eye.z, view.lookAt.x, view.lookAt.y, view.lookAt.z, 0.0, 1.0, 0.0);
    gCameraEye = view.cameraEye;
    gViewerPosition = view.viewerPosition;
    gViewDirection = view.viewDirection;

    // The listener moves with the player's car, whatever the camera follows.
    const neV3 playerVelocity = gCars[0].body->GetVelocity();
    const float position[3] = {view.listenerPosition.x, view.listenerPosition.y, view.listenerPosition.z};
    const float velocity[3] = {playerVelocity.x, playerVelocity.y, playerVelocity.z};
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_VELOCITY, velocity);
    alListenerfv(AL_ORIENTATION, view.listenerOrientation);
    PlaceCarSounds();
}
