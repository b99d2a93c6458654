// The chase camera behind the player's car and the sound listener that goes with it.
#pragma once

// The race start sets the target to (1, 0) and the smoothed direction to (-5.5, -1), so the camera
// swings round from in front of the car while the countdown runs.
extern float gCameraTargetDirX;  // horizontal direction the camera turns toward
extern float gCameraTargetDirZ;
extern float gCameraDirX;        // smoothed camera direction; not a unit vector, never renormalised
extern float gCameraDirZ;
