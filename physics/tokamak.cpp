// The rigid-body kit over Bullet: every Bullet type of the game lives in this file.
#include "physics/tokamak.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

struct Simulator;
struct Body;

// Tags stored in btCollisionObject::getUserIndex so the contact callback knows what it touches.
constexpr int TAG_BODY = 1;
constexpr int TAG_TERRAIN = 2;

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
    uintptr_t userData = 0;
    f32 innerRadius = 0.0f;  // largest sphere about the centre inside one of the boxes; 0 when none
    btTransform stepStart;   // transform as the current step began

    void ApplyMassProps();
    void RebuildShape();
    void Probe(Sensor& sensor);
    void StopAtTerrain();
};

struct Terrain {
    std::vector<float> vertices;
    std::vector<int> indices;
    std::vector<s32> materials;  // per kept triangle
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    std::unique_ptr<btCollisionObject> object;
};

struct Simulator : neSimulator {
    neSimulatorSizeInfo size;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<Body>> bodies;
    std::unique_ptr<Terrain> terrain;
    Material materials[NE_MATERIAL_COUNT];
    neV3 gravity = neV3::Make(0, -10, 0);
    s32 geometryCount = 0, sensorCount = 0, controllerCount = 0;
    s32 stepCount = 0;

    Simulator() {
        for (Material& m : materials) m = {NE_DEFAULT_FRICTION, NE_DEFAULT_RESTITUTION};
        // The kit applies gravity itself, once per step, with the other forces.
        world.setGravity(btVector3(0, 0, 0));
    }
    ~Simulator() {
        for (auto& body : bodies) world.removeRigidBody(body->rb.get());
        if (terrain) world.removeCollisionObject(terrain->object.get());
    }
    void Step(f32 dt);
    s32 MaterialIdOf(const btCollisionObject* object, int index) const;
    Material MaterialOf(const btCollisionObject* object, int index) const {
        return materials[MaterialIdOf(object, index)];
    }
};

Simulator* Impl(neSimulator* s) { return static_cast<Simulator*>(s); }
Body* Impl(neRigidBody* b) { return static_cast<Body*>(b); }
Geometry* Impl(neGeometry* g) { return static_cast<Geometry*>(g); }
Sensor* Impl(neSensor* s) { return static_cast<Sensor*>(s); }
Controller* Impl(neRigidBodyController* c) { return static_cast<Controller*>(c); }

btVector3 ToBt(const neV3& v) { return btVector3(v.x, v.y, v.z); }
neV3 FromBt(const btVector3& v) { return neV3::Make(v.x(), v.y(), v.z()); }

// neM3 holds columns, btMatrix3x3 rows.
btMatrix3x3 ToBt(const neM3& m) {
    return btMatrix3x3(m.M[0].x, m.M[1].x, m.M[2].x,
                       m.M[0].y, m.M[1].y, m.M[2].y,
                       m.M[0].z, m.M[1].z, m.M[2].z);
}
neM3 FromBt(const btMatrix3x3& b) {
    neM3 m;
    for (int c = 0; c < 3; ++c) m.M[c] = FromBt(b.getColumn(c));
    return m;
}

