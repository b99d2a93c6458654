// The player's car: keys into drive and steering, its sounds, and its laps, place and best lap.
#pragma once

#include "race/race_world.h"

extern float gSpeedometer;       // the player's speed by the kit's length; the display shows it
extern float gDriftScore;        // points of the current drift; 0 whenever the meter is at most 1
extern int gPlayerPlace;         // 1..4; 4 from the race start until the first waypoint pass
extern RaceClock gBestLapTime;   // best lap of the race; zero from the race start until lap 2 ends

// Stops the looping race sounds at the end of a race; one-shot effects are left to finish.
void StopRaceSounds();
