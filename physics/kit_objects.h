// The kit's own objects behind the public ne types, shared by the files of physics/ only: the
// one place besides them that sees Bullet.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "physics/box_triangle_contact.h"
#include "physics/grid_mesh_shape.h"
#include "physics/kit_terrain.h"
#include "physics/terrain_contacts.h"
#include "physics/tokamak.h"

namespace kit {

struct Simulator;
struct Body;
struct Joint;

// Tags stored in btCollisionObject::getUserIndex so the contact callback knows what it touches.
constexpr int TAG_BODY = 1;
constexpr int TAG_TERRAIN = 2;

// Bullet finds contacts only where its steps end. A kit step is cut into engine steps short enough
// that no body moves more than this share of its half-width in one, so nothing passes a thin wall
// or another body unseen.
constexpr float STEP_TRAVEL_SHARE = 1.0f / 3.0f;
// However fast a body goes, a kit step runs at most this many engine steps.
constexpr int MAX_ENGINE_STEPS = 64;
// Contact manifolds and collision pairs Bullet keeps ready in each world. Its default of 4096 each
// is about 4 MB, made and touched with every race; a race's bodies use a few dozen, and a pool
// that runs out hands out heap blocks instead.
constexpr int CONTACT_POOL_SIZE = 512;

inline btDefaultCollisionConstructionInfo CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = CONTACT_POOL_SIZE;
    info.m_defaultMaxCollisionAlgorithmPoolSize = CONTACT_POOL_SIZE;
    return info;
}

struct Material {
    f32 friction;
    f32 restitution;
};

struct Geometry : neGeometry {
    Body* owner = nullptr;
    neV3 size = neV3::Make(0, 0, 0);
    bool sized = false;
    neT3 transform;
    s32 material = 0;
    uintptr_t userData = 0;
};

struct Sensor : neSensor {
    Body* owner = nullptr;
    neV3 pos = neV3::Make(0, 0, 0);
    neV3 line = neV3::Make(0, 0, 0);
    // The probe's test in the current step: its world segment, the nearest hit so far along it
    // (a fraction of the way) and what that hit is, a terrain triangle or a box of hitBody.
    neV3 from = neV3::Make(0, 0, 0), to = neV3::Make(0, 0, 0);
    Bounds span = {};
    f32 fraction = 1.0f;
    s32 hitTriangle = -1;
    int hitBox = -1;
    f32 depth = 0.0f;
    neV3 normal = neV3::Make(0, 0, 0);
    neV3 point = neV3::Make(0, 0, 0);
    Body* hitBody = nullptr;
    s32 hitMaterial = 0;
    uintptr_t userData = 0;
};

struct Controller : neRigidBodyController {
    Body* owner = nullptr;
    neRigidBodyControllerCallback* callback = nullptr;
    s32 period = 0;
    neV3 force = neV3::Make(0, 0, 0);
    neV3 torque = neV3::Make(0, 0, 0);
};

struct Body : neRigidBody {
    Simulator* sim = nullptr;
    std::vector<Joint*> joints;  // every joint that names it, in creation order
    int group = -1;              // bodies joined through any chain of joints share it; -1 unjoined
    std::unique_ptr<btCompoundShape> shape;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::vector<int> childGeometry;  // compound child index -> geometry index
    std::unique_ptr<btRigidBody> rb;
    std::vector<std::unique_ptr<Geometry>> geometries;
    std::vector<std::unique_ptr<Sensor>> sensors;
    std::vector<std::unique_ptr<Controller>> controllers;
    size_t geometryCursor = 0, sensorCursor = 0, controllerCursor = 0;
    bool shapeDirty = false;
    bool collideConnected = false;
    f32 mass = 1.0f;
    neV3 inertia = neV3::Make(1, 1, 1);
    neV3 force = neV3::Make(0, 0, 0);
    neV3 torque = neV3::Make(0, 0, 0);
    neV3 leverTorque = neV3::Make(0, 0, 0);  // of the last force set at a point
    f32 sleepiness = 1.0f;
    uintptr_t userData = 0;
    f32 reach = 0.0f;       // farthest box corner from the centre
    f32 stepTravel = 0.0f;  // longest move allowed in one engine step; 0 without boxes
    neV3 stepForce = neV3::Make(0, 0, 0), stepTorque = neV3::Make(0, 0, 0);  // of the current kit step
    Bounds bounds = {};  // of its boxes where it stands, refreshed by Simulator::UpdateBounds
    NearTriangles nearTerrain;  // gathered by the step planning, for its pair with the terrain

    void ApplyMassProps();
    void RebuildShape();
    void ApplyStepForces();
    BodyMotion MotionOver(f32 time) const;
    static f32 Speed(const BodyMotion& motion);  // how fast any of its points may move
};

inline const NearTriangles* NearTrianglesOfBody(const btCollisionObject* object) {
    return object->getUserIndex() == TAG_BODY ? &static_cast<const Body*>(object->getUserPointer())->nearTerrain : nullptr;
}

