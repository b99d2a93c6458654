// The cars' particle effects: wheel dust at the four contact points, smoke and flame at the two
// exhaust pipes, each emitter advanced once per race frame and drawn at its car's points.
#pragma once

#include "physics/ne_math.h"

class Car;

constexpr int DUST_POINT_COUNT = 4;
constexpr int PIPE_COUNT = 2;
constexpr int CAR_BODY_SHAPES = 6;            // body shape = car model mod 6
constexpr float DUST_POINT_X = 2.0f;          // front dust points at +x, rear ones at -x
constexpr float DUST_POINT_SIDE = 1.1f;
constexpr float DUST_BASE_SPEED = 100.0f;     // against the car's motion
constexpr float EXHAUST_BASE_SPEED = 120.0f;  // out of the rear of the car
constexpr int SMOKE_TEXTURE = 4;  // entries of gTgaTextures: the dust and smoke puff, the flame
constexpr int FIRE_TEXTURE = 5;

// Exhaust pipe ends of one body shape: the first pipe at (x, y, -side), the second at (x, y, side).
struct PipeEnds {
    float x, y, side;
};
extern const PipeEnds PIPE_ENDS[CAR_BODY_SHAPES];

// Where one car's effects stand in the world this frame and the base velocities they are given.
struct CarEffectPoints {
    neV3 dust[DUST_POINT_COUNT];  // the wheels' contact points, in the order the dust is drawn
    neV3 pipes[PIPE_COUNT];
    neV3 dustVelocity;            // DUST_BASE_SPEED against the motion; zero at rest
    neV3 exhaustVelocity;         // EXHAUST_BASE_SPEED out of the rear, whatever the speed
};

// Body-space dust point k (0..3) for wheel lifts lift[0..3]: under the front right wheel's side at
// -lift[0] first, as the table of points has it.
neV3 DustBodyPoint(const float lift[4], int k);
// Body-space end of pipe 0 or 1 of a car model (any int; the shape is the model mod 6).
neV3 PipeBodyPoint(int model, int pipe);
// A car's effect points for its body transform and velocity.
CarEffectPoints EffectPointsOf(const Car& car, const neT3& transform, const neV3& velocity);

// Once per race frame, after the sky box with fog and culling on and no program in use: for each car
// slot, dust, fire and smoke advanced by gFrameStep; the dust drawn at the four points (not while the
// race is starting), smoke then fire at each pipe.
void UpdateAndDrawCarEffects();
