// The three computer drivers: steering along the waypoint ring, speed limit, gearbox, getting unstuck.
#pragma once

constexpr float AI_POWER_FACTOR = 1.3f;        // on the player's gCarPower, not the car's own rating
constexpr float AI_CRUISE_LIMIT = 30.0f;       // speed limit on the way to a target ahead
constexpr float AI_TURN_LIMIT = 4.0f;          // speed limit while the target lies off the heading
constexpr float AI_TURN_ANGLE = 0.5f;          // radians off the direction of travel for the turn limit
constexpr float AI_STEER_DEAD_ZONE = 0.1f;     // radians
constexpr float AI_STEER_RATE = 0.02f;
constexpr float AI_STEER_LIMIT = 0.7f;
// Steer x speed^2 of the tightest turn the tyres can hold: four tyres of 150 push a car of 100 at
// most 6 across, a turn of radius speed^2 / 6, which the wheelbase of 4 follows at 4 / radius.
constexpr float AI_GRIP_STEER = 24.0f;
constexpr float AI_STUCK_SPEED = 0.3f;
constexpr float AI_STUCK_SECONDS = 4.5f;       // this long below the stuck speed calls Car::Unstick
constexpr float AI_SLOW_SPEED = 1.5f;
constexpr float AI_SLOW_SECONDS = 3.0f;        // this long below the slow speed starts a reverse escape
constexpr float AI_REVERSE_DRAIN = 0.02f;      // per frame step: an escape lasts about 1.5 s
constexpr float AI_REVERSE_FORCE = 160.0f;     // before the power factor
constexpr float AI_REVERSE_LIMIT = -30.0f;
constexpr float AI_FRONT_WHEEL_SPIN = 1.0995574f;  // extra turn of the front-right wheel
constexpr float AI_GREEN_FIRE_SPEED = 17.0f;   // above it the exhaust fire turns green

extern float gAiSkid;  // 0..1: one squeal value shared by the three computer cars; never reset

// The braking force of the computer cars: (gCarPower x 1.5 + 0.5) x 120.
float AiBrakeForce();
// The most steer the computer driver winds on at a speed: what the tyres can use, at most the lock.
float AiSteerLimit(float speed);
