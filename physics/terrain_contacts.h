// How a body's boxes meet the terrain, judged from the kit's grid before the engine is asked: the
// body-against-terrain pair that costs almost nothing while no triangle is near (cars ride on their
// probes above the road and touch nothing most of the time), and how long a body may move before
// it could reach a triangle.
#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

#include "physics/kit_terrain.h"

// Triangles gathered around a body: every triangle whose bounds meet box. A later query inside box
// filters them instead of asking the grid again (the terrain never moves).
struct NearTriangles {
    std::vector<int> triangles;
    Bounds box = {neV3::Make(1, 1, 1), neV3::Make(-1, -1, -1)};  // holds nothing until gathered
};

// The triangles last gathered around a collision object, null when it keeps none.
using NearTrianglesOf = const NearTriangles* (*)(const btCollisionObject* body);

// Takes over the dispatcher's compound-against-mesh pairs for as long as it lives (it must outlive
// every pair). The mesh object's user pointer must be its TerrainGrid, in world space.
class QuietTerrainPairs {
public:
    QuietTerrainPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config, NearTrianglesOf nearOf);
    QuietTerrainPairs(const QuietTerrainPairs&) = delete;
    QuietTerrainPairs& operator=(const QuietTerrainPairs&) = delete;

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* engine = nullptr;  // the engine's own pair, run when something is near
        NearTrianglesOf nearOf = nullptr;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    CreateFunc bodyFirst, terrainFirst;
};

// How close the compound's boxes come to the grid's triangles: FAR when no triangle's plane lies
// within margin of a box near it, TOUCHING when one lies about within the box (the least a contact
// needs), NEAR otherwise. A shape that is not a compound of boxes counts as TOUCHING. known, when
// its box holds the shape's bounds grown by margin, spares the grid.
enum class TerrainNearness { FAR, NEAR, TOUCHING };
TerrainNearness NearnessToTerrain(const btCollisionShape& shape, const btTransform& transform,
                                  const TerrainGrid& grid, float margin, const NearTriangles* known,
                                  std::vector<int>& scratch);

// Bounds on how a body moves over the time being planned.
struct BodyMotion {
    btVector3 velocity;  // of the centre
    btVector3 spin;      // angular velocity
    float reach;         // farthest box point from the centre
    float gain;          // most speed the step's force and torque add to any of its points
};

// The longest time, at most within, that the body may move before one of its boxes could come
// closer than gap to a triangle's plane, and, once that close, before it could close in by more
// than travel. Within when no triangle is in reach, or when the shape is not a compound of boxes.
// Leaves the triangles it gathered in near, enough for the body's pairs with the terrain as well.
float TimeToTerrain(const btCollisionShape& shape, const btTransform& transform, const BodyMotion& motion,
                    const TerrainGrid& grid, float within, float gap, float travel, NearTriangles& near);
