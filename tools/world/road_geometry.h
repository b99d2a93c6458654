// Strips that run the whole loop beside the centre line: road surface, kerbs, walls, pavements.
#pragma once

#include <vector>

#include "tools/world/centre_line.h"
#include "tools/world/mesh_builder.h"

// The road's frames at evenly spaced arc lengths; the last repeats the first at arc length length,
// so texture coordinates run on across the seam while the positions close the loop exactly.
struct RoadSamples {
    std::vector<RoadFrame> frames;  // count + 1 entries
    int Count() const { return static_cast<int>(frames.size()) - 1; }
};
RoadSamples SampleRoad(const Road& road, int count);
// Samples no farther apart than curveStep on the arcs and straightStep on the straights.
RoadSamples SampleRoadAdaptive(const Road& road, float straightStep, float curveStep);
// The number of evenly spaced samples whose spacing comes nearest to step.
int SampleCount(const Road& road, float step);

// A point of the cross-section: halfWidths x width / 2 + offset units to the driver's left
// (negative: right), rise above the road surface, or on the ground.
struct CrossPoint {
    float halfWidths = 0.0f;
    float offset = 0.0f;
    float rise = 0.0f;
    bool onGround = false;
};

Vec3 CrossPosition(const RoadFrame& frame, const CrossPoint& point, float groundY);

enum class Facing { UP, LEFT, RIGHT };  // which way a strip faces, as the driver sees it

struct StripStyle {
    float u0 = 0.0f, u1 = 1.0f;  // texture s across, at the first and the second cross point
    float vRepeat = 10.0f;       // arc length per texture repeat, adjusted to fit the loop a whole number of times
    Facing facing = Facing::UP;
};

// A strip between two cross points all round the loop, one quad per sample step.
void AddStrip(MeshBuilder& mesh, int group, const RoadSamples& samples, const CrossPoint& from,
              const CrossPoint& to, const StripStyle& style, float groundY);

// A patch painted on the road between two arc lengths (which must not wrap) and two lateral
// offsets, lifted a little above it; texture coordinates run from (u0, v0) to (u1, v1).
void AddRoadPatch(MeshBuilder& mesh, int group, const Road& road, float s0, float s1, float lateral0,
                  float lateral1, float lift, float u0, float v0, float u1, float v1);

// A box about centre along three unit axes, each face mapped over the whole texture rectangle.
void AddBox(MeshBuilder& mesh, int group, Vec3 centre, Vec3 axisX, Vec3 axisY, Vec3 axisZ, Vec3 halfSize,
            float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f);
