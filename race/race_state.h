// Race flags shared with the main loop, the frame driver and the front end.
#pragma once

constexpr int RACE_LAPS = 4;  // laps of every race

extern bool gRaceStarting;   // from race start until six seconds into the countdown
extern bool gRaceFinished;   // the player has completed the last lap
extern float gOverlayTimer;  // seconds of the countdown and of the results screen
extern float gPlayerSpeed;   // speed of the player's car, widens the race field of view
extern int gRaceLaps;        // laps of the running race; set by the race start