struct Joint : neJoint {
    Simulator* sim = nullptr;
    Body* a = nullptr;
    Body* b = nullptr;
    ConstraintType type = NE_JOINT_BALLSOCKET;
    neT3 frameA, frameB;  // in each body's space
    f32 lower = 0.0f, upper = 0.0f, lower2 = 0.0f, upper2 = 0.0f;
    bool limit = false, limit2 = false;
    f32 damping = 0.0f;
    s32 iterations = 0;
    bool enabled = false;
    // The engine's constraint while the joint is enabled, made again before the next step whenever
    // a setting changes.
    std::unique_ptr<btTypedConstraint> constraint;
    bool dirty = true;

    void Rebuild();
    void Remove();  // takes the constraint out of the world
    void AddDamping(f32 dt);
};

// Leaves out the pairs of bodies that the joints keep apart, both from the contact search and from
// the solver (a pair joined while touching keeps its old contacts otherwise).
class JointAwareDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override;
};

// The engine's world without its swept tests: no body has one (the kit cuts its steps short
// instead), and the engine's pass would only predict every body's motion once more to learn that.
class KitWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar) override {
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
    }
};

struct Terrain {
    TerrainGrid grid;  // the kit's copy; the engine's mesh reads its tables
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<GridMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    std::unique_ptr<btCollisionObject> object;
};

struct Simulator : neSimulator {
    neSimulatorSizeInfo size;
    btDefaultCollisionConfiguration config{CollisionPools()};
    JointAwareDispatcher dispatcher{&config};
    QuietTerrainPairs quietTerrain{dispatcher, config, NearTrianglesOfBody};
    BoxTriangleContacts boxTriangles{dispatcher};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    KitWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<std::unique_ptr<Joint>> joints;  // after the bodies: freed before them
    std::unique_ptr<Terrain> terrain;
    Material materials[NE_MATERIAL_COUNT];
    neV3 gravity = neV3::Make(0, -10, 0);
    s32 geometryCount = 0, sensorCount = 0, controllerCount = 0;
    s32 stepCount = 0;
    bool gyroscopic = false;
    // Scratch tables of the step, kept to spare allocations.
    std::vector<s32> nearProbes;     // terrain triangles near the probes of the body being probed
    std::vector<BodyMotion> motions;  // of each body over the time being planned
    std::vector<bool> solid;          // whether each body has boxes to run into

    Simulator() {
        for (Material& m : materials) m = {NE_DEFAULT_FRICTION, NE_DEFAULT_RESTITUTION};
        // The kit applies gravity itself, once per step, with the other forces.
        world.setGravity(btVector3(0, 0, 0));
        // Bodies are pushed out of each other without keeping the push as velocity, however deep:
        // Bullet's velocity push grows as its step shortens and would fling a car off a wall.
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = BT_LARGE_FLOAT;
    }
    ~Simulator() {
        for (auto& joint : joints) joint->Remove();
        for (auto& body : bodies) world.removeRigidBody(body->rb.get());
        if (terrain) world.removeCollisionObject(terrain->object.get());
    }
    void Step(f32 dt);
    void PrepareJoints();  // the engine's constraints made again where a joint changed
    // False for two bodies the joints keep from colliding.
    bool MayCollide(const Body& one, const Body& other) const;
    void UpdateGroups();
    Body* Find(neRigidBody* body);  // null unless it is a body of this simulator
    void UpdateBounds();
    void Probe(Body& body);
    f32 EngineStepLength(f32 left, bool& near);
    int BodyFlags() const;
    Material MaterialOf(const btCollisionObject* object, int index) const {
        return materials[MaterialIdOf(object, index)];
    }
    static s32 MaterialIdOf(const btCollisionObject* object, int index);
};

inline Simulator* Impl(neSimulator* s) { return static_cast<Simulator*>(s); }
inline Body* Impl(neRigidBody* b) { return static_cast<Body*>(b); }
inline Geometry* Impl(neGeometry* g) { return static_cast<Geometry*>(g); }
inline Sensor* Impl(neSensor* s) { return static_cast<Sensor*>(s); }
inline Controller* Impl(neRigidBodyController* c) { return static_cast<Controller*>(c); }
inline Joint* Impl(neJoint* j) { return static_cast<Joint*>(j); }

inline btVector3 ToBt(const neV3& v) { return btVector3(v.x, v.y, v.z); }
inline neV3 FromBt(const btVector3& v) { return neV3::Make(v.x(), v.y(), v.z()); }

// neM3 holds columns, btMatrix3x3 rows.
inline btMatrix3x3 ToBt(const neM3& m) {
    return btMatrix3x3(m.M[0].x, m.M[1].x, m.M[2].x,
                       m.M[0].y, m.M[1].y, m.M[2].y,
                       m.M[0].z, m.M[1].z, m.M[2].z);
}
inline neM3 FromBt(const btMatrix3x3& b) {
    neM3 m;
    for (int c = 0; c < 3; ++c) m.M[c] = FromBt(b.getColumn(c));
    return m;
}

inline bool Finite(const neV3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline bool Positive(f32 value) { return std::isfinite(value) && value > 0.0f; }

inline bool ValidMaterial(s32 index) { return index >= 0 && index < NE_MATERIAL_COUNT; }

}  // namespace kit
