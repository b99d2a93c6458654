// The car models and the rating and axle table that every race and the garage share.
#pragma once

class Ms3dModel;

constexpr int CAR_MODEL_COUNT = 18;  // car model m lives in folder m + 1 under base/cars
constexpr float WHEEL_AXLE_SCALE = 0.77f / 1.67f;  // drawn wheel x = axle value times this

// One row of the car table; all ratings are 0..1.
struct CarSpec {
    float power;       // the garage adds the bought packages; the result scales the engine force
    float speed;       // shown in the garage and the tuning screen
    float suspension;  // shown in the garage and the tuning screen
    float frontAxle;   // front wheels drawn at x = frontAxle x WHEEL_AXLE_SCALE
    float rearAxle;    // rear wheels drawn at x = -rearAxle x WHEEL_AXLE_SCALE
};

// The body and wheel model of one car, owned here and kept for the whole run.
struct CarModelPair {
    Ms3dModel* body;   // car.ms3d of the car's folder
    Ms3dModel* wheel;  // wheel.ms3d of the car's folder
};

extern CarSpec gCarSpecs[CAR_MODEL_COUNT];        // filled by InitCarSpecs, fixed afterwards
extern CarModelPair gCarModels[CAR_MODEL_COUNT];  // null until LoadCarModels
// The ratings of the player's car with its bought packages, set by the garage and the race choice.
extern float gCarPower;  // scales the engine force of the player's and the computer cars alike
extern float gCarSpeed;
extern float gCarSuspension;

// "base/cars/<folder>/<file>".
void CarFilePath(int folder, const char* file, char* path, int capacity);
// Loads the 36 models with their textures, car 1 body, car 1 wheel, car 2 body and so on. A file
// that is missing or refused leaves its model empty; models of an earlier call are freed first.
void LoadCarModels();
// Writes the fixed table of ratings and axles.
void InitCarSpecs();
