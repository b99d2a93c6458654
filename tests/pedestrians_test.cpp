// Pedestrian ragdolls in a race world on flat ground: what they store and set on the kit when they
// are made, walk, fall and are respawned, how their joints hold, and that they stay whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/frame.h"
#include "frontend/data_files.h"
#include "race/car.h"
#include "race/pedestrians.h"
#include "race/race_world.h"
#include "tests/terrain_fixture.h"
#include "tests/test_support.h"

namespace {

// The terrain in SetUp is laid at this height, and the later height checks are measured from it.
constexpr float GROUND_Y = -8.2f;  // the road under the first track's grid
// With the 1.1 scale the lower legs' centres are 1.43 below the torso and their half length is
// 0.44, so the soles are 1.87 below it and start 0.03 above the ground.
constexpr float STANDING = 1.9f;   // torso above the ground with the feet just clear of it
constexpr float PI = 3.14159265f;

neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }
// The x and z match the position given to FlatTerrain in SetUp, so tests that move a ragdoll by a
// few units stay over the ground.
neV3 Here() { return V(-100, GROUND_Y + STANDING, 125); }

// The figure as drawn up for the game: each part's turn about z, its offset from the ragdoll's
// position and its box (full lengths), before the scale of 1.1 a new ragdoll takes.
struct PartFigure {
    float angle;
    neV3 offset, size;
};
// Row i is compared with bodies[i], geometries[i] and restRotations[i] of a ragdoll, so the rows
// must keep the order of the part indices.
const PartFigure FIGURE_PARTS[ZOMBIE_PART_COUNT] = {
    {0, V(0, 0, 0), V(0.55f, 0.7f, 0.3f)},                      // torso
    {0, V(0, 0.65f, 0), V(0.4f, 0.35f, 0.2f)},                  // head
    {-1.570796f, V(-0.65f, 0.28f, 0), V(0.25f, 0.8f, 0.2f)},    // right arm
    {1.570796f, V(0.65f, 0.28f, 0), V(0.25f, 0.8f, 0.2f)},      // left arm
    {0, V(-0.2f, -0.6f, 0), V(0.27f, 0.7f, 0.2f)},              // right thigh
    {0, V(0.2f, -0.6f, 0), V(0.27f, 0.7f, 0.2f)},               // left thigh
    {0, V(-0.2f, -1.3f, 0), V(0.3f, 0.8f, 0.3f)},               // right lower leg
    {0, V(0.2f, -1.3f, 0), V(0.3f, 0.8f, 0.3f)},                // left lower leg
};

// The joints: the parts they join, the anchor (unscaled), a hinge or a ball, a ball's frame turn
// about z (a hinge has a fixed frame), the limits, and the twist a ball allows about its axis.
struct JointFigure {
    int a, b;
    neV3 anchor;
    bool hinge;
    float angle, lower, upper;
    bool twistOn;
    float twist;
};
// Row j is compared with joints[j], and a and b index both FIGURE_PARTS and a ragdoll's bodies. In
// each row b is the part nearer the torso. Angles are in radians: a knee bends from -90 degrees to
// 0, and a shoulder's cone is 72 degrees.
const JointFigure FIGURE_JOINTS[ZOMBIE_JOINT_COUNT] = {
    {1, 0, V(0, 0.35f, 0), true, 0, -0.785398f, 0.785398f, false, 0},          // neck
    {2, 0, V(-0.22f, 0.28f, 0), false, PI, 0, 1.256637f, true, 0.1f},          // right shoulder
    {3, 0, V(0.22f, 0.28f, 0), false, 0, 0, 1.256637f, true, 0.1f},            // left shoulder
    {4, 0, V(-0.2f, -0.32f, 0), false, 2.356194f, 0, 0.785398f, true, 0.8f},   // right hip
    {5, 0, V(0.2f, -0.32f, 0), false, 0.785398f, 0, 0.785398f, true, 0.8f},    // left hip
    {6, 4, V(-0.2f, -0.95f, 0), true, -1.570796f, -1.570796f, 0, false, 0},    // right knee
    {7, 5, V(0.2f, -0.95f, 0), true, -1.570796f, -1.570796f, 0, false, 0},     // left knee
};

float Distance(neV3 a, neV3 b) {
    const neV3 d = a - b;
    return std::sqrt(d.Dot(d));
}

