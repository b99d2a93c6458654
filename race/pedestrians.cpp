// Pedestrian ragdolls: building them in the race world, the walk toward the player's car, the fall,
// the respawn and the drawing of their parts.
#include "race/pedestrians.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "app/frame.h"
#include "graphics/lighting.h"
#include "graphics/math.h"
#include "graphics/mesh_model.h"
#include "platform/gl.h"
#include "race/car.h"
#include "race/pedestrian_models.h"
#include "race/race_world.h"

namespace {

// Builds ragdolls from a table of boxes and a table of joints, then steers them with forces set
// afresh at every update. Update measures the torso's spin and either lets Fall end the walk or
// lets Walk turn the head's pose and the car's place into force members, which ApplyForces hands
// to the bodies. Fall works by zeroing those same members. Bodies, boxes and joints belong to
// gSimulator: Destroy gives them back while that world exists, and Forget only drops the pointers
// once it is gone.
constexpr float PI = 3.14159265f;
constexpr float QUARTER_PI = 0.785398f;
constexpr float TWO_FIFTHS_PI = 1.256637f;
constexpr float THREE_QUARTERS_PI = 2.356194f;
constexpr float HALF_PI = 1.570796f;

// The walk settings, set by Create and by Respawn.
constexpr float LIFT_FORCE = 161.0f;
constexpr float ARM_LIFT = 15.0f;
constexpr float ARM_REACH = 19.36f;
constexpr float SWING_AMPLITUDE = 58.0f;
constexpr float SWING_RATE = 0.058f;
// Compared with the head's speed times 1000, so it stands for a speed of 0.9.
constexpr float STOP_SPEED = 900.0f;
constexpr float TURN_RATE = 1.8f;
constexpr float LEG_SPREAD = 1.0f;
constexpr float SWING_PHASE_STEP = 1.5f;

const neV3 ZERO = {0.0f, 0.0f, 0.0f, 0.0f};

neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

// 1..6 from the C runtime's generator.
int RandomOneToSix() { return std::rand() % 6 + 1; }

neM3 TurnAbout(const neV3& radians) {
    neM3 rotation;
    rotation.RotateXYZ(radians);
    return rotation;
}

bool IsLowerLeg(int part) { return part == ZOMBIE_RIGHT_LEG || part == ZOMBIE_LEFT_LEG; }

// Rows 3 and 4 of ZOMBIE_JOINTS; reordering that table means changing these numbers too.
bool IsHip(int joint) { return joint == 3 || joint == 4; }

}  // namespace

// Rows must stay in ZombiePart order, because the bodies, materials and models are all looked up
// by that index. At creation offsets and sizes are scaled by 1.1, so the head sits 0.715 above the
// torso's centre.
const ZombiePartRow ZOMBIE_PARTS[ZOMBIE_PART_COUNT] = {
    {0, 0.0f, V(0.0f, 0.0f, 0.0f), V(0.55f, 0.7f, 0.3f), V(0.8f, 0.2f, 0.2f)},       // torso
    {0, 0.0f, V(0.0f, 0.65f, 0.0f), V(0.4f, 0.35f, 0.2f), V(0.8f, 0.8f, 0.2f)},      // head
    {0, -HALF_PI, V(-0.65f, 0.28f, 0.0f), V(0.25f, 0.8f, 0.2f), V(0.2f, 0.2f, 0.8f)},  // right arm
    {0, HALF_PI, V(0.65f, 0.28f, 0.0f), V(0.25f, 0.8f, 0.2f), V(0.2f, 0.2f, 0.8f)},    // left arm
    {0, 0.0f, V(-0.2f, -0.6f, 0.0f), V(0.27f, 0.7f, 0.2f), V(0.3f, 0.7f, 0.2f)},     // right thigh
    {0, 0.0f, V(0.2f, -0.6f, 0.0f), V(0.27f, 0.7f, 0.2f), V(0.3f, 0.7f, 0.2f)},      // left thigh
    {0, 0.0f, V(-0.2f, -1.3f, 0.0f), V(0.3f, 0.8f, 0.3f), V(0.3f, 0.7f, 0.2f)},      // right lower leg
    {0, 0.0f, V(0.2f, -1.3f, 0.0f), V(0.3f, 0.8f, 0.3f), V(0.3f, 0.7f, 0.2f)},       // left lower leg
};

