// The terrain's engine shape: the engine's mesh, whose triangle queries the kit's grid answers
// instead of the engine's tree. The tree walk costs tens of microseconds for a box near a track's
// large ground triangles; the grid finds the same triangles in a few cells.
#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

#include "physics/kit_terrain.h"

class GridMeshShape : public btBvhTriangleMeshShape {
public:
    // The mesh must hold grid's triangles in grid's order; both must outlive the shape.
    GridMeshShape(btStridingMeshInterface* mesh, const TerrainGrid& grid);

    // From now on queries go to the grid, reporting the triangles in the order the tree walk
    // reports them, so that contacts come out exactly as the engine's own would. Until then the
    // tree answers (the mesh's edge information is built from it).
    void AnswerFromGrid();

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

private:
    const TerrainGrid& grid;
    bool fromGrid = false;
    std::vector<s32> walkRank;        // each triangle's place in the tree walk
    mutable std::vector<s32> found;   // scratch of a query
};
