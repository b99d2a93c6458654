// Lamp lighting: the lamp table of the current scene (a track's road lamps, or the garage's).
#pragma once

#include <cstdint>

constexpr int MAX_LAMPS = 200;
constexpr int LAMP_FOCUS = 5;
constexpr float LAMP_CENTROID_SCALE = 0.33333f;  // the lamp sits at the corners' sum times this

struct Lamp {
    float position[3];   // world space: centroid of the lamp triangle
    float colour[3];     // emissive colour of the triangle's material
    float direction[3];  // always straight down
    int32_t focus;       // always LAMP_FOCUS
    float distanceSq;    // horizontal distance to the viewer, squared; written by the selection
    float viewAngle;     // 0..pi from the view direction; written by the selection
};

// The garage lamps from the end of loading until a race starts, the track's during a race.
extern Lamp gLamps[MAX_LAMPS];
extern int gLampCount;  // valid entries of gLamps
