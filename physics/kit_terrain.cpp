// The kit's terrain copy and grid, and the segment tests the probes use against it and against boxes.
#include "physics/kit_terrain.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells are about as wide as a typical triangle, within these: a car's probes then meet a few
// cells holding a few triangles each, on a coarse road model as on a fine one.
constexpr float MIN_CELL_SIZE = 2.0f;
constexpr float MAX_CELL_SIZE = 8.0f;
// At most this many cells along a side, whatever the terrain's extent.
constexpr int MAX_CELLS_PER_SIDE = 512;
// A few huge triangles may cover many cells; past this many entries the cells are made coarser.
constexpr size_t MAX_CELL_ENTRIES = size_t(1) << 24;
// A triangle wider than this many fine cells is filed in the coarse cells, this many times wider.
constexpr float HUGE_TRIANGLE_CELLS = 8.0f;
constexpr float COARSE_CELL_FACTOR = 16.0f;
// Bullet's allowance at triangle edges, relative to the triangle's doubled area, so that a probe
// down a shared edge hits one of the two triangles and never falls through the crack.
constexpr float EDGE_TOLERANCE = 1e-4f;

bool Finite(const neV3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool TerrainGrid::Build(const neTriangleMesh& mesh) {
    triangles.clear();
    bounds.clear();
    vertices.clear();
    indices.clear();
    fine.Clear();
    coarse.Clear();
    seen.clear();
    if (!mesh.vertices || !mesh.triangles || mesh.vertexCount <= 0 || mesh.triangleCount <= 0) return false;
    const s32 vertexCount = mesh.vertexCount;
    vertices.reserve(static_cast<size_t>(vertexCount) * 3);
    for (s32 k = 0; k < vertexCount; ++k) {
        vertices.push_back(mesh.vertices[k].x);
        vertices.push_back(mesh.vertices[k].y);
        vertices.push_back(mesh.vertices[k].z);
    }
    // Tables of the right size at once: grown step by step, a race track's would end up to twice
    // as large as it needs, with the old copies alive while they grow.
    triangles.reserve(static_cast<size_t>(mesh.triangleCount));
    bounds.reserve(static_cast<size_t>(mesh.triangleCount));
    indices.reserve(static_cast<size_t>(mesh.triangleCount) * 3);
    for (s32 k = 0; k < mesh.triangleCount; ++k) {
        const neTriangle& input = mesh.triangles[k];
        bool inRange = true;
        for (int c = 0; c < 3; ++c) inRange = inRange && input.indices[c] >= 0 && input.indices[c] < vertexCount;
        if (!inRange) continue;
        TerrainTriangle t;
        bool finite = true;
        for (int c = 0; c < 3; ++c) {
            t.corner[c] = mesh.vertices[input.indices[c]];
            t.corner[c].w = 0.0f;
            finite = finite && Finite(t.corner[c]);
        }
        if (!finite) continue;
        neV3 n = (t.corner[1] - t.corner[0]).Cross(t.corner[2] - t.corner[0]);
        float doubleArea = std::sqrt(n.Dot(n));
        if (!(n.Dot(n) > 1e-12f) || !std::isfinite(doubleArea)) continue;  // no area: no normal
        t.normal = n / doubleArea;
        t.edgeTolerance = EDGE_TOLERANCE * doubleArea;
        Bounds box = {t.corner[0], t.corner[0]};
        for (int c = 1; c < 3; ++c)
            for (int axis = 0; axis < 3; ++axis) {
                box.lo[axis] = std::fmin(box.lo[axis], t.corner[c][axis]);
                box.hi[axis] = std::fmax(box.hi[axis], t.corner[c][axis]);
            }
        t.material = input.materialID >= 0 && input.materialID < NE_MATERIAL_COUNT ? input.materialID : 0;
        triangles.push_back(t);
        bounds.push_back(box);
        for (int c = 0; c < 3; ++c) indices.push_back(input.indices[c]);
    }
    if (triangles.empty()) return false;

    float minX = bounds[0].lo.x, maxX = bounds[0].hi.x, minZ = bounds[0].lo.z, maxZ = bounds[0].hi.z;
    for (const Bounds& box : bounds) {
        minX = std::fmin(minX, box.lo.x);
        maxX = std::fmax(maxX, box.hi.x);
        minZ = std::fmin(minZ, box.lo.z);
        maxZ = std::fmax(maxZ, box.hi.z);
    }
    std::vector<float> extents;
    extents.reserve(bounds.size());
    for (const Bounds& box : bounds) extents.push_back(std::fmax(box.hi.x - box.lo.x, box.hi.z - box.lo.z));
    std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
    float cellSize = std::fmin(MAX_CELL_SIZE, std::fmax(MIN_CELL_SIZE, extents[extents.size() / 2]));
    const float extent = std::fmax(maxX - minX, maxZ - minZ);
    // Beyond the float range a single cell holds everything.
    cellSize = std::isfinite(extent) ? std::fmax(cellSize, extent / MAX_CELLS_PER_SIDE) : 1e38f;
    std::vector<s32> usual, huge;
    usual.reserve(triangles.size());
    for (s32 index = 0; index < Count(); ++index) {
        const Bounds& box = bounds[static_cast<size_t>(index)];
        const float across = std::fmax(box.hi.x - box.lo.x, box.hi.z - box.lo.z);
        (across > HUGE_TRIANGLE_CELLS * cellSize ? huge : usual).push_back(index);
    }
    fine.File(bounds, usual, cellSize);
    coarse.File(bounds, huge, cellSize * COARSE_CELL_FACTOR);
    seen.assign(triangles.size(), 0);
    query = 0;
    return true;
}

void TerrainGrid::Cells::Clear() {
    originX = originZ = 0.0f;
    size = 1.0f;
    columns = rows = 0;
    start.clear();
    members.clear();
    low.clear();
    high.clear();
}

void TerrainGrid::Cells::Range(float lo, float hi, float origin, int count, int& first, int& last) const {
    first = 0;
    last = -1;
    if (!(lo <= hi)) return;  // also refuses NaN
    float from = (lo - origin) / size, to = (hi - origin) / size;
    if (to < 0.0f || from >= static_cast<float>(count)) return;
    first = from <= 0.0f ? 0 : std::min(count - 1, static_cast<int>(from));
    last = to >= static_cast<float>(count) ? count - 1 : static_cast<int>(to);
}

void TerrainGrid::Cells::File(const std::vector<Bounds>& bounds, const std::vector<s32>& listed, float cellSize) {
    Clear();
    if (listed.empty()) return;
    // Over the listed triangles only: the fine cells need not reach out under the outer ground tiles.
    const Bounds& first = bounds[static_cast<size_t>(listed[0])];
    float minX = first.lo.x, maxX = first.hi.x, minZ = first.lo.z, maxZ = first.hi.z;
    for (s32 index : listed) {
        const Bounds& box = bounds[static_cast<size_t>(index)];
        minX = std::fmin(minX, box.lo.x);
        maxX = std::fmax(maxX, box.hi.x);
        minZ = std::fmin(minZ, box.lo.z);
        maxZ = std::fmax(maxZ, box.hi.z);
    }
    originX = minX;
    originZ = minZ;
    size = cellSize;
    for (;;) {
        const float across = (maxX - minX) / size, down = (maxZ - minZ) / size;
        columns = across < MAX_CELLS_PER_SIDE ? static_cast<int>(across) + 1 : MAX_CELLS_PER_SIDE;
        rows = down < MAX_CELLS_PER_SIDE ? static_cast<int>(down) + 1 : MAX_CELLS_PER_SIDE;
        size_t entries = 0;
        for (s32 index : listed) {
            const Bounds& box = bounds[static_cast<size_t>(index)];
            int i0, i1, j0, j1;
            Range(box.lo.x, box.hi.x, originX, columns, i0, i1);
            Range(box.lo.z, box.hi.z, originZ, rows, j0, j1);
            entries += static_cast<size_t>(i1 - i0 + 1) * static_cast<size_t>(j1 - j0 + 1);
        }
        if (entries <= MAX_CELL_ENTRIES) break;
        size *= 2.0f;
    }
    const size_t cellCount = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    start.assign(cellCount + 1, 0);
    low.assign(cellCount, 1e30f);
    high.assign(cellCount, -1e30f);
    for (s32 index : listed) {
        const Bounds& box = bounds[static_cast<size_t>(index)];
        int i0, i1, j0, j1;
        Range(box.lo.x, box.hi.x, originX, columns, i0, i1);
        Range(box.lo.z, box.hi.z, originZ, rows, j0, j1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) ++start[static_cast<size_t>(j) * columns + i + 1];
    }
    for (size_t k = 0; k < cellCount; ++k) start[k + 1] += start[k];
    members.resize(static_cast<size_t>(start[cellCount]));
    std::vector<s32> fill(start.begin(), start.end() - 1);
    for (s32 index : listed) {
        const Bounds& box = bounds[static_cast<size_t>(index)];
        int i0, i1, j0, j1;
        Range(box.lo.x, box.hi.x, originX, columns, i0, i1);
        Range(box.lo.z, box.hi.z, originZ, rows, j0, j1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const size_t cell = static_cast<size_t>(j) * columns + i;
                members[static_cast<size_t>(fill[cell]++)] = index;
                low[cell] = std::fmin(low[cell], box.lo.y);
                high[cell] = std::fmax(high[cell], box.hi.y);
            }
    }
}

void TerrainGrid::Gather(const Bounds& box, std::vector<s32>& found) const {
    found.clear();
    if (triangles.empty()) return;
    if (++query == 0) {  // the marks wrapped round: start them afresh
        std::fill(seen.begin(), seen.end(), 0u);
        query = 1;
    }
    GatherFrom(fine, box, found);
    GatherFrom(coarse, box, found);
}

void TerrainGrid::GatherFrom(const Cells& cells, const Bounds& box, std::vector<s32>& found) const {
    if (cells.start.empty()) return;
    int i0, i1, j0, j1;
    cells.Range(box.lo.x, box.hi.x, cells.originX, cells.columns, i0, i1);
    cells.Range(box.lo.z, box.hi.z, cells.originZ, cells.rows, j0, j1);
    if (i0 > i1 || j0 > j1) return;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const size_t cell = static_cast<size_t>(j) * cells.columns + i;
            if (box.hi.y < cells.low[cell] || box.lo.y > cells.high[cell]) continue;  // over or under all of it
            for (s32 k = cells.start[cell]; k < cells.start[cell + 1]; ++k) {
                const s32 index = cells.members[static_cast<size_t>(k)];
                if (seen[static_cast<size_t>(index)] == query) continue;
                seen[static_cast<size_t>(index)] = query;
                if (box.Meets(bounds[static_cast<size_t>(index)])) found.push_back(index);
            }
        }
}

