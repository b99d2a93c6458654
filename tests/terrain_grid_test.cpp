// The kit's terrain grid: what a query gathers, against a walk over every triangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "physics/kit_terrain.h"
#include "tests/terrain_fixture.h"

namespace {

neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

// A street of small triangles (a raised patch and a wall) on ground tiles a hundred units wide,
// as the tracks are built: the tiles span far more cells than the street's triangles.
TerrainFixture Street() {
    TerrainFixture terrain = FlatTerrain(0, 0, 200, 0, 4);  // 32 triangles, 100 wide
    const TerrainFixture patch = FlatTerrain(30, -20, 20, 0.2f, 20);  // 800 triangles, 2 wide
    const int offset = static_cast<int>(terrain.vertices.size());
    terrain.vertices.insert(terrain.vertices.end(), patch.vertices.begin(), patch.vertices.end());
    for (const neTriangle& t : patch.triangles)
        terrain.AddTriangle(t.indices[0] + offset, t.indices[1] + offset, t.indices[2] + offset);
    const int wall = static_cast<int>(terrain.vertices.size());
    for (int i = 0; i <= 30; ++i) {
        terrain.vertices.push_back(V(-60.0f + 3 * i, 0, 40));
        terrain.vertices.push_back(V(-60.0f + 3 * i, 4, 40));
    }
    for (int i = 0; i < 30; ++i) {
        terrain.AddTriangle(wall + 2 * i, wall + 2 * i + 1, wall + 2 * i + 2);
        terrain.AddTriangle(wall + 2 * i + 1, wall + 2 * i + 3, wall + 2 * i + 2);
    }
    return terrain;
}

std::vector<s32> EveryMeeting(const TerrainGrid& grid, const Bounds& box) {
    std::vector<s32> meeting;
    for (s32 i = 0; i < grid.Count(); ++i)
        if (box.Meets(grid.BoundsOf(i))) meeting.push_back(i);
    return meeting;
}

TEST(TerrainGrid, AQueryGathersEveryTriangleItMeetsOnceAndNoOther) {
    TerrainFixture street = Street();
    TerrainGrid grid;
    ASSERT_TRUE(grid.Build(street.Mesh()));
    ASSERT_EQ(grid.Count(), 32 + 800 + 60);
    const Bounds boxes[] = {
        {V(-150, -1, 150), V(-149, 1, 151)},     // on a ground tile alone, far from the street
        {V(25, -1, -25), V(27, 1, -23)},         // on the patch: its triangles and the tile under them
        {V(25, 0.1f, -25), V(27, 0.3f, -23)},    // only as high as the patch
        {V(-40, 1, 39), V(-30, 2, 41)},          // through the wall
        {V(-210, -5, -210), V(210, 5, 210)},     // everything
        {V(199.5f, -1, 199.5f), V(250, 1, 250)}, // over the far corner, half outside
        {V(-150, 10, -150), V(150, 20, 150)},    // above it all
        {V(300, -1, 300), V(301, 1, 301)},       // outside the terrain
    };
    std::vector<s32> found;
    for (const Bounds& box : boxes) {
        grid.Gather(box, found);
        std::vector<s32> sorted = found;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, EveryMeeting(grid, box))
            << "box " << box.lo.x << ", " << box.lo.y << ", " << box.lo.z << " .. " << box.hi.x << ", " << box.hi.y
            << ", " << box.hi.z;
    }
    grid.Gather(boxes[0], found);
    EXPECT_EQ(found.size(), 2u) << "the two halves of one tile";
}

TEST(TerrainGrid, ARebuildForgetsTheOldTerrain) {
    TerrainFixture street = Street();
    TerrainGrid grid;
    ASSERT_TRUE(grid.Build(street.Mesh()));
    TerrainFixture small = FlatTerrain(500, 500, 1, 0, 1);
    ASSERT_TRUE(grid.Build(small.Mesh()));
    std::vector<s32> found;
    grid.Gather({V(-210, -5, -210), V(210, 5, 210)}, found);
    EXPECT_TRUE(found.empty());
    grid.Gather({V(499, -1, 499), V(501, 1, 501)}, found);
    EXPECT_EQ(found.size(), 2u);
}

}  // namespace