bool Finite(const neV3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Positive(f32 value) { return std::isfinite(value) && value > 0.0f; }

bool ValidMaterial(s32 index) { return index >= 0 && index < NE_MATERIAL_COUNT; }

// Material of a terrain triangle or of a body's box; index 0 when unknown.
s32 Simulator::MaterialIdOf(const btCollisionObject* object, int index) const {
    s32 id = 0;
    if (object->getUserIndex() == TAG_TERRAIN) {
        if (terrain && index >= 0 && index < static_cast<int>(terrain->materials.size()))
            id = terrain->materials[index];
    } else if (object->getUserIndex() == TAG_BODY) {
        const Body* body = static_cast<const Body*>(object->getUserPointer());
        if (index >= 0 && index < static_cast<int>(body->childGeometry.size()))
            id = body->geometries[body->childGeometry[index]]->material;
    }
    return ValidMaterial(id) ? id : 0;
}

// Contacts take the kit's material table (mean of the two sides) instead of Bullet's product of
// per-object values, and terrain contacts are kept off the mesh's inner edges.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                  const btCollisionObjectWrapper* w1, int part1, int index1) {
    const btCollisionObject* o0 = w0->getCollisionObject();
    const btCollisionObject* o1 = w1->getCollisionObject();
    const Simulator* sim = nullptr;
    if (o0->getUserIndex() == TAG_TERRAIN) sim = static_cast<const Simulator*>(o0->getUserPointer());
    else if (o1->getUserIndex() == TAG_TERRAIN) sim = static_cast<const Simulator*>(o1->getUserPointer());
    else if (o0->getUserIndex() == TAG_BODY) sim = static_cast<const Body*>(o0->getUserPointer())->sim;
    else if (o1->getUserIndex() == TAG_BODY) sim = static_cast<const Body*>(o1->getUserPointer())->sim;
    if (!sim) return false;
    const int edgeFlags = BT_TRIANGLE_CONVEX_DOUBLE_SIDED | BT_TRIANGLE_CONCAVE_DOUBLE_SIDED;
    if (o0->getUserIndex() == TAG_TERRAIN) btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0, edgeFlags);
    else if (o1->getUserIndex() == TAG_TERRAIN) btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1, edgeFlags);
    Material a = sim->MaterialOf(o0, index0);
    Material b = sim->MaterialOf(o1, index1);
    cp.m_combinedFriction = 0.5f * (a.friction + b.friction);
    cp.m_combinedRestitution = 0.5f * (a.restitution + b.restitution);
    return true;
}

void Body::ApplyMassProps() {
    rb->setMassProps(mass, ToBt(inertia));
    rb->updateInertiaTensor();
    rb->setGravity(btVector3(0, 0, 0));
}

void Body::RebuildShape() {
    bool inWorld = rb->isInWorld();
    if (inWorld) sim->world.removeRigidBody(rb.get());
    auto newShape = std::make_unique<btCompoundShape>(false);
    std::vector<std::unique_ptr<btBoxShape>> newBoxes;
    childGeometry.clear();
    innerRadius = 0.0f;
    for (size_t i = 0; i < geometries.size(); ++i) {
        const Geometry& g = *geometries[i];
        if (!g.sized) continue;
        // The body's centre seen from the box: how far it lies inside it.
        const neM3& rot = g.transform.rot;
        const neV3 centre = -g.transform.pos;
        f32 inside = 1e30f;
        for (int axis = 0; axis < 3; ++axis)
            inside = std::fmin(inside, 0.5f * g.size[axis] - std::fabs(rot.M[axis].Dot(centre)));
        if (inside > innerRadius) innerRadius = inside;
        newBoxes.push_back(std::make_unique<btBoxShape>(ToBt(g.size * 0.5f)));
        btTransform local(ToBt(g.transform.rot), ToBt(g.transform.pos));
        newShape->addChildShape(local, newBoxes.back().get());
        childGeometry.push_back(static_cast<int>(i));
    }
    rb->setCollisionShape(newShape.get());
    shape = std::move(newShape);
    boxes = std::move(newBoxes);
    if (inWorld) sim->world.addRigidBody(rb.get());
    shapeDirty = false;
}

// Rays skip the probing body's own boxes: every wheel probe starts inside the car.
struct ProbeCallback : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    int hitIndex = -1;
    ProbeCallback(const btVector3& from, const btVector3& to, const btCollisionObject* own)
        : ClosestRayResultCallback(from, to), self(own) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_clientObject == self) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        hitIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

