// A generated track-like terrain for tests and benchmarks: a closed road ribbon over gentle hills,
// edged by thin single-sided wall quads facing the road, above a ground plane, the way generated
// tracks are built. The road passes under the first track's start grid heading +x.
#pragma once

#include <cmath>

#include "tests/terrain_fixture.h"

struct RibbonTrackShape {
    int segments = 2000;        // along the loop
    int strips = 8;             // across the road
    float width = 24.0f;        // of the road
    float innerWall = 1.2f;     // height of the wall on the left of the direction of travel
    float outerWall = 3.0f;     // and on the right
    float hills = 12.0f;        // highest rise of the road above the start
    neV3 start = neV3::Make(-127.0f, -8.2f, 131.75f);  // road centre under the grid, the loop heads +x
};

// segments x (2 x strips + 4) triangles for the road and walls, and 512 for the ground.
inline TerrainFixture RibbonTrack(const RibbonTrackShape& shape = RibbonTrackShape()) {
    constexpr float TWO_PI = 6.2831853f;
    // The centre line relative to the start: a wobbly oval, flat and level where it begins.
    auto centre = [&](float t) {
        return neV3::Make(400.0f * std::sin(t) + 30.0f * std::sin(5.0f * t),
                          0.5f * shape.hills * (1.0f - std::cos(2.0f * t)) + 1.5f * std::sin(6.0f * t) * std::sin(t),
                          250.0f * (std::cos(t) - 1.0f) + 20.0f * (std::cos(4.0f * t) - 1.0f));
    };
    TerrainFixture track;
    const int across = shape.strips + 1;
    const int ring = across + 2;  // road points, then the tops of the left and right walls
    float lowX = 1e30f, highX = -1e30f, lowZ = 1e30f, highZ = -1e30f;
    for (int i = 0; i < shape.segments; ++i) {
        const float t = TWO_PI * i / shape.segments;
        const neV3 at = centre(t);
        const neV3 ahead = centre(t + 1e-3f) - centre(t - 1e-3f);
        neV3 side = neV3::Make(-ahead.z, 0.0f, ahead.x);  // to the right of the direction of travel
        side.Normalize();
        for (int j = 0; j < across; ++j) {
            const float offset = shape.width * (static_cast<float>(j) / shape.strips - 0.5f);
            const neV3 point = shape.start + at + side * offset;
            track.vertices.push_back(point);
            lowX = std::fmin(lowX, point.x);
            highX = std::fmax(highX, point.x);
            lowZ = std::fmin(lowZ, point.z);
            highZ = std::fmax(highZ, point.z);
        }
        track.vertices.push_back(track.vertices[i * ring] + neV3::Make(0, shape.innerWall, 0));
        track.vertices.push_back(track.vertices[i * ring + shape.strips] + neV3::Make(0, shape.outerWall, 0));
    }
    for (int i = 0; i < shape.segments; ++i) {
        const int here = i * ring, next = ((i + 1) % shape.segments) * ring;
        for (int j = 0; j < shape.strips; ++j) {
            // (right - here) x (ahead - here) faces up.
            track.AddTriangle(here + j, here + j + 1, next + j);
            track.AddTriangle(next + j, here + j + 1, next + j + 1);
        }
        // The left wall faces right, toward the road; the right wall faces left.
        track.AddTriangle(here, next, here + across);
        track.AddTriangle(next, next + across, here + across);
        const int edge = shape.strips;
        track.AddTriangle(here + edge, next + edge, here + across + 1, true);
        track.AddTriangle(next + edge, next + across + 1, here + across + 1, true);
    }
    // A ground plane well under everything, for whatever leaves the road.
    const float margin = 100.0f, half = 0.5f * std::fmax(highX - lowX, highZ - lowZ) + margin;
    TerrainFixture ground = FlatTerrain(0.5f * (lowX + highX), 0.5f * (lowZ + highZ), half, shape.start.y - 15.0f, 16);
    const int base = static_cast<int>(track.vertices.size());
    track.vertices.insert(track.vertices.end(), ground.vertices.begin(), ground.vertices.end());
    for (neTriangle t : ground.triangles) {
        for (int& index : t.indices) index += base;
        track.triangles.push_back(t);
    }
    return track;
}