// Each part but the torso is the first body of exactly one row, which makes the ragdoll a tree
// hanging from the torso. The knees' limits, minus a quarter turn to zero, let them bend one way
// only.
const ZombieJointRow ZOMBIE_JOINTS[ZOMBIE_JOINT_COUNT] = {
    // neck
    {ZOMBIE_HEAD, ZOMBIE_TORSO, V(0.0f, 0.35f, 0.0f), neJoint::NE_JOINT_HINGE, 0.0f, -QUARTER_PI, QUARTER_PI, true,
     false, 0.0f, 5.0f, 5.0f},
    // shoulders
    {ZOMBIE_RIGHT_ARM, ZOMBIE_TORSO, V(-0.22f, 0.28f, 0.0f), neJoint::NE_JOINT_BALLSOCKET, PI, 0.0f, TWO_FIFTHS_PI,
     true, true, 0.1f, 8.0f, 8.0f},
    {ZOMBIE_LEFT_ARM, ZOMBIE_TORSO, V(0.22f, 0.28f, 0.0f), neJoint::NE_JOINT_BALLSOCKET, 0.0f, 0.0f, TWO_FIFTHS_PI,
     true, true, 0.1f, 8.0f, 8.0f},
    // hips
    {ZOMBIE_RIGHT_THIGH, ZOMBIE_TORSO, V(-0.2f, -0.32f, 0.0f), neJoint::NE_JOINT_BALLSOCKET, THREE_QUARTERS_PI, 0.0f,
     QUARTER_PI, true, true, 0.8f, 16.0f, 16.0f},
    {ZOMBIE_LEFT_THIGH, ZOMBIE_TORSO, V(0.2f, -0.32f, 0.0f), neJoint::NE_JOINT_BALLSOCKET, QUARTER_PI, 0.0f,
     QUARTER_PI, true, true, 0.8f, 16.0f, 16.0f},
    // knees: a respawned pedestrian's knees are damped twice as hard as a new one's
    {ZOMBIE_RIGHT_LEG, ZOMBIE_RIGHT_THIGH, V(-0.2f, -0.95f, 0.0f), neJoint::NE_JOINT_HINGE, -HALF_PI, -HALF_PI, 0.0f,
     true, false, 0.0f, 2.0f, 4.0f},
    {ZOMBIE_LEFT_LEG, ZOMBIE_LEFT_THIGH, V(0.2f, -0.95f, 0.0f), neJoint::NE_JOINT_HINGE, -HALF_PI, -HALF_PI, 0.0f,
     true, false, 0.0f, 2.0f, 4.0f},
};

// The axes must stay unit length and at right angles, the first crossed with the second giving the
// third, or this is no longer a rotation.
const neM3 ZOMBIE_HINGE_FRAME = {{V(0.0f, 0.0f, -1.0f), V(-1.0f, 0.0f, 0.0f), V(0.0f, 1.0f, 0.0f)}};

Zombie gZombies[ZOMBIE_COUNT];

// Touches no body, so Create can call it before there are any. Both lifts start at full size, so
// the pedestrian is held up from its first update.
void Zombie::SetWalkSettings() {
    upright = true;
    liftForce = LIFT_FORCE;
    armLift = ARM_LIFT;
    turnMomentum = ZERO;
    armReach = ARM_REACH;
    swingAxis = ZERO;
    swingAmplitude = SWING_AMPLITUDE;
    swingRate = SWING_RATE;
    stopSpeed = STOP_SPEED;
    turnRate = TURN_RATE;
    legSpread = LEG_SPREAD;
    fallImpulse = ZERO;
    walking = 1;
    variant = RandomOneToSix();
    const int second = RandomOneToSix();
    // Rolls of 4 and 3 give phases of 18 and -18 radians. Walk steps the two by equal and opposite
    // amounts, so the thighs' torques stay opposite and the legs alternate.
    rightSwingPhase = static_cast<float>(variant) * SWING_PHASE_STEP * static_cast<float>(second);
    leftSwingPhase = -rightSwingPhase;
}

// Fall passes one material for both; Respawn puts back the pair that Create chose.
void Zombie::SetMaterials(int body, int feet) {
    for (int i = 0; i < ZOMBIE_PART_COUNT; ++i)
        if (geometries[i]) geometries[i]->SetMaterialIndex(IsLowerLeg(i) ? feet : body);
}

