// The player's car: keys into drive and steering, its sounds, and its laps, place and best lap.
#include "race/player_control.h"

#include <AL/al.h>

#include <cmath>

#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/window_proc.h"
#include "graphics/math.h"
#include "graphics/particles.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/gearbox.h"
#include "race/race_state.h"
#include "race/standings.h"
#include "race/waypoints.h"

float gSpeedometer = 0.0f;
float gThrottleBlend = 0.0f;
float gPlayerSkid = 0.0f;
float gPlayerDriftMeter = 0.0f;
float gDriftScore = 0.0f;
int gPlayerPlace = 0;
RaceClock gBestLapTime = {0, 0, 0.0f};

namespace {

bool IsPlaying(const SoundEffect& effect) {
    ALint state = 0;
    alGetSourcei(effect.sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void RaiseThrottleBlend(float frameStep) {
    if (gThrottleBlend < 1.0f) gThrottleBlend += THROTTLE_BLEND_RATE * frameStep;
    if (gThrottleBlend > 1.0f) gThrottleBlend = 1.0f;
}

void LowerThrottleBlend(float frameStep) {
    if (gThrottleBlend > 0.0f) gThrottleBlend -= THROTTLE_BLEND_RATE * frameStep;
    if (gThrottleBlend < 0.0f) gThrottleBlend = 0.0f;
}

// The brake: full force from speed 1 on, softening toward a standstill so it does not rock the car.
float BrakeForce(float speed, bool forward) {
    const float force = speed >= 1.0f ? BRAKE_FORCE : BRAKE_FORCE * std::sqrt(speed);
    return forward ? -force : force;
}

}  // namespace

double RaceClockValue(const RaceClock& clock) {
    return clock.minutes * 10000.0 + clock.seconds * 100.0 + static_cast<double>(clock.hundredths);
}

void Car::UpdatePlayer(float frameStep) {
    if (!body) return;
    const float dt = frameStep;

    // Speeds.
    const neV3 velocity = body->GetVelocity();
    const neV3 position = body->GetPos();
    gPlayerSpeed = VectorLength(velocity);
    const float speed = velocity.Length();
    gSpeedometer = speed;
    const float power = gCarPower * PLAYER_POWER_FACTOR;
    const bool forward = RollsForward(velocity, body->GetTransform().rot[0]);
    float boost = 1.0f;
    // One reading serves every nitro test of this step.
    const bool nitroPlaying = IsPlaying(gNitroSound);

    // Nitro.
    if (gKeys[VK_SPACE]) {
        if (nitro > 0.0f) {
            nitro -= NITRO_BURN_RATE * dt;
            boost = NITRO_BOOST;
            if (!nitroPlaying) gNitroSound.Play();
        }
        if (nitro <= 0.0f) {
            nitro = 0.0f;
            if (nitroPlaying && gSoundOn) gNitroSound.Stop();
        }
    } else if (nitroPlaying && gSoundOn) {
        gNitroSound.Stop();
    }

    // Engine speed follows the gear in use.
    targetRpm = GearTargetRpm(gear, speed, targetRpm);
    rpm = ApproachRpm(rpm, targetRpm, dt);

    // Engine loop against coast loop, with the blend of the previous step.
    gEngineSounds[0].SetGain(gThrottleBlend);
    gEngineCoastSound.SetGain(1.0f - gThrottleBlend);
    const float pitch = EnginePitch(rpm);
    alSourcef(gEngineSounds[0].sourceId, AL_PITCH, pitch);
    alSourcef(gEngineCoastSound.sourceId, AL_PITCH, pitch);

    // Pedals; UP wins over DOWN. The gear follows the bands one step late, which the gear sound marks.
    auto syncGear = [this]() {
        if (gear == wantedGear) return;
        if (!IsPlaying(gGearSound)) gGearSound.Play();
        gear = wantedGear;
    };
    if (gKeys[VK_UP]) {
        brakeHeld = reverseEngaged = false;
        syncGear();
        RaiseThrottleBlend(dt);
        const GearBand band = SpeedBand(speed);
        driveForce = band.force * power * boost;
        wantedGear = band.gear;
    } else if (gKeys[VK_DOWN]) {
        brakeHeld = true;
        syncGear();
        if (wantedGear == REVERSE_GEAR) RaiseThrottleBlend(dt);
        else LowerThrottleBlend(dt);
        driveForce = BrakeForce(gPlayerSpeed, forward);
        if (reverseEngaged) {
            wantedGear = REVERSE_GEAR;
            // Includes a standstill: a car stopped nose-first against a wall has to be able to back out.
            if (speed <= REVERSE_SPEED_LIMIT) driveForce = -REVERSE_FORCE * power * boost;
            else driveForce += 0.1f * dt;
        } else {
            gPlayerSkid = std::fmax(gPlayerSkid, Clamp((speed - 1.0f) * 0.2f, 0.0f, 1.0f));
        }
    } else {
        // Reverse comes from braking to below speed 1, letting go and pressing DOWN again.
        if (brakeHeld && speed < 1.0f) reverseEngaged = true;
        LowerThrottleBlend(dt);
        driveForce = 0.0f;
    }

    // Steering; LEFT wins over RIGHT.
    if (gKeys[VK_LEFT]) {
        steer = std::fmin(steer + STEER_RATE * dt, STEER_LIMIT);
    } else if (gKeys[VK_RIGHT]) {
        steer = std::fmax(steer - STEER_RATE * dt, -STEER_LIMIT);
    } else {
        steer -= steer * STEER_RETURN * dt;
        if (AbsF(steer) < STEER_DEAD_ANGLE) steer = 0.0f;
    }

    // Tyre squeal.
    gSkidSound.SetPositionVelocity(position.x, position.y, position.z, velocity.x, velocity.y, velocity.z);
    if (lastRearGrip < SQUEAL_GRIP && speed > SQUEAL_SPEED) gPlayerSkid += 0.01f * dt;
    else gPlayerSkid -= 0.0125f * dt;
    gPlayerSkid = Clamp(gPlayerSkid, 0.0f, 1.0f);
    gSkidSound.SetGain(gPlayerSkid);

    // Wind.
    const float wind = Clamp(0.066f * speed - 1.0f, 0.0f, 1.0f);
    if (gSoundOn && IsPlaying(gWindSound)) gWindSound.SetGain(wind);

    // Drift: a long slide of the rear builds the meter, which pays score and nitro above 1.
    if (lastRearGrip < DRIFT_GRIP && speed > DRIFT_SPEED) {
        if (gPlayerDriftMeter < DRIFT_METER_MAX) gPlayerDriftMeter += 0.01f * dt;
    } else if (gPlayerDriftMeter > 0.0f) {
        gPlayerDriftMeter -= 0.02f * dt;
    }
    if (gPlayerDriftMeter > 1.0f) {
        const float pay = (gPlayerDriftMeter - 1.0f) * 0.1f * dt;
        if (nitro < NITRO_FULL) nitro += pay;
        if (nitro > NITRO_FULL) nitro = NITRO_FULL;
        gDriftScore += pay;
    } else {
        gDriftScore = 0.0f;
    }

    // Emitters of the car's slot: dust with the squeal, the flame green while the nitro burns.
    if (slot >= 0 && slot < CAR_EFFECT_SLOTS) {
        ParticleEmitter& dust = gDustEmitters[slot];
        dust.initialLife = gPlayerSkid;
        dust.emitting = gPlayerSkid > 0.01f;
        ParticleEmitter& fire = gExhaustFireEmitters[slot];
        const bool burning = boost > 1.0f;
        fire.colour[0] = burning ? 0.0f : 1.0f;
        fire.colour[1] = 1.0f;
        fire.colour[2] = burning ? 0.0f : 1.0f;
        fire.initialLife = burning ? 1.0f : Clamp((rpm - 4000.0f) * 0.00025f, 0.0f, 1.0f);
        fire.emitting = true;
        ParticleEmitter& smoke = gExhaustSmokeEmitters[slot];
        smoke.initialLife = 1.0f;
        smoke.emitting = true;
    }

    // The countdown holds the car still. Not a zero force: with UP held the car then starts at once.
    if (gRaceStarting) {
        driveForce = COUNTDOWN_CREEP_FORCE;
        steer = 0.0f;
        body->SetVelocity(neV3::Make(0.0f, 0.0f, 0.0f));
        body->SetAngularMomentum(neV3::Make(0.0f, 0.0f, 0.0f));
    }

    // After the finish the car brakes at full left lock.
    if (gRaceFinished) {
        if (gPlayerSpeed >= 1.0f) driveForce = forward ? -BRAKE_FORCE : 1.0f;
        else driveForce = forward ? -BRAKE_FORCE * std::sqrt(gPlayerSpeed) : std::sqrt(gPlayerSpeed);
        steer = STEER_LIMIT;
    }

    // Waypoint pass. The place comes from the standings the display ranked before this step.
    if (WaypointReached(position, nextWaypoint)) {
        const int place = StandingPlace(0);
        if (place > 0) gPlayerPlace = place;
        gWaypointSound.SetPositionVelocity(position.x, position.y, position.z, velocity.x, velocity.y, velocity.z);
        gWaypointSound.Play();
        // A finished race times no more laps: the clocks stand, so a later lap would read 0:00.00.
        if (nextWaypoint == 0 && !gRaceFinished) {
            lap += 1;
            if (RaceClockValue(gLapTime) <= RaceClockValue(gBestLapTime) || lap == 2) gBestLapTime = gLapTime;
            gLapTime = {0, 0, 0.0f};
            if (lap > gRaceLaps) {
                lap = gRaceLaps;
                gRaceFinished = true;
            }
        }
        progress += 1;
        nextWaypoint = NextWaypointIndex(nextWaypoint);
    }
}

void StopRaceSounds() {
    gSkidSound.Stop();
    gEngineCoastSound.Stop();
    for (SoundEffect& engine : gEngineSounds) engine.Stop();
    gWindSound.Stop();
    gNitroSound.Stop();
}

void ResetPlayerControl() {
    gPlayerSpeed = 0.0f;
    gSpeedometer = 0.0f;
    gPlayerSkid = 0.0f;
    gPlayerDriftMeter = 0.0f;
    gDriftScore = 0.0f;
}
