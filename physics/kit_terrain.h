// The kit's copy of the terrain: the usable triangles, filed in a grid over x and z so that a probe
// or a body finds the few triangles near it without walking a tree. No engine type here.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/tokamak.h"

struct TerrainTriangle {
    neV3 corner[3];
    neV3 normal;        // unit, along (b - a) x (c - a)
    f32 edgeTolerance;  // how far outside an edge a crossing still counts, from the size
    s32 material;
};

// A box of bounds, lowest and highest corner.
struct Bounds {
    neV3 lo, hi;
    bool Meets(const Bounds& other) const {
        return lo.x <= other.hi.x && other.lo.x <= hi.x && lo.y <= other.hi.y && other.lo.y <= hi.y &&
               lo.z <= other.hi.z && other.lo.z <= hi.z;
    }
    bool Contains(const Bounds& inner) const {
        return lo.x <= inner.lo.x && lo.y <= inner.lo.y && lo.z <= inner.lo.z && inner.hi.x <= hi.x &&
               inner.hi.y <= hi.y && inner.hi.z <= hi.z;
    }
};

class TerrainGrid {
public:
    // Copies the mesh. Triangles with an index outside the vertices, a corner that is not finite,
    // two equal corners or no area are dropped. False when nothing is left.
    bool Build(const neTriangleMesh& mesh);

    s32 Count() const { return static_cast<s32>(triangles.size()); }
    const TerrainTriangle& Triangle(s32 index) const { return triangles[static_cast<size_t>(index)]; }
    const Bounds& BoundsOf(s32 index) const { return bounds[static_cast<size_t>(index)]; }
    // The kept triangles as flat tables for the engine: three floats per vertex, three indices each.
    const std::vector<float>& Vertices() const { return vertices; }
    const std::vector<int>& Indices() const { return indices; }
    s32 VertexCount() const { return static_cast<s32>(vertices.size() / 3); }

    // Replaces found with the triangles whose bounds meet the box, each once.
    void Gather(const Bounds& box, std::vector<s32>& found) const;

private:
    // Square cells over x and z, each listing the triangles whose bounds reach into it.
    struct Cells {
        // Cell (i, j) lists its triangles at members[start[k] .. start[k + 1]), k = j * columns + i.
        float originX = 0, originZ = 0, size = 1;
        int columns = 0, rows = 0;
        std::vector<s32> start;
        std::vector<s32> members;
        std::vector<float> low, high;  // lowest and highest point of each cell's triangles

        void Clear();
        // Cells from first to last cover lo..hi; first > last when none does.
        void Range(float lo, float hi, float origin, int count, int& first, int& last) const;
        // Lays cells at least cellSize wide over the triangles listed and files them there; the cells
        // grow coarser while they would hold too many entries.
        void File(const std::vector<Bounds>& bounds, const std::vector<s32>& listed, float cellSize);
    };

    std::vector<TerrainTriangle> triangles;
    std::vector<Bounds> bounds;  // of each triangle, apart for a quick walk through a cell
    std::vector<float> vertices;
    std::vector<int> indices;
    // Cells about as wide as a typical triangle hold all but the few huge ones (ground tiles many
    // cells wide), which coarse cells hold instead: filed among the fine cells, each would be listed
    // in hundreds of them.
    Cells fine, coarse;
    // Marks triangles already gathered by the current query; a triangle spans several cells.
    mutable std::vector<uint32_t> seen;
    mutable uint32_t query = 0;

    void GatherFrom(const Cells& cells, const Bounds& box, std::vector<s32>& found) const;
};

// Where the segment from -> to first crosses the triangle, as a fraction of the way (0..1). False
// when it does not cross the triangle's plane inside the triangle; a segment that starts or ends
// on the plane does not cross it.
bool SegmentCrossesTriangle(const neV3& from, const neV3& to, const TerrainTriangle& triangle, f32& fraction);

// Where the segment from -> to enters the box of the given half sizes centred at the origin of its
// own frame (both points given in that frame): the fraction of the way and the outward face normal.
// False when it misses the box or starts inside it.
bool SegmentEntersBox(const neV3& from, const neV3& to, const neV3& halfSize, f32& fraction, neV3& normal);