bool Zombie::Create(const neV3& position) {
    Destroy();  // a ragdoll built before goes first
    SetWalkSettings();
    if (!gSimulator) return false;
    const float s = ZOMBIE_PART_SCALE;
    for (int i = 0; i < ZOMBIE_PART_COUNT; ++i) {
        const ZombiePartRow& row = ZOMBIE_PARTS[i];
        neRigidBody* body = gSimulator->CreateRigidBody();
        // The comma runs Destroy first and then returns false. Each pointer is stored as soon as
        // it is made, so Destroy finds everything built so far.
        if (!body) return Destroy(), false;
        bodies[i] = body;
        body->CollideConnected(true);
        const float mass = i == ZOMBIE_TORSO ? ZOMBIE_TORSO_MASS : ZOMBIE_PART_MASS;
        neGeometry* box = body->AddGeometry();
        if (!box) return Destroy(), false;
        geometries[i] = box;
        box->SetMaterialIndex(IsLowerLeg(i) ? ZOMBIE_FOOT_MATERIAL : ZOMBIE_BODY_MATERIAL);
        // The torso's 0.55 x 0.7 x 0.3 becomes 0.605 x 0.77 x 0.33. The inertia has to come from
        // this scaled box, since that is the one that collides.
        const neV3 size = row.size * s;
        box->SetBoxSize(size);
        const neV3 inertia = neBoxInertiaTensor(size, mass);
        body->UpdateBoundingInfo();
        body->SetInertiaTensor(inertia);
        body->SetMass(mass);
        body->SetPos(position + row.offset * s);
        body->SetRotation(TurnAbout(V(0.0f, 0.0f, row.angle)));
        body->SetSleepingParameter(ZOMBIE_SLEEPING_PARAMETER);
    }
    // Joints wait until every body is in place, because their frames are given in world space and
    // the hips read the torso's transform.
    for (int j = 0; j < ZOMBIE_JOINT_COUNT; ++j) {
        const ZombieJointRow& row = ZOMBIE_JOINTS[j];
        neJoint* joint = gSimulator->CreateJoint(bodies[row.bodyA], bodies[row.bodyB]);
        if (!joint) return Destroy(), false;
        joints[j] = joint;
        joint->SetDampingFactor(row.damping);
        const bool hinge = row.type == neJoint::NE_JOINT_HINGE;
        joint->SetType(hinge ? neJoint::NE_JOINT_HINGE : neJoint::NE_JOINT_BALLSOCKET);
        neT3 frame;
        frame.pos = position + row.position * s;
        frame.rot = hinge ? ZOMBIE_HINGE_FRAME : TurnAbout(V(0.0f, 0.0f, row.angle));
        joint->SetJointFrameWorld(frame);
        if (IsHip(j)) {
            // The torso's side of a hip tilts forward, so the thigh's cone leans the way legs swing.
            const neT3 torso = bodies[ZOMBIE_TORSO]->GetTransform();
            // The transpose of a rotation is its inverse, so this takes world directions into the
            // torso's own space.
            const neM3 back = torso.rot.Transposed();
            const neM3 tilted = TurnAbout(V(ZOMBIE_HIP_TILT, 0.0f, 0.0f)) * TurnAbout(V(0.0f, 0.0f, row.angle));
            neT3 onTorso;
            onTorso.rot = back * tilted;
            onTorso.pos = back * (frame.pos - torso.pos);
            // Replaces the torso's side only, and must follow SetJointFrameWorld, which sets both
            // sides. The thigh keeps the untilted frame.
            joint->SetJointFrameB(onTorso);
        }
        joint->SetLowerLimit(row.lowerLimit);
        joint->SetUpperLimit(row.upperLimit);
        if (row.limit) joint->EnableLimit(true);
        if (row.twistLimit) {
            joint->SetLowerLimit2(row.twist);
            joint->EnableLimit2(true);
        }
        joint->SetIteration(ZOMBIE_JOINT_ITERATIONS);
        joint->Enable(true);
    }
    // Holds the arms' quarter turns as well, so Respawn can restore the pose without the part
    // table's angles.
    for (int i = 0; i < ZOMBIE_PART_COUNT; ++i) restRotations[i] = bodies[i]->GetRotationM3();
    return true;
}

void Zombie::Respawn(const neV3& position) {
    if (!Built()) return;
    SetWalkSettings();
    // Undoes the limp damping that Fall put on every joint.
    for (int j = 0; j < ZOMBIE_JOINT_COUNT; ++j)
        if (joints[j]) joints[j]->SetDampingFactor(ZOMBIE_JOINTS[j].respawnDamping);
    SetMaterials(ZOMBIE_BODY_MATERIAL, ZOMBIE_FOOT_MATERIAL);
    // At the table's own offsets, not scaled as at creation: closer together than the joints'
    // anchors, which pull the parts apart again.
    for (int i = 0; i < ZOMBIE_PART_COUNT; ++i) {
        bodies[i]->SetPos(position + ZOMBIE_PARTS[i].offset);
        bodies[i]->SetRotation(restRotations[i]);
    }
    headVelocity = ZERO;
    // Moving a body does not stop it; without this the speed of the fall would carry on at the new
    // place.
    for (neRigidBody* body : bodies) body->SetVelocity(ZERO);
}

