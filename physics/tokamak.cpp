// The rigid-body kit's public operations over its own objects, the shapes, materials and terrain.
#include "physics/tokamak.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "physics/kit_objects.h"

using namespace kit;

namespace kit {

// Material of a terrain triangle or of a body's box; index 0 when unknown.
s32 Simulator::MaterialIdOf(const btCollisionObject* object, int index) {
    s32 id = 0;
    if (object->getUserIndex() == TAG_TERRAIN) {
        // The engine's index means different things on the two sides. For the terrain it is the
        // triangle's number in the grid. For a body it is the box's place in the compound, which
        // childGeometry turns back into a place in geometries, because unsized geometries are left
        // out of the compound.
        const TerrainGrid* grid = static_cast<const TerrainGrid*>(object->getUserPointer());
        if (index >= 0 && index < grid->Count()) id = grid->Triangle(index).material;
    } else if (object->getUserIndex() == TAG_BODY) {
        const Body* body = static_cast<const Body*>(object->getUserPointer());
        if (index >= 0 && index < static_cast<int>(body->childGeometry.size()))
            id = body->geometries[body->childGeometry[index]]->material;
    }
    // The id goes on to index the material table, so one outside its range falls back to entry 0
    // here.
    return ValidMaterial(id) ? id : 0;
}

// Contacts take the kit's material table (mean of the two sides) instead of Bullet's product of
// per-object values, and terrain contacts are kept off the mesh's inner edges.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                  const btCollisionObjectWrapper* w1, int part1, int index1) {
    const btCollisionObject* o0 = w0->getCollisionObject();
    const btCollisionObject* o1 = w1->getCollisionObject();
    const Simulator* sim = nullptr;  // every contact has a body on at least one side
    if (o0->getUserIndex() == TAG_BODY) sim = static_cast<const Body*>(o0->getUserPointer())->sim;
    else if (o1->getUserIndex() == TAG_BODY) sim = static_cast<const Body*>(o1->getUserPointer())->sim;
    // With no body there is no simulator and so no material table: the point keeps the values the
    // engine gave it.
    if (!sim) return false;
    // The adjustment turns a contact normal that points off an inner edge back toward the
    // triangle's face, so a body sliding over the seam of two triangles does not trip on it. It
    // wants the mesh side's wrapper, part and index, and the mesh may be on either side of the
    // pair, hence the two mirrored calls. The flags let it treat both faces of a triangle alike.
    const int edgeFlags = BT_TRIANGLE_CONVEX_DOUBLE_SIDED | BT_TRIANGLE_CONCAVE_DOUBLE_SIDED;
    if (o0->getUserIndex() == TAG_TERRAIN) btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0, edgeFlags);
    else if (o1->getUserIndex() == TAG_TERRAIN) btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1, edgeFlags);
    Material a = sim->MaterialOf(o0, index0);
    Material b = sim->MaterialOf(o1, index1);
    // Frictions 0.8 and 0.4 give 0.6 here. The engine's own product would be 0, since
    // CreateRigidBody gives its bodies friction and restitution 0, so a contact that skips this
    // callback has no grip.
    cp.m_combinedFriction = 0.5f * (a.friction + b.friction);
    cp.m_combinedRestitution = 0.5f * (a.restitution + b.restitution);
    return true;
}

// Must follow a change of mass or inertia. setMassProps stores the inverse inertia in the body's
// frame, and updateInertiaTensor then turns it into world space for the current rotation. Without
// the second call the solver would go on with the old world tensor. The engine's own gravity is
// put back to zero because the simulator keeps gravity itself.
void Body::ApplyMassProps() {
    rb->setMassProps(mass, ToBt(inertia));
    rb->updateInertiaTensor();
    rb->setGravity(btVector3(0, 0, 0));
}

