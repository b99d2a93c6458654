// The body-against-terrain judgements made from the kit's grid.
#include "physics/terrain_contacts.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "physics/kit_terrain.h"

namespace {

// Further than this from every triangle a box has no contact to keep: the engine drops contact
// points beyond its breaking threshold, a few hundredths for a car.
constexpr float QUIET_MARGIN = 0.25f;
// A body of more boxes than this is not judged here: always handed to the engine, never held back.
constexpr int MAX_JUDGED_BOXES = 8;
// A box meets a triangle only where the triangle's plane passes through it: the contact's first
// test. This much slack, and a share of the coordinates' size, covers the two tests' rounding.
constexpr float TOUCH_SLACK = 0.01f;
constexpr float TOUCH_SLACK_SHARE = 1e-5f;

// One of a body's boxes in world space.
struct WorldBox {
    btVector3 centre;
    btMatrix3x3 axes;  // columns are the box's axes
    btVector3 half;
    btVector3 extent;  // half the size of its bounds
    Bounds bounds;     // grown by the margin asked for
};

class QuietTerrainPair : public btCollisionAlgorithm {
public:
    QuietTerrainPair(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithm* enginePair, bool swapped,
                     NearTrianglesOf nearTriangles)
        : btCollisionAlgorithm(info), engine(enginePair), terrainFirst(swapped), nearOf(nearTriangles) {}
    ~QuietTerrainPair() override {
        engine->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(engine);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override {
        const btCollisionObjectWrapper* body = terrainFirst ? body1 : body0;
        const btCollisionObjectWrapper* terrain = terrainFirst ? body0 : body1;
        const TerrainGrid* grid = static_cast<const TerrainGrid*>(terrain->getCollisionObject()->getUserPointer());
        const TerrainNearness nearness =
            grid ? NearnessToTerrain(*body->getCollisionShape(), body->getWorldTransform(), *grid, QUIET_MARGIN,
                                     nearOf ? nearOf(body->getCollisionObject()) : nullptr, scratch)
                 : TerrainNearness::TOUCHING;
        manifolds.resize(0);
        engine->getAllContactManifolds(manifolds);
        if (nearness == TerrainNearness::FAR) {
            // Clear of the terrain: what the last contact left must not push the body any more.
            for (int i = 0; i < manifolds.size(); ++i)
                if (manifolds[i]->getNumContacts() > 0) manifolds[i]->clearManifold();
            return;
        }
        bool kept = false;
        for (int i = 0; i < manifolds.size(); ++i) kept = kept || manifolds[i]->getNumContacts() > 0;
        // Near but touching nothing, with no contact to keep up: the engine would find nothing.
        if (nearness == TerrainNearness::NEAR && !kept) return;
        engine->processCollision(body0, body1, dispatchInfo, resultOut);
    }
    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                   const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override {
        return engine->calculateTimeOfImpact(body0, body1, dispatchInfo, resultOut);
    }
    void getAllContactManifolds(btManifoldArray& manifoldArray) override {
        engine->getAllContactManifolds(manifoldArray);
    }

private:
    btCollisionAlgorithm* engine;
    bool terrainFirst;
    NearTrianglesOf nearOf;
    std::vector<int> scratch;
    btManifoldArray manifolds;
};

btVector3 ToBt(const neV3& v) { return btVector3(v.x, v.y, v.z); }
neV3 ToNe(const btVector3& v) { return neV3::Make(v.x(), v.y(), v.z()); }

// The shape's bounds, grown by margin: a cheap first look before its boxes are worked out.
Bounds GrownBounds(const btCollisionShape& shape, const btTransform& transform, float margin) {
    btVector3 lo, hi;
    shape.getAabb(transform, lo, hi);
    const btVector3 grow(margin, margin, margin);
    return {ToNe(lo - grow), ToNe(hi + grow)};
}

// The compound's boxes in world space, each with its bounds grown by margin; -1 when the shape is
// not a compound of at most MAX_JUDGED_BOXES boxes.
int BoxesOf(const btCollisionShape& shape, const btTransform& transform, float margin, WorldBox* boxes) {
    if (shape.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return -1;
    const btCompoundShape& compound = static_cast<const btCompoundShape&>(shape);
    const int count = compound.getNumChildShapes();
    if (count > MAX_JUDGED_BOXES) return -1;
    const btVector3 grow(margin, margin, margin);
    for (int i = 0; i < count; ++i) {
        const btCollisionShape* child = compound.getChildShape(i);
        if (child->getShapeType() != BOX_SHAPE_PROXYTYPE) return -1;
        const btTransform place = transform * compound.getChildTransform(i);
        WorldBox& box = boxes[i];
        box.centre = place.getOrigin();
        box.axes = place.getBasis();
        box.half = static_cast<const btBoxShape*>(child)->getHalfExtentsWithMargin();
        box.extent = box.axes.absolute() * box.half;
        box.bounds = {ToNe(box.centre - box.extent - grow), ToNe(box.centre + box.extent + grow)};
    }
    return count;
}

// The largest of its coordinates' sizes.
float Magnitude(const btVector3& v) { return std::fmax(std::fabs(v.x()), std::fmax(std::fabs(v.y()), std::fabs(v.z()))); }

// How far the box reaches from its centre along a direction, in units of its length.
float ReachAlong(const WorldBox& box, const btVector3& direction) {
    const btVector3 along = direction * box.axes;  // the direction in the box's frame
    return box.half.x() * std::fabs(along.x()) + box.half.y() * std::fabs(along.y()) +
           box.half.z() * std::fabs(along.z());
}

}  // namespace

TerrainNearness NearnessToTerrain(const btCollisionShape& shape, const btTransform& transform,
                                  const TerrainGrid& grid, float margin, const NearTriangles* known,
                                  std::vector<int>& scratch) {
    const Bounds reach = GrownBounds(shape, transform, margin);
    const std::vector<int>* candidates = &scratch;
    if (known && known->box.Contains(reach)) candidates = &known->triangles;
    else grid.Gather(reach, scratch);
    if (candidates->empty()) return TerrainNearness::FAR;
    WorldBox boxes[MAX_JUDGED_BOXES];
    const int count = BoxesOf(shape, transform, margin, boxes);
    if (count < 0) return TerrainNearness::TOUCHING;
    TerrainNearness nearness = TerrainNearness::FAR;
    for (int index : *candidates) {
        const TerrainTriangle& triangle = grid.Triangle(index);
        const Bounds& triangleBounds = grid.BoundsOf(index);
        const btVector3 normal = ToBt(triangle.normal);
        const btVector3 onPlane = ToBt(triangle.corner[0]);
        for (int i = 0; i < count; ++i) {
            const WorldBox& box = boxes[i];
            if (!box.bounds.Meets(triangleBounds)) continue;
            const float clearance = std::fabs(normal.dot(box.centre - onPlane)) - ReachAlong(box, normal);
            if (clearance > margin) continue;
            nearness = TerrainNearness::NEAR;
            const float slack = TOUCH_SLACK + TOUCH_SLACK_SHARE * std::fmax(Magnitude(box.centre), Magnitude(onPlane));
            const Bounds touch = {ToNe(box.centre - box.extent - btVector3(slack, slack, slack)),
                                  ToNe(box.centre + box.extent + btVector3(slack, slack, slack))};
            if (clearance <= slack && touch.Meets(triangleBounds)) return TerrainNearness::TOUCHING;
        }
    }
    return nearness;
}

float TimeToTerrain(const btCollisionShape& shape, const btTransform& transform, const BodyMotion& motion,
                    const TerrainGrid& grid, float within, float gap, float travel, NearTriangles& near) {
    const float speed = motion.velocity.length() + motion.spin.length() * motion.reach + motion.gain;
    const float range = speed * within + gap;
    // Gathered wide enough for the body's pairs with the terrain too, judged where it stands now.
    near.box = GrownBounds(shape, transform, std::fmax(range, QUIET_MARGIN));
    grid.Gather(near.box, near.triangles);
    if (near.triangles.empty()) return within;
    WorldBox boxes[MAX_JUDGED_BOXES];
    const int count = BoxesOf(shape, transform, range, boxes);
    if (count < 0) return within;
    float allowed = within;
    const btVector3& centreOfMass = transform.getOrigin();
    for (int index : near.triangles) {
        const TerrainTriangle& triangle = grid.Triangle(index);
        const btVector3 normal = ToBt(triangle.normal);
        const btVector3 onPlane = ToBt(triangle.corner[0]);
        for (int i = 0; i < count; ++i) {
            const WorldBox& box = boxes[i];
            if (!box.bounds.Meets(grid.BoundsOf(index))) continue;
            const float side = normal.dot(box.centre - onPlane);
            const float clearance = std::fabs(side) - ReachAlong(box, normal);
            // The fastest any point x of the box moves toward the plane: toward . (v + w x r) with
            // r = x - centre of mass, that is toward . v + r . (toward x w), greatest at a corner.
            const btVector3 toward = side >= 0.0f ? -normal : normal;
            const btVector3 turning = toward.cross(motion.spin);
            const float closing = toward.dot(motion.velocity) + turning.dot(box.centre - centreOfMass) +
                                  ReachAlong(box, turning) + motion.gain;
            if (!(closing > 0.0f) || clearance - closing * within >= gap) continue;
            allowed = std::fmin(allowed, std::fmax(travel, clearance - gap) / closing);
        }
    }
    return allowed;
}

QuietTerrainPairs::QuietTerrainPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config,
                                     NearTrianglesOf nearOf) {
    bodyFirst.nearOf = terrainFirst.nearOf = nearOf;
    bodyFirst.engine = config.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE);
    terrainFirst.engine = config.getCollisionAlgorithmCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE);
    terrainFirst.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &bodyFirst);
    dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &terrainFirst);
}

btCollisionAlgorithm* QuietTerrainPairs::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                                              const btCollisionObjectWrapper* body0,
                                                                              const btCollisionObjectWrapper* body1) {
    btCollisionAlgorithm* inner = engine->CreateCollisionAlgorithm(info, body0, body1);
    if (!inner) return nullptr;
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(QuietTerrainPair));
    return new (memory) QuietTerrainPair(info, inner, m_swapped, nearOf);
}
