// The kit's joints, kept forces, forces at points and impulses on the real engine, with the
// tolerances a ragdoll can live with.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/tokamak.h"
#include "tests/terrain_fixture.h"

namespace {

constexpr float PI = 3.14159265f;

neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

neT3 Frame(const neM3& rotation, neV3 position) {
    neT3 frame;
    frame.rot = rotation;
    frame.pos = position;
    return frame;
}

neM3 Identity() {
    neM3 m;
    m.SetIdentity();
    return m;
}

neM3 Columns(neV3 x, neV3 y, neV3 z) {
    neM3 m;
    m.M[0] = x;
    m.M[1] = y;
    m.M[2] = z;
    return m;
}

float Angle(neV3 a, neV3 b) {
    const float cosine = a.Dot(b) / std::sqrt(a.Dot(a) * b.Dot(b));
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine)));
}

// A joint's two frames where their bodies now stand.
neT3 WorldFrame(neRigidBody* body, const neT3& local) {
    const neT3 place = body->GetTransform();
    return Frame(place.rot * local.rot, place * local.pos);
}
neT3 WorldFrameA(neJoint* joint) { return WorldFrame(joint->GetRigidBodyA(), joint->GetJointFrameA()); }
neT3 WorldFrameB(neJoint* joint) { return WorldFrame(joint->GetRigidBodyB(), joint->GetJointFrameB()); }

float AnchorGap(neJoint* joint) {
    const neV3 gap = WorldFrameA(joint).pos - WorldFrameB(joint).pos;
    return std::sqrt(gap.Dot(gap));
}

class JointTest : public ::testing::Test {
protected:
    neSimulator* sim = nullptr;

    void MakeWorld(neV3 gravity, neSimulatorSizeInfo size = neSimulatorSizeInfo()) {
        DestroyWorld();
        sim = neSimulator::CreateSimulator(size, nullptr, &gravity);
        ASSERT_NE(sim, nullptr);
    }
    void DestroyWorld() {
        if (sim) neSimulator::DestroySimulator(sim);
        sim = nullptr;
    }
    void TearDown() override { DestroyWorld(); }
    neRigidBody* Box(neV3 pos, neV3 size, float mass) {
        neRigidBody* body = sim->CreateRigidBody();
        EXPECT_NE(body, nullptr);
        neGeometry* geometry = body->AddGeometry();
        geometry->SetBoxSize(size);
        body->UpdateBoundingInfo();
        body->SetInertiaTensor(neBoxInertiaTensor(size, mass));
        body->SetMass(mass);
        body->SetPos(pos);
        return body;
    }
    // A ball joint whose frame in the world stands at position with the rotation given.
    neJoint* Join(neRigidBody* a, neRigidBody* b, neV3 position, const neM3& rotation,
                  neJoint::ConstraintType type = neJoint::NE_JOINT_BALLSOCKET) {
        neJoint* joint = sim->CreateJoint(a, b);
        EXPECT_NE(joint, nullptr);
        joint->SetType(type);
        joint->SetJointFrameWorld(Frame(rotation, position));
        return joint;
    }
};

// A light rod hangs off a heavy block, the two pulled apart hard and spun, in short sub-steps and in
// long ones that the kit cuts into many engine steps.
TEST_F(JointTest, ABallJointsAnchorsStayTogetherUnderForcesAndFastMotion) {
    struct Row {
        float seconds;
        int steps;
        float speed;
    };
    const Row rows[] = {{0.028f, 4, 0.0f}, {0.18f, 4, 0.0f}, {0.028f, 4, 60.0f}, {0.18f, 4, 60.0f}};
    for (const Row& row : rows) {
        MakeWorld(V(0, -8, 0));
        neRigidBody* block = Box(V(0, 0, 0), V(1, 1, 1), 20);
        neRigidBody* rod = Box(V(1.5f, 0, 0), V(2, 0.2f, 0.2f), 1);
        neJoint* joint = Join(rod, block, V(0.5f, 0, 0), Identity());
        joint->Enable(true);
        rod->SetForce(V(30, 20, 0), V(2.5f, 0, 0));
        block->SetForce(V(-30, 0, 0));
        block->SetTorque(V(0, 5, 0));
        block->SetVelocity(V(row.speed, 0, 0));
        rod->SetVelocity(V(row.speed, 0, 0));
        float worst = 0;
        for (int i = 0; i < 60; ++i) {
            sim->Advance(row.seconds, row.steps);
            worst = std::fmax(worst, AnchorGap(joint));
        }
        EXPECT_LT(worst, 0.03f) << row.seconds << " s at " << row.speed;
        EXPECT_GT(Angle(rod->GetRotationM3().M[0], V(1, 0, 0)), 0.2f) << "the rod swung about the joint";
    }
}