// Builds a new compound from the sized geometries and swaps it in. The body leaves the world
// first, because the broadphase bounds and cached contact pairs belong to the old shape; adding it
// again makes new ones. A body with no sized geometry gets an empty compound, which touches
// nothing.
void Body::RebuildShape() {
    bool inWorld = rb->isInWorld();
    if (inWorld) sim->world.removeRigidBody(rb.get());
    auto newShape = std::make_unique<btCompoundShape>(false);
    std::vector<std::unique_ptr<btBoxShape>> newBoxes;
    childGeometry.clear();
    reach = 0.0f;
    stepTravel = 0.0f;
    for (size_t i = 0; i < geometries.size(); ++i) {
        const Geometry& g = *geometries[i];
        if (!g.sized) continue;
        const neV3 half = g.size * 0.5f;
        // Its half-width: the middle one of its three half sizes.
        f32 sides[3] = {half.x, half.y, half.z};
        std::sort(sides, sides + 3);
        // A box of 2 x 1 x 4 has half sizes 1, 0.5 and 2, sorted 0.5, 1, 2, so its half-width is
        // 1. With several boxes the largest share wins.
        stepTravel = std::fmax(stepTravel, STEP_TRAVEL_SHARE * sides[1]);
        const neV3 corner = neV3::Make(std::fabs(g.transform.pos.x), std::fabs(g.transform.pos.y),
                                       std::fabs(g.transform.pos.z));
        // The distance to the box's centre plus its half diagonal bounds its farthest corner
        // however the box is turned. A box at (3, 4, 0) with half sizes (1, 2, 2) gives 5 + 3 = 8.
        // TimeToTerrain needs such an upper bound to turn spin into speed.
        reach = std::fmax(reach, corner.Length() + half.Length());
        newBoxes.push_back(std::make_unique<btBoxShape>(ToBt(half)));
        btTransform local(ToBt(g.transform.rot), ToBt(g.transform.pos));
        newShape->addChildShape(local, newBoxes.back().get());
        // Kept in step with the compound's children: with geometry 1 unsized, geometries 0 and 2
        // become children 0 and 1, and the list reads 0, 2. MaterialIdOf depends on this.
        childGeometry.push_back(static_cast<int>(i));
    }
    // The body must point at the new shape before the next two lines free the old compound and its
    // boxes, which the engine holds by plain pointers.
    rb->setCollisionShape(newShape.get());
    shape = std::move(newShape);
    boxes = std::move(newBoxes);
    if (inWorld) sim->world.addRigidBody(rb.get());
    shapeDirty = false;
}

// setFlags replaces the whole set, so both flags are worked out together for new bodies and for
// SetGyroscopicTerm. Without the first, addRigidBody would hand the world's gravity to the body,
// also each time RebuildShape puts it back.
int Simulator::BodyFlags() const {
    return BT_DISABLE_WORLD_GRAVITY | (gyroscopic ? BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY : 0);
}

}  // namespace kit

namespace {

// The engine's contact hook is one global for the whole process, so it is set once and shared by
// all simulators. ContactAdded finds the right one through the body.
bool gContactCallbackSet = false;

}  // namespace

neV3 neBoxInertiaTensor(const neV3& boxSize, f32 mass) {
    return neBoxInertiaTensor(boxSize.x, boxSize.y, boxSize.z, mass);
}

neV3 neBoxInertiaTensor(f32 width, f32 height, f32 depth, f32 mass) {
    // The longest edge stands for all three, so the tensor is the same about each axis and the
    // order of the sizes does not matter. A box of 1 x 2 x 4 with mass 3 gives 2 * 16 * 3 / 3 = 32
    // on each axis.
    f32 side = std::fmax(width, std::fmax(height, depth));
    f32 value = 2.0f * side * side * mass / 3.0f;
    return neV3::Make(value, value, value);
}

// Geometry.

void neGeometry::SetBoxSize(f32 width, f32 height, f32 depth) { SetBoxSize(neV3::Make(width, height, depth)); }

void neGeometry::SetBoxSize(const neV3& boxSize) {
    Geometry* g = Impl(this);
    // Takes full edge lengths. A size that is not finite or not above zero leaves the old one in
    // place. An accepted size only marks the shape as stale; the compound follows at the next
    // Advance or UpdateBoundingInfo, so several edits cost one rebuild.
    if (!Finite(boxSize) || boxSize.x <= 0 || boxSize.y <= 0 || boxSize.z <= 0) return;
    g->size = boxSize;
    g->sized = true;
    g->owner->shapeDirty = true;
}

neBool neGeometry::GetBoxSize(neV3& boxSize) {
    Geometry* g = Impl(this);
    // Written even when the result is false, so the caller must check the result before using the
    // size.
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
    // Needs no rebuild: MaterialIdOf reads the material from the geometry when a contact is added.
    if (ValidMaterial(index)) Impl(this)->material = index;
}

s32 neGeometry::GetMaterialIndex() { return Impl(this)->material; }
void neGeometry::SetUserData(uintptr_t data) { Impl(this)->userData = data; }
uintptr_t neGeometry::GetUserData() { return Impl(this)->userData; }

// Sensor.

void neSensor::SetLineSensor(const neV3& pos, const neV3& lineVector) {
    Sensor* s = Impl(this);
    // Both vectors are checked before either is stored, so a bad call never leaves a new start
    // with an old line.
    if (!Finite(pos) || !Finite(lineVector)) return;
    s->pos = pos;
    s->line = lineVector;
}

