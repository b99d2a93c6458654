// The simulator step: probes, controllers, forces and joint damping, then the engine steps that carry them.
#include <algorithm>
#include <cmath>

#include "physics/kit_objects.h"

namespace kit {

namespace {

// Near a triangle or another body, a body closes in on it by at most this much per engine step, so
// that the engine, which finds contacts only where boxes already overlap, meets it this shallow.
constexpr float CONTACT_TRAVEL = 0.08f;
// The bounds bring a body this close in longer steps before the short ones begin.
constexpr float CONTACT_GAP = 0.02f;

Bounds BoundsOf(const neV3& a, const neV3& b) {
    return {neV3::Make(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
            neV3::Make(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z))};
}

Bounds Union(const Bounds& a, const Bounds& b) {
    return {neV3::Make(std::min(a.lo.x, b.lo.x), std::min(a.lo.y, b.lo.y), std::min(a.lo.z, b.lo.z)),
            neV3::Make(std::max(a.hi.x, b.hi.x), std::max(a.hi.y, b.hi.y), std::max(a.hi.z, b.hi.z))};
}

// Gap between two boxes of bounds, the largest along an axis; negative where they overlap.
float BoundsGap(const Bounds& a, const Bounds& b) {
    float gap = -1e30f;
    for (int axis = 0; axis < 3; ++axis) gap = std::fmax(gap, std::fmax(b.lo[axis] - a.hi[axis], a.lo[axis] - b.hi[axis]));
    return gap;
}

}  // namespace

void Body::ApplyStepForces() {
    rb->clearForces();
    if (Finite(stepForce)) rb->applyCentralForce(ToBt(stepForce));
    if (Finite(stepTorque)) rb->applyTorque(ToBt(stepTorque));
}

void Simulator::UpdateBounds() {
    for (auto& body : bodies) {
        btVector3 lo, hi;
        body->rb->getAabb(lo, hi);
        body->bounds = {FromBt(lo), FromBt(hi)};
    }
}

// A body's probes in one pass: the terrain triangles near all of them are gathered once and tested
// directly, and other bodies only where their bounds meet the probes'. The body's own boxes are
// never tested: every wheel probe starts inside the car.
void Simulator::Probe(Body& body) {
    Bounds all = {neV3::Make(1e30f, 1e30f, 1e30f), neV3::Make(-1e30f, -1e30f, -1e30f)};
    bool any = false;
    const btTransform& t = body.rb->getWorldTransform();
    for (auto& held : body.sensors) {
        Sensor& sensor = *held;
        sensor.depth = 0.0f;
        sensor.hitBody = nullptr;
        sensor.hitMaterial = 0;
        sensor.normal.SetZero();
        sensor.point.SetZero();
        sensor.fraction = 1.0f;
        sensor.hitTriangle = -1;
        sensor.hitBox = -1;
        if (sensor.line.Length() == 0.0f) {
            sensor.fraction = 0.0f;  // nothing to test: stays a miss
            continue;
        }
        const btVector3 from = t * ToBt(sensor.pos);
        sensor.from = FromBt(from);
        sensor.to = FromBt(from + t.getBasis() * ToBt(sensor.line));
        sensor.span = BoundsOf(sensor.from, sensor.to);
        all = Union(all, sensor.span);
        any = true;
    }
    if (!any) return;

    if (terrain) {
        terrain->grid.Gather(all, nearProbes);
        for (auto& held : body.sensors) {
            Sensor& sensor = *held;
            if (sensor.fraction == 0.0f) continue;
            for (s32 index : nearProbes) {
                if (!sensor.span.Meets(terrain->grid.BoundsOf(index))) continue;
                f32 fraction;
                const TerrainTriangle& triangle = terrain->grid.Triangle(index);
                if (!SegmentCrossesTriangle(sensor.from, sensor.to, triangle, fraction) || !(fraction < sensor.fraction))
                    continue;
                sensor.fraction = fraction;
                sensor.normal = triangle.normal;
                sensor.hitTriangle = index;
            }
        }
    }
    for (auto& other : bodies) {
        if (other.get() == &body || other->boxes.empty() || !all.Meets(other->bounds)) continue;
        const btTransform& place = other->rb->getWorldTransform();
        for (int child = 0; child < other->shape->getNumChildShapes(); ++child) {
            const btTransform box = place * other->shape->getChildTransform(child);
            const neV3 half = FromBt(other->boxes[static_cast<size_t>(child)]->getHalfExtentsWithMargin());
            for (auto& held : body.sensors) {
                Sensor& sensor = *held;
                if (sensor.fraction == 0.0f || !sensor.span.Meets(other->bounds)) continue;
                f32 fraction;
                neV3 normal;
                const neV3 from = FromBt(box.invXform(ToBt(sensor.from)));
                const neV3 to = FromBt(box.invXform(ToBt(sensor.to)));
                if (!SegmentEntersBox(from, to, half, fraction, normal) || !(fraction < sensor.fraction)) continue;
                sensor.fraction = fraction;
                sensor.normal = FromBt(box.getBasis() * ToBt(normal));
                sensor.hitTriangle = -1;
                sensor.hitBox = child;
                sensor.hitBody = other.get();
            }
        }
    }
    for (auto& held : body.sensors) {
        Sensor& sensor = *held;
        if (sensor.hitTriangle < 0 && !sensor.hitBody) continue;  // a miss: depth exactly 0
        const neV3 way = sensor.to - sensor.from;
        if (sensor.normal.Dot(way) > 0) sensor.normal = -sensor.normal;  // facing the probe's start
        sensor.depth = sensor.line.Length() * (1.0f - sensor.fraction);
        sensor.point = sensor.from + way * sensor.fraction;
        sensor.hitMaterial = sensor.hitBody ? MaterialIdOf(sensor.hitBody->rb.get(), sensor.hitBox)
                                            : terrain->grid.Triangle(sensor.hitTriangle).material;
    }
}

// How a body may move over the time left of a kit step: the step's force and torque add at most
// gain to the speed of any of its points.
BodyMotion Body::MotionOver(f32 time) const {
    BodyMotion motion;
    motion.velocity = rb->getLinearVelocity();
    motion.spin = rb->getAngularVelocity();
    motion.reach = reach;
    const f32 leastInertia = std::fmin(inertia.x, std::fmin(inertia.y, inertia.z));
    motion.gain = (stepForce.Length() / mass + stepTorque.Length() / leastInertia * reach) * time;
    if (!std::isfinite(motion.gain)) motion.gain = 0.0f;  // such forces are not applied
    return motion;
}

f32 Body::Speed(const BodyMotion& motion) {
    return motion.velocity.length() + motion.spin.length() * motion.reach + motion.gain;
}

// The longest engine step, at most left, in which no body moves further than its step travel and
// none that is near a triangle or another body closes in on it by more than CONTACT_TRAVEL. near
// tells whether such an approach set it: if not, the rest of the kit step can be cut evenly.
f32 Simulator::EngineStepLength(f32 left, bool& near) {
    near = false;
    f32 length = left;
    const size_t count = bodies.size();
    motions.resize(count);
    solid.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Body& body = *bodies[i];
        solid[i] = body.stepTravel > 0.0f;
        // A sleeping body stands still; it is still something to run into.
        motions[i] = body.rb->isActive() ? body.MotionOver(left) : BodyMotion{btVector3(0, 0, 0), btVector3(0, 0, 0), body.reach, 0.0f};
        const f32 speed = Body::Speed(motions[i]);
        if (!solid[i] || !std::isfinite(speed)) {
            solid[i] = false;
            continue;
        }
        if (speed * length > body.stepTravel) length = body.stepTravel / speed;
        // Whatever it meets, a body this slow cannot close in by more than CONTACT_TRAVEL.
        if (!terrain || speed * left <= CONTACT_TRAVEL) continue;
        const f32 toTerrain = TimeToTerrain(*body.rb->getCollisionShape(), body.rb->getWorldTransform(), motions[i],
                                            terrain->grid, left, CONTACT_GAP, CONTACT_TRAVEL, body.nearTerrain);
        if (toTerrain < left) near = true;
        length = std::fmin(length, toTerrain);
    }
    UpdateBounds();
    for (size_t i = 0; i < count; ++i) {
        if (!solid[i]) continue;
        for (size_t j = i + 1; j < count; ++j) {
            if (!solid[j] || !MayCollide(*bodies[i], *bodies[j])) continue;
            const BodyMotion& a = motions[i];
            const BodyMotion& b = motions[j];
            const f32 closing = (a.velocity - b.velocity).length() + a.spin.length() * a.reach + a.gain +
                                b.spin.length() * b.reach + b.gain;
            if (!(closing * left > CONTACT_TRAVEL)) continue;
            const f32 gap = BoundsGap(bodies[i]->bounds, bodies[j]->bounds);
            if (gap - closing * left >= CONTACT_GAP) continue;
            near = true;
            length = std::fmin(length, std::fmax(CONTACT_TRAVEL, gap - CONTACT_GAP) / closing);
        }
    }
    return length;
}

