// The car models and the rating and axle table that every race and the garage share.
#include "race/car_assets.h"

#include <cstdio>

#include "frontend/data_files.h"
#include "graphics/mesh_model.h"

static_assert(CAR_MODEL_COUNT == CAR_COUNT, "the career's cars are the car models");

CarSpec gCarSpecs[CAR_MODEL_COUNT];
CarModelPair gCarModels[CAR_MODEL_COUNT];
float gCarPower = 0.0f;
float gCarSpeed = 0.0f;
float gCarSuspension = 0.0f;

namespace {

// Six body shapes in three trims: the axle pair repeats every six models, the ratings rise unevenly.
const CarSpec CAR_SPEC_TABLE[CAR_MODEL_COUNT] = {
    {0.50f, 0.52f, 0.53f, 3.62f, 4.30f},  {0.52f, 0.54f, 0.55f, 4.14f, 4.255f},
    {0.53f, 0.55f, 0.53f, 4.17f, 4.20f},  {0.55f, 0.52f, 0.55f, 4.15f, 4.39f},
    {0.54f, 0.57f, 0.54f, 4.00f, 4.18f},  {0.56f, 0.54f, 0.58f, 4.14f, 4.125f},
    {0.57f, 0.55f, 0.60f, 3.62f, 4.30f},  {0.59f, 0.60f, 0.58f, 4.14f, 4.255f},
    {0.62f, 0.58f, 0.64f, 4.17f, 4.20f},  {0.63f, 0.60f, 0.63f, 4.15f, 4.39f},
    {0.67f, 0.64f, 0.63f, 4.00f, 4.18f},  {0.66f, 0.67f, 0.68f, 4.14f, 4.125f},
    {0.68f, 0.70f, 0.67f, 3.62f, 4.30f},  {0.72f, 0.69f, 0.70f, 4.14f, 4.255f},
    {0.71f, 0.71f, 0.72f, 4.17f, 4.20f},  {0.73f, 0.76f, 0.72f, 4.15f, 4.39f},
    {0.76f, 0.72f, 0.71f, 4.00f, 4.18f},  {0.75f, 0.74f, 0.76f, 4.14f, 4.125f},
};

Ms3dModel* LoadCarModel(int folder, const char* file) {
    char path[64];
    CarFilePath(folder, file, path, sizeof path);
    Ms3dModel* model = new Ms3dModel();
    model->Load(path);  // a missing file leaves the model empty: that car draws without it
    model->CreateMaterialTextures();
    return model;
}

}  // namespace

void CarFilePath(int folder, const char* file, char* path, int capacity) {
    std::snprintf(path, static_cast<size_t>(capacity), "base/cars/%d/%s", folder, file);
}

void LoadCarModels() {
    for (int m = 0; m < CAR_MODEL_COUNT; ++m) {
        CarModelPair& pair = gCarModels[m];
        delete pair.body;
        delete pair.wheel;
        pair.body = LoadCarModel(m + 1, "car.ms3d");
        pair.wheel = LoadCarModel(m + 1, "wheel.ms3d");
    }
}

void InitCarSpecs() {
    for (int m = 0; m < CAR_MODEL_COUNT; ++m) gCarSpecs[m] = CAR_SPEC_TABLE[m];
}