neV3 neSensor::GetLinePos() { return Impl(this)->pos; }
neV3 neSensor::GetLineVector() { return Impl(this)->line; }
neV3 neSensor::GetLineUnitVector() {
    // Normalize works in place, so it runs on a copy and the stored line keeps its length. A line
    // shorter than about 0.001 gives (0, 0, 0).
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
    // A result given this way names no body and no material, so what an earlier hit left is
    // cleared with it.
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
    // The limit counts the geometries of all the simulator's bodies together, and FreeRigidBody
    // gives a body's share back. The new geometry stays out of the shape until it has a size, so
    // the shape is not marked stale here. The returned pointer survives later additions, because
    // the list moves owners and not the objects.
    if (b->sim->geometryCount >= b->sim->size.geometriesCount) return nullptr;
    auto g = std::make_unique<Geometry>();
    g->owner = b;
    g->transform.SetIdentity();
    b->geometries.push_back(std::move(g));
    ++b->sim->geometryCount;
    return b->geometries.back().get();
}

// The cursor lives in the body, so two walks over the same body's geometries cannot be nested. The
// sensor and controller walks work the same way, each with its own cursor.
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
    // A missing callback or a used-up limit gives null and leaves the body as it was. On success
    // the body is also barred from sleeping, and the activate calls elsewhere do not lift that.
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
    // A refused mass leaves the old one. The inertia is not scaled with the mass, so a caller that
    // wants both changed must also call SetInertiaTensor.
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
    // Just the diagonal is taken: the body's axes are treated as its principal axes, and the
    // products of inertia are dropped.
    SetInertiaTensor(neV3::Make(tensor.M[0].x, tensor.M[1].y, tensor.M[2].z));
}

neV3 neRigidBody::GetInertiaTensor() {
    // The engine keeps the inverse, so each element is turned back. The result can differ from the
    // value set by a rounding error.
    btVector3 inverse = Impl(this)->rb->getInvInertiaDiagLocal();
    return neV3::Make(1.0f / inverse.x(), 1.0f / inverse.y(), 1.0f / inverse.z());
}

void neRigidBody::SetUserData(uintptr_t data) { Impl(this)->userData = data; }
uintptr_t neRigidBody::GetUserData() { return Impl(this)->userData; }

namespace {
// Moves the body without touching its velocities. The interpolation transform moves too, so the
// engine does not blend from the old place. The world inertia depends on the rotation and is
// worked out again, and the bounds are refreshed at once so that queries before the next step find
// the body where it now is.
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
    // A sleeping body is not moved by the engine, so the new velocity would have no effect until
    // something woke it.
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
    // The inertia is diagonal just in the body's frame, so the spin is turned into it, scaled, and
    // turned back. With inertia (2, 4, 8) and the body turned 90 degrees about z, a spin of (1, 0,
    // 0) is (0, -1, 0) in the body, scales to (0, -4, 0) and comes back as (4, 0, 0).
    btVector3 local = r.transpose() * b->rb->getAngularVelocity();
    local *= ToBt(b->inertia);
    return FromBt(r * local);
}

void neRigidBody::SetAngularMomentum(const neV3& momentum) {
    Body* b = Impl(this);
    if (!Finite(momentum)) return;
    const btMatrix3x3& r = b->rb->getWorldTransform().getBasis();
    btVector3 local = r.transpose() * ToBt(momentum);
    // The reverse of GetAngularMomentum; SetInertiaTensor refuses elements that are not positive,
    // which this division relies on. What is stored is the velocity, so changing the inertia later
    // changes the momentum.
    local = btVector3(local.x() / b->inertia.x, local.y() / b->inertia.y, local.z() / b->inertia.z);
    b->rb->setAngularVelocity(r * local);
    b->rb->activate(true);
}

neV3 neRigidBody::GetVelocityAtPoint(const neV3& offset) {
    // The offset runs from the body's centre along world axes, not body axes: the result is v + w
    // x offset.
    return FromBt(Impl(this)->rb->getVelocityInLocalPoint(ToBt(offset)));
}

void neRigidBody::SetForce(const neV3& force) {
    Body* b = Impl(this);
    // A force without a point acts through the centre, so the turning effect of an earlier
    // off-centre force is dropped. Bad input keeps the old force but still wakes the body.
    if (Finite(force)) {
        b->force = force;
        b->leverTorque.SetZero();
    }
    b->rb->activate(true);
}