// The rod's far end is pushed across it: the angle between the frames' x axes stops at the cone.
TEST_F(JointTest, ABallJointsConeLimitHoldsTheAngleBetweenTheFramesXAxes) {
    struct Row {
        bool limit;
        float cone;
        float lowest, highest;  // of the largest angle reached
    };
    const Row rows[] = {{true, 0.5f, 0.4f, 0.56f}, {true, 1.256637f, 1.15f, 1.32f}, {false, 0.5f, 1.3f, PI}};
    for (const Row& row : rows) {
        MakeWorld(V(0, 0, 0));
        neRigidBody* block = Box(V(0, 0, 0), V(1, 1, 1), 200);
        neRigidBody* rod = Box(V(1.5f, 0, 0), V(2, 0.2f, 0.2f), 1);
        neJoint* joint = Join(rod, block, V(0.5f, 0, 0), Identity());
        joint->SetLowerLimit(0);
        joint->SetUpperLimit(row.cone);
        joint->EnableLimit(row.limit);
        joint->Enable(true);
        float widest = 0;
        for (int i = 0; i < 200; ++i) {
            // Pushed at its end, across the rod and a little toward +z, as it now lies.
            const neT3 place = rod->GetTransform();
            rod->SetForce(V(0, 6, 2), place * V(1, 0, 0));
            block->SetForce(V(0, -6, -2));
            sim->Advance(0.028f, 4);
            widest = std::fmax(widest, Angle(WorldFrameA(joint).rot.M[0], WorldFrameB(joint).rot.M[0]));
        }
        EXPECT_GT(widest, row.lowest) << "cone " << row.cone << (row.limit ? "" : " off");
        EXPECT_LT(widest, row.highest) << "cone " << row.cone << (row.limit ? "" : " off");
        EXPECT_LT(AnchorGap(joint), 0.03f);
    }
}

// Twist of frame A about the x axis from frame B.
float Twist(neJoint* joint) {
    const neM3 a = WorldFrameA(joint).rot, b = WorldFrameB(joint).rot;
    return std::atan2(a.M[1].Dot(b.M[2]), a.M[1].Dot(b.M[1]));
}

TEST_F(JointTest, ABallJointsTwistAboutXIsHeldSymmetricallyByTheSecondLowerLimit) {
    struct Row {
        bool twistLimit;
        float torque;
        float lowest, highest;  // of the twist reached, in the torque's direction
    };
    const Row rows[] = {{true, 3, 0.25f, 0.36f}, {true, -3, 0.25f, 0.36f}, {false, 3, 1.0f, PI}};
    for (const Row& row : rows) {
        MakeWorld(V(0, 0, 0));
        neRigidBody* block = Box(V(0, 0, 0), V(1, 1, 1), 10);
        neRigidBody* rod = Box(V(1.5f, 0, 0), V(2, 0.4f, 0.4f), 1);
        neJoint* joint = Join(rod, block, V(0.5f, 0, 0), Identity());
        joint->SetLowerLimit(0);
        joint->SetUpperLimit(1.0f);
        joint->EnableLimit(true);
        joint->SetLowerLimit2(0.3f);
        joint->SetUpperLimit2(-5.0f);  // not used: the twist is symmetric about the lower one
        joint->EnableLimit2(row.twistLimit);
        joint->Enable(true);
        rod->SetTorque(V(row.torque, 0, 0));
        block->SetTorque(V(-row.torque, 0, 0));
        float furthest = 0;
        for (int i = 0; i < 100; ++i) {
            sim->Advance(0.028f, 4);
            const float twist = Twist(joint) * (row.torque > 0 ? 1.0f : -1.0f);
            if (std::fabs(twist) < 3.0f) furthest = std::fmax(furthest, twist);  // before it wraps
        }
        EXPECT_GT(furthest, row.lowest) << row.torque << (row.twistLimit ? "" : " off");
        EXPECT_LT(furthest, row.highest) << row.torque << (row.twistLimit ? "" : " off");
    }
}

