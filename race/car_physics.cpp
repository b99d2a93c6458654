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

}  // namespace

void Car::ApplyPhysics(neRigidBodyController* controller) {
    if (!controller || !body) return;
    const neT3 transform = body->GetTransform();
    const neM3& r = transform.rot;
    const neV3& p = transform.pos;
    const neV3 forward = r.M[0];
    neV3 force = neV3::Make(0.0f, 0.0f, 0.0f);
    neV3 torque = neV3::Make(0.0f, 0.0f, 0.0f);

    body->BeginIterateSensor();
    int wheel = 0;
    for (neSensor* sensor = body->GetNextSensor(); sensor && wheel < WHEEL_COUNT;
         sensor = body->GetNextSensor(), ++wheel) {
        const bool front = wheel < 2;
        const float k = front ? SPRING_RATE_FRONT : SPRING_RATE_REAR;
        const float d = sensor->GetDetectDepth();

        float lift = 1.0f - d;
        if (lift < WHEEL_LIFT_MIN) lift = WHEEL_LIFT_MIN;
        if (lift > WHEEL_LIFT_MAX) lift = WHEEL_LIFT_MAX;
        wheelLift[wheel] = lift;

        // Spin follows the point velocity at the probe's lower end, in the wheel's rolling direction.
        const neV3 probeEnd = r * (WHEEL_OFFSETS[wheel] + neV3::Make(0.0f, -1.0f, 0.0f));
        const neV3 h = front ? frontWheelHeading : forward;
        const neV3 w = body->GetVelocityAtPoint(probeEnd);
        const float sign = AbsF(static_cast<float>(SignedYawAngle(w, h))) < WHEEL_FORWARD_ANGLE ? 1.0f : -1.0f;
        wheelSpin[wheel] -= (h * w.Dot(h)).Length() * WHEEL_SPIN_RATE * sign * gFrameStep;

        if (d == 0.0f) continue;  // airborne: no force, no drive, no grip

        const neV3 n = sensor->GetDetectNormal();
        const neV3 u = r * sensor->GetLineUnitVector();
        const neV3 a = r * sensor->GetLinePos();  // probe start relative to the centre
        const neV3 spring = u * d * (-k) * (-u.Dot(n));
        force += spring;
        torque += a.Cross(spring);

        const float along = body->GetVelocityAtPoint(a).Dot(u);
        const neV3 damper = u * (-along) * DAMPING_RATE;
        force += damper;
        torque += a.Cross(damper);

        // What is left of the contact's velocity after the parts along the normal and along the
        // rolling direction is the slide across the wheel.
        const neV3 cp = sensor->GetDetectContactPoint();
        const neV3 arm = cp - p;
        neV3 q = body->GetVelocityAtPoint(arm);
        q = q - n * q.Dot(n);
        q = q - h * q.Dot(h);
        const float slide = q.Length();
        neV3 tyre = Unit(q);
        if (slide > 0.0f && slide < 1.0f) tyre = tyre * (-TYRE_FORCE * std::sqrt(slide));
        else if (slide >= 1.0f) tyre = tyre * (-TYRE_FORCE);
        tyre.y = 0.0f;

        const float speed = VectorLength(body->GetVelocity());
        if (driveForce > 1.0f) {
            driveForce -= AbsF(speed * speed * steer) * DRIVE_DECAY_RATE * gFrameStep;
            if (driveForce < 0.0f) driveForce = 0.0f;
        }

        const float g = GRIP_STEER_FACTOR * (2.0f * std::sqrt(speed)) * AbsF(steer);
        frontGrip = 1.0f - g;
        if (frontGrip < FRONT_GRIP_MIN) frontGrip = FRONT_GRIP_MIN;
        rearGrip = 1.0f - g;
        if (rearGrip < REAR_GRIP_MIN) rearGrip = REAR_GRIP_MIN;
        lastRearGrip = rearGrip;

        if (slot == 0) tyre = tyre * (front ? frontGrip : rearGrip);
        force += tyre;
        torque += arm.Cross(tyre);

        if (!front) {
            const neV3 drive = Unit(forward) * driveForce;
            force += drive;
            torque += arm.Cross(drive);
        }
    }

    const neV3 v = body->GetVelocity();
    const float s = v.Length();
    const neV3 e = Unit(v);
    if (s >= CREEP_SPEED) {
        force += e * (-AIR_DRAG * s * s);
        force += e * (-ROLLING_DRAG * s);
    } else {
        force += e * (-CREEP_DRAG * s * s);
    }
    controller->SetControllerForce(force);
    controller->SetControllerTorque(torque);

    if (slot == 0) {
        const float m = VectorLength(body->GetAngularMomentum());
        for (int band = 0; band < CRASH_BAND_COUNT; ++band) {
            if (!(crashCooldown > CRASH_COOLDOWN_MIN)) break;
            if (!(m > CRASH_BANDS[band] && m <= CRASH_BANDS[band + 1])) continue;
            crashCooldown = 0.0f;
            const neV3 at = body->GetPos();
            CRASH_SOUNDS[band]->SetPositionVelocity(at.x, at.y, at.z, v.x, v.y, v.z);
            if (gSoundOn) CRASH_SOUNDS[band]->Play();
        }
    }
    crashCooldown += CRASH_COOLDOWN_RATE * gFrameStep;
}
