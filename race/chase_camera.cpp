// The chase camera behind the player's car and the sound listener that goes with it.
#include "race/chase_camera.h"

float gCameraTargetDirX = 0.0f;
float gCameraTargetDirZ = 0.0f;
float gCameraDirX = 0.0f;
float gCameraDirZ = 0.0f;