// A lower leg hangs from a heavy thigh on the pedestrians' knee: a hinge about the world -x axis
// (the frame's y), limits -pi/2 .. 0, pushed at the foot.
TEST_F(JointTest, AKneeHingeBendsOneWayAboutTheFramesYAxisOnly) {
    struct Row {
        neV3 push;          // at the foot
        float lowest, highest;  // of the bend reached: the foot behind the knee is positive
    };
    const Row rows[] = {
        {V(0, 0, -4), 1.45f, 1.64f},   // backward: bends to a right angle and no further
        {V(0, 0, 4), -0.06f, 0.06f},   // forward: the knee does not bend that way
        {V(4, 0, 0), -0.06f, 0.06f},   // sideways: the hinge holds its axis
    };
    const neM3 kneeFrame = Columns(V(0, 0, -1), V(-1, 0, 0), V(0, 1, 0));
    for (const Row& row : rows) {
        MakeWorld(V(0, 0, 0));
        neRigidBody* thigh = Box(V(0, 0, 0), V(0.3f, 0.8f, 0.3f), 500);
        neRigidBody* shin = Box(V(0, -0.8f, 0), V(0.3f, 0.8f, 0.3f), 2);
        neJoint* knee = Join(shin, thigh, V(0, -0.4f, 0), kneeFrame, neJoint::NE_JOINT_HINGE);
        knee->SetLowerLimit(-PI / 2);
        knee->SetUpperLimit(0);
        knee->EnableLimit(true);
        knee->Enable(true);
        float bend = 0, most = -10, least = 10, sideways = 0;
        for (int i = 0; i < 150; ++i) {
            const neT3 place = shin->GetTransform();
            shin->SetForce(row.push, place * V(0, -0.4f, 0));
            thigh->SetForce(-row.push);
            sim->Advance(0.028f, 4);
            // The shin's downward axis in the thigh's frame.
            const neM3 thighRot = thigh->GetRotationM3();
            const neV3 down = thighRot.Transposed() * (shin->GetRotationM3() * V(0, -1, 0));
            bend = std::atan2(-down.z, -down.y);
            most = std::fmax(most, bend);
            least = std::fmin(least, bend);
            sideways = std::fmax(sideways, std::fabs(down.x));
        }
        EXPECT_GT(most, row.lowest) << row.push.x << " " << row.push.z;
        EXPECT_LT(most, row.highest) << row.push.x << " " << row.push.z;
        EXPECT_GT(least, -0.06f) << row.push.x << " " << row.push.z;
        EXPECT_LT(sideways, 0.06f) << row.push.x << " " << row.push.z;
        EXPECT_LT(AnchorGap(knee), 0.03f);
    }
}

// Two blocks on one axis, joined between them; the first spins about that axis, which the joint
// leaves free.
TEST_F(JointTest, DampingSlowsTheRelativeSpinAndKeepsTheTotalMomentum) {
    struct Row {
        float damping;
        float relativeAfter;  // after one second, of 5 at the start
        float tolerance;
    };
    const float decay = 0.2f * 3.0f;  // factor x (1 / inertia of each), inertia 2/3 each
    const Row rows[] = {
        {0.0f, 5.0f, 0.01f},
        {0.2f, 5.0f * std::pow(1.0f - decay * 0.0025f, 400.0f), 0.05f},
        {-1.0f, 5.0f, 0.01f},    // no damping
        {1000.0f, 0.0f, 0.01f},  // stops the spin within a step, never turns it back
    };
    for (const Row& row : rows) {
        MakeWorld(V(0, 0, 0));
        neRigidBody* left = Box(V(-1, 0, 0), V(1, 1, 1), 1);
        neRigidBody* right = Box(V(1, 0, 0), V(1, 1, 1), 1);
        neJoint* joint = Join(left, right, V(0, 0, 0), Identity());
        joint->SetDampingFactor(row.damping);
        joint->Enable(true);
        left->SetAngularVelocity(V(5, 0, 0));
        float lowest = 5;
        for (int i = 0; i < 100; ++i) {
            sim->Advance(0.01f, 4);
            lowest = std::fmin(lowest, left->GetAngularVelocity().x - right->GetAngularVelocity().x);
        }
        const float relative = left->GetAngularVelocity().x - right->GetAngularVelocity().x;
        EXPECT_NEAR(relative, row.relativeAfter, row.tolerance) << "damping " << row.damping;
        EXPECT_GT(lowest, -0.01f) << "damping " << row.damping;
        const float total = left->GetAngularMomentum().x + right->GetAngularMomentum().x;
        EXPECT_NEAR(total, 5.0f * 2.0f / 3.0f, 0.01f) << "damping " << row.damping;
    }
}

