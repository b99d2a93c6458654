// The computer drivers: each steers toward a target waypoint, holds a speed limit that drops when the
// target lies off its heading, shifts the shared gearbox, backs out of walls and is lifted back onto
// its wheels when it stands still too long. They count laps but never finish: the player does.
#include "race/computer_driver.h"

#include <AL/al.h>

#include <cmath>

#include "audio/sound_effect.h"
#include "graphics/math.h"
#include "graphics/particles.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/gearbox.h"
#include "race/race_state.h"
#include "race/waypoints.h"

float gAiSkid = 0.0f;

float AiBrakeForce() { return (gCarPower * 1.5f + 0.5f) * 120.0f; }

float AiSteerLimit(float speed) {
    const float squared = speed * speed;
    return squared * AI_STEER_LIMIT > AI_GRIP_STEER ? AI_GRIP_STEER / squared : AI_STEER_LIMIT;
}

void Car::UpdateAI(float frameStep) {
    if (!body) return;
    const float dt = frameStep;

    // The extra turn of the front-right wheel, on top of the rolling the force model gives it.
    const neV3 velocity = body->GetVelocity();
    const neV3 forwardAxis = body->GetTransform().rot[0];
    const bool forward = RollsForward(velocity, forwardAxis);
    const float extraSpin = AbsF(velocity.Dot(forwardAxis)) * AI_FRONT_WHEEL_SPIN * dt;
    wheelSpin[0] += forward ? -extraSpin : extraSpin;

    const float power = gCarPower * AI_POWER_FACTOR;
    const float speed = VectorLength(velocity);
    // The kit's normalisation: a car at rest has no direction of travel rather than a NaN one.
    const neV3 travel = neV3(velocity).Normalize();
    const neV3 position = body->GetPos();

    // Engine and its sound.
    targetRpm = GearTargetRpm(gear, speed, targetRpm);
    rpm = ApproachRpm(rpm, targetRpm, dt);
    if (slot >= 0 && slot < ENGINE_SOUND_COUNT) {
        const float pitch = EnginePitch(rpm);
        gEngineSounds[slot].SetGain(Clamp(0.4f * pitch, 0.15f, 1.0f));
        alSourcef(gEngineSounds[slot].sourceId, AL_PITCH, pitch);
    }

    // Target: the heading error to it sets the speed limit. Without a ring there is nothing to steer at.
    float headingError = 0.0f;
    float limit = AI_CRUISE_LIMIT;
    if (aiTargetWaypoint < 0 || aiTargetWaypoint >= gWaypointCount) aiTargetWaypoint = 0;
    if (gWaypointCount > 0) {
        const Waypoint& target = gWaypoints[aiTargetWaypoint];
        const neV3 toTarget = neV3::Make(target.x - position.x, 0.0f, target.z - position.z).Normalize();
        headingError = static_cast<float>(SignedYawAngle(travel, toTarget));
        if (AbsF(headingError) > AI_TURN_ANGLE) limit = AI_TURN_LIMIT;
        // The new target is steered at from the next step on.
        if (WaypointReached(position, aiTargetWaypoint)) aiTargetWaypoint = NextWaypointIndex(aiTargetWaypoint);
    }

    // Stuck: standing still too long lifts the car back onto its wheels.
    const bool racing = !gRaceStarting && !gRaceFinished;
    if (speed < AI_STUCK_SPEED && racing) {
        aiStuckTimer += 0.01f * dt;
        if (aiStuckTimer > AI_STUCK_SECONDS) {
            Unstick();
            aiStuckTimer = 0.0f;
        }
    } else {
        aiStuckTimer = 0.0f;
    }

    // Reverse escape: slow too long backs the car out for as long as the timer takes to drain.
    if (speed < AI_SLOW_SPEED && !aiReversing && racing) {
        aiReverseTimer += 0.01f * dt;
        if (aiReverseTimer > AI_SLOW_SECONDS) aiReversing = true;
    }
    if (speed >= AI_SLOW_SPEED && !aiReversing) aiReverseTimer = 0.0f;
    if (aiReversing) {
        limit = AI_REVERSE_LIMIT;
        driveForce = -AI_REVERSE_FORCE * power;
        aiReverseTimer -= AI_REVERSE_DRAIN * dt;
        if (!(aiReverseTimer > 0.0f)) {
            aiReversing = false;
            aiReverseTimer = 0.0f;
        }
    }

    // Drive below the limit, brake above it.
    if (!aiReversing) {
        if (speed < limit) {
            gear = wantedGear;
            const GearBand band = SpeedBand(speed);
            driveForce = band.force * power;
            wantedGear = band.gear;
        } else {
            driveForce = forward ? -AiBrakeForce() : AiBrakeForce();
            gAiSkid += 0.005f * dt;
        }
    }

    // Steering toward the target outside the dead zone; inside it the wheel returns toward straight.
    // The wheel is wound no further than the tyres can use: past that all four slide, their forces
    // cancel about the centre, and the car turns on unchecked whatever the wheel does.
    const float steerLimit = AiSteerLimit(speed);
    if (headingError > AI_STEER_DEAD_ZONE) {
        steer = std::fmin(steer + AI_STEER_RATE * dt, steerLimit);
    } else if (headingError < -AI_STEER_DEAD_ZONE) {
        steer = std::fmax(steer - AI_STEER_RATE * dt, -steerLimit);
    } else {
        if (steer > 0.0f) steer -= AI_STEER_RATE * dt;
        if (steer < 0.0f) steer += AI_STEER_RATE * dt;
    }

    // The shared squeal; each car applies it in turn.
    if (lastRearGrip < 0.75f && speed > 5.4f) gAiSkid += 0.005f * dt;
    else gAiSkid -= 0.005f * dt;
    gAiSkid = Clamp(gAiSkid, 0.0f, 1.0f);

    // Emitters of the slot; the exhaust smoke stays as loaded.
    if (slot >= 0 && slot < CAR_EFFECT_SLOTS) {
        ParticleEmitter& dust = gDustEmitters[slot];
        dust.initialLife = gAiSkid;
        dust.emitting = gAiSkid > 0.5f;
        ParticleEmitter& fire = gExhaustFireEmitters[slot];
        const bool fast = speed > AI_GREEN_FIRE_SPEED;
        fire.colour[0] = fast ? 0.0f : 1.0f;
        fire.colour[1] = 1.0f;
        fire.colour[2] = fast ? 0.0f : 1.0f;
        fire.initialLife = (rpm - IDLE_RPM) * 0.0002f;  // not clamped: below idle no new flame shows
        fire.emitting = true;
    }

    // The countdown holds the car still.
    if (gRaceStarting) {
        driveForce = 0.01f;
        steer = 0.0f;
        body->SetVelocity(neV3::Make(0.0f, 0.0f, 0.0f));
        body->SetAngularMomentum(neV3::Make(0.0f, 0.0f, 0.0f));
    }

    // Once the player has finished the car rolls out straight with almost no braking.
    if (gRaceFinished) {
        const bool rollingForward = RollsForward(body->GetVelocity(), body->GetTransform().rot[0]);
        if (speed >= 1.0f) driveForce = rollingForward ? -1.0f : 1.0f;
        else driveForce = rollingForward ? -std::sqrt(speed) : std::sqrt(speed);
        steer = 0.0f;
    }

    // Laps and progress by the pass rule; no sound, no times and no finish.
    if (WaypointReached(body->GetPos(), nextWaypoint)) {
        if (nextWaypoint == 0) lap += 1;
        progress += 1;
        nextWaypoint = NextWaypointIndex(nextWaypoint);
    }
}
