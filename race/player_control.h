// The player's car: keys into drive and steering, its sounds, and its laps, place and best lap.
#pragma once

#include "race/race_world.h"

constexpr float PLAYER_POWER_FACTOR = 1.15f;  // the player's engine force is gCarPower times this
constexpr float NITRO_BOOST = 1.25f;          // drive-force factor while nitro burns
constexpr float NITRO_BURN_RATE = 0.15f;      // per frame step: a full tank lasts 6.67 s
constexpr float BRAKE_FORCE = 100.0f;
constexpr float REVERSE_FORCE = 140.0f;       // before power and boost
constexpr float REVERSE_SPEED_LIMIT = 9.0f;   // above it the reverse gear brakes
constexpr float THROTTLE_BLEND_RATE = 0.02f;  // engine against coast loop, per frame step
constexpr float STEER_RATE = 0.05f;
constexpr float STEER_LIMIT = 0.7f;
constexpr float STEER_RETURN = 0.075f;        // share of the steering angle returned per frame step
constexpr float STEER_DEAD_ANGLE = 0.02f;     // a smaller angle snaps to straight ahead
constexpr float SQUEAL_GRIP = 0.75f;          // rear grip below which the tyres squeal
constexpr float SQUEAL_SPEED = 5.4f;
constexpr float DRIFT_GRIP = 0.4f;            // rear grip below which the drift meter builds
constexpr float DRIFT_SPEED = 8.0f;
constexpr float DRIFT_METER_MAX = 4.0f;
constexpr float COUNTDOWN_CREEP_FORCE = 0.01f;  // held during the countdown, see UpdatePlayer

extern float gSpeedometer;       // the player's speed by the kit's length; the display shows it
extern float gThrottleBlend;     // 0..1: engine loop gain, the coast loop takes the rest
extern float gPlayerSkid;        // 0..1: squeal gain and strength of the player's wheel dust
extern float gPlayerDriftMeter;  // about 0..4; above 1 it pays drift score and nitro
extern float gDriftScore;        // points of the current drift; 0 whenever the meter is at most 1
extern int gPlayerPlace;         // 1..4; 4 from the race start until the first waypoint pass
extern RaceClock gBestLapTime;   // best lap of the race; zero from the race start until lap 2 ends

// Stops the looping race sounds at the end of a race; one-shot effects are left to finish.
void StopRaceSounds();
// Clears what the player's car must not carry into a new race: speeds, squeal and the drift.
void ResetPlayerControl();
// A race clock as one number that orders times: minutes x 10000 + seconds x 100 + hundredths.
double RaceClockValue(const RaceClock& clock);