void Simulator::Step(f32 dt) {
    // Sensors see the world as the step begins, then the controllers answer with this step's
    // forces, which act for this step only.
    UpdateBounds();
    for (auto& body : bodies) Probe(*body);
    for (auto& body : bodies) {
        for (auto& held : body->controllers) {
            Controller& controller = *held;
            controller.force.SetZero();
            controller.torque.SetZero();
            bool due = controller.period <= 1 || stepCount % controller.period == 0;
            if (due && controller.callback) controller.callback->RigidBodyControllerCallback(&controller);
        }
    }
    for (auto& body : bodies) {
        body->stepForce = gravity * body->mass + body->force;
        body->stepTorque = body->torque + body->leverTorque;
        for (auto& controller : body->controllers) {
            body->stepForce += controller->force;
            body->stepTorque += controller->torque;
        }
        // A force kept on the body acts at every step, and a sleeping body would ignore it.
        const neV3 kept = body->force, turn = body->torque + body->leverTorque;
        if (kept.Dot(kept) > 0.0f || turn.Dot(turn) > 0.0f) body->rb->activate(true);
    }
    // The joints' damping from the bodies' spins as the step begins, like every other force.
    for (auto& joint : joints) joint->AddDamping(dt);
    // The same force and torque act through every engine step of this kit step. One Bullet call per
    // engine step: given sub-steps of its own, Bullet would apply the forces once for all of them
    // and its accumulator could run one step more or less than asked.
    f32 left = dt;
    for (int taken = 0; left > 0.0f; ++taken) {
        bool near = false;
        const f32 length = taken + 1 >= MAX_ENGINE_STEPS ? left : EngineStepLength(left, near);
        // Cut what is left evenly, never into a sliver: the engine pushes bodies out of each other
        // faster the shorter its step. Far from everything the bounds hold for all of it.
        int pieces = 1;
        if (length < left) {
            const f32 wanted = std::ceil(left / length);  // infinite for a length of 0
            const int most = MAX_ENGINE_STEPS - taken;
            pieces = wanted < static_cast<f32>(most) ? static_cast<int>(wanted) : most;
        }
        const f32 piece = left / static_cast<f32>(pieces);
        const int run = near ? 1 : pieces;
        for (int i = 0; i < run; ++i) {
            for (auto& body : bodies) body->ApplyStepForces();
            world.stepSimulation(piece, 0);
        }
        taken += run - 1;
        left = run == pieces ? 0.0f : left - piece;
    }
    ++stepCount;
}

}  // namespace kit
