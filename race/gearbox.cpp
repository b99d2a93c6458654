// The automatic gearbox, engine speed and engine pitch shared by the player's and the computer cars.
#include "race/gearbox.h"

#include <cmath>

#include "graphics/math.h"

GearBand SpeedBand(float speed) {
    for (int i = 0; i < GEAR_COUNT - 1; ++i)
        if (speed <= GEAR_SPEED_LIMITS[i]) return {i + 1, GEAR_FORCES[i]};
    return {GEAR_COUNT, GEAR_FORCES[GEAR_COUNT - 1]};
}

float GearTargetRpm(int gear, float speed, float currentTarget) {
    if (gear == 0) return IDLE_RPM;
    if (gear == REVERSE_GEAR) gear = 1;
    if (gear < 1 || gear > GEAR_COUNT) return currentTarget;
    return IDLE_RPM + GEAR_RPM_FACTORS[gear - 1] * speed;
}

float ApproachRpm(float rpm, float targetRpm, float frameStep) {
    if (rpm < targetRpm) rpm += AbsF(targetRpm - rpm) * RPM_APPROACH_RATE * frameStep;
    // Tested again on the new value: a long frame step can overshoot the target.
    if (rpm > targetRpm) rpm -= AbsF(targetRpm - rpm) * RPM_APPROACH_RATE * frameStep;
    return rpm;
}

float EnginePitch(float rpm) { return Clamp((rpm - IDLE_RPM) * 0.0002f + 0.35f, 0.15f, 2.5f); }

bool RollsForward(const neV3& velocity, const neV3& forwardAxis) {
    return std::fabs(SignedYawAngle(velocity, forwardAxis)) < QUARTER_TURN;
}

float Clamp(float value, float low, float high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}
