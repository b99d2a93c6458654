// How a body's boxes meet the terrain, judged from the kit's grid before the engine is asked: the
// body-against-terrain pair that costs almost nothing while no triangle is near (cars ride on their
// probes above the road and touch nothing most of the time), and how long a body may move before
// it could reach a triangle.
#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

class TerrainGrid;

// Takes over the dispatcher's compound-against-mesh pairs for as long as it lives (it must outlive
// every pair). The mesh object's user pointer must be its TerrainGrid, in world space.
class QuietTerrainPairs {
public:
    QuietTerrainPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);
    QuietTerrainPairs(const QuietTerrainPairs&) = delete;
    QuietTerrainPairs& operator=(const QuietTerrainPairs&) = delete;

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* engine = nullptr;  // the engine's own pair, run when something is near
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    CreateFunc bodyFirst, terrainFirst;
};

// True when a triangle of the grid lies within margin of one of the compound's boxes (of a shape
// that is not a compound of boxes, within margin of its bounds).
bool NearAnyTriangle(const btCollisionShape& shape, const btTransform& transform, const TerrainGrid& grid,
                     float margin, std::vector<int>& scratch);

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
float TimeToTerrain(const btCollisionShape& shape, const btTransform& transform, const BodyMotion& motion,
                    const TerrainGrid& grid, float within, float gap, float travel, std::vector<int>& scratch);
