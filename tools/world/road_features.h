// What stands along the centre line: the waypoint ring and the street lamps.
#pragma once

#include <vector>

#include "tools/formats/waypoint_writer.h"
#include "tools/world/centre_line.h"
#include "tools/world/mesh_builder.h"

// The fewest evenly spread waypoints no farther apart than maxSpacing (but no more than maxCount),
// the first at arc length firstS, rise above the road, rounded to whole units as the file keeps them.
std::vector<WaypointRecord> PlaceWaypoints(const Road& road, float firstS, float maxSpacing, float rise, int maxCount);

struct LampPlace {
    float s = 0.0f;
    int side = 1;  // +1 on the driver's left, -1 on the right
    Vec3 head;     // centre of the lamp triangle, over the road's edge
    Vec3 foot;     // the post's foot, on the pavement behind the wall
};

struct LampLayout {
    float spacing = 40.0f;     // wanted arc length between lamps, adjusted to fit the loop
    float firstS = 20.0f;      // arc length of the first lamp
    float headHeight = 7.5f;   // above the road
    float headInset = 1.6f;    // from the road's edge toward the centre
    float postOffset = 2.0f;   // from the road's edge outward
    float footRise = 0.3f;     // pavement height above the road
};

// Lamps evenly along the loop, alternating sides, the first on the left.
std::vector<LampPlace> PlaceLamps(const Road& road, const LampLayout& layout);

// The lamp's light source: one small level triangle centred on the head.
void AddLampTriangle(MeshBuilder& mesh, int group, const Road& road, const LampPlace& lamp);
// The drawn lamp: a post, an arm reaching over the wall and a glowing head just above the light.
void AddLampPost(MeshBuilder& mesh, int postGroup, int headGroup, const Road& road, const LampPlace& lamp);