void Body::Probe(Sensor& sensor) {
    sensor.depth = 0.0f;
    sensor.hitBody = nullptr;
    sensor.hitMaterial = 0;
    sensor.normal.SetZero();
    sensor.point.SetZero();
    f32 length = sensor.line.Length();
    if (length == 0.0f) return;
    const btTransform& t = rb->getWorldTransform();
    btVector3 from = t * ToBt(sensor.pos);
    btVector3 to = from + t.getBasis() * ToBt(sensor.line);
    ProbeCallback probe(from, to, rb.get());
    sim->world.rayTest(from, to, probe);
    if (!probe.hasHit()) return;
    f32 fraction = probe.m_closestHitFraction;
    btVector3 direction = to - from;
    btVector3 normal = probe.m_hitNormalWorld;
    if (normal.length2() > 0) normal.normalize();
    if (normal.dot(direction) > 0) normal = -normal;
    sensor.depth = length * (1.0f - fraction);
    sensor.point = FromBt(from + direction * fraction);
    sensor.normal = FromBt(normal);
    const btCollisionObject* hit = probe.m_collisionObject;
    if (hit->getUserIndex() == TAG_BODY) sensor.hitBody = static_cast<Body*>(hit->getUserPointer());
    sensor.hitMaterial = sim->MaterialIdOf(hit, probe.hitIndex);
}

// Keeps only surfaces the swept sphere runs into, as Bullet's own motion clamping does.
struct ApproachCallback : btCollisionWorld::ClosestConvexResultCallback {
    btVector3 motion;
    ApproachCallback(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), motion(to - from) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace) normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
        if (normal.dot(motion) >= 0) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Bullet tests contacts only at the step's end positions, so a body moving further in one step
// than its centre lies inside its boxes can end up behind a thin wall (at the slowest race frames
// a sub-step is 0.0455 s: a car at 50 crosses 2.3 units, and half its width is 1.3). A sphere
// about the centre, swept along the step's motion, finds the terrain the body runs into; the body
// keeps the part of the motion along that surface and loses the part into it. Its velocity is
// left to the contact of the next step, which stops it and pushes it back out on the side it
// came from. Bullet's own motion clamping works only for convex shapes, not for our compounds.
void Body::StopAtTerrain() {
    if (!sim->terrain || innerRadius <= 0.0f) return;
    const btTransform end = rb->getWorldTransform();
    const btVector3 motion = end.getOrigin() - stepStart.getOrigin();
    if (motion.length2() <= innerRadius * innerRadius) return;
    btSphereShape sphere(innerRadius);
    const btTransform from(end.getBasis(), stepStart.getOrigin());
    ApproachCallback hit(from.getOrigin(), end.getOrigin());
    btCollisionObject* terrain = sim->terrain->object.get();
    btCollisionWorld::objectQuerySingle(&sphere, from, end, terrain, terrain->getCollisionShape(),
                                        terrain->getWorldTransform(), hit,
                                        sim->world.getDispatchInfo().m_allowedCcdPenetration);
    if (!hit.hasHit() || hit.m_hitNormalWorld.length2() == 0) return;
    const btVector3 normal = hit.m_hitNormalWorld.normalized();
    btVector3 rest = motion * (1 - hit.m_closestHitFraction);
    rest -= normal * btMin(btScalar(0), rest.dot(normal));
    btTransform stopped(end.getBasis(), stepStart.getOrigin() + motion * hit.m_closestHitFraction + rest);
    rb->setWorldTransform(stopped);
    rb->setInterpolationWorldTransform(stopped);
    sim->world.updateSingleAabb(rb.get());
}

}  // namespace

namespace {

void Simulator::Step(f32 dt) {
    // Sensors see the world as the step begins, then the controllers answer with this step's
    // forces, which act for this step only.
    for (size_t b = 0; b < bodies.size(); ++b) {
        Body& body = *bodies[b];
        for (size_t s = 0; s < body.sensors.size(); ++s) body.Probe(*body.sensors[s]);
    }
    for (size_t b = 0; b < bodies.size(); ++b) {
        Body& body = *bodies[b];
        for (size_t c = 0; c < body.controllers.size(); ++c) {
            Controller& controller = *body.controllers[c];
            controller.force.SetZero();
            controller.torque.SetZero();
            bool due = controller.period <= 1 || stepCount % controller.period == 0;
            if (due && controller.callback) controller.callback->RigidBodyControllerCallback(&controller);
        }
    }
    for (size_t b = 0; b < bodies.size(); ++b) {
        Body& body = *bodies[b];
        neV3 force = gravity * body.mass + body.force;
        neV3 torque = body.torque;
        for (size_t c = 0; c < body.controllers.size(); ++c) {
            force += body.controllers[c]->force;
            torque += body.controllers[c]->torque;
        }
        body.rb->clearForces();
        if (Finite(force)) body.rb->applyCentralForce(ToBt(force));
        if (Finite(torque)) body.rb->applyTorque(ToBt(torque));
    }
    for (auto& body : bodies) body->stepStart = body->rb->getWorldTransform();
    // Exactly one Bullet step: with sub-steps Bullet would apply gravity once for all of them and
    // its accumulator could run one step more or less than asked.
    world.stepSimulation(dt, 0);
    for (auto& body : bodies) body->StopAtTerrain();
    ++stepCount;
}

bool gContactCallbackSet = false;

}  // namespace

