// Loading the pedestrians' body-part models.
#include "race/pedestrian_models.h"

#include "graphics/mesh_model.h"

// Keeps one table of models filled from a fixed list of files; a ragdoll part finds its model
// through the index table, so part 4 draws model 6.
const char* const ZOMBIE_MODEL_FILES[ZOMBIE_MODEL_COUNT] = {
    "base/zombies/1/body.ms3d",          "base/zombies/1/head.ms3d",
    "base/zombies/1/right_arm.ms3d",     "base/zombies/1/left_arm.ms3d",
    "base/zombies/1/right_forearm.ms3d", "base/zombies/1/left_forearm.ms3d",
    "base/zombies/1/right_thigh.ms3d",   "base/zombies/1/left_thigh.ms3d",
    "base/zombies/1/right_leg.ms3d",     "base/zombies/1/left_leg.ms3d",
};

const int ZOMBIE_PART_MODEL[ZOMBIE_PART_COUNT] = {0, 1, 2, 3, 6, 7, 8, 9};

MeshModel* gZombiePartModels[ZOMBIE_MODEL_COUNT] = {};

void LoadZombieModels() {
    // Without this a second load would overwrite the pointers and leak the earlier models.
    FreeZombieModels();
    for (int i = 0; i < ZOMBIE_MODEL_COUNT; ++i) {
        Ms3dModel* model = new Ms3dModel();
        model->Load(ZOMBIE_MODEL_FILES[i]);
        model->CreateMaterialTextures();
        gZombiePartModels[i] = model;
    }
}

void FreeZombieModels() {
    // The reference clears the array's own slot, so a repeated call deletes only null.
    for (MeshModel*& model : gZombiePartModels) {
        delete model;
        model = nullptr;
    }
}
