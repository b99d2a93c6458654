// Joints between bodies: their settings, the engine's constraints made from them, the damping the
// kit applies itself, and which joined bodies may collide.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>

#include "physics/kit_objects.h"

using namespace kit;

namespace kit {

namespace {

constexpr float PI = 3.14159265f;
// A limit no angle reaches: the engine's cone and twist limits then never act.
constexpr float NO_LIMIT = 2.0f * PI;

btTransform FrameToBt(const neT3& t) { return btTransform(ToBt(t.rot), ToBt(t.pos)); }

// Gives the body's placement as the engine holds it now, so a joint made between steps starts from
// where the body really stands.
neT3 PlaceOf(const Body& body) {
    const btTransform& place = body.rb->getWorldTransform();
    neT3 frame;
    frame.rot = FromBt(place.getBasis());
    frame.pos = FromBt(place.getOrigin());
    return frame;
}

// The frame in the body's space that stands where the world frame stands now.
neT3 IntoBody(const Body& body, const neT3& world) {
    const btTransform& place = body.rb->getWorldTransform();
    // A rotation's transpose is its inverse, so this turns world directions into the body's space.
    // The position must have the body's origin taken off before it is turned.
    const btMatrix3x3 back = place.getBasis().transpose();
    neT3 local;
    local.rot = FromBt(back * ToBt(world.rot));
    local.pos = FromBt(back * (ToBt(world.pos) - place.getOrigin()));
    return local;
}

// The engine's hinge turns about its frames' z axis, the kit's about y: the engine's frame takes
// the kit's z, x and y as its x, y and z (the engine's hinge angle then is the kit's).
const btMatrix3x3 HINGE_AXES(0, 1, 0,
                             0, 0, 1,
                             1, 0, 0);

}  // namespace

// Does nothing without a constraint, so Rebuild, FreeJoint and the simulator's destructor can call
// it in any state. The world holds a bare pointer, so it must let go before reset destroys the
// constraint.
void Joint::Remove() {
    if (!constraint) return;
    sim->world.removeConstraint(constraint.get());
    constraint.reset();
}

// Makes the constraint from scratch out of the current settings. A disabled joint ends with none
// and is no longer dirty; enabling it marks it dirty again.
void Joint::Rebuild() {
    Remove();
    dirty = false;
    if (!enabled) return;
    const btTransform inA = FrameToBt(frameA), inB = FrameToBt(frameB);
    if (type == NE_JOINT_HINGE) {
        const btTransform axes(HINGE_AXES);
        auto hinge = std::make_unique<btHingeConstraint>(*a->rb, *b->rb, inA * axes, inB * axes, false);
        if (limit) hinge->setLimit(lower, upper, 1.0f);  // a lower limit above the upper leaves it free
        constraint = std::move(hinge);
    } else if (!limit && !limit2) {
        // Without limits only the two anchor points matter, so the frames' rotations are left out.
        constraint = std::make_unique<btPoint2PointConstraint>(*a->rb, *b->rb, ToBt(frameA.pos), ToBt(frameB.pos));
    } else {
        auto cone = std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, inA, inB);
        // Here upper is the half-angle of a round cone, the same in both swing directions: -0.5
        // becomes 0 and 4.0 becomes PI.
        const float swing = limit ? std::clamp(upper, 0.0f, PI) : NO_LIMIT;
        // Twist is allowed equally both ways by the size of lower2: -0.5 gives half a radian to
        // either side.
        const float twist = limit2 ? std::fmin(std::fabs(lower2), PI) : NO_LIMIT;
        cone->setLimit(swing, swing, twist, 1.0f);
        cone->setDamping(0.0f);  // the kit damps the joint itself
        constraint = std::move(cone);
    }
    // The setting can only raise the solver's effort: a count at or below the world's own, such as
    // the default 0, leaves the joint with the world's count.
    if (iterations > sim->world.getSolverInfo().m_numIterations) constraint->setOverrideNumSolverIterations(iterations);
    sim->world.addConstraint(constraint.get(), false);  // the dispatcher keeps joined bodies apart
}

// Adds equal and opposite torques to the two bodies' sums for this step, leaving their total spin
// unchanged. The negated tests also turn away NaN.
void Joint::AddDamping(f32 dt) {
    if (!enabled || !(damping > 0.0f) || !(dt > 0.0f)) return;
    // Explicitly applied, a strong damping would reverse the spin it opposes within one step; it is
    // held to what stops the relative spin, judged by the most readily turned axis of each body.
    const btVector3 easeA = a->rb->getInvInertiaDiagLocal(), easeB = b->rb->getInvInertiaDiagLocal();
    // How much spin a unit of torque gives both bodies together, at most. With ease 4, dt 0.1 and
    // damping 5 the factor is held to 1 / 0.4 = 2.5, which changes the relative spin by 2.5 * 4 *
    // 0.1 = 1 times itself. Ease is 0 when neither body can be turned, and the division is
    // skipped.
    const float ease = easeA[easeA.maxAxis()] + easeB[easeB.maxAxis()];
    const float factor = ease > 0.0f ? std::fmin(damping, 1.0f / (dt * ease)) : damping;
    const neV3 relative = FromBt(a->rb->getAngularVelocity() - b->rb->getAngularVelocity());
    const neV3 torque = relative * -factor;
    if (!Finite(torque)) return;
    a->stepTorque += torque;
    b->stepTorque -= torque;
}