// The engine's count is 10 for every joint: asking for fewer changes nothing, asking for more
// holds a hard-pulled chain closer.
TEST_F(JointTest, SolverIterationsNeverFallBelowTheEnginesCount) {
    auto chainGap = [this](int iterations) {
        MakeWorld(V(0, 0, 0));
        std::vector<neRigidBody*> links;
        std::vector<neJoint*> joints;
        for (int i = 0; i < 6; ++i) links.push_back(Box(V(1.0f * i, 0, 0), V(0.8f, 0.3f, 0.3f), i % 2 ? 0.2f : 20.0f));
        for (int i = 0; i + 1 < 6; ++i) {
            joints.push_back(Join(links[i + 1], links[i], V(0.5f + i, 0, 0), Identity()));
            if (iterations > 0) joints.back()->SetIteration(iterations);
            joints.back()->Enable(true);
        }
        links.front()->SetForce(V(-400, 0, 0));
        links.back()->SetForce(V(400, 0, 0));
        float worst = 0;
        for (int i = 0; i < 20; ++i) {
            sim->Advance(0.028f, 4);
            for (neJoint* joint : joints) worst = std::fmax(worst, AnchorGap(joint));
        }
        return worst;
    };
    const float engine = chainGap(0);
    EXPECT_EQ(chainGap(1), engine);
    EXPECT_EQ(chainGap(2), engine);
    EXPECT_LT(chainGap(60), 0.8f * engine);
}

TEST_F(JointTest, DirectlyJoinedBodiesNeverCollideAndChainsOnlyWhenBothSaySo) {
    struct Row {
        bool joinedChain;  // the overlapping pair joined through a third body
        bool collideFirst, collideSecond;
        bool pushApart;
    };
    const Row rows[] = {
        {false, false, false, true},  // not joined at all: they collide
        {true, true, true, true},
        {true, true, false, false},
        {true, false, false, false},
    };
    for (const Row& row : rows) {
        MakeWorld(V(0, 0, 0));
        neRigidBody* first = Box(V(0, 0, 0), V(1, 1, 1), 1);
        neRigidBody* second = Box(V(0.5f, 0, 0), V(1, 1, 1), 1);
        neRigidBody* middle = Box(V(0, 5, 0), V(1, 1, 1), 1);
        first->CollideConnected(row.collideFirst);
        second->CollideConnected(row.collideSecond);
        if (row.joinedChain) {
            Join(first, middle, V(0, 2.5f, 0), Identity())->Enable(true);
            Join(middle, second, V(0.5f, 2.5f, 0), Identity())->Enable(true);
        }
        for (int i = 0; i < 20; ++i) sim->Advance(0.028f, 4);
        const float gap = second->GetPos().x - first->GetPos().x;
        if (row.pushApart) EXPECT_GT(gap, 0.6f) << row.joinedChain << row.collideFirst << row.collideSecond;
        else EXPECT_NEAR(gap, 0.5f, 1e-3f) << row.joinedChain << row.collideFirst << row.collideSecond;
    }

    // Joined directly while they overlap, and again after they had touched.
    MakeWorld(V(0, 0, 0));
    neRigidBody* first = Box(V(0, 0, 0), V(1, 1, 1), 1);
    neRigidBody* second = Box(V(0.5f, 0, 0), V(1, 1, 1), 1);
    first->CollideConnected(true);
    second->CollideConnected(true);
    sim->Advance(0.001f, 1);  // the engine has met the overlap
    second->SetPos(V(0.5f, 0, 0));
    first->SetPos(V(0, 0, 0));
    first->SetVelocity(V(0, 0, 0));
    second->SetVelocity(V(0, 0, 0));
    neJoint* joint = sim->CreateJoint(first, second);  // not even enabled
    ASSERT_NE(joint, nullptr);
    for (int i = 0; i < 20; ++i) sim->Advance(0.028f, 4);
    EXPECT_NEAR(second->GetPos().x - first->GetPos().x, 0.5f, 1e-3f);
}