bool FiniteV(neV3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void ExpectNear(neV3 actual, neV3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The body keeps its own place in the iteration, so it has to be started again before the first
// geometry is asked for. Returns the single box of a ragdoll part.
neGeometry* FirstGeometry(neRigidBody* body) {
    body->BeginIterateGeometry();
    return body->GetNextGeometry();
}

// Each joint frame is held relative to its own body. Carried into the world by the two bodies'
// transforms, both should land on the same point, and the distance between them is how far the
// joint has been pulled open.
float AnchorGap(neJoint* joint) {
    const neV3 a = joint->GetRigidBodyA()->GetTransform() * joint->GetJointFrameA().pos;
    const neV3 b = joint->GetRigidBodyB()->GetTransform() * joint->GetJointFrameB().pos;
    return Distance(a, b);
}

// Follows every joint pointer, so the ragdoll must be built. fmax passes over a NaN gap, which is
// why finiteness is checked separately with FiniteV.
float WorstAnchorGap(const Zombie& zombie) {
    float worst = 0;
    for (neJoint* joint : zombie.joints) worst = std::fmax(worst, AnchorGap(joint));
    return worst;
}

class PedestrianTest : public ::testing::Test {
protected:
    // Starts each test from the same globals and a fixed random seed, so what is drawn from rand
    // repeats from run to run. The race must be set up before the terrain, because gSimulator is
    // used straight after it. If SetUpRace fails, the assertion leaves SetUp and gtest skips the
    // test body.
    void SetUp() override {
        gSoundOn = false;
        gTrackCollisionModel = nullptr;
        gFrameStep = 1.0f;
        std::srand(11);
        ASSERT_TRUE(SetUpRace(1));
        TerrainFixture ground = FlatTerrain(-100, 125, 300, GROUND_Y, 24);
        neTriangleMesh mesh = ground.Mesh();
        gSimulator->SetTerrainMesh(&mesh);
    }
    // Race steps as the race would run them with pedestrians: their updates, then the world.
    static void Run(int updates) {
        // Update sets forces, torques and velocities on the bodies, and Advance then moves the
        // world with them. The other order would step each frame with the previous update's
        // forces. Every entry of gZombies is updated, built or not, since an unbuilt one ignores
        // the call.
        for (int i = 0; i < updates; ++i) {
            for (Zombie& zombie : gZombies) zombie.Update();
            gSimulator->Advance(PHYSICS_TIME_SCALE * gFrameStep, PHYSICS_SUBSTEPS);
        }
    }
    // The pedestrians steer toward car 0, so this sets their target. The velocity is cleared so
    // that the car does not carry on with an earlier motion; its rotation is left as it was.
    static void PutPlayer(neV3 position) {
        gCars[0].body->SetPos(position);
        gCars[0].body->SetVelocity(V(0, 0, 0));
    }

    test_support::KeepRaceGlobals keep;  // the world goes with it, and the pedestrians' bodies
};

TEST_F(PedestrianTest, CreateBuildsEightScaledBoxesAndSevenJointsStandingUpright) {
    // The race already holds the cars' bodies, so the counts are compared as differences.
    const s32 bodiesBefore = gSimulator->GetRigidBodyCount(), jointsBefore = gSimulator->GetJointCount();
    Zombie& zombie = gZombies[0];
    const neV3 p = Here();
    ASSERT_TRUE(zombie.Create(p));
    EXPECT_EQ(gSimulator->GetRigidBodyCount(), bodiesBefore + ZOMBIE_PART_COUNT);
    EXPECT_EQ(gSimulator->GetJointCount(), jointsBefore + ZOMBIE_JOINT_COUNT);

    for (int i = 0; i < ZOMBIE_PART_COUNT; ++i) {
        neRigidBody* body = zombie.bodies[i];
        ASSERT_NE(body, nullptr) << i;
        const float mass = i == ZOMBIE_TORSO ? 3.2f : 2.4f;
        EXPECT_FLOAT_EQ(body->GetMass(), mass) << i;
        EXPECT_TRUE(body->IsCollideConnected()) << i;
        EXPECT_FLOAT_EQ(body->GetSleepingParameter(), 1.0f) << i;
        neGeometry* box = FirstGeometry(body);
        ASSERT_EQ(box, zombie.geometries[i]) << i;
        neV3 size;
        ASSERT_TRUE(box->GetBoxSize(size));
        ExpectNear(size, FIGURE_PARTS[i].size * 1.1f, 1e-6f, "box scaled by 1.1");
        const float side = std::fmax(size.x, std::fmax(size.y, size.z));
        // This is the inertia of a solid cube whose edge is twice the box's longest side: m / 12 *
        // (4 + 4) * side^2. For the torso, side is 0.77 and mass 3.2, which gives about 1.265.
        EXPECT_NEAR(body->GetInertiaTensor().x, 2 * side * side * mass / 3, 1e-4f) << i;
        const bool lowerLeg = i == ZOMBIE_RIGHT_LEG || i == ZOMBIE_LEFT_LEG;
        EXPECT_EQ(box->GetMaterialIndex(), lowerLeg ? 7 : 8) << i;
        ExpectNear(body->GetPos(), p + FIGURE_PARTS[i].offset * 1.1f, 1e-5f, "placed at the scaled offset");
        const float angle = FIGURE_PARTS[i].angle;
        // M[0] is the part's own x axis in the world. For the right arm, turned by -90 degrees, it
        // points straight down, (0, -1, 0).
        ExpectNear(body->GetRotationM3().M[0], V(std::cos(angle), std::sin(angle), 0), 1e-5f, "turned about z");
        const neM3 rest = zombie.restRotations[i], now = body->GetRotationM3();
        for (int c = 0; c < 3; ++c) ExpectNear(rest.M[c], now.M[c], 1e-6f, "rest rotation");
    }
    // The figure: head over torso, arms straight out to the sides, feet lowest.
    const neV3 rightHand = zombie.bodies[ZOMBIE_RIGHT_ARM]->GetTransform() * V(0, -0.4f, 0);
    const neV3 leftHand = zombie.bodies[ZOMBIE_LEFT_ARM]->GetTransform() * V(0, -0.4f, 0);
    ExpectNear(rightHand, p + V(-0.715f - 0.4f, 0.308f, 0), 1e-5f, "right hand out to -x");
    ExpectNear(leftHand, p + V(0.715f + 0.4f, 0.308f, 0), 1e-5f, "left hand out to +x");
    const neV3 foot = zombie.bodies[ZOMBIE_RIGHT_LEG]->GetTransform() * V(0, -0.4f, 0);
    EXPECT_NEAR(foot.y, p.y - 1.1f * 1.3f - 0.4f, 1e-5f);
    EXPECT_GT(zombie.bodies[ZOMBIE_HEAD]->GetPos().y, zombie.bodies[ZOMBIE_TORSO]->GetPos().y);

    // In joint order: neck, shoulders, hips, knees. The knees have 2 here but 4 after a Respawn.
    const float damping[ZOMBIE_JOINT_COUNT] = {5, 8, 8, 16, 16, 2, 2};
    for (int j = 0; j < ZOMBIE_JOINT_COUNT; ++j) {
        neJoint* joint = zombie.joints[j];
        const JointFigure& row = FIGURE_JOINTS[j];
        ASSERT_NE(joint, nullptr) << j;
        EXPECT_EQ(joint->GetRigidBodyA(), zombie.bodies[row.a]) << j;
        EXPECT_EQ(joint->GetRigidBodyB(), zombie.bodies[row.b]) << j;
        EXPECT_TRUE(joint->Enabled()) << j;
        EXPECT_EQ(joint->GetIteration(), 2) << j;
        EXPECT_FLOAT_EQ(joint->GetDampingFactor(), damping[j]) << j;
        EXPECT_TRUE(joint->LimitEnabled()) << j;
        EXPECT_FLOAT_EQ(joint->GetLowerLimit(), row.lower) << j;
        EXPECT_FLOAT_EQ(joint->GetUpperLimit(), row.upper) << j;
        EXPECT_EQ(static_cast<bool>(joint->Limit2Enabled()), row.twistOn) << j;
        if (row.twistOn) {
            EXPECT_FLOAT_EQ(joint->GetLowerLimit2(), row.twist) << j;
        }
        // Both frames stand at the scaled joint position.
        const neV3 anchor = joint->GetRigidBodyA()->GetTransform() * joint->GetJointFrameA().pos;
        ExpectNear(anchor, p + row.anchor * 1.1f, 1e-5f, "anchor");
        EXPECT_LT(AnchorGap(joint), 1e-5f) << j;
        // Joint frame A is relative to body A, so its axes are turned by that body's rotation
        // before they are compared with world directions. A hinge is checked by M[1], a ball by
        // M[0].
        const neM3 axes = joint->GetRigidBodyA()->GetRotationM3() * joint->GetJointFrameA().rot;
        EXPECT_EQ(joint->GetType(), row.hinge ? neJoint::NE_JOINT_HINGE : neJoint::NE_JOINT_BALLSOCKET) << j;
        if (row.hinge) {
            ExpectNear(axes.M[1], V(-1, 0, 0), 1e-5f, "a hinge turns across the body");
        } else {
            // A ball's frame is turned about z by its angle: the shoulders' out along the arms.
            ExpectNear(axes.M[0], V(std::cos(row.angle), std::sin(row.angle), 0), 1e-5f, "a ball's cone");
        }
    }

    // The walk settings.
    EXPECT_TRUE(zombie.upright);
    EXPECT_FLOAT_EQ(zombie.liftForce, 161);
    EXPECT_FLOAT_EQ(zombie.armLift, 15);
    EXPECT_FLOAT_EQ(zombie.armReach, 19.36f);
    EXPECT_FLOAT_EQ(zombie.swingAmplitude, 58);
    EXPECT_FLOAT_EQ(zombie.swingRate, 0.058f);
    EXPECT_FLOAT_EQ(zombie.stopSpeed, 900);
    EXPECT_FLOAT_EQ(zombie.turnRate, 1.8f);
    EXPECT_FLOAT_EQ(zombie.legSpread, 1);
    EXPECT_EQ(zombie.walking, 1);
    ExpectNear(zombie.turnMomentum, V(0, 0, 0), 0, "turn");
    ExpectNear(zombie.fallImpulse, V(0, 0, 0), 0, "impulse");
    EXPECT_GE(zombie.variant, 1);
    EXPECT_LE(zombie.variant, 6);
    // The starting phase is 1.5 * variant * n, with n a whole number from 1 to 6. Dividing by the
    // first two gives n back: variant 4 and phase 18 give 18 / 6 = 3.
    const float second = zombie.rightSwingPhase / (1.5f * static_cast<float>(zombie.variant));
    EXPECT_FLOAT_EQ(second, std::round(second));
    EXPECT_GE(second, 1);
    EXPECT_LE(second, 6);
    // Equal and opposite phases make the two swing torques opposite too, as sin(-x) is -sin(x).
    EXPECT_FLOAT_EQ(zombie.leftSwingPhase, -zombie.rightSwingPhase);
}

// The torso's side of each hip is tilted: a thigh swings far forward (toward +z, where it faces)
// and only a little back. Measured without gravity or walking, the thigh turned hard both ways.
TEST_F(PedestrianTest, AHipLetsTheThighSwingFarForwardAndLittleBack) {
    struct Row {
        float torque;  // about world x: positive swings the foot forward
        float lowest, highest;
    };
    // In radians from hanging straight down: forward the thigh passes the horizontal and stops
    // between about 97 and 126 degrees, while backward it stops between about 6 and 20.
    const Row rows[] = {{30, 1.7f, 2.2f}, {-30, -0.35f, -0.1f}};
    for (const Row& row : rows) {
        Zombie& zombie = gZombies[0];
        // Twenty units up, the legs can swing without touching the ground.
        ASSERT_TRUE(zombie.Create(Here() + V(0, 20, 0)));
        gSimulator->Gravity(V(0, 0, 0));
        neRigidBody* thigh = zombie.bodies[ZOMBIE_RIGHT_THIGH];
        neRigidBody* torso = zombie.bodies[ZOMBIE_TORSO];
        // Starts beyond the range of atan2, on the wrong side, so that the first reading always
        // replaces it.
        float most = row.torque > 0 ? -10 : 10;
        for (int i = 0; i < 120; ++i) {
            thigh->SetTorque(V(-row.torque, 0, 0));  // about -x the foot comes forward
            // The torso gets the opposite torque, so the pair as a whole is not driven round and
            // the thigh is pressed against its limit.
            torso->SetTorque(V(row.torque, 0, 0));
            gSimulator->Advance(0.028f, 4);
            // The direction in which the thigh hangs, seen from the torso. The transposed matrix
            // undoes the torso's rotation, so a turn of the whole figure does not count as swing.
            // Straight down gives 0 and straight forward, (0, 0, 1), gives pi / 2.
            const neV3 down = torso->GetRotationM3().Transposed() * (thigh->GetRotationM3() * V(0, -1, 0));
            const float swing = std::atan2(down.z, -down.y);
            most = row.torque > 0 ? std::fmax(most, swing) : std::fmin(most, swing);
        }
        EXPECT_GT(most, row.lowest) << row.torque;
        EXPECT_LT(most, row.highest) << row.torque;
        EXPECT_LT(WorstAnchorGap(zombie), 0.03f);
        zombie.Destroy();
        // Gravity belongs to the world, which the next row uses again.
        gSimulator->Gravity(SIM_GRAVITY);
    }
}

struct TurnRow {
    neV3 playerOffset;  // from the pedestrian, which faces +z
    float momentum;     // of the torso about y after the update
};

// One update on a newly made ragdoll, without stepping the world, so what is read back from the
// bodies is exactly what Update set.
TEST_F(PedestrianTest, AnUpdateTurnsTowardThePlayerAndSetsTheWalkingForces) {
    const TurnRow rows[] = {
        {V(20, 0, 0), 1.44f},    // to its left: turn left (positive about y)
        {V(-20, 0, 0), -1.44f},  // to its right
        {V(0, 0, 20), 0.0f},     // straight ahead: the momentum stays as it was
        {V(-8, 0, -20), -1.44f},
    };
    // The turn and the forces must come out the same for both frame steps; the swing phases alone
    // move in proportion to the step.
    const float frameSteps[] = {1.0f, 2.5f};
    for (float step : frameSteps)
        for (const TurnRow& row : rows) {
            gFrameStep = step;
            Zombie& zombie = gZombies[0];
            ASSERT_TRUE(zombie.Create(Here()));
            PutPlayer(Here() + row.playerOffset + V(0, -1, 0));
            // Read before the update, which moves both phases.
            const float right = zombie.rightSwingPhase, left = zombie.leftSwingPhase;
            zombie.Update();
            EXPECT_NEAR(zombie.turnMomentum.y, row.momentum, 1e-5f) << row.playerOffset.x << " " << row.playerOffset.z;
            EXPECT_NEAR(zombie.bodies[ZOMBIE_TORSO]->GetAngularMomentum().y, row.momentum, 1e-4f);
            ExpectNear(zombie.facing, V(0, 0, 1), 1e-5f, "facing");
            EXPECT_FLOAT_EQ(zombie.speed, 0);
            ExpectNear(zombie.headLift, V(0, 161, 0), 0, "head lift");
            ExpectNear(zombie.bodies[ZOMBIE_HEAD]->GetForce(), V(0, 161, 0), 0, "head force");
            // The upward part is half of armLift, 15 / 2 = 7.5, and the forward part is armReach
            // along the way it faces.
            ExpectNear(zombie.armForce, V(0, 7.5f, 19.36f), 1e-5f, "arms reach forward");
            ExpectNear(zombie.bodies[ZOMBIE_LEFT_ARM]->GetForce(), zombie.armForce, 0, "left arm force");
            ExpectNear(zombie.bodies[ZOMBIE_RIGHT_ARM]->GetForce(), zombie.armForce, 0, "right arm force");
            ExpectNear(zombie.bodies[ZOMBIE_RIGHT_THIGH]->GetForce(), V(-12, 0, 0), 1e-5f, "right thigh out");
            ExpectNear(zombie.bodies[ZOMBIE_LEFT_THIGH]->GetForce(), V(12, 0, 0), 1e-5f, "left thigh out");
            ExpectNear(zombie.bodies[ZOMBIE_RIGHT_LEG]->GetForce(), V(0, -70, 0), 0, "foot pull");
            ExpectNear(zombie.bodies[ZOMBIE_LEFT_LEG]->GetForce(), V(0, -70, 0), 0, "foot pull");
            ExpectNear(zombie.swingAxis, V(1, 0, 0), 1e-5f, "swing axis across");
            // The phases move in opposite directions by the same amount, 0.058 at a step of 1 and
            // 0.145 at 2.5, so the left stays the negative of the right.
            EXPECT_NEAR(zombie.rightSwingPhase, right - 0.058f * step, 1e-5f);
            EXPECT_NEAR(zombie.leftSwingPhase, left + 0.058f * step, 1e-5f);
            // The torque is taken from the phase after it has moved, so the order inside Update
            // matters here.
            EXPECT_FLOAT_EQ(zombie.rightSwingTorque, std::sin(zombie.rightSwingPhase) * 58);
            ExpectNear(zombie.bodies[ZOMBIE_RIGHT_THIGH]->GetTorque(), V(zombie.rightSwingTorque, 0, 0), 1e-4f, "swing");
            ExpectNear(zombie.bodies[ZOMBIE_LEFT_THIGH]->GetTorque(), V(zombie.leftSwingTorque, 0, 0), 1e-4f, "swing");
            zombie.Destroy();
        }
}

// The loop is written out instead of calling Run because the momentum is checked between the
// update and the world's step; joints and contacts can change it once the world advances.
TEST_F(PedestrianTest, WalkingTheTorsoTurnsAtTheSameRateAndTheThighsSwingOpposite) {
    Zombie& zombie = gZombies[0];
    ASSERT_TRUE(zombie.Create(Here()));
    PutPlayer(Here() + V(-30, -1, 10));
    for (int i = 0; i < 150; ++i) {
        zombie.Update();
        ASSERT_TRUE(zombie.upright) << i;
        EXPECT_FLOAT_EQ(zombie.rightSwingTorque, -zombie.leftSwingTorque) << i;
        // Close to straight ahead an update leaves the momentum as it was, so there is no fixed
        // value to expect. Elsewhere a negative angle means the player is to the left and calls
        // for +1.44.
        if (std::fabs(zombie.turnAngle) > 0.05f) {
            EXPECT_NEAR(zombie.bodies[ZOMBIE_TORSO]->GetAngularMomentum().y, zombie.turnAngle < 0 ? 1.44f : -1.44f, 1e-4f)
                << i;
        }
        gSimulator->Advance(PHYSICS_TIME_SCALE * gFrameStep, PHYSICS_SUBSTEPS);
    }
    // It has turned to the player and walked toward it.
    EXPECT_LT(std::fabs(zombie.turnAngle), 0.3f);
    const neV3 start = Here();
    const neV3 torso = zombie.bodies[ZOMBIE_TORSO]->GetPos();
    // Heights are left out. The player started sqrt(30^2 + 10^2) = 31.6 away, so less than 31
    // means the pedestrian has covered ground toward it.
    EXPECT_LT(Distance(V(torso.x, 0, torso.z), V(start.x - 30, 0, start.z + 10)), 31.0f);
}

// The lifts grow by one step per update, however far they have to go, and not at all in a frame
// that took no time.
TEST_F(PedestrianTest, TheLiftsBuildUpOneStepPerUpdate) {
    struct Row {
        float frameStep;
        neV3 headVelocity;
        float liftForce, armLift;  // after one update from 0
    };
    // The head lift after one update from zero is sqrt(5 * step) and the arm lift sqrt(step), so
    // four times the step gives twice the lift: 4.47 against 2.24, and 2 against 1.
    const Row rows[] = {
        {1.0f, V(0, 0, 0), std::sqrt(5.0f), 1.0f},
        {4.0f, V(0, 0, 0), std::sqrt(20.0f), 2.0f},
        {0.0f, V(0, 0, 0), 0.0f, 0.0f},
        {1.0f, V(0.6f, 0, 0), std::sqrt(5.0f), 0.0f},  // the arms lift only while the head is slow
    };
    for (const Row& row : rows) {
        gFrameStep = row.frameStep;
        Zombie& zombie = gZombies[0];
        ASSERT_TRUE(zombie.Create(Here()));
        // A new ragdoll starts with its lifts already full. Both the lift and its build-up are
        // cleared so that the growth is seen from zero.
        zombie.liftForce = zombie.liftBuildUp = 0;
        zombie.armLift = zombie.armLiftBuildUp = 0;
        zombie.bodies[ZOMBIE_HEAD]->SetVelocity(row.headVelocity);
        const float phase = zombie.rightSwingPhase;
        zombie.Update();
        EXPECT_NEAR(zombie.liftForce, row.liftForce, 1e-5f) << row.frameStep;
        EXPECT_NEAR(zombie.armLift, row.armLift, 1e-5f) << row.frameStep;
        ExpectNear(zombie.bodies[ZOMBIE_HEAD]->GetForce(), V(0, row.liftForce, 0), 1e-5f, "head");
        EXPECT_FLOAT_EQ(zombie.rightSwingPhase, phase) << "no swing below a lift of 160";
        zombie.Destroy();
    }
}

TEST_F(PedestrianTest, TheTorsoFollowsTheHeadAcrossTheGroundAndStopsWhileItIsFast) {
    struct Row {
        neV3 head;
        neV3 torso;  // after the update
    };
    // The torso takes the head's x and z velocity with no upward part. A stopSpeed of 900 matches
    // a head speed of 0.9, and reaching it is enough to stop: 0.89 passes through, 0.9 gives zero.
    const Row rows[] = {
        {V(0.5f, 0.3f, 0.2f), V(0.5f, 0, 0.2f)},
        {V(0.89f, -0.05f, 0), V(0.89f, 0, 0)},
        {V(0.9f, 0, 0), V(0, 0, 0)},  // exactly as fast as the stop speed
        {V(2, 1, -3), V(0, 0, 0)},
    };
    for (const Row& row : rows) {
        Zombie& zombie = gZombies[0];
        ASSERT_TRUE(zombie.Create(Here()));
        zombie.bodies[ZOMBIE_HEAD]->SetVelocity(row.head);
        // A velocity unlike any expected one, to show that the update replaces the torso's own
        // velocity instead of adding to it.
        zombie.bodies[ZOMBIE_TORSO]->SetVelocity(V(5, 5, 5));
        zombie.Update();
        ExpectNear(zombie.bodies[ZOMBIE_TORSO]->GetVelocity(), row.torso, 1e-5f, "torso");
        ExpectNear(zombie.headVelocity, row.torso, 1e-5f, "head velocity kept");
        zombie.Destroy();
    }
}

TEST_F(PedestrianTest, ABlowThatSpinsTheTorsoMakesItFallLimpInTheSameUpdate) {
    struct Row {
        float spin;
        bool falls;
    };
    // The limit lies between 2.6 and 2.8 and applies to the size of the spin, so a negative one
    // counts as well.
    const Row rows[] = {{2.6f, false}, {2.8f, true}, {-6.0f, true}};
    for (const Row& row : rows) {
        Zombie& zombie = gZombies[0];
        ASSERT_TRUE(zombie.Create(Here()));
        Run(5);
        // Set after the steps and right before the update, so that nothing alters the spin before
        // it is judged.
        zombie.bodies[ZOMBIE_TORSO]->SetAngularMomentum(V(0, 0, row.spin));
        // The parts are already moving after five steps, so the kick is measured as a change in
        // upward velocity: an impulse of 20 on a mass of 2.4 adds 8.33.
        std::vector<float> rising;
        for (neRigidBody* body : zombie.bodies) rising.push_back(body->GetVelocity().y);
        zombie.Update();
        EXPECT_NEAR(zombie.spin, std::fabs(row.spin), 1e-4f);
        EXPECT_EQ(zombie.upright, !row.falls) << row.spin;
        if (!row.falls) {
            zombie.Destroy();
            continue;
        }
        ExpectNear(zombie.turnMomentum, V(0, 0, 0), 0, "turn");
        ExpectNear(zombie.bodies[ZOMBIE_TORSO]->GetAngularMomentum(), V(0, 0, 0), 1e-6f, "torso spin");
        EXPECT_EQ(zombie.liftForce, 0);
        EXPECT_EQ(zombie.liftBuildUp, 0);
        EXPECT_EQ(zombie.armLift, 0);
        EXPECT_EQ(zombie.armLiftBuildUp, 0);
        EXPECT_EQ(zombie.armReach, 0);
        EXPECT_EQ(zombie.legSpread, 0);
        EXPECT_EQ(zombie.rightSwingTorque, 0);
        EXPECT_EQ(zombie.leftSwingTorque, 0);
        for (int i = 0; i < ZOMBIE_PART_COUNT; ++i) {
            ExpectNear(zombie.bodies[i]->GetForce(), V(0, 0, 0), 0, "no force");
            ExpectNear(zombie.bodies[i]->GetTorque(), V(0, 0, 0), 0, "no torque");
            EXPECT_EQ(zombie.geometries[i]->GetMaterialIndex(), 9) << i;
            // One upward impulse of 20 on head and arms, none on the rest.
            const bool kicked = i == ZOMBIE_HEAD || i == ZOMBIE_RIGHT_ARM || i == ZOMBIE_LEFT_ARM;
            EXPECT_NEAR(zombie.bodies[i]->GetVelocity().y - rising[static_cast<size_t>(i)], kicked ? 20 / 2.4f : 0, 1e-3f) << i;
        }
        // With the damping down from between 2 and 16 to 0.1, the joints hardly resist bending.
        for (neJoint* joint : zombie.joints) EXPECT_FLOAT_EQ(joint->GetDampingFactor(), 0.1f);
        ExpectNear(zombie.fallImpulse, V(0, 0, 0), 0, "the impulse is given once");
        // The world is not advanced between the two updates, so any change in this velocity would
        // have to come from a second kick.
        const float headRising = zombie.bodies[ZOMBIE_HEAD]->GetVelocity().y;
        zombie.Update();
        EXPECT_FLOAT_EQ(zombie.bodies[ZOMBIE_HEAD]->GetVelocity().y, headRising);
        // Limp, it comes down, whole.
        Run(200);
        EXPECT_FALSE(zombie.upright);
        EXPECT_LT(zombie.bodies[ZOMBIE_HEAD]->GetPos().y, GROUND_Y + 2.0f);  // it stood at 2.6
        EXPECT_GT(zombie.bodies[ZOMBIE_TORSO]->GetPos().y, GROUND_Y);
        EXPECT_LT(WorstAnchorGap(zombie), 0.05f);
        zombie.Destroy();
    }
}

TEST_F(PedestrianTest, RespawnStandsItUpAtTheUnscaledOffsetsAndTheJointsPullItApart) {
    Zombie& zombie = gZombies[0];
    ASSERT_TRUE(zombie.Create(Here()));
    zombie.bodies[ZOMBIE_TORSO]->SetAngularMomentum(V(5, 0, 0));
    Run(100);
    ASSERT_FALSE(zombie.upright);

    const neV3 q = Here() + V(12, 0, -5);
    zombie.Respawn(q);
    EXPECT_TRUE(zombie.upright);
    EXPECT_FLOAT_EQ(zombie.liftForce, 161);
    EXPECT_FLOAT_EQ(zombie.armLift, 15);
    EXPECT_FLOAT_EQ(zombie.armReach, 19.36f);
    EXPECT_FLOAT_EQ(zombie.legSpread, 1);
    ExpectNear(zombie.headVelocity, V(0, 0, 0), 0, "head velocity");
    // As for a new ragdoll, except that the knees get 4 instead of 2.
    const float damping[ZOMBIE_JOINT_COUNT] = {5, 8, 8, 16, 16, 4, 4};
    for (int j = 0; j < ZOMBIE_JOINT_COUNT; ++j) EXPECT_FLOAT_EQ(zombie.joints[j]->GetDampingFactor(), damping[j]) << j;
    for (int i = 0; i < ZOMBIE_PART_COUNT; ++i) {
        // The joint frames keep the 1.1 scale while the parts stand at the plain offsets, so each
        // joint opens by a tenth of the distance between its parts' offsets. Head and torso are
        // 0.65 apart, which opens the neck by 0.065; the shoulders open by about 0.071.
        ExpectNear(zombie.bodies[i]->GetPos(), q + FIGURE_PARTS[i].offset, 1e-5f, "unscaled offset");
        ExpectNear(zombie.bodies[i]->GetVelocity(), V(0, 0, 0), 0, "standing still");
        const neM3 now = zombie.bodies[i]->GetRotationM3();
        for (int c = 0; c < 3; ++c) ExpectNear(now.M[c], zombie.restRotations[i].M[c], 1e-5f, "rest rotation");
        const bool lowerLeg = i == ZOMBIE_RIGHT_LEG || i == ZOMBIE_LEFT_LEG;
        EXPECT_EQ(zombie.geometries[i]->GetMaterialIndex(), lowerLeg ? 7 : 8) << i;
    }
    EXPECT_GT(WorstAnchorGap(zombie), 0.05f);
    // Forty steps are enough for the joints to draw the parts together again, and the jolt must
    // not make the pedestrian fall.
    Run(40);
    EXPECT_LT(WorstAnchorGap(zombie), 0.03f);
    EXPECT_TRUE(zombie.upright);
}

// All eight the spawn points use at the usual frame step, and two at the slowest frames the race
// still steps.
TEST_F(PedestrianTest, PedestriansOnFlatGroundStayWholeAndFiniteFor500Updates) {
    struct Row {
        float frameStep;
        int pedestrians;
    };
    const Row rows[] = {{1.0f, 8}, {6.4f, 2}};
    for (const Row& row : rows) {
        gFrameStep = row.frameStep;
        PutPlayer(Here() + V(-15, -1, 0));
        // Rows of four, 6 apart in x and 8 apart in z. Number 5, for example, stands at x + 6 and
        // z + 2 from Here().
        for (int k = 0; k < row.pedestrians; ++k)
            ASSERT_TRUE(gZombies[k].Create(Here() + V(6.0f * (k % 4), 0, -6.0f + 8.0f * (k / 4)))) << k;
        int standing = 0;
        for (int i = 0; i < 500; ++i) {
            // One step at a time, so that a failure names the first update and the pedestrian in
            // which it appeared.
            Run(1);
            for (int k = 0; k < row.pedestrians; ++k)
                for (neRigidBody* body : gZombies[k].bodies) {
                    ASSERT_TRUE(FiniteV(body->GetPos()) && FiniteV(body->GetVelocity())) << k << " at update " << i;
                    // Position is a part's centre, so this catches parts that have sunk into or
                    // fallen through the ground.
                    ASSERT_GT(body->GetPos().y, GROUND_Y) << k << " at update " << i;
                }
        }
        for (int k = 0; k < row.pedestrians; ++k) {
            standing += gZombies[k].upright;
            EXPECT_LT(WorstAnchorGap(gZombies[k]), 0.1f) << k;
            EXPECT_LT(Distance(gZombies[k].bodies[ZOMBIE_TORSO]->GetPos(), Here()), 60.0f) << k;
            // The second row makes two pedestrians; the others from the first row would otherwise
            // still be in the world and be updated by Run.
            gZombies[k].Destroy();
        }
        EXPECT_GT(standing, 0) << row.frameStep;  // they walk; they do not all fall over
    }
}

TEST_F(PedestrianTest, ACarDrivenIntoAPedestrianKnocksItOver) {
    Zombie& zombie = gZombies[0];
    ASSERT_TRUE(zombie.Create(Here()));
    PutPlayer(V(Here().x - 20, GROUND_Y + 0.8f, Here().z));
    // Lets the ragdoll settle on its feet first, so that the fall which follows comes from the
    // car.
    Run(20);
    ASSERT_TRUE(zombie.upright);
    // The speed is given once and the car then coasts the 20 units to the pedestrian.
    gCars[0].body->SetVelocity(V(25, 0, 0));
    int updates = 0;
    // Stops at the first update that finds it fallen, and gives up after 60 if the car never
    // knocks it over.
    while (zombie.upright && updates < 60) {
        Run(1);
        ++updates;
    }
    EXPECT_FALSE(zombie.upright);
    EXPECT_GT(zombie.bodies[ZOMBIE_TORSO]->GetPos().x, Here().x);  // thrown ahead of the car
    Run(100);
    EXPECT_LT(WorstAnchorGap(zombie), 0.05f);
}

TEST_F(PedestrianTest, CreateFreesWhatItBuiltWhenTheWorldRefusesAPart) {
    struct Row {
        const char* what;
        s32 bodies, geometries, joints;
        bool made;
    };
    // Each short row runs out at a different kind of object. With a joint short, all eight parts
    // and six joints already exist and have to be given back.
    const Row rows[] = {
        {"room for all", 8, 8, 7, true},
        {"a body short", 7, 8, 7, false},
        {"a box short", 8, 7, 7, false},
        {"a joint short", 8, 8, 6, false},
    };
    for (const Row& row : rows) {
        // The old world must go before gSimulator is overwritten. The small world made here has no
        // cars and no ground, which is why the counts below are compared with 0.
        DestroyRaceWorld();
        neSimulatorSizeInfo size;
        size.rigidBodiesCount = row.bodies;
        size.geometriesCount = row.geometries;
        size.constraintsCount = row.joints;
        gSimulator = neSimulator::CreateSimulator(size);
        ASSERT_NE(gSimulator, nullptr);
        Zombie& zombie = gZombies[0];
        EXPECT_EQ(zombie.Create(Here()), row.made) << row.what;
        EXPECT_EQ(zombie.Built(), row.made) << row.what;
        if (!row.made) {
            EXPECT_EQ(gSimulator->GetRigidBodyCount(), 0) << row.what;
            EXPECT_EQ(gSimulator->GetJointCount(), 0) << row.what;
            for (int i = 0; i < ZOMBIE_PART_COUNT; ++i) {
                EXPECT_EQ(zombie.bodies[i], nullptr) << row.what;
                EXPECT_EQ(zombie.geometries[i], nullptr) << row.what;
            }
            for (neJoint* joint : zombie.joints) EXPECT_EQ(joint, nullptr) << row.what;
        }
        // Freed whole: the pools take a ragdoll again once there is room.
        zombie.Destroy();
        EXPECT_EQ(gSimulator->GetRigidBodyCount(), 0) << row.what;
    }
    DestroyRaceWorld();
    EXPECT_FALSE(gZombies[0].Create(Here())) << "no world";
    EXPECT_FALSE(gZombies[0].Built());
}

// The race world holds the four cars and eight ragdolls, as the spawn points use them; a ninth fits
// the bodies but a tenth does not.
TEST_F(PedestrianTest, TheRaceWorldHoldsNinePedestriansAndRefusesTheTenthWhole) {
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(gZombies[k].Create(Here() + V(4.0f * k, 0, 0))) << k;
    // Taken with nine in place. The refused tenth must leave both counts unchanged, which shows
    // that the parts it did get were returned.
    const s32 bodies = gSimulator->GetRigidBodyCount(), joints = gSimulator->GetJointCount();
    // Four cars and nine ragdolls make 76 bodies; a tenth ragdoll would need 84.
    EXPECT_EQ(bodies, 4 + 9 * 8);
    EXPECT_FALSE(gZombies[9].Create(Here() + V(0, 0, 8)));
    EXPECT_EQ(gSimulator->GetRigidBodyCount(), bodies);
    EXPECT_EQ(gSimulator->GetJointCount(), joints);
    gZombies[3].Destroy();
    EXPECT_FALSE(gZombies[3].Built());
    EXPECT_EQ(gSimulator->GetRigidBodyCount(), bodies - 8);
    EXPECT_EQ(gSimulator->GetJointCount(), joints - 7);
    // Fits now because destroying number 3 freed eight bodies and seven joints, and it fills the
    // world up again.
    EXPECT_TRUE(gZombies[9].Create(Here() + V(0, 0, 8)));
    // Made again where it stands, a ragdoll gives back the old one first.
    EXPECT_TRUE(gZombies[9].Create(Here() + V(0, 0, 12)));
    EXPECT_EQ(gSimulator->GetRigidBodyCount(), bodies);
}

TEST_F(PedestrianTest, TheWorldTakesThePedestriansWithItWhenItGoes) {
    ASSERT_TRUE(gZombies[0].Create(Here()));
    ASSERT_TRUE(gZombies[1].Create(Here() + V(5, 0, 0)));
    // Taking the world down must also clear the ragdolls' pointers, as their bodies and joints are
    // freed with the simulator.
    DestroyRaceWorld();
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(gZombies[k].Built());
        for (neJoint* joint : gZombies[k].joints) EXPECT_EQ(joint, nullptr);
    }
    // Nothing touches the freed bodies.
    gZombies[0].Update();
    gZombies[0].Respawn(Here());
    gZombies[0].Draw();
    gZombies[0].Destroy();
    ASSERT_TRUE(SetUpRace(1));
    // A new race does not bring back the ragdoll that went with the old one.
    EXPECT_FALSE(gZombies[1].Built());
}

}  // namespace
