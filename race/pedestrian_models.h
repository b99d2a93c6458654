// The pedestrians' body-part models: the ten files in the order they are loaded, and which of
// them each part of the ragdoll draws.
#pragma once

#include "race/pedestrians.h"

class MeshModel;

constexpr int ZOMBIE_MODEL_COUNT = 10;

// "base/zombies/1/body.ms3d" .. "left_leg.ms3d", in load order; the two forearms (4 and 5) are
// loaded and never drawn.
extern const char* const ZOMBIE_MODEL_FILES[ZOMBIE_MODEL_COUNT];
// The load index of the model each part draws: the thighs and lower legs skip the forearms.
extern const int ZOMBIE_PART_MODEL[ZOMBIE_PART_COUNT];

extern MeshModel* gZombiePartModels[ZOMBIE_MODEL_COUNT];  // in load order; null until loaded

// Loads the ten models with their material textures, freeing a set loaded before. A file that
// does not load leaves an empty model, which draws nothing.
void LoadZombieModels();
void FreeZombieModels();