TEST_F(JointTest, AWorldFrameIsTakenIntoTheBodiesWhereTheyStandWhenItIsSet) {
    MakeWorld(V(0, 0, 0));
    neRigidBody* a = Box(V(2, 0, 0), V(1, 1, 1), 1);
    neRigidBody* b = Box(V(0, 1, 0), V(1, 1, 1), 1);
    neM3 yaw;
    yaw.RotateXYZ(V(0, PI / 2, 0));
    b->SetRotation(yaw);
    neM3 tilt;
    tilt.RotateXYZ(V(0.3f, 0, 0));
    neJoint* joint = Join(a, b, V(1, 0.5f, 0), tilt);
    const neT3 inA = joint->GetJointFrameA(), inB = joint->GetJointFrameB();
    EXPECT_NEAR(inA.pos.x, -1, 1e-5f);
    EXPECT_NEAR(inA.pos.y, 0.5f, 1e-5f);
    // B is turned a quarter about y: world +x is its +z.
    EXPECT_NEAR(inB.pos.x, 0, 1e-5f);
    EXPECT_NEAR(inB.pos.y, -0.5f, 1e-5f);
    EXPECT_NEAR(inB.pos.z, 1, 1e-5f);
    EXPECT_NEAR(Angle(WorldFrameB(joint).rot.M[1], tilt.M[1]), 0, 1e-3f);
    EXPECT_NEAR(AnchorGap(joint), 0, 1e-5f);

    // Moving a body afterwards leaves the frames in the bodies: the joint draws them together.
    a->SetPos(V(2.4f, 0, 0));
    EXPECT_NEAR(joint->GetJointFrameA().pos.x, -1, 1e-5f);
    joint->Enable(true);
    for (int i = 0; i < 40; ++i) sim->Advance(0.028f, 4);
    EXPECT_LT(AnchorGap(joint), 0.01f);
}

TEST_F(JointTest, JointsAreRefusedOutsideTheirPoolAndFreedBeforeTheirBodies) {
    neSimulatorSizeInfo size;
    size.constraintsCount = 2;
    MakeWorld(V(0, -8, 0), size);
    neRigidBody* a = Box(V(0, 0, 0), V(1, 1, 1), 1);
    neRigidBody* b = Box(V(1, 0, 0), V(1, 1, 1), 1);
    neRigidBody* c = Box(V(2, 0, 0), V(1, 1, 1), 1);
    EXPECT_EQ(sim->CreateJoint(a, a), nullptr);
    EXPECT_EQ(sim->CreateJoint(a, nullptr), nullptr);
    neSimulator* other = neSimulator::CreateSimulator(neSimulatorSizeInfo());
    neRigidBody* stranger = other->CreateRigidBody();
    EXPECT_EQ(sim->CreateJoint(a, stranger), nullptr);
    neSimulator::DestroySimulator(other);

    neJoint* ab = Join(a, b, V(0.5f, 0, 0), Identity());
    neJoint* bc = Join(b, c, V(1.5f, 0, 0), Identity());
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(sim->CreateJoint(a, c), nullptr);
    ab->Enable(true);
    bc->Enable(true);
    sim->Advance(0.028f, 4);
    sim->FreeJoint(ab);
    EXPECT_EQ(sim->GetJointCount(), 1);
    neJoint* ac = Join(a, c, V(1, 0, 0), Identity());
    ASSERT_NE(ac, nullptr);
    ac->Enable(true);
    sim->Advance(0.028f, 4);
    // Freeing c takes both of its joints with it; the world steps on without them.
    sim->FreeRigidBody(c);
    EXPECT_EQ(sim->GetJointCount(), 0);
    EXPECT_EQ(sim->GetRigidBodyCount(), 2);
    const float before = a->GetPos().y;
    sim->Advance(0.1f, 4);
    EXPECT_LT(a->GetPos().y, before);
    EXPECT_NE(sim->CreateJoint(a, b), nullptr);
}