void neRigidBody::SetForce(const neV3& force, const neV3& worldPoint) {
    Body* b = Impl(this);
    if (Finite(force) && Finite(worldPoint)) {
        // The lever is measured from where the body stands now and is not updated as it moves. An
        // arm of (2, 0, 0) with force (0, 3, 0) gives torque (0, 0, 6). It is kept apart from
        // torque, so SetTorque does not overwrite it and GetTorque does not report it.
        const neV3 arm = worldPoint - FromBt(b->rb->getWorldTransform().getOrigin());
        b->force = force;
        b->leverTorque = arm.Cross(force);
    }
    b->rb->activate(true);
}

void neRigidBody::SetTorque(const neV3& torque) {
    if (Finite(torque)) Impl(this)->torque = torque;
    Impl(this)->rb->activate(true);
}

neV3 neRigidBody::GetForce() { return Impl(this)->force; }
neV3 neRigidBody::GetTorque() { return Impl(this)->torque; }

void neRigidBody::ApplyImpulse(const neV3& impulse) {
    Body* b = Impl(this);
    if (!Finite(impulse)) return;
    // Acts on the velocity at once, not at the next step: an impulse of 10 on a mass of 2 adds a
    // speed of 5.
    b->rb->applyCentralImpulse(ToBt(impulse));
    b->rb->activate(true);
}

void neRigidBody::ApplyImpulse(const neV3& impulse, const neV3& worldPoint) {
    Body* b = Impl(this);
    if (!Finite(impulse) || !Finite(worldPoint)) return;
    // The engine wants the point relative to the centre; a world position would give a spin that
    // grows with the distance from the world's origin.
    btVector3 arm = ToBt(worldPoint) - b->rb->getWorldTransform().getOrigin();
    b->rb->applyImpulse(ToBt(impulse), arm);
    b->rb->activate(true);
}

neBool neRigidBody::IsIdle() { return !Impl(this)->rb->isActive(); }
void neRigidBody::WakeUp() { Impl(this)->rb->activate(true); }

void neRigidBody::SetSleepingParameter(f32 sleepiness) {
    Body* b = Impl(this);
    // Zero is allowed and keeps the body awake, since no speed is below a threshold of 0.
    if (!std::isfinite(sleepiness) || sleepiness < 0.0f) return;
    b->sleepiness = sleepiness;
    // The engine's own thresholds, scaled: a body sleeps once slower than both for a while.
    b->rb->setSleepingThresholds(0.8f * sleepiness, 1.0f * sleepiness);
}

f32 neRigidBody::GetSleepingParameter() { return Impl(this)->sleepiness; }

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
    // Gravity that is absent or not finite leaves the simulator's default.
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
    // No motion state is given, so the getters read the transform from the engine's body itself.
    btRigidBody::btRigidBodyConstructionInfo info(b->mass, nullptr, b->shape.get(), ToBt(b->inertia));
    info.m_friction = 0.0f;
    info.m_restitution = 0.0f;
    b->rb = std::make_unique<btRigidBody>(info);
    // The flags must be set before addRigidBody, which otherwise gives the body the world's
    // gravity.
    b->rb->setFlags(s->BodyFlags());
    b->rb->setGravity(btVector3(0, 0, 0));
    // Without this flag on one of the two objects the engine does not call ContactAdded.
    b->rb->setCollisionFlags(b->rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Tag and pointer belong together: the tag tells ContactAdded and MaterialIdOf which type the
    // pointer may be cast to. The pointer stays good when the owner moves into bodies below.
    b->rb->setUserIndex(TAG_BODY);
    b->rb->setUserPointer(b.get());
    s->world.addRigidBody(b->rb.get());
    s->bodies.push_back(std::move(b));
    return s->bodies.back().get();
}

