// The garage behind the menus: a workshop round the selected car, and its lamps.
#pragma once

#include <string>

#include "tools/world/mesh_builder.h"
#include "tools/world/track_designs.h"

// The garage draws the car at its origin with the wheels' centres at y -0.48, so the floor lies a
// wheel radius lower.
constexpr float GARAGE_FLOOR_Y = -0.48f - 0.45f;
// The point the menus' lamp selection measures from; every garage lamp lies within 40 of it.
constexpr Vec3 GARAGE_VIEWER = {0.0f, 0.5f, -10.5f};
constexpr int GARAGE_LAMP_COUNT = 4;

struct GarageLamp {
    Vec3 position;
    Rgb colour;
};
// The lamps, nearest to the car first.
const GarageLamp* GarageLamps();

std::string GarageTexture(const char* part);  // "base/garage/<part>.bmp"

// The room with its floor, walls, ceiling, light fittings and workshop furniture.
void BuildGarage(MeshBuilder& mesh);
// One small triangle per lamp, its material's emissive colour the lamp's colour.
void BuildGarageLamps(MeshBuilder& mesh);