// ApplyForces keeps running after a fall, so whatever is not zeroed here would go on pushing the
// limp body with its last walking value.
void Zombie::Fall() {
    upright = false;
    headLift = ZERO;
    armForce = ZERO;
    swingAxis = ZERO;
    turnMomentum = ZERO;
    footForce = ZERO;
    liftForce = 0.0f;
    liftBuildUp = 0.0f;
    armLift = 0.0f;
    armLiftBuildUp = 0.0f;
    armReach = 0.0f;
    rightSwingTorque = 0.0f;
    leftSwingTorque = 0.0f;
    // headAxisX keeps its last value, so this zero factor is what ends the sideways force on the
    // thighs.
    legSpread = 0.0f;
    for (neJoint* joint : joints)
        if (joint) joint->SetDampingFactor(ZOMBIE_LIMP_DAMPING);
    SetMaterials(ZOMBIE_LIMP_MATERIAL, ZOMBIE_LIMP_MATERIAL);
    fallImpulse = V(0.0f, ZOMBIE_FALL_IMPULSE, 0.0f);
}

// Reads the head's pose and speed and leaves its results in the force members; only the torso's
// velocity is set on the body directly.
void Zombie::Walk() {
    neRigidBody* head = bodies[ZOMBIE_HEAD];
    neRigidBody* torso = bodies[ZOMBIE_TORSO];
    headRotation = head->GetRotationM3();
    headAxisX = headRotation.M[0];
    headAxisY = headRotation.M[1];
    facing = headRotation.M[2];
    facing.Normalize();
    // Levelled after normalising, so a tilted head shortens it: at 60 degrees up or down its
    // length is 0.5, which halves the arms' reach and the thighs' swing.
    facing.y = 0.0f;

    headVelocity = head->GetVelocity();
    speed = headVelocity.Length();

    const neV3 headPosition = head->GetPos();
    groundPosition = V(headPosition.x, 0.0f, headPosition.z);
    neV3 towardCar = ZERO;
    if (gCars[0].body) {
        const neV3 car = gCars[0].body->GetPos();
        towardCar = V(car.x, 0.0f, car.z) - groundPosition;
        towardCar.Normalize();
    }
    turnAngle = static_cast<float>(SignedYawAngle(towardCar, facing));
    // The turn is against the sign of the angle, 0.8 x 1.8 = 1.44 about y either way. At exactly
    // zero the previous momentum stays.
    if (turnAngle < 0.0f) turnMomentum.y = ZOMBIE_TURN_SHARE * turnRate;
    else if (turnAngle > 0.0f) turnMomentum.y = -ZOMBIE_TURN_SHARE * turnRate;

    // The lifts build up by one step per update until they reach their size.
    if (liftForce < LIFT_FORCE) {
        liftBuildUp += ZOMBIE_LIFT_GROWTH * gFrameStep;
        liftForce = std::sqrt(liftBuildUp);
    }
    headLift = V(0.0f, liftForce, 0.0f);
    if (armLift < ARM_LIFT && speed * 1000.0f < ZOMBIE_ARM_LIFT_SPEED) {
        armLiftBuildUp += gFrameStep;
        armLift = std::sqrt(armLiftBuildUp);
    }

    // The torso follows the head across the ground, and stops while the head is fast.
    if (speed * 1000.0f >= stopSpeed) {
        headVelocity = ZERO;
        torso->SetVelocity(ZERO);
    }
    // Dropping y also cancels the torso's own rise or fall at each update.
    headVelocity.y = 0.0f;
    torso->SetVelocity(headVelocity);

    armForce = V(facing.x * armReach, armLift * ZOMBIE_ARM_LIFT_SHARE, facing.z * armReach);
    footForce = V(0.0f, ZOMBIE_FOOT_PULL, 0.0f);
    // The full lift of 161 is just above the threshold of 160, so the legs swing only under nearly
    // full lift.
    if (liftForce > ZOMBIE_SWING_LIFT && walking != 0) {
        // At 0.058 a step, a full swing takes about 108 updates when gFrameStep is 1.
        rightSwingPhase -= gFrameStep * swingRate;
        rightSwingTorque = std::sin(rightSwingPhase) * swingAmplitude;
        leftSwingPhase += gFrameStep * swingRate;
        leftSwingTorque = std::sin(leftSwingPhase) * swingAmplitude;
        // The facing direction turned a quarter in the ground plane: facing (0, 0, 1) gives the
        // axis (1, 0, 0), so the thighs swing forward and back.
        swingAxis = V(facing.z, 0.0f, -facing.x);
    }
}

