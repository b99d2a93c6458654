// The race cars drawn with springing, steering and spinning wheels through the lamp lighting, and
// the car-paint reflection picture rendered once per frame before the scene.
#pragma once

#include "graphics/math.h"
#include "physics/ne_math.h"

class Car;

constexpr float WHEEL_CENTRE_HEIGHT = 0.45f;     // a drawn wheel's centre above the body origin, less its lift
constexpr float WHEEL_DRAWN_SIDE = 1.0f;         // drawn wheels at z = +-1, inside the probes' 1.25
constexpr float STEER_DEGREES_PER_RADIAN = 57.324f;  // the steering turn of the front wheels (not 57.296)
constexpr float LEFT_WHEEL_TURN = -180.0f;       // degrees about x: a left wheel faces -z
constexpr float CAR_BODY_LIFT = 0.15f;           // the body model stands this far above the body origin
// Drawing order of the wheels, by index of WHEEL_OFFSETS: rear right, rear left, front right, front left.
constexpr int WHEEL_DRAW_ORDER[4] = {2, 3, 0, 1};

// The reflection view: a wide look into a small square in the lower-left corner of the back buffer.
constexpr float REFLECTION_FIELD_OF_VIEW = 90.0f;
constexpr float REFLECTION_NEAR = 0.01f;
constexpr float REFLECTION_FAR = 8000.0f;
constexpr float REFLECTION_AMBIENT = 0.2f;

// A drawn wheel's matrix in body space: moved to its axle and height, then (front wheels) steered
// about y, spun about z and (left wheels) turned half round about x. Wheel is an index of
// WHEEL_OFFSETS; axles are the car table's values.
Matrix4 WheelBodyMatrix(int wheel, float frontAxle, float rearAxle, float lift, float steer, float spinDegrees);
// The same for a car's own wheel, with the axles of its model; the identity for a model outside the table.
Matrix4 CarWheelBodyMatrix(const Car& car, int wheel);

// The four race cars: per car four wheels, then the body with the reflection on texture unit 1 and
// RefInt 1. Needs the Light program with its material uniforms, the camera on the modelview and this
// frame's lamps. Leaves unit 0 active and textured, unit 1 untextured, RefInt 0, colour white.
void DrawCars();

// Renders gReflectionTexture: in a race (race true) the track, sky box and lamp glows seen from the
// player's car toward the viewer, mirrored left to right; in the garage (false) the garage seen from
// the origin, swinging with the menu clock. Ends with no program, lighting off, the reflection bound
// and the view of the display mode restored by ResizeView.
void RenderReflectionTexture(bool race);