neV3 neBoxInertiaTensor(const neV3& boxSize, f32 mass) {
    return neBoxInertiaTensor(boxSize.x, boxSize.y, boxSize.z, mass);
}

neV3 neBoxInertiaTensor(f32 width, f32 height, f32 depth, f32 mass) {
    f32 side = std::fmax(width, std::fmax(height, depth));
    f32 value = 2.0f * side * side * mass / 3.0f;
    return neV3::Make(value, value, value);
}

// Geometry.

void neGeometry::SetBoxSize(f32 width, f32 height, f32 depth) { SetBoxSize(neV3::Make(width, height, depth)); }

void neGeometry::SetBoxSize(const neV3& boxSize) {
    Geometry* g = Impl(this);
    if (!Finite(boxSize) || boxSize.x <= 0 || boxSize.y <= 0 || boxSize.z <= 0) return;
    g->size = boxSize;
    g->sized = true;
    g->owner->shapeDirty = true;
}

neBool neGeometry::GetBoxSize(neV3& boxSize) {
    Geometry* g = Impl(this);
    boxSize = g->size;
    return g->sized;
}

void neGeometry::SetTransform(const neT3& transform) {
    Geometry* g = Impl(this);
    g->transform = transform;
    g->owner->shapeDirty = true;
}

neT3 neGeometry::GetTransform() { return Impl(this)->transform; }

void neGeometry::SetMaterialIndex(s32 index) {
    if (ValidMaterial(index)) Impl(this)->material = index;
}

s32 neGeometry::GetMaterialIndex() { return Impl(this)->material; }
void neGeometry::SetUserData(uintptr_t data) { Impl(this)->userData = data; }
uintptr_t neGeometry::GetUserData() { return Impl(this)->userData; }

// Sensor.

void neSensor::SetLineSensor(const neV3& pos, const neV3& lineVector) {
    Sensor* s = Impl(this);
    if (!Finite(pos) || !Finite(lineVector)) return;
    s->pos = pos;
    s->line = lineVector;
}

neV3 neSensor::GetLinePos() { return Impl(this)->pos; }
neV3 neSensor::GetLineVector() { return Impl(this)->line; }
neV3 neSensor::GetLineUnitVector() {
    neV3 unit = Impl(this)->line;
    return unit.Normalize();
}
f32 neSensor::GetDetectDepth() { return Impl(this)->depth; }
neV3 neSensor::GetDetectNormal() { return Impl(this)->normal; }
neV3 neSensor::GetDetectContactPoint() { return Impl(this)->point; }
neRigidBody* neSensor::GetDetectRigidBody() { return Impl(this)->hitBody; }
s32 neSensor::GetDetectMaterial() { return Impl(this)->hitMaterial; }

void neSensor::SetDetectResult(f32 depth, const neV3& normal, const neV3& contactPoint) {
    Sensor* s = Impl(this);
    s->depth = depth;
    s->normal = normal;
    s->point = contactPoint;
    s->hitBody = nullptr;
    s->hitMaterial = 0;
}

void neSensor::SetUserData(uintptr_t data) { Impl(this)->userData = data; }
uintptr_t neSensor::GetUserData() { return Impl(this)->userData; }

