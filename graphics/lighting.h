// Lamp lighting: the lamp table of the current scene (a track's road lamps, or the garage's), the
// five light slots of the Light program, and the lights carried into the space of each drawn object.
#pragma once

#include <cstdint>

#include "graphics/math.h"

constexpr int MAX_LAMPS = 200;
constexpr int LAMP_FOCUS = 5;
constexpr float LAMP_CENTROID_SCALE = 0.33333f;  // the lamp sits at the corners' sum times this
constexpr int MAX_LAMP_GLOWS = 30;               // nearest lamps that get a glow sprite
constexpr int LAMP_SLOTS = 4;                    // light slots filled from the lamps
constexpr int SHADER_LIGHT_SLOTS = 5;            // the lamp slots and the fixed light
constexpr float LAMP_VIEW_ANGLE = 1.7f;          // radians: a lamp this close to the view direction qualifies
constexpr float LAMP_NEAR_DISTANCE_SQ = 1600.0f; // 40 units: a lamp this near qualifies at any angle
constexpr float LAMP_PARKING_POSITION[3] = {0.0f, -10000.0f, 0.0f};  // a slot that got no lamp
constexpr float FIXED_LIGHT_POSITION[3] = {600.0f, 600.0f, 0.0f};
constexpr float FIXED_LIGHT_COLOUR[3] = {0.25f, 0.25f, 0.25f};
constexpr float PAUSE_LIGHT_POSITION[3] = {0.0f, 10.0f, 0.0f};  // the fixed light behind the pause menu
constexpr float PAUSE_LIGHT_COLOUR[3] = {0.0f, 0.0f, 1.0f};
constexpr float LAMP_GLOW_ALPHA = 0.4f;
constexpr float LAMP_GLOW_SIZE = 2.0f;
constexpr int LAMP_GLOW_TEXTURE = 28;  // entry of gTextures

struct Lamp {
    float position[3];   // world space: centroid of the lamp triangle
    float colour[3];     // emissive colour of the triangle's material
    float direction[3];  // always straight down
    int32_t focus;       // always LAMP_FOCUS
    float distanceSq;    // horizontal distance to the viewer, squared; written by the selection
    float viewAngle;     // 0..pi from the view direction; written by the selection
};

// The five light slots in world space: 0..3 the nearest lamps, 4 the fixed light.
struct ShaderLights {
    float positions[SHADER_LIGHT_SLOTS][4];  // w always 1
    float colours[SHADER_LIGHT_SLOTS][4];    // a always 1
    float directions[LAMP_SLOTS][3];
    int32_t focus[LAMP_SLOTS];
};

// Entries of gLocalLightVectors.
constexpr int LOCAL_LIGHT_POSITIONS = 0;   // the five slot positions
constexpr int LOCAL_LIGHT_DIRECTIONS = 5;  // the four lamp-slot directions
constexpr int LOCAL_CAMERA = 9;            // the viewer
constexpr int LOCAL_LIGHT_VECTOR_COUNT = 10;

// The garage lamps from the end of loading until a race starts, the track's during a race; in
// ascending distance order after every selection.
extern Lamp gLamps[MAX_LAMPS];
extern int gLampCount;  // valid entries of gLamps
// Kept from frame to frame: a slot's colour, direction and focus change only when a lamp fills it.
extern ShaderLights gShaderLights;
// The slots and the viewer in the space of the object about to be drawn.
extern Vector3 gLocalLightVectors[LOCAL_LIGHT_VECTOR_COUNT];

// True when a selected lamp may fill a slot: within the view angle or near, both bounds inclusive.
bool LampQualifies(const Lamp& lamp);
// Measures and sorts the lamps from the viewer and fills the five slots; touches no GL state.
void SelectLampSlots();
// Once per frame with the Light program in use: SelectLampSlots, then the colour, focus and
// sampler uniforms.
void SelectNearestLamps();
// Replaces the model matrix the caller put into gInverseMatrix by its inverse and carries the
// slots and the viewer into the object's space.
void TransformLightsToObjectSpace();
// Right before an object is drawn, with the Light program in use: its positions and directions.
void UploadLightVectors();
// The Light program's material of every lit object: grey ambient light of the given level, half the
// ambient and all the diffuse light reflected, nothing specular or emitted.
void SetLightMaterial(float ambient);
