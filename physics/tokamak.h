// The game's rigid-body kit: simulator, bodies with box geometries, line sensors, controllers,
// joints and a static triangle-mesh terrain. The engine underneath stays inside physics/*.cpp.
#pragma once

#include <cstdint>

#include "physics/ne_math.h"

typedef float f32;
typedef int32_t s32;
typedef uint32_t u32;
typedef bool neBool;

class neSimulator;
class neRigidBody;
class neRigidBodyController;
class neJoint;
class neAllocatorAbstract;  // accepted for the kit's signature; the kit allocates on its own
struct nePerformanceReport;  // accepted and ignored

constexpr s32 NE_MATERIAL_COUNT = 256;
constexpr f32 NE_DEFAULT_FRICTION = 0.5f;
constexpr f32 NE_DEFAULT_RESTITUTION = 0.2f;

// Pool sizes of a simulator. Creation beyond a pool's size fails with a null result.
struct neSimulatorSizeInfo {
    s32 rigidBodiesCount = 50;
    s32 animatedBodiesCount = 50;
    s32 rigidParticleCount = 50;
    s32 controllersCount = 50;
    s32 overlappedPairsCount = 1225;
    s32 geometriesCount = 50;
    s32 constraintsCount = 100;
    s32 constraintSetsCount = 100;
    s32 constraintBufferSize = 2000;
    s32 sensorsCount = 100;
    s32 terrainNodesStartCount = 200;
    s32 terrainNodesGrowByCount = -1;
};

struct neTriangle {
    neTriangle() : materialID(0), flag(0), userData(0) { indices[0] = indices[1] = indices[2] = -1; }
    s32 indices[3];
    s32 materialID;
    u32 flag;
    u32 userData;
};

// Input of neSimulator::SetTerrainMesh; the simulator copies it, the caller may free the arrays.
struct neTriangleMesh {
    neV3* vertices = nullptr;
    s32 vertexCount = 0;
    neTriangle* triangles = nullptr;
    s32 triangleCount = 0;
};

// Diagonal inertia of a box as the kit models it: 2 x (largest side)^2 x mass / 3 on every axis.
neV3 neBoxInertiaTensor(const neV3& boxSize, f32 mass);
neV3 neBoxInertiaTensor(f32 width, f32 height, f32 depth, f32 mass);

// One collision box of a body, placed in body space.
class neGeometry {
public:
    void SetBoxSize(f32 width, f32 height, f32 depth);  // full side lengths
    void SetBoxSize(const neV3& boxSize);
    neBool GetBoxSize(neV3& boxSize);  // false until a size is set
    void SetTransform(const neT3& transform);
    neT3 GetTransform();
    void SetMaterialIndex(s32 index);  // outside 0..NE_MATERIAL_COUNT-1 is ignored
    s32 GetMaterialIndex();
    void SetUserData(uintptr_t data);
    uintptr_t GetUserData();

protected:
    neGeometry() = default;
    ~neGeometry() = default;
};

// A body-space line probe, tested against the world (the terrain and other bodies, never its own
// body) at the start of every simulator step.
class neSensor {
public:
    void SetLineSensor(const neV3& pos, const neV3& lineVector);
    neV3 GetLinePos();
    neV3 GetLineVector();
    neV3 GetLineUnitVector();
    // Probe length beyond the first surface met; exactly 0 when nothing was met.
    f32 GetDetectDepth();
    neV3 GetDetectNormal();        // unit, world space, facing the probe's start
    neV3 GetDetectContactPoint();  // world space
    neRigidBody* GetDetectRigidBody();  // null for the terrain or a miss
    s32 GetDetectMaterial();
    // Overwrites the latest probe result; the next simulator step replaces it (used by tests).
    void SetDetectResult(f32 depth, const neV3& normal, const neV3& contactPoint);
    void SetUserData(uintptr_t data);
    uintptr_t GetUserData();

protected:
    neSensor() = default;
    ~neSensor() = default;
};

// Receives the kit's requests for a body's force and torque.
class neRigidBodyControllerCallback {
public:
    virtual ~neRigidBodyControllerCallback() = default;
    virtual void RigidBodyControllerCallback(neRigidBodyController* controller) {}
};