// Controller.

neRigidBody* neRigidBodyController::GetRigidBody() { return Impl(this)->owner; }
void neRigidBodyController::SetControllerForce(const neV3& force) { Impl(this)->force = force; }
void neRigidBodyController::SetControllerTorque(const neV3& torque) { Impl(this)->torque = torque; }
neV3 neRigidBodyController::GetControllerForce() { return Impl(this)->force; }
neV3 neRigidBodyController::GetControllerTorque() { return Impl(this)->torque; }
neRigidBodyControllerCallback* neRigidBodyController::GetCallback() { return Impl(this)->callback; }
s32 neRigidBodyController::GetPeriod() { return Impl(this)->period; }

// Rigid body.

void neRigidBody::CollideConnected(neBool yes) { Impl(this)->collideConnected = yes; }
neBool neRigidBody::IsCollideConnected() { return Impl(this)->collideConnected; }

neGeometry* neRigidBody::AddGeometry() {
    Body* b = Impl(this);
    if (b->sim->geometryCount >= b->sim->size.geometriesCount) return nullptr;
    auto g = std::make_unique<Geometry>();
    g->owner = b;
    g->transform.SetIdentity();
    b->geometries.push_back(std::move(g));
    ++b->sim->geometryCount;
    return b->geometries.back().get();
}

void neRigidBody::BeginIterateGeometry() { Impl(this)->geometryCursor = 0; }

neGeometry* neRigidBody::GetNextGeometry() {
    Body* b = Impl(this);
    if (b->geometryCursor >= b->geometries.size()) return nullptr;
    return b->geometries[b->geometryCursor++].get();
}

void neRigidBody::UpdateBoundingInfo() { Impl(this)->RebuildShape(); }

neSensor* neRigidBody::AddSensor() {
    Body* b = Impl(this);
    if (b->sim->sensorCount >= b->sim->size.sensorsCount) return nullptr;
    auto s = std::make_unique<Sensor>();
    s->owner = b;
    b->sensors.push_back(std::move(s));
    ++b->sim->sensorCount;
    return b->sensors.back().get();
}

void neRigidBody::BeginIterateSensor() { Impl(this)->sensorCursor = 0; }

neSensor* neRigidBody::GetNextSensor() {
    Body* b = Impl(this);
    if (b->sensorCursor >= b->sensors.size()) return nullptr;
    return b->sensors[b->sensorCursor++].get();
}

neRigidBodyController* neRigidBody::AddController(neRigidBodyControllerCallback* callback, s32 period) {
    Body* b = Impl(this);
    if (!callback || b->sim->controllerCount >= b->sim->size.controllersCount) return nullptr;
    auto c = std::make_unique<Controller>();
    c->owner = b;
    c->callback = callback;
    c->period = period < 0 ? 0 : period;
    b->controllers.push_back(std::move(c));
    ++b->sim->controllerCount;
    // Bullet would put a body at rest to sleep, and a sleeping body ignores its forces.
    b->rb->setActivationState(DISABLE_DEACTIVATION);
    return b->controllers.back().get();
}

void neRigidBody::BeginIterateController() { Impl(this)->controllerCursor = 0; }

neRigidBodyController* neRigidBody::GetNextController() {
    Body* b = Impl(this);
    if (b->controllerCursor >= b->controllers.size()) return nullptr;
    return b->controllers[b->controllerCursor++].get();
}

void neRigidBody::SetMass(f32 mass) {
    Body* b = Impl(this);
    if (!Positive(mass)) return;
    b->mass = mass;
    b->ApplyMassProps();
}

f32 neRigidBody::GetMass() { return Impl(this)->mass; }

void neRigidBody::SetInertiaTensor(const neV3& diagonal) {
    Body* b = Impl(this);
    if (!Positive(diagonal.x) || !Positive(diagonal.y) || !Positive(diagonal.z)) return;
    b->inertia = neV3::Make(diagonal.x, diagonal.y, diagonal.z);
    b->ApplyMassProps();
}

