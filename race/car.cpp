// The race cars, their physics bodies and the routing of the kit's force requests to them.
#include "race/car.h"

#include "app/frame.h"
#include "graphics/math.h"

// Builds a car's rigid body from two boxes, four downward line sensors and a controller shared by
// the cars. The body's user data holds the Car's address, and the controller callback uses it to
// route a force request to that car's ApplyPhysics. A Car must therefore stay at its address while
// its body lives. Unstick does nothing until CreateBody has succeeded.
const neV3 WHEEL_OFFSETS[WHEEL_COUNT] = {
    {2.0f, 0.0f, 1.25f, 0.0f},
    {2.0f, 0.0f, -1.25f, 0.0f},
    {-2.0f, 0.0f, 1.25f, 0.0f},
    {-2.0f, 0.0f, -1.25f, 0.0f},
};

Car gCars[RACE_CAR_COUNT];
CarControllerCallback gCarController;

// Only the first gBodyListCount entries are in use.
uintptr_t gBodyList[BODY_LIST_CAPACITY];
int gBodyListCount = 0;

namespace {
const neV3 ZERO = {0.0f, 0.0f, 0.0f, 0.0f};
}

Car::Car()
    : body(nullptr), slot(-1), driveForce(0.0f), targetRpm(0.0f), rpm(0.0f), steer(0.0f),
      lastRearGrip(0.0f), aiTargetWaypoint(0), model(0), aiReverseTimer(0.0f), aiStuckTimer(0.0f),
      aiReversing(false), reverseEngaged(false), brakeHeld(false), nitro(NITRO_FULL), wantedGear(0),
      gear(0), crashCooldown(0.0f), lap(0), nextWaypoint(0), progress(0), rearGrip(0.0f),
      frontGrip(0.0f), frontWheelHeading(ZERO) {
    for (int i = 0; i < WHEEL_COUNT; ++i) {
        wheelLift[i] = 0.0f;
        wheelSpin[i] = 0.0f;
    }
    for (neV3& column : startRotation.M) column = ZERO;
}

Car::~Car() {}

// Can be called again for a new simulator. If any part cannot be made, the half-built body is
// freed and body stays null.
bool Car::CreateBody(neSimulator* simulator, const neV3& position) {
    body = nullptr;  // never left pointing into an earlier world
    if (!simulator) return false;
    neRigidBody* made = simulator->CreateRigidBody();
    if (!made) return false;
    made->CollideConnected(true);

    neGeometry* lower = made->AddGeometry();
    neGeometry* cabin = made->AddGeometry();
    bool complete = lower && cabin;
    if (complete) {
        neT3 place;
        place.SetIdentity();
        lower->SetBoxSize(6.0f, 1.0f, 2.6f);
        place.pos.Set(0.0f, 0.3f, 0.0f);
        lower->SetTransform(place);
        cabin->SetBoxSize(2.5f, 0.6f, 2.6f);
        place.pos.Set(-0.6f, 1.1f, 0.0f);
        cabin->SetTransform(place);
    }
    for (int i = 0; complete && i < WHEEL_COUNT; ++i) {
        neSensor* sensor = made->AddSensor();
        if (!sensor) complete = false;
        else sensor->SetLineSensor(WHEEL_OFFSETS[i], neV3::Make(0.0f, -1.0f, 0.0f));
    }
    if (complete && !made->AddController(&gCarController, 0)) complete = false;
    if (!complete) {
        simulator->FreeRigidBody(made);
        return false;
    }
    made->UpdateBoundingInfo();
    // The cabin's sizes, not the lower box's: the car turns as a cube of side 2.6.
    made->SetInertiaTensor(neBoxInertiaTensor(2.5f, 0.6f, 2.6f, CAR_MASS));
    made->SetMass(CAR_MASS);
    made->SetUserData(reinterpret_cast<uintptr_t>(this));
    body = made;
    body->SetPos(position);
    nitro = NITRO_FULL;
    return true;
}

// Puts a nearly still car back to its start rotation, slightly raised so that it has room to
// settle, and cuts the drive force.
void Car::Unstick() {
    if (!body) return;
    float speed = VectorLength(body->GetVelocity());
    // Written as negated comparisons so that a NaN speed or frame step also leaves the car alone.
    if (!(speed < UNSTICK_MAX_SPEED) || !(gFrameStep < UNSTICK_MAX_FRAME_STEP)) return;
    body->SetRotation(startRotation);
    neV3 position = body->GetPos();
    position.y += UNSTICK_LIFT;
    body->SetPos(position);
    driveForce = 0.0f;
}

void CarControllerCallback::RigidBodyControllerCallback(neRigidBodyController* controller) {
    if (!controller) return;
    neRigidBody* body = controller->GetRigidBody();
    if (!body) return;
    Car* car = reinterpret_cast<Car*>(body->GetUserData());
    // A body with user data 0 belongs to no car and gets no forces here.
    if (car) car->ApplyPhysics(controller);
}

// The first three arguments are ignored. A full list refuses the value and stays as it was.
bool AppendBodyToList(int, int, int, uintptr_t value) {
    if (gBodyListCount < 0 || gBodyListCount >= BODY_LIST_CAPACITY) return false;
    gBodyList[gBodyListCount++] = value;
    return true;
}