// Setters only mark a joint dirty, so many changes between steps cost one rebuild.
void Simulator::PrepareJoints() {
    for (auto& joint : joints)
        if (joint->dirty) joint->Rebuild();
}

// Joins bodies into sets by following parent links, starting with each body alone. With joints 0-1
// and 1-2 among four bodies, 0 links to 1 and 1 to 2, so the first three get group 2 and the last
// -1. Disabled joints count too. The number is an index into bodies, good only for comparing.
void Simulator::UpdateGroups() {
    std::vector<size_t> parent(bodies.size());
    std::iota(parent.begin(), parent.end(), size_t{0});
    // Each step also points the entry at its grandparent, which shortens the chain for later
    // lookups.
    auto root = [&parent](size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    auto indexOf = [this](const Body* body) {
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i].get() == body) return i;
        return size_t{0};  // every joint names bodies of this simulator
    };
    // A joint closing a ring finds the same root at both ends and links it to itself, which
    // changes nothing.
    for (auto& joint : joints) parent[root(indexOf(joint->a))] = root(indexOf(joint->b));
    for (size_t i = 0; i < bodies.size(); ++i)
        bodies[i]->group = bodies[i]->joints.empty() ? -1 : static_cast<int>(root(i));
}

// Bodies in different groups, or in none, may collide. Directly joined ones never do, whatever
// their flags; those linked only through others need collideConnected on both.
bool Simulator::MayCollide(const Body& one, const Body& other) const {
    if (one.group < 0 || one.group != other.group) return true;
    for (const Joint* joint : one.joints)
        if (joint->a == &other || joint->b == &other) return false;
    return one.collideConnected && other.collideConnected;
}

// Compares addresses without reading through the pointer, so null or another simulator's body just
// gives null.
Body* Simulator::Find(neRigidBody* body) {
    for (auto& held : bodies)
        if (held.get() == body) return held.get();
    return nullptr;
}

namespace {

// The tag is checked before the cast because the user pointer is known to be a Body only under
// TAG_BODY.
const Body* BodyOf(const btCollisionObject* object) {
    return object->getUserIndex() == TAG_BODY ? static_cast<const Body*>(object->getUserPointer()) : nullptr;
}

bool JointsAllow(const btCollisionObject* body0, const btCollisionObject* body1) {
    const Body* one = BodyOf(body0);
    const Body* other = BodyOf(body1);
    return !one || !other || one->sim->MayCollide(*one, *other);
}

}  // namespace

bool JointAwareDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    return btCollisionDispatcher::needsCollision(body0, body1) && JointsAllow(body0, body1);
}

bool JointAwareDispatcher::needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) {
    return btCollisionDispatcher::needsResponse(body0, body1) && JointsAllow(body0, body1);
}

}  // namespace kit

// Joint settings.

void neJoint::SetType(ConstraintType type) {
    if (type != NE_JOINT_BALLSOCKET && type != NE_JOINT_HINGE) return;
    Impl(this)->type = type;
    Impl(this)->dirty = true;
}

neJoint::ConstraintType neJoint::GetType() { return Impl(this)->type; }
neRigidBody* neJoint::GetRigidBodyA() { return Impl(this)->a; }
neRigidBody* neJoint::GetRigidBodyB() { return Impl(this)->b; }

namespace {
// Guards the frame setters: a NaN or infinity would reach the constraint and spread through the
// solver to the bodies.
bool FiniteFrame(const neT3& t) { return Finite(t.pos) && Finite(t.rot.M[0]) && Finite(t.rot.M[1]) && Finite(t.rot.M[2]); }
}  // namespace

void neJoint::SetJointFrameA(const neT3& frameInA) {
    if (!FiniteFrame(frameInA)) return;
    Impl(this)->frameA = frameInA;
    Impl(this)->dirty = true;
}

void neJoint::SetJointFrameB(const neT3& frameInB) {
    if (!FiniteFrame(frameInB)) return;
    Impl(this)->frameB = frameInB;
    Impl(this)->dirty = true;
}

// Both frames are taken from where the bodies stand at this call, so they coincide in the world at
// that moment.
void neJoint::SetJointFrameWorld(const neT3& frame) {
    Joint* j = Impl(this);
    if (!FiniteFrame(frame)) return;
    j->frameA = IntoBody(*j->a, frame);
    j->frameB = IntoBody(*j->b, frame);
    j->dirty = true;
}