void neRigidBody::SetInertiaTensor(const neM3& tensor) {
    SetInertiaTensor(neV3::Make(tensor.M[0].x, tensor.M[1].y, tensor.M[2].z));
}

neV3 neRigidBody::GetInertiaTensor() {
    btVector3 inverse = Impl(this)->rb->getInvInertiaDiagLocal();
    return neV3::Make(1.0f / inverse.x(), 1.0f / inverse.y(), 1.0f / inverse.z());
}

void neRigidBody::SetUserData(uintptr_t data) { Impl(this)->userData = data; }
uintptr_t neRigidBody::GetUserData() { return Impl(this)->userData; }

namespace {
void Teleport(Body* b, const btTransform& t) {
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
    b->rb->updateInertiaTensor();
    b->rb->activate(true);
    if (b->rb->isInWorld()) b->sim->world.updateSingleAabb(b->rb.get());
}
}  // namespace

void neRigidBody::SetPos(const neV3& pos) {
    Body* b = Impl(this);
    if (!Finite(pos)) return;
    btTransform t = b->rb->getWorldTransform();
    t.setOrigin(ToBt(pos));
    Teleport(b, t);
}

neV3 neRigidBody::GetPos() { return FromBt(Impl(this)->rb->getWorldTransform().getOrigin()); }

void neRigidBody::SetRotation(const neM3& rotation) {
    Body* b = Impl(this);
    if (!Finite(rotation.M[0]) || !Finite(rotation.M[1]) || !Finite(rotation.M[2])) return;
    btTransform t = b->rb->getWorldTransform();
    t.setBasis(ToBt(rotation));
    Teleport(b, t);
}

neM3 neRigidBody::GetRotationM3() { return FromBt(Impl(this)->rb->getWorldTransform().getBasis()); }

neT3 neRigidBody::GetTransform() {
    const btTransform& t = Impl(this)->rb->getWorldTransform();
    neT3 result;
    result.rot = FromBt(t.getBasis());
    result.pos = FromBt(t.getOrigin());
    return result;
}

void neRigidBody::SetVelocity(const neV3& velocity) {
    Body* b = Impl(this);
    if (!Finite(velocity)) return;
    b->rb->setLinearVelocity(ToBt(velocity));
    b->rb->activate(true);
}

neV3 neRigidBody::GetVelocity() { return FromBt(Impl(this)->rb->getLinearVelocity()); }
neV3 neRigidBody::GetAngularVelocity() { return FromBt(Impl(this)->rb->getAngularVelocity()); }

void neRigidBody::SetAngularVelocity(const neV3& angularVelocity) {
    Body* b = Impl(this);
    if (!Finite(angularVelocity)) return;
    b->rb->setAngularVelocity(ToBt(angularVelocity));
    b->rb->activate(true);
}

// The kit speaks of angular momentum, Bullet keeps angular velocity: L = R I R^T w.
neV3 neRigidBody::GetAngularMomentum() {
    Body* b = Impl(this);
    const btMatrix3x3& r = b->rb->getWorldTransform().getBasis();
    btVector3 local = r.transpose() * b->rb->getAngularVelocity();
    local *= ToBt(b->inertia);
    return FromBt(r * local);
}

void neRigidBody::SetAngularMomentum(const neV3& momentum) {
    Body* b = Impl(this);
    if (!Finite(momentum)) return;
    const btMatrix3x3& r = b->rb->getWorldTransform().getBasis();
    btVector3 local = r.transpose() * ToBt(momentum);
    local = btVector3(local.x() / b->inertia.x, local.y() / b->inertia.y, local.z() / b->inertia.z);
    b->rb->setAngularVelocity(r * local);
    b->rb->activate(true);
}

neV3 neRigidBody::GetVelocityAtPoint(const neV3& offset) {
    return FromBt(Impl(this)->rb->getVelocityInLocalPoint(ToBt(offset)));
}

void neRigidBody::SetForce(const neV3& force) {
    if (Finite(force)) Impl(this)->force = force;
    Impl(this)->rb->activate(true);
}

void neRigidBody::SetTorque(const neV3& torque) {
    if (Finite(torque)) Impl(this)->torque = torque;
    Impl(this)->rb->activate(true);
}

