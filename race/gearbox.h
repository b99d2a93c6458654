// The automatic five-speed gearbox and the engine speed that the player's and the computer cars share.
#pragma once

#include "physics/ne_math.h"

constexpr int GEAR_COUNT = 5;
constexpr int REVERSE_GEAR = -1;
// Upper speeds of gears 1 to 4 (speeds as the kit reports them); gear 5 runs above the last.
constexpr float GEAR_SPEED_LIMITS[GEAR_COUNT - 1] = {9.0f, 12.9f, 18.0f, 22.0f};
// Drive force of gears 1 to 5 before the power factor and the nitro boost.
constexpr float GEAR_FORCES[GEAR_COUNT] = {140.0f, 120.0f, 100.0f, 80.0f, 60.0f};
// Engine speed per unit of speed in gears 1 (and reverse) to 5, on top of the idle speed.
constexpr float GEAR_RPM_FACTORS[GEAR_COUNT] = {777.7f, 542.6f, 388.8f, 318.2f, 272.7f};
constexpr float IDLE_RPM = 1000.0f;
constexpr float RPM_APPROACH_RATE = 0.1f;  // share of the gap to the target closed per frame step
constexpr float QUARTER_TURN = 1.570796f;

// The gear the speed bands pick and its drive force before power and boost.
struct GearBand {
    int gear;
    float force;
};

// Each band excludes its lower bound: above 9 is gear 2, exactly 9 still gear 1. A car at a
// standstill is in gear 1: the bands exist to pick a gear, and leaving a standing car without one
// kept it from driving off a wall it had stopped against.
GearBand SpeedBand(float speed);
// The engine speed a gear aims at; a gear outside -1..5 leaves the current target.
float GearTargetRpm(int gear, float speed, float currentTarget);
// Moves rpm toward its target by a tenth of the gap per unit of the frame step.
float ApproachRpm(float rpm, float targetRpm, float frameStep);
// Pitch of an engine loop at an engine speed: 0.35 at idle, held in 0.15..2.5.
float EnginePitch(float rpm);
// The car rolls forward: its velocity lies less than a quarter turn in heading from its forward axis.
bool RollsForward(const neV3& velocity, const neV3& forwardAxis);
float Clamp(float value, float low, float high);
