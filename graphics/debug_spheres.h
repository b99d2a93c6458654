// Small spheres that show where the sun and the waypoints are, for looking at a track while
// working on it. Nothing in the running game draws them.
#pragma once

constexpr float DEBUG_SPHERE_RADIUS = 3.0f;
constexpr int DEBUG_SPHERE_SLICES = 8;                      // and as many stacks
constexpr float SUN_SPHERE_LIFT = 4.0f;                     // the sun's sphere stands this far above it
constexpr unsigned char SUN_SPHERE_COLOUR[3] = {255, 255, 128};
constexpr int WAYPOINT_SPHERE_TEXTURE = 1;                  // entry of gTextures

// A pale yellow untextured sphere just above gSunPosition; leaves the colour set and 2D texturing on.
void DrawDebugSphere();
// A sphere textured with gTextures[1] at every waypoint of the ring; sets no colour.
void DrawWaypointSpheres();
