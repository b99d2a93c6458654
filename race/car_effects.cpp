// The cars' particle effects: wheel dust and exhaust smoke and flame.
#include "race/car_effects.h"

#include "app/frame.h"
#include "graphics/math.h"
#include "graphics/particles.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "race/car.h"
#include "race/race_state.h"

// Turns each car's body transform and velocity into world-space emission points and base
// velocities, then advances and draws its dust, flame and smoke emitters with them. Points are
// built in body space first; EffectPointsOf carries them into the world, and
// UpdateAndDrawCarEffects hands the result to the emitters of the same slot.
const PipeEnds PIPE_ENDS[CAR_BODY_SHAPES] = {
    {-3.1f, -0.32f, 0.62f},  {-3.18f, -0.285f, 0.73f}, {-3.125f, -0.33f, 0.72f},
    {-3.08f, -0.3f, 0.72f},  {-3.1f, -0.33f, 0.68f},   {-3.05f, -0.3f, 0.85f},
};

namespace {

// The kit's normalisation: a vector shorter than its smallest length becomes zero.
neV3 UnitOrZero(neV3 v) { return v.Normalize(); }

neV3 Scaled(const neV3& v, float factor) { return neV3::Make(v.x * factor, v.y * factor, v.z * factor); }

neV3 ToWorld(const Matrix4& world, const neV3& point) {
    const Vector3 w = world.TransformPoint(point.x, point.y, point.z);
    return neV3::Make(w.x, w.y, w.z);
}

}  // namespace

neV3 DustBodyPoint(const float lift[4], int k) {
    switch (k) {
        case 0: return neV3::Make(DUST_POINT_X, -lift[0], -DUST_POINT_SIDE);
        case 1: return neV3::Make(DUST_POINT_X, -lift[1], DUST_POINT_SIDE);
        case 2: return neV3::Make(-DUST_POINT_X, -lift[2], DUST_POINT_SIDE);
        default: return neV3::Make(-DUST_POINT_X, -lift[3], -DUST_POINT_SIDE);
    }
}

neV3 PipeBodyPoint(int model, int pipe) {
    // The C++ remainder keeps the sign of a negative model, so the shape count is added and the
    // sum reduced again: model -1 gives -1, then 5; model 7 gives 1.
    const PipeEnds& ends = PIPE_ENDS[((model % CAR_BODY_SHAPES) + CAR_BODY_SHAPES) % CAR_BODY_SHAPES];
    return neV3::Make(ends.x, ends.y, pipe == 0 ? -ends.side : ends.side);
}

CarEffectPoints EffectPointsOf(const Car& car, const neT3& transform, const neV3& velocity) {
    const neM3& r = transform.rot;
    const neV3& p = transform.pos;
    // The body axes r[0] to r[2] stand as columns and the position as the fourth, so a point's
    // body x runs along r[0], the car's forward axis.
    const Matrix4 world(r[0].x, r[1].x, r[2].x, p.x,
                        r[0].y, r[1].y, r[2].y, p.y,
                        r[0].z, r[1].z, r[2].z, p.z,
                        0.0f, 0.0f, 0.0f, 1.0f);
    CarEffectPoints points;
    for (int k = 0; k < DUST_POINT_COUNT; ++k) points.dust[k] = ToWorld(world, DustBodyPoint(car.wheelLift, k));
    for (int pipe = 0; pipe < PIPE_COUNT; ++pipe) points.pipes[pipe] = ToWorld(world, PipeBodyPoint(car.model, pipe));
    // Only the direction of motion counts, not its speed: a velocity of (30, 0, 40) becomes (-60,
    // 0, -80).
    points.dustVelocity = Scaled(UnitOrZero(Scaled(velocity, -1.0f)), DUST_BASE_SPEED);
    points.exhaustVelocity = Scaled(UnitOrZero(r[0]), -EXHAUST_BASE_SPEED);
    return points;
}

void UpdateAndDrawCarEffects() {
    const GLuint smoke = gTgaTextures[SMOKE_TEXTURE].BindName();
    const GLuint fire = gTgaTextures[FIRE_TEXTURE].BindName();
    const neV3 eye = gCameraEye;
    for (int slot = 0; slot < RACE_CAR_COUNT && slot < CAR_EFFECT_SLOTS; ++slot) {
        Car& car = gCars[slot];
        // The body is null outside a race, and the transform and velocity are read through it
        // below.
        if (!car.body) continue;
        const CarEffectPoints points = EffectPointsOf(car, car.body->GetTransform(), car.body->GetVelocity());

        ParticleEmitter& dust = gDustEmitters[slot];
        // Stepped once per frame, outside the draw loop, because the four points share this one
        // emitter. The step also runs while the race is starting, when the dust is not drawn.
        dust.Update(gFrameStep, points.dustVelocity.x, points.dustVelocity.y, points.dustVelocity.z);
        if (!gRaceStarting)
            for (const neV3& at : points.dust) dust.Draw(at.x, at.y, at.z, eye.x, eye.y, eye.z, smoke);

        ParticleEmitter& flame = gExhaustFireEmitters[slot];
        ParticleEmitter& fumes = gExhaustSmokeEmitters[slot];
        const neV3& out = points.exhaustVelocity;
        flame.Update(gFrameStep, out.x, out.y, out.z);
        fumes.Update(gFrameStep, out.x, out.y, out.z);
        for (const neV3& at : points.pipes) {
            fumes.Draw(at.x, at.y, at.z, eye.x, eye.y, eye.z, smoke);
            flame.Draw(at.x, at.y, at.z, eye.x, eye.y, eye.z, fire);
        }
    }
}
