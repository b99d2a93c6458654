// Pedestrians as ragdolls of eight boxes and seven joints in the race's physics world: while they
// stand they walk toward the player's car, reaching forward; a blow that spins the torso makes
// them fall limp until they are respawned. Nothing in the running game makes one.
#pragma once

#include "physics/tokamak.h"

constexpr int ZOMBIE_COUNT = 10;        // objects in gZombies
constexpr int ZOMBIE_PART_COUNT = 8;    // bodies of a ragdoll
constexpr int ZOMBIE_JOINT_COUNT = 7;
constexpr float ZOMBIE_PART_SCALE = 1.1f;  // of the part table's sizes and places at creation

// Parts, by index.
enum ZombiePart {
    ZOMBIE_TORSO = 0,
    ZOMBIE_HEAD = 1,
    ZOMBIE_RIGHT_ARM = 2,
    ZOMBIE_LEFT_ARM = 3,
    ZOMBIE_RIGHT_THIGH = 4,
    ZOMBIE_LEFT_THIGH = 5,
    ZOMBIE_RIGHT_LEG = 6,  // lower legs
    ZOMBIE_LEFT_LEG = 7,
};

// Masses, materials and the walk's constants.
constexpr float ZOMBIE_TORSO_MASS = 3.2f;
constexpr float ZOMBIE_PART_MASS = 2.4f;
constexpr int ZOMBIE_FOOT_MATERIAL = 7;   // lower legs, standing
constexpr int ZOMBIE_BODY_MATERIAL = 8;   // every other part, standing
constexpr int ZOMBIE_LIMP_MATERIAL = 9;   // every part after a fall
constexpr float ZOMBIE_SLEEPING_PARAMETER = 1.0f;
constexpr int ZOMBIE_JOINT_ITERATIONS = 2;
constexpr float ZOMBIE_FALL_SPIN = 2.7f;       // torso angular momentum above which it falls
constexpr float ZOMBIE_LIMP_DAMPING = 0.1f;
constexpr float ZOMBIE_FALL_IMPULSE = 20.0f;   // upward, once, on head and arms
constexpr float ZOMBIE_HIP_TILT = -0.9424779f;  // -0.3 pi about x, the torso side of the hips
constexpr float ZOMBIE_TURN_SHARE = 0.8f;      // of turnRate, as the torso's turning momentum
constexpr float ZOMBIE_LIFT_GROWTH = 5.0f;     // of liftBuildUp per frame step
constexpr float ZOMBIE_ARM_LIFT_SPEED = 600.0f;  // head speed x 1000 below which the arms lift
constexpr float ZOMBIE_ARM_LIFT_SHARE = 0.5f;  // of armLift in armForce
constexpr float ZOMBIE_LEG_SPREAD_FORCE = 12.0f;  // sideways on each thigh, times legSpread
constexpr float ZOMBIE_FOOT_PULL = -70.0f;     // down, at each foot
constexpr float ZOMBIE_SWING_LIFT = 160.0f;    // liftForce above which the thighs swing
// Where an arm's force and a lower leg's pull act: the hand and the foot, in the part's own space.
constexpr float ZOMBIE_LIMB_END_Y = -0.4f;

struct ZombiePartRow {
    int kind;        // 0: box, the only kind there is
    float angle;     // turn about z, radians
    neV3 offset;     // from the ragdoll's position
    neV3 size;       // full lengths of the box
    neV3 colour;     // nothing reads it
};

struct ZombieJointRow {
    int bodyA, bodyB;  // part indices
    neV3 position;     // from the ragdoll's position
    int type;          // neJoint::NE_JOINT_BALLSOCKET or NE_JOINT_HINGE
    float angle;       // frame turn about z; ball joints only
    float lowerLimit, upperLimit;
    bool limit;
    bool twistLimit;
    float twist;       // the second lower limit
    float damping;     // at creation
    float respawnDamping;
};

extern const ZombiePartRow ZOMBIE_PARTS[ZOMBIE_PART_COUNT];
extern const ZombieJointRow ZOMBIE_JOINTS[ZOMBIE_JOINT_COUNT];
// A hinge's frame: its y axis, about which it turns, runs along world -x, across the body.
extern const neM3 ZOMBIE_HINGE_FRAME;

// One pedestrian. The array is zero until Create; the constructor sets nothing.
class Zombie {
public:
    // Builds the bodies, their boxes and the joints in gSimulator around position, and sets the walk
    // settings; a ragdoll built before is destroyed first. False, with nothing left in the world and
    // every pointer null, without a world or when the world refuses a body, a box or a joint.
    bool Create(const neV3& position);
    // Back on its feet at position: the walk settings, the parts at their unscaled offsets in their
    // rest rotations, standing still. Does nothing while unbuilt.
    void Respawn(const neV3& position);
    // One walking or falling step, its rates scaled by gFrameStep. Does nothing while unbuilt.
    void Update();
    // The eight part models at their bodies, each lit as its own object.
    void Draw();
    // Frees the joints, then the bodies, and forgets them.
    void Destroy();
    // Forgets the bodies and joints without freeing them: the world that held them is gone.
    void Forget();
    bool Built() const { return bodies[ZOMBIE_TORSO] != nullptr; }

    neRigidBody* bodies[ZOMBIE_PART_COUNT];
    neV3 armForce;       // at the end of each arm
    neV3 headLift;       // up, on the head
    neV3 swingAxis;      // horizontal axis of the thigh swing
    neV3 turnMomentum;   // given to the torso at every update
    neM3 headRotation;   // taken at each walking update
    neV3 headAxisX, headAxisY;
    neV3 facing;         // the head's z axis, normalised, then level (not normalised again)
    neV3 fallImpulse;    // given once to head and arms
    neM3 restRotations[ZOMBIE_PART_COUNT];  // each body's rotation at the end of Create
    float liftForce;     // size of headLift
    float armLift;       // upward part of armForce before its share
    float liftBuildUp, armLiftBuildUp;  // their square roots raise liftForce and armLift
    float rightSwingTorque, rightSwingPhase;
    float leftSwingTorque, leftSwingPhase;
    bool upright;        // it walks; cleared when it falls
    float spin;          // length of the torso's angular momentum
    float speed;         // length of headVelocity
    neV3 spawnPosition;  // where the spawn points respawn it
    neV3 headVelocity;
    float armReach;      // horizontal factor of armForce
    neV3 groundPosition; // the head's position at y 0
    int walking;         // the thighs swing while non-zero
    float turnAngle;     // signed yaw from the direction to the player's car to facing
    float swingAmplitude, swingRate;
    float stopSpeed;     // head speed x 1000 at or above which the torso is stopped
    float turnRate;
    neV3 footForce;      // at the foot of each lower leg
    int variant;         // 1..6, factor of the first swing phases
    float legSpread;     // factor of the sideways thigh forces
    neJoint* joints[ZOMBIE_JOINT_COUNT];
    neGeometry* geometries[ZOMBIE_PART_COUNT];

private:
    void SetWalkSettings();
    void Fall();
    void Walk();
    void ApplyForces();
    void SetMaterials(int body, int feet);
};

extern Zombie gZombies[ZOMBIE_COUNT];

// Forgets every pedestrian's bodies; the race world calls it when it is destroyed, bodies and all.
void ForgetZombieBodies();
