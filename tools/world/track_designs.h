// The fifteen city circuits: each one's road plan, its buildings, lamps and colours.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/world/centre_line.h"

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

// Colours the track's textures are drawn in.
struct TrackPalette {
    Rgb asphalt;
    Rgb marking;
    Rgb kerbA, kerbB;  // the kerb's alternating stripes
    Rgb wall, wallBand;
    Rgb pavement;
    Rgb ground;
    Rgb roof;
    Rgb facades[4];  // the four building styles
    Rgb window;      // lit windows
};

struct TrackDesign {
    int number = 0;        // folder base/maps/<number>/
    const char* name = "";
    RoadPlan road;
    uint32_t seed = 1;     // buildings and textures
    Rgb lampColours[2];    // alternate along the road
    float buildingLow = 10.0f, buildingHigh = 40.0f;  // height range above the road
    float buildingGap = 0.2f;                           // chance of an open lot between buildings
    int laneLines = 1;     // dashed lines between lanes: 1 (two lanes) or 2 (three lanes)
    TrackPalette palette;
};

constexpr int WORLD_TRACK_COUNT = 15;

// Tracks 1..15 in order.
const std::vector<TrackDesign>& TrackDesigns();