void neSimulator::FreeRigidBody(neRigidBody* body) {
    Simulator* s = Impl(this);
    // Looks the body up by address, so a pointer this simulator does not own changes nothing. The
    // joint loop ends only because FreeJoint takes the joint out of the body's list.
    for (size_t i = 0; i < s->bodies.size(); ++i) {
        Body* b = s->bodies[i].get();
        if (b != body) continue;
        // The engine's constraints hold the body: its joints go first.
        while (!b->joints.empty()) FreeJoint(b->joints.back());
        // Forget sensor hits that name this body.
        for (auto& other : s->bodies)
            for (auto& sensor : other->sensors)
                if (sensor->hitBody == b) sensor->hitBody = nullptr;
        // The world holds a plain pointer, so the body leaves it before the erase below destroys
        // the body with its geometries, sensors and controllers. The counts are read before that
        // too.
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
    // Taken out of the world before reset frees it. Each body's gathered triangles are then
    // replaced by a fresh set whose box runs from 1 down to -1 and so contains no bounds, which
    // sends the next query to the grid.
    s->world.removeCollisionObject(s->terrain->object.get());
    s->terrain.reset();
    for (auto& body : s->bodies) body->nearTerrain = NearTriangles();  // they name the old triangles
}

namespace {

// The kit's copy of a mesh with its engine shape, or null when nothing of it can be used.
std::unique_ptr<Terrain> BuildTerrain(const neTriangleMesh& mesh) {
    auto terrain = std::make_unique<Terrain>();
    if (!terrain->grid.Build(mesh)) return nullptr;  // Bullet asserts on an empty tree
    // The engine's array points straight into this grid's tables, so the grid must stay put and
    // unchanged while the shape lives. Passing the Terrain on by its owner moves just the pointer.
    const TerrainGrid& grid = terrain->grid;
    // The engine only reads the tables, through pointers it takes as non-const.
    terrain->array = std::make_unique<btTriangleIndexVertexArray>(
        grid.Count(), const_cast<int*>(grid.Indices().data()), 3 * static_cast<int>(sizeof(int)), grid.VertexCount(),
        const_cast<float*>(grid.Vertices().data()), 3 * static_cast<int>(sizeof(float)));
    terrain->shape = std::make_unique<GridMeshShape>(terrain->array.get(), grid);
    // Records how neighbouring triangles meet at their shared edges. The shape keeps a plain
    // pointer to the map, so the two must live together, and without it
    // btAdjustInternalEdgeContacts does nothing.
    terrain->edgeInfo = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(terrain->shape.get(), terrain->edgeInfo.get());
    terrain->shape->AnswerFromGrid();
    terrain->object = std::make_unique<btCollisionObject>();
    terrain->object->setCollisionShape(terrain->shape.get());
    terrain->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                       btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    terrain->object->setUserIndex(TAG_TERRAIN);
    terrain->object->setUserPointer(&terrain->grid);  // for the materials and the quiet pairs
    return terrain;
}

}  // namespace

void neSimulator::SetTerrainMesh(const neTriangleMesh* mesh) {
    Simulator* s = Impl(this);
    // The old terrain goes first, whatever the new mesh is, so a null or empty mesh is the way to
    // remove the terrain, and a failed build leaves none.
    FreeTerrainMesh();
    if (!mesh || !mesh->vertices || !mesh->triangles || mesh->vertexCount <= 0 || mesh->triangleCount <= 0)
        return;
    std::unique_ptr<Terrain> terrain;
    try {
        terrain = BuildTerrain(*mesh);
    } catch (const std::bad_alloc&) {
        return;  // out of memory: no terrain, as for an empty mesh
    }
    if (!terrain) return;
    // The mask is all groups less the static one, so the terrain is never paired with other static
    // objects.
    s->world.addCollisionObject(terrain->object.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    s->terrain = std::move(terrain);
}

s32 neSimulator::GetTerrainTriangleCount() {
    Simulator* s = Impl(this);
    return s->terrain ? s->terrain->grid.Count() : 0;
}

void neSimulator::Gravity(const neV3& gravity) {
    if (Finite(gravity)) Impl(this)->gravity = neV3::Make(gravity.x, gravity.y, gravity.z);
}

neV3 neSimulator::Gravity() { return Impl(this)->gravity; }

void neSimulator::Advance(f32 seconds, s32 steps, nePerformanceReport*) {
    Simulator* s = Impl(this);
    if (!std::isfinite(seconds) || seconds <= 0.0f) return;
    if (steps < 1) steps = 1;
    // Stale shapes are rebuilt once, before the first step, so all the steps of this call see the
    // new boxes.
    for (auto& body : s->bodies)
        if (body->shapeDirty) body->RebuildShape();
    s->PrepareJoints();
    // The time is shared out evenly: 0.1 seconds in 4 steps is 0.025 each. A count below 1 is
    // taken as one step.
    f32 dt = seconds / static_cast<f32>(steps);
    for (s32 i = 0; i < steps; ++i) s->Step(dt);
}

s32 neSimulator::GetRigidBodyCount() { return static_cast<s32>(Impl(this)->bodies.size()); }
s32 neSimulator::GetStepCount() { return Impl(this)->stepCount; }

void neSimulator::SetGyroscopicTerm(neBool on) {
    Simulator* s = Impl(this);
    s->gyroscopic = on;
    // Bodies that already exist are switched here; later ones get the setting in CreateRigidBody.
    for (auto& body : s->bodies) body->rb->setFlags(s->BodyFlags());
}