bool SegmentCrossesTriangle(const neV3& from, const neV3& to, const TerrainTriangle& triangle, f32& fraction) {
    const neV3& a = triangle.corner[0];
    const float startSide = triangle.normal.Dot(from - a);
    const float endSide = triangle.normal.Dot(to - a);
    if (startSide * endSide >= 0.0f) return false;  // both on one side, or touching the plane
    const float along = startSide / (startSide - endSide);
    const neV3 point = from + (to - from) * along;
    for (int c = 0; c < 3; ++c) {
        const neV3 toCorner = triangle.corner[c] - point;
        const neV3 toNext = triangle.corner[(c + 1) % 3] - point;
        if (toCorner.Cross(toNext).Dot(triangle.normal) < -triangle.edgeTolerance) return false;
    }
    fraction = along;
    return true;
}

bool SegmentEntersBox(const neV3& from, const neV3& to, const neV3& halfSize, f32& fraction, neV3& normal) {
    const neV3 way = to - from;
    float enter = -1e30f, leave = 1e30f;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float start = from[axis], step = way[axis], half = halfSize[axis];
        if (std::fabs(step) < 1e-12f) {
            if (std::fabs(start) > half) return false;  // runs beside the slab, never into it
            continue;
        }
        float near = (-half - start) / step, far = (half - start) / step;
        if (near > far) std::swap(near, far);
        if (near > enter) {
            enter = near;
            enterAxis = axis;
            enterSign = step > 0.0f ? -1.0f : 1.0f;  // the face it comes in through faces back at it
        }
        leave = std::fmin(leave, far);
    }
    if (enterAxis < 0 || enter > leave || !(enter > 0.0f) || enter > 1.0f) return false;
    fraction = enter;
    normal.SetZero();
    normal[enterAxis] = enterSign;
    return true;
}
