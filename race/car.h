// The four race cars: their state, their physics body and the wheel and tyre force model.
#pragma once

#include <cstdint>

#include "physics/tokamak.h"

constexpr int RACE_CAR_COUNT = 4;
constexpr int WHEEL_COUNT = 4;

constexpr float CAR_MASS = 100.0f;
constexpr float NITRO_FULL = 100.0f;
constexpr float UNSTICK_MAX_SPEED = 0.2f;
constexpr float UNSTICK_MAX_FRAME_STEP = 9.5f;
constexpr float UNSTICK_LIFT = 2.0f;

// Wheel and tyre model.
constexpr float SPRING_RATE_FRONT = 1000.0f;
constexpr float SPRING_RATE_REAR = 1200.0f;
constexpr float DAMPING_RATE = 150.0f;
constexpr float WHEEL_LIFT_MIN = 0.7f;
constexpr float WHEEL_LIFT_MAX = 0.9f;
constexpr float WHEEL_SPIN_RATE = 0.7853982f;     // degrees per unit of rolling speed and frame step
constexpr float WHEEL_FORWARD_ANGLE = 1.570796f;  // heading gap below which a wheel rolls forward
constexpr float TYRE_FORCE = 150.0f;
constexpr float DRIVE_DECAY_RATE = 0.005f;
constexpr float GRIP_STEER_FACTOR = 0.18f;
constexpr float FRONT_GRIP_MIN = 0.6f;
constexpr float REAR_GRIP_MIN = 0.35f;
constexpr float AIR_DRAG = 0.05f;
constexpr float ROLLING_DRAG = 1.5f;
constexpr float CREEP_DRAG = 100.0f;
constexpr float CREEP_SPEED = 1.0f;
constexpr int CRASH_BAND_COUNT = 4;
constexpr float CRASH_BANDS[CRASH_BAND_COUNT + 1] = {600.0f, 1100.0f, 1400.0f, 2000.0f, 30000.0f};
constexpr float CRASH_COOLDOWN_MIN = 1.0f;
constexpr float CRASH_COOLDOWN_RATE = 0.01f;

// Body-space start points of the wheel probes (+x forward, +y up, +z right), in wheel order:
// front right, front left, rear right, rear left. Each probe runs one unit down.
extern const neV3 WHEEL_OFFSETS[WHEEL_COUNT];

class Car {
public:
    Car();
    virtual ~Car();  // the body belongs to the physics world

    // Builds the car's body in the simulator at the position and refills the nitro. False, with
    // body left null, when the simulator refuses a part of it.
    bool CreateBody(neSimulator* simulator, const neV3& position);
    // Turns a nearly standing car back to its start rotation and lifts it.
    void Unstick();
    // The force model, once per simulator step, through the controller callback.
    void ApplyPhysics(neRigidBodyController* controller);
    // The drivers, once per race step.
    void UpdatePlayer(float frameStep);
    void UpdateAI(float frameStep);

    neRigidBody* body;         // in the current physics world; null outside a race
    float wheelLift[WHEEL_COUNT];  // probe start to ground, 0.7..0.9
    int32_t slot;              // index in gCars, 0 the player; -1 outside a race set-up
    float driveForce;          // along the body's forward axis at each grounded rear wheel
    float targetRpm;
    float rpm;
    float steer;               // front-wheel angle, -0.7..0.7, positive turns left
    float lastRearGrip;        // rearGrip of the last step with a wheel on the ground
    float wheelSpin[WHEEL_COUNT];  // degrees about the axle
    int32_t aiTargetWaypoint;
    int32_t model;             // car model 0..17
    float aiReverseTimer;
    float aiStuckTimer;
    bool aiReversing;
    neM3 startRotation;        // body rotation right after the body was made
    bool reverseEngaged;
    bool brakeHeld;
    float nitro;               // 0..NITRO_FULL
    int32_t wantedGear;
    int32_t gear;
    float crashCooldown;       // time since the last crash sound
    int32_t lap;
    int32_t nextWaypoint;
    int32_t progress;          // waypoints passed since the start
    float rearGrip;
    float frontGrip;
    neV3 frontWheelHeading;    // world direction in which the steered wheels roll
};

extern Car gCars[RACE_CAR_COUNT];  // the four race cars, index = slot

// Routes the kit's force requests to the car whose address the body's user data holds.
class CarControllerCallback : public neRigidBodyControllerCallback {
public:
    void RigidBodyControllerCallback(neRigidBodyController* controller) override;
};

extern CarControllerCallback gCarController;  // the controller callback of every car body

constexpr int BODY_LIST_CAPACITY = 64;
extern uintptr_t gBodyList[BODY_LIST_CAPACITY];  // values stored by AppendBodyToList; nothing reads them
extern int gBodyListCount;

// Stores value at the end of gBodyList; false, storing nothing, when the list is full.
bool AppendBodyToList(int unused0, int unused1, int unused2, uintptr_t value);
