// The pedestrians' ten body-part models, each in its part's own frame around the part's physics box
// (+y up the limb, the hand or foot at -y, the front toward +z), and where their texture lies.
#pragma once

#include <string>

#include "tools/world/car_builder.h"
#include "tools/world/mesh_builder.h"

constexpr int PEDESTRIAN_MODEL_COUNT = 10;

// The model files in the game's load order, relative to the base folder: body, head, right and left
// arm, right and left forearm, right and left thigh, right and left lower leg.
extern const char* const PEDESTRIAN_MODEL_NAMES[PEDESTRIAN_MODEL_COUNT];
// "base/zombies/1/zombie.bmp", the one texture of every part.
extern const char* const PEDESTRIAN_TEXTURE;
constexpr int PEDESTRIAN_TEXTURE_SIZE = 128;

// Where each kind of surface lies in the texture, in OpenGL texture coordinates (t up).
constexpr UvRect PEDESTRIAN_UV_SKIN = {0.0f, 0.75f, 0.25f, 1.0f};
constexpr UvRect PEDESTRIAN_UV_FACE = {0.25f, 0.75f, 0.5f, 1.0f};
constexpr UvRect PEDESTRIAN_UV_HAIR = {0.5f, 0.75f, 0.75f, 1.0f};
constexpr UvRect PEDESTRIAN_UV_SHOE = {0.75f, 0.75f, 1.0f, 1.0f};
constexpr UvRect PEDESTRIAN_UV_SHIRT = {0.0f, 0.375f, 0.5f, 0.75f};
constexpr UvRect PEDESTRIAN_UV_SHIRT_FRONT = {0.5f, 0.375f, 1.0f, 0.75f};
constexpr UvRect PEDESTRIAN_UV_TROUSERS = {0.0f, 0.0f, 0.5f, 0.375f};
constexpr UvRect PEDESTRIAN_UV_TROUSERS_TORN = {0.5f, 0.0f, 1.0f, 0.375f};

// Model index as in PEDESTRIAN_MODEL_NAMES.
void BuildPedestrianPart(int model, MeshBuilder& mesh);