neT3 neJoint::GetJointFrameA() { return Impl(this)->frameA; }
neT3 neJoint::GetJointFrameB() { return Impl(this)->frameB; }

namespace {
// A non-finite angle keeps the old value and causes no rebuild. Range is not checked here; Rebuild
// clamps the ball joint's angles.
void SetAngle(Joint* joint, f32& field, f32 radians) {
    if (!std::isfinite(radians)) return;
    field = radians;
    joint->dirty = true;
}
}  // namespace

void neJoint::SetLowerLimit(f32 radians) { SetAngle(Impl(this), Impl(this)->lower, radians); }
void neJoint::SetUpperLimit(f32 radians) { SetAngle(Impl(this), Impl(this)->upper, radians); }
f32 neJoint::GetLowerLimit() { return Impl(this)->lower; }
f32 neJoint::GetUpperLimit() { return Impl(this)->upper; }

// On a ball joint this can change the kind of constraint, between a plain point and a cone, so it
// has to be made again.
void neJoint::EnableLimit(neBool yes) {
    Impl(this)->limit = yes;
    Impl(this)->dirty = true;
}

neBool neJoint::LimitEnabled() { return Impl(this)->limit; }
void neJoint::SetLowerLimit2(f32 radians) { SetAngle(Impl(this), Impl(this)->lower2, radians); }
void neJoint::SetUpperLimit2(f32 radians) { SetAngle(Impl(this), Impl(this)->upper2, radians); }
f32 neJoint::GetLowerLimit2() { return Impl(this)->lower2; }
f32 neJoint::GetUpperLimit2() { return Impl(this)->upper2; }

void neJoint::EnableLimit2(neBool yes) {
    Impl(this)->limit2 = yes;
    Impl(this)->dirty = true;
}

neBool neJoint::Limit2Enabled() { return Impl(this)->limit2; }

// No rebuild is needed, since AddDamping reads the factor afresh; one of 0 or less means no
// damping.
void neJoint::SetDampingFactor(f32 factor) {
    if (std::isfinite(factor)) Impl(this)->damping = factor;
}

f32 neJoint::GetDampingFactor() { return Impl(this)->damping; }

void neJoint::SetIteration(s32 iterations) {
    Impl(this)->iterations = iterations;
    Impl(this)->dirty = true;
}

s32 neJoint::GetIteration() { return Impl(this)->iterations; }

// Both bodies are woken because a sleeping one would not respond to the joint appearing or
// vanishing.
void neJoint::Enable(neBool yes) {
    Joint* j = Impl(this);
    if (j->enabled == yes) return;
    j->enabled = yes;
    j->dirty = true;
    j->a->rb->activate(true);
    j->b->rb->activate(true);
}

neBool neJoint::Enabled() { return Impl(this)->enabled; }

// Creating and freeing joints.

neJoint* neSimulator::CreateJoint(neRigidBody* bodyA, neRigidBody* bodyB) {
    Simulator* s = Impl(this);
    Body* a = s->Find(bodyA);
    Body* b = s->Find(bodyB);
    // Refuses null or foreign bodies, a body joined to itself, and a joint beyond the configured
    // count.
    if (!a || !b || a == b || static_cast<s32>(s->joints.size()) >= s->size.constraintsCount) return nullptr;
    auto joint = std::make_unique<Joint>();
    joint->sim = s;
    joint->a = a;
    joint->b = b;
    joint->frameA.SetIdentity();
    // The joint sits at A's origin, and B's frame marks the same place. With A at the origin and B
    // at x = 2, both unrotated, frameB lies at x = -2, so enabling the joint pulls nothing.
    joint->frameB = IntoBody(*b, PlaceOf(*a));
    a->joints.push_back(joint.get());
    b->joints.push_back(joint.get());
    s->joints.push_back(std::move(joint));
    // Must follow the updates of both bodies' lists and of joints, since the grouping reads all of
    // them.
    s->UpdateGroups();
    return s->joints.back().get();
}

void neSimulator::FreeJoint(neJoint* joint) {
    Simulator* s = Impl(this);
    for (size_t i = 0; i < s->joints.size(); ++i) {
        Joint* j = s->joints[i].get();
        if (j != joint) continue;
        // The constraint refers to both bodies and the world, so it goes first; the erase further
        // down destroys the joint itself.
        j->Remove();
        for (Body* body : {j->a, j->b}) {
            body->joints.erase(std::remove(body->joints.begin(), body->joints.end(), j), body->joints.end());
            body->rb->activate(true);
        }
        s->joints.erase(s->joints.begin() + static_cast<long>(i));
        // Losing a link may split a group, so the groups are worked out anew from the joints that
        // remain.
        s->UpdateGroups();
        return;
    }
}

s32 neSimulator::GetJointCount() { return static_cast<s32>(Impl(this)->joints.size()); }
