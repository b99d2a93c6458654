// The eighteen cars: six body shapes in three trims, built in the car's frame around its collision boxes.
#pragma once

#include <string>

#include "tools/world/mesh_builder.h"
#include "tools/world/track_designs.h"

constexpr int CAR_SHAPE_COUNT = 6;
constexpr int CAR_TRIM_COUNT = 3;
constexpr int CAR_MODEL_TOTAL = CAR_SHAPE_COUNT * CAR_TRIM_COUNT;

// The game draws a body 0.15 above the body's origin and a wheel at y 0.45 - lift (lift about 0.82
// on level road); in the body model's own frame the road lies at about -0.97.
constexpr float CAR_BODY_LIFT = 0.15f;
constexpr float CAR_WHEEL_RADIUS = 0.45f;
constexpr float CAR_WHEEL_HALF_WIDTH = 0.22f;
constexpr float CAR_WHEEL_CENTRE_Y = 0.45f - 0.82f - CAR_BODY_LIFT;  // body model frame
constexpr float CAR_WHEEL_TRACK = 1.0f;  // wheels stand at z = +-1

// Front and rear wheel positions along x by body shape (model mod 6), from the car table's axle values.
float CarFrontWheelX(int shape);
float CarRearWheelX(int shape);

// A part of a car's texture, in OpenGL texture coordinates (t up).
struct UvRect {
    float u0, v0, u1, v1;
};
// Where each part of a body lies in its paint texture, and of a wheel in its wheel texture.
constexpr UvRect CAR_UV_RIGHT = {0.0f, 0.75f, 1.0f, 1.0f};  // rear to front, up
constexpr UvRect CAR_UV_LEFT = {0.0f, 0.5f, 1.0f, 0.75f};   // front to rear, up: the right side's mirror
constexpr UvRect CAR_UV_TOP = {0.0f, 0.25f, 0.5f, 0.5f};    // along x, across z
constexpr UvRect CAR_UV_GLASS = {0.5f, 0.25f, 1.0f, 0.5f};  // windows, framed
constexpr UvRect CAR_UV_FRONT = {0.0f, 0.0f, 0.25f, 0.25f};  // both ends as seen from outside, up
constexpr UvRect CAR_UV_REAR = {0.25f, 0.0f, 0.5f, 0.25f};
constexpr UvRect CAR_UV_DARK = {0.5f, 0.0f, 0.75f, 0.25f};   // underside and wheel wells
constexpr UvRect CAR_UV_TRIM = {0.75f, 0.0f, 1.0f, 0.25f};   // spoilers, mirrors, rails
constexpr UvRect WHEEL_UV_TREAD = {0.0f, 0.0f, 0.5f, 1.0f};  // across the tread, round it
constexpr UvRect WHEEL_UV_SIDE = {0.5f, 0.0f, 1.0f, 0.5f};   // the tyre's wall, as a disc
constexpr UvRect WHEEL_UV_RIM = {0.5f, 0.5f, 1.0f, 1.0f};    // the rim, as a disc

// How a car looks beyond its shape: colours for its textures and the trim's extra parts.
struct CarLook {
    int shape = 0;  // 0..5
    int trim = 0;   // 0 plain, 1 two-tone with chrome, 2 racing livery with a wing
    Rgb paint, second, rim;
    int number = 1;  // race number on the livery
};
CarLook CarLookOf(int model);  // model 0..17: folder model + 1

std::string CarPaintTexture(int model);  // "base/cars/<model + 1>/paint.bmp"
std::string CarWheelTexture(int model);  // "base/cars/<model + 1>/wheel.bmp"

// The body, in the car frame (+x forward, +y up, +z right), to be drawn 0.15 above the body origin.
void BuildCarBody(int model, MeshBuilder& mesh);
// A wheel centred on its axle, the axle along z, the rim's face toward +z.
void BuildCarWheel(int model, MeshBuilder& mesh);