neV3 neRigidBody::GetForce() { return Impl(this)->force; }
neV3 neRigidBody::GetTorque() { return Impl(this)->torque; }

void neRigidBody::ApplyImpulse(const neV3& impulse, const neV3& worldPoint) {
    Body* b = Impl(this);
    if (!Finite(impulse) || !Finite(worldPoint)) return;
    btVector3 arm = ToBt(worldPoint) - b->rb->getWorldTransform().getOrigin();
    b->rb->applyImpulse(ToBt(impulse), arm);
    b->rb->activate(true);
}

neBool neRigidBody::IsIdle() { return !Impl(this)->rb->isActive(); }
void neRigidBody::WakeUp() { Impl(this)->rb->activate(true); }

// Simulator.

neSimulator* neSimulator::CreateSimulator(const neSimulatorSizeInfo& sizeInfo, neAllocatorAbstract*,
                                          const neV3* gravity) {
    if (!gContactCallbackSet) {
        gContactAddedCallback = ContactAdded;
        gContactCallbackSet = true;
    }
    Simulator* s = new (std::nothrow) Simulator();
    if (!s) return nullptr;
    s->size = sizeInfo;
    if (gravity && Finite(*gravity)) s->gravity = neV3::Make(gravity->x, gravity->y, gravity->z);
    return s;
}

void neSimulator::DestroySimulator(neSimulator* simulator) { delete Impl(simulator); }

