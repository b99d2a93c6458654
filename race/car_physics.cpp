// The car's wheel and tyre model: springs, dampers, tyre grip, drive and drag, once per simulator step.
#include <cmath>

#include "app/frame.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "graphics/math.h"
#include "race/car.h"

namespace {

SoundEffect* const CRASH_SOUNDS[CRASH_BAND_COUNT] = {&gCrashSound0, &gCrashSound1, &gCrashSound2, &gCrashSound3};

neV3 Unit(neV3 v) { return v.Normalize(); }  // the kit's rule: zero for a kit length of 0

float AtLeast(float value, float floor) { return value < floor ? floor : value; }

}  // namespace

void Car::ApplyPhysics(neRigidBodyController* controller) {
    if (!controller || !body) return;
    const neT3 transform = body->GetTransform();
    const neM3& rotation = transform.rot;
    const neV3& centre = transform.pos;
    const neV3 forward = rotation.M[0];
    const neV3 driveDirection = Unit(forward);
    neV3 force = neV3::Make(0.0f, 0.0f, 0.0f);
    neV3 torque = neV3::Make(0.0f, 0.0f, 0.0f);

    // The same for every wheel: the sub-step does not move the body while its forces are gathered.
    const neV3 velocity = body->GetVelocity();
    const float wheelSpeed = VectorLength(velocity);
    const float driveDecay = AbsF(wheelSpeed * wheelSpeed * steer) * DRIVE_DECAY_RATE * gFrameStep;
    const float steerGripLoss = GRIP_STEER_FACTOR * (2.0f * std::sqrt(wheelSpeed)) * AbsF(steer);
    const float frontGripOnGround = AtLeast(1.0f - steerGripLoss, FRONT_GRIP_MIN);
    const float rearGripOnGround = AtLeast(1.0f - steerGripLoss, REAR_GRIP_MIN);

    body->BeginIterateSensor();
    int wheel = 0;
    for (neSensor* sensor = body->GetNextSensor(); sensor && wheel < WHEEL_COUNT;
         sensor = body->GetNextSensor(), ++wheel) {
        const bool front = wheel < 2;
        const float springRate = front ? SPRING_RATE_FRONT : SPRING_RATE_REAR;
        const float depth = sensor->GetDetectDepth();

        float lift = 1.0f - depth;
        if (lift < WHEEL_LIFT_MIN) lift = WHEEL_LIFT_MIN;
        if (lift > WHEEL_LIFT_MAX) lift = WHEEL_LIFT_MAX;
        wheelLift[wheel] = lift;

        // Spin follows the point velocity at the probe's lower end, in the wheel's rolling direction.
        const neV3 probeEnd = rotation * (WHEEL_OFFSETS[wheel] + neV3::Make(0.0f, -1.0f, 0.0f));
        const neV3 rolling = front ? frontWheelHeading : forward;
        const neV3 probeEndVelocity = body->GetVelocityAtPoint(probeEnd);
        const float spinSign =
            AbsF(static_cast<float>(SignedYawAngle(probeEndVelocity, rolling))) < WHEEL_FORWARD_ANGLE ? 1.0f : -1.0f;
        wheelSpin[wheel] -= (rolling * probeEndVelocity.Dot(rolling)).Length() * WHEEL_SPIN_RATE * spinSign * gFrameStep;

        if (depth == 0.0f) continue;  // airborne: no force, no drive, no grip

        const neV3 normal = sensor->GetDetectNormal();
        const neV3 probeDirection = rotation * sensor->GetLineUnitVector();
        const neV3 probeStart = rotation * sensor->GetLinePos();  // relative to the centre
        const neV3 spring = probeDirection * depth * (-springRate) * (-probeDirection.Dot(normal));
        force += spring;
        torque += probeStart.Cross(spring);

        const float compressionSpeed = body->GetVelocityAtPoint(probeStart).Dot(probeDirection);
        const neV3 damper = probeDirection * (-compressionSpeed) * DAMPING_RATE;
        force += damper;
        torque += probeStart.Cross(damper);

        // What is left of the contact's velocity after the parts along the normal and along the
        // rolling direction is the slide across the wheel.
        const neV3 arm = sensor->GetDetectContactPoint() - centre;
        neV3 slideVelocity = body->GetVelocityAtPoint(arm);
        slideVelocity = slideVelocity - normal * slideVelocity.Dot(normal);
        slideVelocity = slideVelocity - rolling * slideVelocity.Dot(rolling);
        const float slide = slideVelocity.Length();
        neV3 tyre = Unit(slideVelocity);
        if (slide > 0.0f && slide < 1.0f) tyre = tyre * (-TYRE_FORCE * std::sqrt(slide));
        else if (slide >= 1.0f) tyre = tyre * (-TYRE_FORCE);
        tyre.y = 0.0f;

        if (driveForce > 1.0f) {
            driveForce -= driveDecay;
            if (driveForce < 0.0f) driveForce = 0.0f;
        }

        // Written only while a wheel is on the ground; the last values stay while the car flies.
        frontGrip = frontGripOnGround;
        rearGrip = rearGripOnGround;
        lastRearGrip = rearGrip;

        if (slot == 0) tyre = tyre * (front ? frontGrip : rearGrip);
        force += tyre;
        torque += arm.Cross(tyre);

        if (!front) {
            const neV3 drive = driveDirection * driveForce;
            force += drive;
            torque += arm.Cross(drive);
        }
    }

    const float speed = velocity.Length();
    const neV3 motionDirection = Unit(velocity);
    if (speed >= CREEP_SPEED) {
        force += motionDirection * (-AIR_DRAG * speed * speed);
        force += motionDirection * (-ROLLING_DRAG * speed);
    } else {
        force += motionDirection * (-CREEP_DRAG * speed * speed);
    }
    controller->SetControllerForce(force);
    controller->SetControllerTorque(torque);

    if (slot == 0) {
        const float angularMomentum = VectorLength(body->GetAngularMomentum());
        for (int band = 0; band < CRASH_BAND_COUNT; ++band) {
            if (!(crashCooldown > CRASH_COOLDOWN_MIN)) break;
            if (!(angularMomentum > CRASH_BANDS[band] && angularMomentum <= CRASH_BANDS[band + 1])) continue;
            crashCooldown = 0.0f;
            const neV3 at = body->GetPos();
            CRASH_SOUNDS[band]->SetPositionVelocity(at.x, at.y, at.z, velocity.x, velocity.y, velocity.z);
            if (gSoundOn) CRASH_SOUNDS[band]->Play();
        }
    }
    crashCooldown += CRASH_COOLDOWN_RATE * gFrameStep;
}