void Zombie::ApplyForces() {
    const neV3 limbEnd = V(0.0f, ZOMBIE_LIMB_END_Y, 0.0f);
    bodies[ZOMBIE_TORSO]->SetAngularMomentum(turnMomentum);
    bodies[ZOMBIE_HEAD]->SetForce(headLift);
    // The transform takes the limb's end into world space; pushing there, away from the centre,
    // turns the arm as well as moving it.
    for (int arm : {ZOMBIE_RIGHT_ARM, ZOMBIE_LEFT_ARM})
        bodies[arm]->SetForce(armForce, bodies[arm]->GetTransform() * limbEnd);
    // Equal and opposite forces, 12 each at full spread, part the legs without pushing the ragdoll
    // sideways as a whole.
    bodies[ZOMBIE_RIGHT_THIGH]->SetForce(headAxisX * (-ZOMBIE_LEG_SPREAD_FORCE * legSpread));
    bodies[ZOMBIE_LEFT_THIGH]->SetForce(headAxisX * (ZOMBIE_LEG_SPREAD_FORCE * legSpread));
    bodies[ZOMBIE_RIGHT_THIGH]->SetTorque(swingAxis * rightSwingTorque);
    bodies[ZOMBIE_LEFT_THIGH]->SetTorque(swingAxis * leftSwingTorque);
    for (int leg : {ZOMBIE_RIGHT_LEG, ZOMBIE_LEFT_LEG})
        bodies[leg]->SetForce(footForce, bodies[leg]->GetTransform() * limbEnd);
    for (int part : {ZOMBIE_HEAD, ZOMBIE_RIGHT_ARM, ZOMBIE_LEFT_ARM}) bodies[part]->ApplyImpulse(fallImpulse);
    // Cleared because this runs at every update; otherwise the upward kick would repeat.
    fallImpulse = ZERO;
}

void Zombie::Update() {
    if (!Built()) return;
    // Must be read before ApplyForces overwrites the torso's momentum. The walk's own turning
    // gives 1.44, below the limit of 2.7, so it does not cause a fall by itself.
    spin = bodies[ZOMBIE_TORSO]->GetAngularMomentum().Length();
    // Testing upright keeps a fallen ragdoll from being kicked again while it still spins. Fall
    // clears it, so Walk is skipped in the same update.
    if (spin > ZOMBIE_FALL_SPIN && upright) Fall();
    if (upright) Walk();
    // After a fall every force is zero and the ragdoll moves freely, but for its torso's spin,
    // which is set to nothing at every update.
    ApplyForces();
}

void Zombie::Draw() {
    if (!Built()) return;
    for (int i = 0; i < ZOMBIE_PART_COUNT; ++i) {
        MeshModel* model = gZombiePartModels[ZOMBIE_PART_MODEL[i]];
        if (!model) continue;
        const Matrix4 place = BodyMatrix(bodies[i]->GetTransform());
        glPushMatrix();
        // The first pass leaves the camera out: the body's matrix alone is read back for moving
        // the lights into the part's space. The second pass multiplies it onto the caller's matrix
        // for drawing.
        glLoadIdentity();
        glMultMatrixf(place.m);
        glGetFloatv(GL_MODELVIEW_MATRIX, gInverseMatrix);
        TransformLightsToObjectSpace();
        glPopMatrix();
        glPushMatrix();
        glMultMatrixf(place.m);
        UploadLightVectors();
        model->Draw(false);
        glPopMatrix();
    }
}

void Zombie::Destroy() {
    if (gSimulator) {
        // Joints go before the bodies they connect. Null entries are skipped, so a half-built
        // ragdoll can be freed too.
        for (neJoint* joint : joints)
            if (joint) gSimulator->FreeJoint(joint);
        for (neRigidBody* body : bodies)
            if (body) gSimulator->FreeRigidBody(body);
    }
    Forget();
}

// Clearing the torso's pointer makes Built false, which turns Respawn, Update and Draw into no-ops
// until the next Create.
void Zombie::Forget() {
    for (neRigidBody*& body : bodies) body = nullptr;
    for (neJoint*& joint : joints) joint = nullptr;
    for (neGeometry*& geometry : geometries) geometry = nullptr;
}

void ForgetZombieBodies() {
    for (Zombie& zombie : gZombies) zombie.Forget();
}