// Forces kept on bodies, a force at a point, impulses.

TEST_F(JointTest, AKeptForceActsInEverySubStepUntilItIsReplaced) {
    MakeWorld(V(0, 0, 0));
    neRigidBody* body = Box(V(0, 0, 0), V(1, 1, 1), 2);
    body->SetForce(V(2, 0, 0));
    sim->Advance(0.1f, 4);
    sim->Advance(0.1f, 3);
    EXPECT_NEAR(body->GetVelocity().x, 0.2f, 1e-5f);
    body->SetForce(V(0, 4, 0));  // replaces the first: x stays
    body->SetTorque(V(0, 0, 1));
    sim->Advance(0.1f, 4);
    EXPECT_NEAR(body->GetVelocity().x, 0.2f, 1e-5f);
    EXPECT_NEAR(body->GetVelocity().y, 0.2f, 1e-5f);
    body->SetTorque(V(0, 0, 2));
    sim->Advance(0.1f, 4);
    const float inertia = 2.0f * 2.0f / 3.0f;
    EXPECT_NEAR(body->GetAngularVelocity().z, 0.3f / inertia, 1e-4f);
}

TEST_F(JointTest, AForceAtAPointKeepsTheLeverArmItWasSetWith) {
    MakeWorld(V(0, 0, 0));
    const float inertia = 2.0f * 1.0f / 3.0f;
    neRigidBody* body = Box(V(0, 0, 0), V(1, 1, 1), 1);
    body->SetVelocity(V(-10, 0, 0));
    body->SetForce(V(0, 1, 0), V(1, 0, 0));  // arm (1, 0, 0): torque (0, 0, 1)
    EXPECT_NEAR(body->GetTorque().z, 0, 1e-6f);
    sim->Advance(0.5f, 10);
    // The body has moved 5 units from the point; the torque stays that of the arm it was set with.
    sim->Advance(0.5f, 10);
    EXPECT_NEAR(body->GetAngularVelocity().z, 1.0f / inertia, 1e-3f);
    EXPECT_NEAR(body->GetVelocity().y, 1.0f, 1e-4f);
    body->SetForce(V(0, 1, 0));  // through the centre: no more turning
    sim->Advance(0.5f, 10);
    EXPECT_NEAR(body->GetAngularVelocity().z, 1.0f / inertia, 1e-3f);
    EXPECT_NEAR(body->GetVelocity().y, 1.5f, 1e-4f);
}

TEST_F(JointTest, ImpulsesChangeMomentumAtOnce) {
    MakeWorld(V(0, 0, 0));
    neRigidBody* body = Box(V(3, 0, 0), V(1, 1, 1), 2);
    body->ApplyImpulse(V(0, 2, 0));
    EXPECT_NEAR(body->GetVelocity().y, 1.0f, 1e-6f);
    EXPECT_NEAR(body->GetAngularVelocity().z, 0.0f, 1e-6f);
    body->ApplyImpulse(V(0, 2, 0), V(4, 0, 0));
    EXPECT_NEAR(body->GetVelocity().y, 2.0f, 1e-6f);
    EXPECT_NEAR(body->GetAngularMomentum().z, 2.0f, 1e-5f);
}

TEST_F(JointTest, BodiesKeptAwakeByTheirForceOrTheirSleepingParameter) {
    struct Row {
        float sleepiness;
        bool press;  // a kept force presses it into the ground
        bool asleep;
    };
    const Row rows[] = {{1.0f, false, true}, {0.0f, false, false}, {1.0f, true, false}};
    for (const Row& row : rows) {
        MakeWorld(V(0, -8, 0));
        TerrainFixture ground = FlatTerrain(0, 0, 50, 0, 2);
        neTriangleMesh mesh = ground.Mesh();
        sim->SetTerrainMesh(&mesh);
        neRigidBody* body = Box(V(0, 0.5f, 0), V(2, 1, 2), 10);
        body->SetSleepingParameter(row.sleepiness);
        if (row.press) body->SetForce(V(0, -50, 0));
        for (int i = 0; i < 400; ++i) sim->Advance(0.028f, 4);
        EXPECT_EQ(static_cast<bool>(body->IsIdle()), row.asleep) << row.sleepiness << " " << row.press;
    }
}

}  // namespace