// Asks its callback, once per simulator step, for a world-space force through the centre of mass
// and a world-space torque; both start at zero before each call and act during that step only.
class neRigidBodyController {
public:
    neRigidBody* GetRigidBody();
    void SetControllerForce(const neV3& force);
    void SetControllerTorque(const neV3& torque);
    neV3 GetControllerForce();
    neV3 GetControllerTorque();
    neRigidBodyControllerCallback* GetCallback();
    s32 GetPeriod();

protected:
    neRigidBodyController() = default;
    ~neRigidBodyController() = default;
};

class neRigidBody {
public:
    // Whether the body collides with the bodies joined to it through other bodies (both of a pair
    // must say so). Bodies joined to each other directly never collide.
    void CollideConnected(neBool yes);
    neBool IsCollideConnected();

    neGeometry* AddGeometry();  // null when the simulator's geometry pool is full
    void BeginIterateGeometry();
    neGeometry* GetNextGeometry();  // creation order, null at the end
    // Makes the collision shape follow the geometries' sizes and transforms.
    void UpdateBoundingInfo();

    neSensor* AddSensor();  // null when the sensor pool is full
    void BeginIterateSensor();
    neSensor* GetNextSensor();  // creation order, null at the end

    // Period 0 or 1: every step; n: every n-th step. Null when the controller pool is full.
    // A body with a controller never goes to sleep.
    neRigidBodyController* AddController(neRigidBodyControllerCallback* callback, s32 period);
    void BeginIterateController();
    neRigidBodyController* GetNextController();

    void SetMass(f32 mass);  // must be positive and finite, otherwise ignored
    f32 GetMass();
    void SetInertiaTensor(const neV3& diagonal);  // body space; each value positive and finite
    void SetInertiaTensor(const neM3& tensor);    // the diagonal is used
    neV3 GetInertiaTensor();                      // body-space diagonal

    void SetUserData(uintptr_t data);
    uintptr_t GetUserData();

    // Position of the centre of mass. Setting position or rotation moves the body at once,
    // wakes it and keeps its velocities.
    void SetPos(const neV3& pos);
    neV3 GetPos();
    void SetRotation(const neM3& rotation);
    neM3 GetRotationM3();  // columns are the body axes in world space
    neT3 GetTransform();

    void SetVelocity(const neV3& velocity);
    neV3 GetVelocity();
    neV3 GetAngularVelocity();
    void SetAngularVelocity(const neV3& angularVelocity);
    neV3 GetAngularMomentum();  // world inertia x angular velocity
    void SetAngularMomentum(const neV3& momentum);
    // Velocity of the body point at a world-oriented offset from the centre: v + w x offset.
    neV3 GetVelocityAtPoint(const neV3& offset);

    // A world-space force and torque kept until set again, added at every simulator step to the
    // controllers' results; a body with either non-zero never sleeps. Each call replaces the
    // previous value. A force at a world point also turns the body: the torque of its lever arm,
    // fixed when it is set, replaced by the next SetForce.
    void SetForce(const neV3& force);
    void SetForce(const neV3& force, const neV3& worldPoint);
    void SetTorque(const neV3& torque);
    neV3 GetForce();
    neV3 GetTorque();  // the torque set, without a force's lever arm
    // A change of momentum at once: through the centre, or at a world point.
    void ApplyImpulse(const neV3& impulse);
    void ApplyImpulse(const neV3& impulse, const neV3& worldPoint);

    neBool IsIdle();  // asleep
    void WakeUp();
    // How readily the body falls asleep once it barely moves: 1 is the kit's usual readiness,
    // larger sooner, 0 never. Negative or not finite is ignored.
    void SetSleepingParameter(f32 sleepiness);
    f32 GetSleepingParameter();

protected:
    neRigidBody() = default;
    ~neRigidBody() = default;
};

