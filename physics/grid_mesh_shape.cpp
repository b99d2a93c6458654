// The terrain's engine shape answering triangle queries from the kit's grid.
#include "physics/grid_mesh_shape.h"

#include <algorithm>

namespace {

// Numbers the triangles in the order the tree walk reports them.
class WalkRanker : public btTriangleCallback {
public:
    explicit WalkRanker(std::vector<s32>& ranks) : rank(ranks) {}
    void processTriangle(btVector3*, int, int triangleIndex) override {
        if (triangleIndex >= 0 && static_cast<size_t>(triangleIndex) < rank.size()) rank[triangleIndex] = next++;
    }

private:
    std::vector<s32>& rank;
    s32 next = 0;
};

}  // namespace

GridMeshShape::GridMeshShape(btStridingMeshInterface* mesh, const TerrainGrid& terrainGrid)
    : btBvhTriangleMeshShape(mesh, true, true), grid(terrainGrid) {}

void GridMeshShape::AnswerFromGrid() {
    walkRank.assign(static_cast<size_t>(grid.Count()), 0);
    WalkRanker ranker(walkRank);
    const btVector3 everywhere(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btBvhTriangleMeshShape::processAllTriangles(&ranker, -everywhere, everywhere);
    found.reserve(64);
    fromGrid = true;
}

void GridMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                        const btVector3& aabbMax) const {
    if (!fromGrid) {
        btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
        return;
    }
    // The tree reports every triangle its boxes might share with the query and leaves the exact
    // test to the callback; the grid reports those whose bounds meet it, which is all a callback
    // of the engine's keeps.
    const Bounds query = {neV3::Make(aabbMin.x(), aabbMin.y(), aabbMin.z()),
                          neV3::Make(aabbMax.x(), aabbMax.y(), aabbMax.z())};
    grid.Gather(query, found);
    std::sort(found.begin(), found.end(), [this](s32 a, s32 b) {
        return walkRank[static_cast<size_t>(a)] < walkRank[static_cast<size_t>(b)];
    });
    const std::vector<float>& vertices = grid.Vertices();
    const std::vector<int>& indices = grid.Indices();
    const btVector3& scaling = m_meshInterface->getScaling();
    btVector3 corner[3];
    for (s32 index : found) {
        for (int c = 0; c < 3; ++c) {
            const float* vertex = &vertices[3 * static_cast<size_t>(indices[3 * static_cast<size_t>(index) + c])];
            corner[c] = btVector3(vertex[0] * scaling.x(), vertex[1] * scaling.y(), vertex[2] * scaling.z());
        }
        callback->processTriangle(corner, 0, index);
    }
}
