// Race flags shared with the main loop, the frame driver and the front end.
#include "race/race_state.h"

bool gRaceStarting = false;
bool gRaceFinished = false;
float gOverlayTimer = 0.0f;
float gPlayerSpeed = 0.0f;
int gRaceLaps = 0;