// A joint between two bodies of one simulator, placed by a frame in each body's space. A ball
// joint keeps the frames' origins together; its limit is a cone on the angle between the frames'
// x axes (at most the upper limit), and its second limit a twist about the x axis within plus and
// minus the second lower limit. A hinge joint also keeps the frames' y axes together and turns about
// them; its angle is body A's turn from body B's, right-handed about y, held between the lower and
// the upper limit. A joint acts once enabled.
class neJoint {
public:
    enum ConstraintType {
        NE_JOINT_BALLSOCKET = 0,
        NE_JOINT_HINGE = 2,
    };
    void SetType(ConstraintType type);  // other values are ignored
    ConstraintType GetType();
    neRigidBody* GetRigidBodyA();
    neRigidBody* GetRigidBodyB();

    void SetJointFrameA(const neT3& frameInA);  // in body A's space
    void SetJointFrameB(const neT3& frameInB);  // in body B's space
    // A world frame, taken into both bodies' spaces where they stand now.
    void SetJointFrameWorld(const neT3& frame);
    neT3 GetJointFrameA();
    neT3 GetJointFrameB();

    void SetLowerLimit(f32 radians);
    void SetUpperLimit(f32 radians);
    f32 GetLowerLimit();
    f32 GetUpperLimit();
    void EnableLimit(neBool yes);
    neBool LimitEnabled();
    void SetLowerLimit2(f32 radians);
    void SetUpperLimit2(f32 radians);  // kept; the twist is symmetric about the second lower limit
    f32 GetLowerLimit2();
    f32 GetUpperLimit2();
    void EnableLimit2(neBool yes);
    neBool Limit2Enabled();

    // A torque of factor x the bodies' relative spin, against it, at every simulator step (never
    // more than stops that spin within the step). 0 or negative: none.
    void SetDampingFactor(f32 factor);
    f32 GetDampingFactor();
    // Solver passes for this joint; never fewer than the engine's own count for every joint.
    void SetIteration(s32 iterations);
    s32 GetIteration();

    void Enable(neBool yes);
    neBool Enabled();

protected:
    neJoint() = default;
    ~neJoint() = default;
};

class neSimulator {
public:
    // Null when the engine cannot be set up. Gravity null means (0, -10, 0).
    static neSimulator* CreateSimulator(const neSimulatorSizeInfo& sizeInfo,
                                        neAllocatorAbstract* allocator = nullptr,
                                        const neV3* gravity = nullptr);
    // Frees the world with every body, geometry, sensor, controller and the terrain.
    static void DestroySimulator(neSimulator* simulator);

    neRigidBody* CreateRigidBody();  // at rest, identity rotation, mass 1; null when the pool is full
    // Frees the body with its geometries, sensors and controllers, after the joints that name it.
    void FreeRigidBody(neRigidBody* body);

    // A disabled ball joint between two different bodies of this simulator, its frames at body A's
    // centre with body A's rotation; null otherwise or when the joint pool (the size information's
    // constraintsCount) is full.
    neJoint* CreateJoint(neRigidBody* bodyA, neRigidBody* bodyB);
    void FreeJoint(neJoint* joint);
    s32 GetJointCount();

    // Index 0..NE_MATERIAL_COUNT-1; false outside. Two touching surfaces use the mean of their
    // frictions and the mean of their restitutions.
    neBool SetMaterial(s32 index, f32 friction, f32 restitution);
    neBool GetMaterial(s32 index, f32& friction, f32& restitution);

    // Copies the mesh. Triangles with an index outside the vertices, two equal corners or no area
    // are dropped; a mesh left empty gives no terrain. Replaces the previous terrain.
    void SetTerrainMesh(const neTriangleMesh* mesh);
    void FreeTerrainMesh();
    s32 GetTerrainTriangleCount();

    void Gravity(const neV3& gravity);
    neV3 Gravity();

    // Moves the world on by seconds in steps equal steps; each step tests the sensors, asks the
    // controllers and moves the bodies under gravity and those forces, in as many engine steps as
    // it takes that no body passes a thin wall or another body unseen.
    void Advance(f32 seconds, s32 steps = 1, nePerformanceReport* report = nullptr);

    s32 GetRigidBodyCount();
    s32 GetStepCount();  // simulator steps run so far

    // The engine's implicit gyroscopic term, for every body. Off: with the kit's inertia, equal on
    // all axes, it is zero and would only change rounding (tests turn it on to show that results
    // do not hang on rounding).
    void SetGyroscopicTerm(neBool on);

protected:
    neSimulator() = default;
    ~neSimulator() = default;
};