neRigidBody* neSimulator::CreateRigidBody() {
    Simulator* s = Impl(this);
    if (static_cast<s32>(s->bodies.size()) >= s->size.rigidBodiesCount) return nullptr;
    auto b = std::make_unique<Body>();
    b->sim = s;
    b->shape = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(b->mass, nullptr, b->shape.get(), ToBt(b->inertia));
    info.m_friction = 0.0f;
    info.m_restitution = 0.0f;
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setFlags(BT_DISABLE_WORLD_GRAVITY | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    b->rb->setGravity(btVector3(0, 0, 0));
    b->rb->setCollisionFlags(b->rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    b->rb->setUserIndex(TAG_BODY);
    b->rb->setUserPointer(b.get());
    s->world.addRigidBody(b->rb.get());
    s->bodies.push_back(std::move(b));
    return s->bodies.back().get();
}

void neSimulator::FreeRigidBody(neRigidBody* body) {
    Simulator* s = Impl(this);
    for (size_t i = 0; i < s->bodies.size(); ++i) {
        Body* b = s->bodies[i].get();
        if (b != body) continue;
        // Forget sensor hits that name this body.
        for (auto& other : s->bodies)
            for (auto& sensor : other->sensors)
                if (sensor->hitBody == b) sensor->hitBody = nullptr;
        s->world.removeRigidBody(b->rb.get());
        s->geometryCount -= static_cast<s32>(b->geometries.size());
        s->sensorCount -= static_cast<s32>(b->sensors.size());
        s->controllerCount -= static_cast<s32>(b->controllers.size());
        s->bodies.erase(s->bodies.begin() + static_cast<long>(i));
        return;
    }
}

neBool neSimulator::SetMaterial(s32 index, f32 friction, f32 restitution) {
    if (!ValidMaterial(index) || !std::isfinite(friction) || !std::isfinite(restitution)) return false;
    Impl(this)->materials[index] = {friction, restitution};
    return true;
}

neBool neSimulator::GetMaterial(s32 index, f32& friction, f32& restitution) {
    if (!ValidMaterial(index)) return false;
    friction = Impl(this)->materials[index].friction;
    restitution = Impl(this)->materials[index].restitution;
    return true;
}

void neSimulator::FreeTerrainMesh() {
    Simulator* s = Impl(this);
    if (!s->terrain) return;
    s->world.removeCollisionObject(s->terrain->object.get());
    s->terrain.reset();
}

namespace {

// The kit's copy of a mesh with its engine shape, or null when nothing of it can be used.
std::unique_ptr<Terrain> BuildTerrain(const neTriangleMesh& input, Simulator* s) {
    const neTriangleMesh* mesh = &input;
    auto terrain = std::make_unique<Terrain>();
    const s32 vertexCount = mesh->vertexCount;
    terrain->vertices.reserve(static_cast<size_t>(vertexCount) * 3);
    for (s32 k = 0; k < vertexCount; ++k) {
        terrain->vertices.push_back(mesh->vertices[k].x);
        terrain->vertices.push_back(mesh->vertices[k].y);
        terrain->vertices.push_back(mesh->vertices[k].z);
    }
    for (s32 k = 0; k < mesh->triangleCount; ++k) {
        const neTriangle& t = mesh->triangles[k];
        bool inRange = true;
        for (int c = 0; c < 3; ++c) inRange = inRange && t.indices[c] >= 0 && t.indices[c] < vertexCount;
        if (!inRange) continue;
        const neV3& a = mesh->vertices[t.indices[0]];
        const neV3& b = mesh->vertices[t.indices[1]];
        const neV3& c = mesh->vertices[t.indices[2]];
        if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
        neV3 n = (b - a).Cross(c - a);
        if (!(n.Dot(n) > 1e-12f)) continue;  // no area: Bullet cannot give it a normal
        for (int corner = 0; corner < 3; ++corner) terrain->indices.push_back(t.indices[corner]);
        terrain->materials.push_back(ValidMaterial(t.materialID) ? t.materialID : 0);
    }
    if (terrain->materials.empty()) return nullptr;  // Bullet asserts on an empty tree
    terrain->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(terrain->materials.size()), terrain->indices.data(), 3 * static_cast<int>(sizeof(int)),
        vertexCount, terrain->vertices.data(), 3 * static_cast<int>(sizeof(float)));
    terrain->shape = std::make_unique<btBvhTriangleMeshShape>(terrain->array.get(), true, true);
    terrain->edgeInfo = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(terrain->shape.get(), terrain->edgeInfo.get());
    terrain->object = std::make_unique<btCollisionObject>();
    terrain->object->setCollisionShape(terrain->shape.get());
    terrain->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                       btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    terrain->object->setUserIndex(TAG_TERRAIN);
    terrain->object->setUserPointer(s);
    return terrain;
}

}  // namespace

void neSimulator::SetTerrainMesh(const neTriangleMesh* mesh) {
    Simulator* s = Impl(this);
    FreeTerrainMesh();
    if (!mesh || !mesh->vertices || !mesh->triangles || mesh->vertexCount <= 0 || mesh->triangleCount <= 0)
        return;
    std::unique_ptr<Terrain> terrain;
    try {
        terrain = BuildTerrain(*mesh, s);
    } catch (const std::bad_alloc&) {
        return;  // out of memory: no terrain, as for an empty mesh
    }
    if (!terrain) return;
    s->world.addCollisionObject(terrain->object.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    s->terrain = std::move(terrain);
}

s32 neSimulator::GetTerrainTriangleCount() {
    Simulator* s = Impl(this);
    return s->terrain ? static_cast<s32>(s->terrain->materials.size()) : 0;
}

void neSimulator::Gravity(const neV3& gravity) {
    if (Finite(gravity)) Impl(this)->gravity = neV3::Make(gravity.x, gravity.y, gravity.z);
}

neV3 neSimulator::Gravity() { return Impl(this)->gravity; }

void neSimulator::Advance(f32 seconds, s32 steps, nePerformanceReport*) {
    Simulator* s = Impl(this);
    if (!std::isfinite(seconds) || seconds <= 0.0f) return;
    if (steps < 1) steps = 1;
    for (auto& body : s->bodies)
        if (body->shapeDirty) body->RebuildShape();
    f32 dt = seconds / static_cast<f32>(steps);
    for (s32 i = 0; i < steps; ++i) s->Step(dt);
}

s32 neSimulator::GetRigidBodyCount() { return static_cast<s32>(Impl(this)->bodies.size()); }
s32 neSimulator::GetStepCount() { return Impl(this)->stepCount; }
