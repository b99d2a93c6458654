// The chase camera behind the player's car and the sound listener that goes with it.
#pragma once

#include "physics/ne_math.h"

constexpr float CAMERA_ORBIT_RATE = 0.007f;    // radians per frame step after the finish
constexpr float CAMERA_ORBIT_SPEED = 23.0f;    // length of the made-up velocity the orbit follows
constexpr float CAMERA_TURN_MIN_SPEED = 1.0f;  // horizontal speed below which the target stays
constexpr float CAMERA_SMOOTHING = 0.01f;      // share of the gap closed per frame step
constexpr float CAMERA_DEAD_ZONE = 0.01f;      // a smaller gap leaves the direction where it is
constexpr float CAMERA_MAX_FRAME_STEP = 9.5f;  // from this frame step on the direction holds
constexpr int CAMERA_OVERHEAD = -1;            // UpdateChaseCamera's overhead view; no screen uses it

// The race start sets the target to (1, 0) and the smoothed direction to (-5.5, -1), so the camera
// swings round from in front of the car while the countdown runs.
extern float gCameraTargetDirX;  // horizontal direction the camera turns toward
extern float gCameraTargetDirZ;
extern float gCameraDirX;        // smoothed camera direction; not a unit vector, never renormalised
extern float gCameraDirZ;
extern float gCameraOrbitAngle;  // angle of the finish orbit; runs on across races

// The camera's own state between frames.
struct ChaseCameraState {
    float targetDirX, targetDirZ;
    float dirX, dirZ;
    float orbitAngle;
};

// Everything one frame of the chase camera sets.
struct ChaseView {
    bool hasView;              // false for a mode outside 0..3: no view is set
    neV3 eye, lookAt;          // of the mode in use; up is +y
    neV3 cameraEye;            // eye of mode 0
    neV3 viewerPosition;       // eye of mode 1
    neV3 viewDirection;        // unit, from the mode-1 eye to its look-at point
    neV3 listenerPosition;
    float listenerOrientation[6];  // "at" then "up"
};

// One frame of the camera for a car at position with velocity: moves the state on and returns the
// view. Only the state changes; nothing is drawn or played.
ChaseView StepChaseCamera(ChaseCameraState& state, const neV3& position, const neV3& velocity,
                          float frameStep, bool finished, int mode);

// Sets the race view for car 0..3 (the frame passes 0, the player's car) on the current matrix,
// which must be the identity, publishes the viewer (gCameraEye, gViewerPosition, gViewDirection of
// the renderer), places the listener and the car sounds.
// CAMERA_OVERHEAD sets a view from above slot 0 instead. Does nothing without the car's body.
void UpdateChaseCamera(int car);
