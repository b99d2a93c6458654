// The sun of the race scene and its lens flare: how much of the sun the depth buffer shows, and
// the streak, veil, star and ghosts drawn over the frame in that strength. Nothing in the running
// game draws the flare.
#pragma once

#include <functional>

extern float gSunPosition[4];  // the sun, a fixed world point (w 1); nothing writes it

constexpr int FLARE_SAMPLE_REACH = 4;          // depth samples from -4 to 4 steps each way: 81 in all
constexpr float FLARE_SAMPLE_DIVISOR = 300.0f; // one step is the view's width (or height) / 300
constexpr float FLARE_REACH = 1.2f;            // beyond this distance from the centre the flare is gone
constexpr float FLARE_SCALE = 0.75f;
constexpr int FLARE_STAR_POINTS = 65;          // rim points of the star, the last closing it
constexpr float FLARE_STAR_LONG_RAY = 1.2f;    // every other star point reaches this many strengths
constexpr int FLARE_GHOST_POINTS = 7;          // rim points of a ghost hexagon, the last closing it

// A soft hexagon on the line from the sun through the screen centre: centred at k x the sun's
// place, radius r x the strength, white in the middle, edge colour on its transparent rim.
struct FlareGhost {
    float k;
    float r;
    float edge[3];
};

constexpr int FLARE_GHOST_COUNT = 13;
constexpr FlareGhost FLARE_GHOSTS[FLARE_GHOST_COUNT] = {
    {0.7f, 0.2f, {1.0f, 1.0f, 1.0f}},   {0.6f, 0.3f, {1.0f, 0.5f, 0.5f}},   {0.4f, 0.4f, {1.0f, 1.0f, 1.0f}},
    {0.3f, 0.6f, {1.0f, 1.0f, 0.5f}},   {0.2f, 0.5f, {1.0f, 1.0f, 1.0f}},   {-0.1f, 0.4f, {0.5f, 1.0f, 0.5f}},
    {-0.2f, 0.3f, {1.0f, 1.0f, 1.0f}},  {-0.4f, 0.2f, {0.5f, 1.0f, 0.0f}},  {-0.6f, 0.4f, {1.0f, 1.0f, 1.0f}},
    {-0.7f, 0.5f, {0.5f, 0.5f, 0.0f}},  {-0.8f, 0.6f, {1.0f, 1.0f, 1.0f}},  {-0.9f, 0.5f, {1.0f, 0.5f, 0.0f}},
    {-1.2f, 0.3f, {1.0f, 1.0f, 1.0f}},
};

// The depth buffer's value at a window pixel.
using DepthAt = std::function<float(int x, int y)>;

// The sun as the view shows it.
struct SunFlare {
    float x, y;       // the sun in normalised device coordinates, -1..1 across the view
    float intensity;  // the flare's strength: below 0 near the corners, where nothing is drawn
};

// The flare of a sun projected to window point (windowX, windowY) at depth windowZ in a view of
// width x height: the share of the 81 samples around it that nothing hides, 0 when the sun's own
// pixel is hidden or lies outside the view, weakened with the distance from the screen centre.
SunFlare MeasureSunFlare(double windowX, double windowY, double windowZ, int width, int height,
                         const DepthAt& depthAt);

// After the 3D scene of a race frame, with the camera on the modelview: the flare over the whole
// view from what the depth buffer shows of gSunPosition. Leaves lighting, culling, the depth test and
// 2D texturing on, blending off, the modelview selected and both matrices as they were.
void DrawLensFlare();
