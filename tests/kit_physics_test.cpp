// The rigid-body kit on the real engine: one test per way the engine's defaults would break the car.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "physics/tokamak.h"
#include "tests/terrain_fixture.h"

namespace {

constexpr float HALF_PI = 1.5707963f;

neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

// Flat ground at y = 0 around the origin.
TerrainFixture Ground(float half, int cells, bool faceUp = true) { return FlatTerrain(0, 0, half, 0, cells, faceUp); }

// Pushes with a fixed force and torque and counts its calls per body.
struct PushCallback : neRigidBodyControllerCallback {
    neV3 force = V(0, 0, 0);
    neV3 torque = V(0, 0, 0);
    std::vector<neRigidBody*> calls;
    void RigidBodyControllerCallback(neRigidBodyController* controller) override {
        calls.push_back(controller->GetRigidBody());
        controller->SetControllerForce(force);
        controller->SetControllerTorque(torque);
    }
    int CallsFor(neRigidBody* body) const {
        int n = 0;
        for (neRigidBody* b : calls) n += b == body;
        return n;
    }
};

class KitTest : public ::testing::Test {
protected:
    neSimulator* sim = nullptr;

    void MakeWorld(neV3 gravity, neSimulatorSizeInfo size = neSimulatorSizeInfo()) {
        sim = neSimulator::CreateSimulator(size, nullptr, &gravity);
        ASSERT_NE(sim, nullptr);
        for (int m = 0; m < 5; ++m) sim->SetMaterial(m, 0.0f, 0.1f);
    }
    void DestroyWorld() {
        if (sim) neSimulator::DestroySimulator(sim);
        sim = nullptr;
    }
    void TearDown() override { DestroyWorld(); }
    // The kit copies the mesh, so the tables may go once it is set.
    void SetTerrain(TerrainFixture terrain, s32 material = 0) {
        for (neTriangle& t : terrain.triangles) t.materialID = material;
        neTriangleMesh mesh = terrain.Mesh();
        sim->SetTerrainMesh(&mesh);
    }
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
    neSensor* DownProbe(neRigidBody* body, neV3 start, float length) {
        neSensor* sensor = body->AddSensor();
        EXPECT_NE(sensor, nullptr);
        sensor->SetLineSensor(start, V(0, -length, 0));
        return sensor;
    }
};

TEST_F(KitTest, ControllerForceActsForExactlyOneSubStep) {
    MakeWorld(V(0, 0, 0));
    neRigidBody* body = Box(V(0, 10, 0), V(1, 1, 1), 100);
    PushCallback push;
    push.force = V(100, 0, 0);
    ASSERT_NE(body->AddController(&push, 0), nullptr);
    sim->Advance(0.04f, 4);
    // a = 1 for four steps of 0.01: forces piled up over the steps would give 0.1.
    EXPECT_NEAR(body->GetVelocity().x, 0.04f, 1e-5f);
    EXPECT_EQ(push.CallsFor(body), 4);
}

// Records where its body stands and what its first probe reports each time it is asked.
struct WatchCallback : neRigidBodyControllerCallback {
    neV3 force = V(0, 0, 0);
    std::vector<neV3> positions, contacts;
    void RigidBodyControllerCallback(neRigidBodyController* controller) override {
        neRigidBody* body = controller->GetRigidBody();
        positions.push_back(body->GetPos());
        body->BeginIterateSensor();
        neSensor* sensor = body->GetNextSensor();
        contacts.push_back(sensor ? sensor->GetDetectContactPoint() : V(0, 0, 0));
        controller->SetControllerForce(force);
    }
};

TEST_F(KitTest, AFastBodysSubStepKeepsItsForceAndSensorsFromTheStepsStart) {
    // At 200 a sub-step of 0.01 carries the body 2 units, far more than the engine may move it in
    // one of its own steps: each sub-step runs several, all with the force of the one callback.
    MakeWorld(V(0, 0, 0));
    SetTerrain(Ground(400, 8));
    neRigidBody* body = Box(V(0, 0.5f, 0), V(1, 0.2f, 1), 100);
    DownProbe(body, V(0.5f, 0, 0), 1.0f);
    WatchCallback watch;
    watch.force = V(100, 0, 0);
    ASSERT_NE(body->AddController(&watch, 0), nullptr);
    body->SetVelocity(V(200, 0, 0));
    sim->Advance(0.04f, 4);
    EXPECT_NEAR(body->GetVelocity().x - 200, 0.04f, 2e-3f);  // a = 1 over the whole 0.04 s
    EXPECT_NEAR(body->GetPos().x, 8.0008f, 0.01f);
    ASSERT_EQ(watch.positions.size(), 4u);
    for (size_t i = 0; i < watch.positions.size(); ++i) {
        EXPECT_NEAR(watch.positions[i].x, 2.0f * i, 0.01f) << i;
        // The probe was tested where the body stood when the callback was asked.
        EXPECT_NEAR(watch.contacts[i].x, watch.positions[i].x + 0.5f, 1e-3f) << i;
    }
}

TEST_F(KitTest, CallbackRunsOncePerSubStepForEveryBody) {
    const int stepRows[] = {1, 3, 4, 7};
    for (int steps : stepRows) {
        MakeWorld(V(0, -8, 0));
        PushCallback push;
        neRigidBody* bodies[3];
        for (int i = 0; i < 3; ++i) {
            bodies[i] = Box(V(10.0f * i, 0, 0), V(1, 1, 1), 10);
            ASSERT_NE(bodies[i]->AddController(&push, 0), nullptr);
        }
        sim->Advance(0.028f, steps);
        for (neRigidBody* b : bodies) EXPECT_EQ(push.CallsFor(b), steps) << steps << " steps";
        EXPECT_EQ(sim->GetStepCount(), steps);
        DestroyWorld();
    }
}

TEST_F(KitTest, GravityActsOncePerSubStep) {
    MakeWorld(V(0, -8, 0));
    neRigidBody* body = Box(V(0, 10, 0), V(1, 1, 1), 100);
    sim->Advance(0.04f, 4);
    EXPECT_NEAR(body->GetVelocity().y, -0.32f, 1e-5f);
    sim->Advance(0.04f, 1);
    EXPECT_NEAR(body->GetVelocity().y, -0.64f, 1e-5f);
}

struct ProbeRow {
    bool faceUp;
    float bodyY;
    float depth;
};

TEST_F(KitTest, LineSensorDepthAndNormalOnFlatTerrainOfEitherWinding) {
    const ProbeRow rows[] = {
        {true, 0.5f, 0.5f}, {false, 0.5f, 0.5f},  // half the probe lies below the ground
        {true, 0.8f, 0.2f}, {false, 0.8f, 0.2f},
        {true, 2.0f, 0.0f}, {false, 2.0f, 0.0f},  // the probe ends above the ground: a miss
    };
    for (const ProbeRow& row : rows) {
        MakeWorld(V(0, 0, 0));
        SetTerrain(Ground(20, 2, row.faceUp));
        neRigidBody* body = Box(V(1, row.bodyY, 2), V(1, 0.2f, 1), 10);
        neSensor* sensor = DownProbe(body, V(0.5f, 0, 0.25f), 1.0f);
        sim->Advance(0.001f, 1);
        SCOPED_TRACE(row.faceUp ? "faces up" : "faces down");
        if (row.depth == 0.0f) {
            EXPECT_EQ(sensor->GetDetectDepth(), 0.0f);
        } else {
            EXPECT_NEAR(sensor->GetDetectDepth(), row.depth, 1e-3f);
            neV3 n = sensor->GetDetectNormal();
            EXPECT_NEAR(n.x, 0.0f, 1e-5f);
            EXPECT_NEAR(n.y, 1.0f, 1e-5f);
            EXPECT_NEAR(n.z, 0.0f, 1e-5f);
            neV3 p = sensor->GetDetectContactPoint();
            EXPECT_NEAR(p.x, 1.5f, 1e-3f);
            EXPECT_NEAR(p.y, 0.0f, 1e-3f);
            EXPECT_NEAR(p.z, 2.25f, 1e-3f);
            EXPECT_EQ(sensor->GetDetectRigidBody(), nullptr);
        }
        DestroyWorld();
    }
}

TEST_F(KitTest, ALineSensorDownASharedEdgeOrCornerHitsTheGround) {
    // Cells of 20: (-10, -10) lies on a cell's diagonal, (0, -10) between two cells, (0, 0) where
    // six triangles meet. No crack lets a probe through.
    const float points[][2] = {{-10, -10}, {0, -10}, {0, 0}, {7.5f, 12.5f}};
    for (const auto& at : points) {
        MakeWorld(V(0, 0, 0));
        SetTerrain(Ground(20, 2));
        neRigidBody* body = Box(V(at[0], 0.5f, at[1]), V(1, 0.2f, 1), 10);
        neSensor* sensor = DownProbe(body, V(0, 0, 0), 1.0f);
        sim->Advance(0.001f, 1);
        EXPECT_NEAR(sensor->GetDetectDepth(), 0.5f, 1e-3f) << at[0] << ", " << at[1];
        EXPECT_NEAR(sensor->GetDetectNormal().y, 1.0f, 1e-5f);
        DestroyWorld();
    }
}

TEST_F(KitTest, LineSensorReportsTheMaterialOfWhatItHits) {
    MakeWorld(V(0, 0, 0));
    SetTerrain(Ground(20, 2), 3);
    neRigidBody* car = Box(V(0, 5, 0), V(6, 1, 2.6f), 100);
    neSensor* ground = DownProbe(car, V(-2, 0, 0), 6.0f);
    neSensor* onOther = DownProbe(car, V(2, 0, 0), 6.0f);
    neRigidBody* other = Box(V(2, 2, 0), V(1, 1, 1), 10);
    other->BeginIterateGeometry();
    other->GetNextGeometry()->SetMaterialIndex(4);
    sim->Advance(0.001f, 1);
    EXPECT_NEAR(ground->GetDetectDepth(), 1.0f, 1e-3f);
    EXPECT_EQ(ground->GetDetectMaterial(), 3);
    EXPECT_EQ(ground->GetDetectRigidBody(), nullptr);
    EXPECT_NEAR(onOther->GetDetectDepth(), 3.5f, 1e-3f);  // the other box's top at y 2.5
    EXPECT_EQ(onOther->GetDetectMaterial(), 4);
    EXPECT_EQ(onOther->GetDetectRigidBody(), other);
}

TEST_F(KitTest, SensorIgnoresItsOwnBoxesButSeesAnotherBody) {
    MakeWorld(V(0, 0, 0));
    // The probe starts inside the body's own lower box and runs out of it.
    neRigidBody* car = Box(V(0, 5, 0), V(6, 1, 2.6f), 100);
    neSensor* sensor = DownProbe(car, V(2, 0, 1.25f), 1.0f);
    // A probe that crosses the whole box from above.
    neSensor* through = DownProbe(car, V(-1, 1.5f, 0), 3.0f);
    sim->Advance(0.001f, 1);
    EXPECT_EQ(sensor->GetDetectDepth(), 0.0f);
    EXPECT_EQ(through->GetDetectDepth(), 0.0f);

    // Another box whose top lies 0.6 below the probe start.
    neRigidBody* other = Box(V(2, 5 - 0.6f - 0.5f, 1.25f), V(2, 1, 2), 100);
    sim->Advance(0.001f, 1);
    EXPECT_NEAR(sensor->GetDetectDepth(), 0.4f, 1e-3f);
    EXPECT_EQ(sensor->GetDetectRigidBody(), other);
    EXPECT_NEAR(sensor->GetDetectNormal().y, 1.0f, 1e-4f);
}

TEST_F(KitTest, SensorsIterateInCreationOrder) {
    MakeWorld(V(0, 0, 0));
    neRigidBody* body = Box(V(0, 0, 0), V(1, 1, 1), 1);
    const float xs[] = {2, 2, -2, -2};
    neSensor* made[4];
    for (int i = 0; i < 4; ++i) made[i] = DownProbe(body, V(xs[i], 0, i < 2 ? 1.25f : -1.25f), 1);
    for (int pass = 0; pass < 2; ++pass) {
        body->BeginIterateSensor();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(body->GetNextSensor(), made[i]);
        EXPECT_EQ(body->GetNextSensor(), nullptr);
    }
}

TEST_F(KitTest, RotationColumnsAfterAPositiveYawOfAQuarterTurn) {
    MakeWorld(V(0, 0, 0));
    SetTerrain(Ground(20, 1));
    neRigidBody* body = Box(V(0, 1, 0), V(1, 0.2f, 1), 10);
    neSensor* sensor = DownProbe(body, V(2, 0, 0), 2.0f);
    neM3 yaw;
    yaw.RotateXYZ(V(0, HALF_PI, 0));
    body->SetRotation(yaw);
    neM3 r = body->GetRotationM3();
    // Column 0, the body's forward axis, turns from +x to -z; column 2 from +z to +x.
    EXPECT_NEAR(r[0].x, 0, 1e-5f); EXPECT_NEAR(r[0].y, 0, 1e-5f); EXPECT_NEAR(r[0].z, -1, 1e-5f);
    EXPECT_NEAR(r[1].x, 0, 1e-5f); EXPECT_NEAR(r[1].y, 1, 1e-5f); EXPECT_NEAR(r[1].z, 0, 1e-5f);
    EXPECT_NEAR(r[2].x, 1, 1e-5f); EXPECT_NEAR(r[2].y, 0, 1e-5f); EXPECT_NEAR(r[2].z, 0, 1e-5f);
    neT3 t = body->GetTransform();
    neV3 forward = t.rot * V(1, 0, 0);
    EXPECT_NEAR(forward.z, -1, 1e-5f);
    // The engine sees the same rotation: the body-space probe at x = 2 now starts at world z = -2.
    sim->Advance(0.001f, 1);
    neV3 p = sensor->GetDetectContactPoint();
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.z, -2, 1e-3f);
    EXPECT_NEAR(sensor->GetDetectDepth(), 1.0f, 1e-3f);
}

TEST_F(KitTest, SpinningAboutUpTurnsForwardTowardMinusZ) {
    MakeWorld(V(0, 0, 0));
    neRigidBody* body = Box(V(0, 0, 0), V(1, 1, 1), 10);
    body->SetAngularVelocity(V(0, HALF_PI, 0));
    sim->Advance(1.0f, 100);
    neM3 r = body->GetRotationM3();
    EXPECT_NEAR(r[0].x, 0, 1e-3f);
    EXPECT_NEAR(r[0].z, -1, 1e-3f);
}

TEST_F(KitTest, ControllerForceAndTorqueActInWorldSpaceWhateverTheRotation) {
    MakeWorld(V(0, 0, 0));
    neRigidBody* body = Box(V(0, 0, 0), V(1, 1, 1), 100);
    body->SetInertiaTensor(V(100, 200, 400));
    neM3 yaw;
    yaw.RotateXYZ(V(0, HALF_PI, 0));  // body x is world -z, body z is world +x
    body->SetRotation(yaw);
    PushCallback push;
    push.force = V(100, 0, 0);
    push.torque = V(400, 0, 0);  // about world x, which is the body's z axis of inertia 400
    ASSERT_NE(body->AddController(&push, 0), nullptr);
    sim->Advance(0.01f, 1);
    neV3 v = body->GetVelocity();
    EXPECT_NEAR(v.x, 0.01f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
    neV3 w = body->GetAngularVelocity();
    EXPECT_NEAR(w.x, 0.01f, 1e-5f);
    EXPECT_NEAR(w.y, 0.0f, 1e-6f);
    EXPECT_NEAR(w.z, 0.0f, 1e-6f);
}

TEST_F(KitTest, BoxInertiaIsTheKitsFormulaAndReadsBack) {
    neV3 inertia = neBoxInertiaTensor(V(2.5f, 0.6f, 2.6f), 100);
    EXPECT_NEAR(inertia.x, 450.6667f, 1e-3f);
    EXPECT_NEAR(inertia.y, 450.6667f, 1e-3f);
    EXPECT_NEAR(inertia.z, 450.6667f, 1e-3f);

    MakeWorld(V(0, 0, 0));
    neRigidBody* body = sim->CreateRigidBody();
    body->AddGeometry()->SetBoxSize(6, 1, 2.6f);
    body->UpdateBoundingInfo();
    body->SetInertiaTensor(inertia);
    body->SetMass(100);
    neV3 back = body->GetInertiaTensor();
    EXPECT_NEAR(back.x, 450.6667f, 1e-2f);
    EXPECT_NEAR(back.y, 450.6667f, 1e-2f);
    EXPECT_NEAR(back.z, 450.6667f, 1e-2f);
    EXPECT_FLOAT_EQ(body->GetMass(), 100);
    // The engine turns with it: a torque of I for 0.01 s gives 0.01 rad/s.
    PushCallback push;
    push.torque = V(0, 450.6667f, 0);
    body->AddController(&push, 0);
    sim->Advance(0.01f, 1);
    EXPECT_NEAR(body->GetAngularVelocity().y, 0.01f, 1e-5f);
    EXPECT_NEAR(body->GetAngularMomentum().y, 4.506667f, 1e-3f);
}

TEST_F(KitTest, VelocityAtPointTakesAWorldOrientedOffset) {
    MakeWorld(V(0, 0, 0));
    neRigidBody* body = Box(V(3, 4, 5), V(1, 1, 1), 10);
    body->SetVelocity(V(1, 0, 0));
    body->SetAngularVelocity(V(0, 0, 2));
    const bool turnedRows[] = {false, true};
    for (bool turned : turnedRows) {
        if (turned) {
            neM3 yaw;
            yaw.RotateXYZ(V(0, HALF_PI, 0));
            body->SetRotation(yaw);
        }
        // v + w x r = (1, 0, 0) + (0, 0, 2) x (0, 1, 0) = (-1, 0, 0), whatever the rotation.
        neV3 w = body->GetVelocityAtPoint(V(0, 1, 0));
        EXPECT_NEAR(w.x, -1, 1e-5f);
        EXPECT_NEAR(w.y, 0, 1e-5f);
        EXPECT_NEAR(w.z, 0, 1e-5f);
    }
}

TEST_F(KitTest, AngularMomentumUsesTheWorldInertia) {
    MakeWorld(V(0, 0, 0));
    neRigidBody* body = Box(V(0, 0, 0), V(1, 1, 1), 10);
    body->SetInertiaTensor(V(1, 2, 4));
    neM3 yaw;
    yaw.RotateXYZ(V(0, HALF_PI, 0));
    body->SetRotation(yaw);
    // World x is the body's z axis (inertia 4) after the turn.
    body->SetAngularVelocity(V(1, 0, 0));
    neV3 l = body->GetAngularMomentum();
    EXPECT_NEAR(l.x, 4, 1e-4f);
    EXPECT_NEAR(l.y, 0, 1e-4f);
    EXPECT_NEAR(l.z, 0, 1e-4f);
    body->SetAngularMomentum(V(0, 6, 0));
    EXPECT_NEAR(body->GetAngularVelocity().y, 3, 1e-4f);
}

TEST_F(KitTest, ABodyHeldAtRestForALongTimeStillMovesWhenPushed) {
    MakeWorld(V(0, -8, 0));
    SetTerrain(Ground(50, 4));
    neRigidBody* body = Box(V(0, 0.5f, 0), V(2, 1, 2), 100);
    PushCallback push;
    body->AddController(&push, 0);
    for (int i = 0; i < 1000; ++i) sim->Advance(0.028f, 4);  // 28 simulated seconds at rest
    EXPECT_FALSE(body->IsIdle());
    float x0 = body->GetPos().x;
    push.force = V(1000, 0, 0);
    for (int i = 0; i < 10; ++i) sim->Advance(0.028f, 4);
    // a = 10 for 0.28 s on frictionless ground.
    EXPECT_NEAR(body->GetVelocity().x, 2.8f, 0.05f);
    EXPECT_NEAR(body->GetPos().x - x0, 0.392f, 0.02f);
}

TEST_F(KitTest, ABoxSlidingOnFrictionlessTerrainKeepsItsSpeed) {
    const neV3 velocities[] = {V(5, 0, 0), V(3, 0, 4), V(-2, 0, 7)};
    for (const neV3& v0 : velocities) {
        MakeWorld(V(0, -8, 0));
        SetTerrain(Ground(100, 16));  // many inner edges to slide across
        neRigidBody* body = Box(V(0, 0.5f, 0), V(2, 1, 2), 100);
        for (int i = 0; i < 20; ++i) sim->Advance(0.028f, 4);  // settle
        body->SetVelocity(v0);
        for (int i = 0; i < 100; ++i) sim->Advance(0.028f, 4);
        neV3 v = body->GetVelocity();
        float speed = std::sqrt(v.x * v.x + v.z * v.z);
        EXPECT_NEAR(speed, v0.Length(), 0.02f * v0.Length());
        EXPECT_NEAR(body->GetPos().y, 0.5f, 0.05f);
        DestroyWorld();
    }
}

// A wall of zero thickness, as a track model draws it: one upright quad across x at z = 0.
TerrainFixture ThinWall(bool facesPlusZ) {
    TerrainFixture wall;
    wall.vertices = {V(-50, -10, 0), V(50, -10, 0), V(50, 10, 0), V(-50, 10, 0)};
    wall.AddTriangle(0, 1, 2, !facesPlusZ);  // (1 - 0) x (2 - 0) faces +z
    wall.AddTriangle(0, 2, 3, !facesPlusZ);
    return wall;
}

struct TunnelRow {
    bool facesPlusZ;
    neV3 velocity;
    float startZ;  // where in a step the box meets the wall
};

TEST_F(KitTest, AFastBoxStopsAtAThinWallInLongSubSteps) {
    // Sub-steps of 0.0455 s, the longest the race uses: at 50 the box crosses 2.3 units per step,
    // more than its half-width of 1.3, so the engine's end-of-step contacts alone let it through.
    const TunnelRow rows[] = {
        {true, V(0, 0, -50), 8.0f},    {true, V(0, 0, -50), 9.0f},    {false, V(0, 0, -50), 9.0f},
        {false, V(0, 0, -50), 9.5f},   {true, V(0, 0, -70), 8.0f},    {true, V(30, 0, -40), 9.0f},
        {false, V(-35, 0, -35), 8.5f}, {false, V(-35, 0, -35), 9.2f},
    };
    for (const TunnelRow& row : rows) {
        MakeWorld(V(0, 0, 0));
        SetTerrain(ThinWall(row.facesPlusZ));
        neRigidBody* body = Box(V(0, 0, row.startZ), V(6, 1, 2.6f), 100);
        body->SetVelocity(row.velocity);
        float nearest = 1e9f;
        for (int i = 0; i < 20; ++i) {
            sim->Advance(0.182f, 4);
            nearest = std::fmin(nearest, body->GetPos().z);
        }
        SCOPED_TRACE(testing::Message() << (row.facesPlusZ ? "facing it" : "facing away") << " at "
                                        << row.velocity.x << ", " << row.velocity.z << " from " << row.startZ);
        EXPECT_GT(nearest, 0.0f);              // the centre never crossed the wall
        EXPECT_GT(body->GetPos().z, 1.2f);     // and the box ends on its own side
        EXPECT_GT(body->GetVelocity().z, -1.0f);
        // Along the wall it keeps going.
        if (row.velocity.x != 0) {
            EXPECT_GT(body->GetPos().x * row.velocity.x, 0.0f);
        }
        DestroyWorld();
    }
}

TEST_F(KitTest, AFastBoxSlidingOnTheGroundInLongSubStepsKeepsItsSpeed) {
    // Moving along the ground it closes in on nothing: the short steps near surfaces must not
    // catch it on the road.
    MakeWorld(V(0, -8, 0));
    SetTerrain(Ground(200, 8));
    neRigidBody* body = Box(V(0, 0.5f, 0), V(2, 1, 2), 100);
    for (int i = 0; i < 20; ++i) sim->Advance(0.028f, 4);
    body->SetVelocity(V(60, -0.5f, 0));
    for (int i = 0; i < 10; ++i) sim->Advance(0.182f, 4);
    EXPECT_NEAR(body->GetVelocity().x, 60, 1.0f);
    EXPECT_NEAR(body->GetPos().x, 109, 3.0f);
    EXPECT_NEAR(body->GetPos().y, 0.5f, 0.05f);
}

TEST_F(KitTest, FastBoxesInLongSubStepsMeetAndDoNotPass) {
    struct Row {
        neV3 velocityA, velocityB;
    } rows[] = {{V(40, 0, 0), V(-40, 0, 0)}, {V(80, 0, 0), V(0, 0, 0)}, {V(70, 0, 0), V(-70, 0, 0)}};
    for (const Row& row : rows) {
        MakeWorld(V(0, 0, 0));
        neRigidBody* a = Box(V(-10, 0, 0), V(6, 1, 2.6f), 100);
        neRigidBody* b = Box(V(10, 0, 0), V(6, 1, 2.6f), 100);
        a->SetVelocity(row.velocityA);
        b->SetVelocity(row.velocityB);
        float nearest = 1e9f;
        for (int i = 0; i < 10; ++i) {
            sim->Advance(0.182f, 4);
            nearest = std::fmin(nearest, b->GetPos().x - a->GetPos().x);
        }
        SCOPED_TRACE(testing::Message() << row.velocityA.x << " against " << row.velocityB.x);
        EXPECT_GT(nearest, 6.0f - 0.1f);  // the boxes touch at 6
        EXPECT_LE(a->GetVelocity().x, b->GetVelocity().x);  // they met and came apart
        DestroyWorld();
    }
}

TEST_F(KitTest, ABoxLiftedOffTheGroundFallsFreely) {
    // Its contacts with the ground end when it leaves it; none may hold it up. A tall wall far off
    // keeps the terrain's bounds around the lifted box, so the engine still looks at the pair.
    MakeWorld(V(0, -8, 0));
    TerrainFixture terrain = Ground(50, 4);
    const int first = static_cast<int>(terrain.vertices.size());
    terrain.vertices.insert(terrain.vertices.end(), {V(45, 0, -5), V(45, 0, 5), V(45, 10, 5), V(45, 10, -5)});
    terrain.AddTriangle(first, first + 1, first + 2);
    terrain.AddTriangle(first, first + 2, first + 3);
    SetTerrain(terrain);
    neRigidBody* body = Box(V(0, 0.5f, 0), V(2, 1, 2), 100);
    PushCallback push;
    body->AddController(&push, 0);
    for (int i = 0; i < 50; ++i) sim->Advance(0.028f, 4);
    body->SetPos(V(0, 1.0f, 0));
    body->SetVelocity(V(0, 0, 0));
    sim->Advance(0.1f, 10);
    EXPECT_NEAR(body->GetVelocity().y, -0.8f, 1e-3f);
    EXPECT_NEAR(body->GetPos().y, 1.0f - 0.044f, 0.005f);  // 8 x 0.01^2 x (1 + 2 + ... + 10)
}

struct FrictionRow {
    float terrainFriction;
    float boxFriction;
    float combined;  // the kit's rule: the mean of the two
};

TEST_F(KitTest, ContactFrictionIsTheMeanOfTheTwoMaterials) {
    const FrictionRow rows[] = {{0, 0, 0}, {0, 1, 0.5f}, {1, 1, 1}, {0.4f, 0, 0.2f}};
    for (const FrictionRow& row : rows) {
        MakeWorld(V(0, -10, 0));
        sim->SetMaterial(1, row.terrainFriction, 0);
        sim->SetMaterial(2, row.boxFriction, 0);
        SetTerrain(Ground(100, 4), 1);
        neRigidBody* body = Box(V(0, 0.5f, 0), V(2, 1, 2), 100);
        body->BeginIterateGeometry();
        body->GetNextGeometry()->SetMaterialIndex(2);
        for (int i = 0; i < 20; ++i) sim->Advance(0.01f, 1);
        body->SetVelocity(V(8, 0, 0));
        for (int i = 0; i < 50; ++i) sim->Advance(0.01f, 1);  // half a second
        float expected = 8 - row.combined * 10 * 0.5f;
        EXPECT_NEAR(body->GetVelocity().x, expected, 0.25f)
            << "friction " << row.terrainFriction << " against " << row.boxFriction;
        DestroyWorld();
    }
}

struct BounceRow {
    float terrainRestitution;
    float boxRestitution;
    float combined;  // the mean of the two
};

TEST_F(KitTest, ContactRestitutionIsTheMeanOfTheTwoMaterials) {
    // The first row measures what the engine's push out of the ground adds to every rebound.
    const BounceRow rows[] = {{0, 0, 0}, {0.8f, 0.8f, 0.8f}, {0, 0.8f, 0.4f}, {0.6f, 0.2f, 0.4f}, {1, 1, 1}};
    float baseline = 0;
    for (const BounceRow& row : rows) {
        MakeWorld(V(0, -10, 0));
        sim->SetMaterial(1, 0, row.terrainRestitution);
        sim->SetMaterial(2, 0, row.boxRestitution);
        SetTerrain(Ground(50, 2), 1);
        neRigidBody* body = Box(V(0, 0.6f, 0), V(1, 1, 1), 10);
        body->BeginIterateGeometry();
        body->GetNextGeometry()->SetMaterialIndex(2);
        body->SetVelocity(V(0, -6, 0));
        float rebound = 0;
        for (int i = 0; i < 30; ++i) {
            sim->Advance(0.002f, 1);
            rebound = std::fmax(rebound, body->GetVelocity().y);
        }
        if (row.combined == 0) baseline = rebound;
        EXPECT_NEAR(rebound - baseline, 6 * row.combined, 0.3f)
            << row.terrainRestitution << " against " << row.boxRestitution;
        DestroyWorld();
    }
}

TEST_F(KitTest, TerrainMeshIsCopiedAndBadTrianglesAreDropped) {
    MakeWorld(V(0, -8, 0));
    std::vector<neV3> vertices = {V(-10, 0, -10), V(10, 0, -10), V(-10, 0, 10), V(10, 0, 10), V(0, 0, 0)};
    std::vector<neTriangle> triangles(6);
    const int good[2][3] = {{0, 2, 1}, {1, 2, 3}};
    const int bad[4][3] = {{0, 1, 5}, {-1, 0, 1}, {0, 0, 1}, {0, 4, 3}};  // out of range, negative,
    for (int k = 0; k < 2; ++k)                                            // repeated, no area
        for (int c = 0; c < 3; ++c) triangles[k].indices[c] = good[k][c];
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) triangles[2 + k].indices[c] = bad[k][c];
    neTriangleMesh mesh;
    mesh.vertices = vertices.data();
    mesh.vertexCount = 5;
    mesh.triangles = triangles.data();
    mesh.triangleCount = 6;
    sim->SetTerrainMesh(&mesh);
    EXPECT_EQ(sim->GetTerrainTriangleCount(), 2);
    // The game frees its arrays after the call.
    for (neV3& v : vertices) v = V(1e9f, 1e9f, 1e9f);
    vertices.clear();
    vertices.shrink_to_fit();
    triangles.clear();
    triangles.shrink_to_fit();
    neRigidBody* body = Box(V(0, 2, 0), V(1, 1, 1), 10);
    neSensor* sensor = DownProbe(body, V(0, 0, 0), 5);
    for (int i = 0; i < 100; ++i) sim->Advance(0.028f, 4);
    EXPECT_NEAR(body->GetPos().y, 0.5f, 0.05f);
    EXPECT_NEAR(sensor->GetDetectDepth(), 4.5f, 0.05f);
}

TEST_F(KitTest, AnEmptyTerrainMakesNoShapeAndBodiesFall) {
    MakeWorld(V(0, -8, 0));
    std::vector<neV3> vertices = {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)};
    std::vector<neTriangle> triangles(1);  // kit defaults: indices -1
    neTriangleMesh meshes[3];
    meshes[1].vertices = vertices.data();
    meshes[1].vertexCount = 3;
    meshes[2] = meshes[1];
    meshes[2].triangles = triangles.data();
    meshes[2].triangleCount = 1;
    for (neTriangleMesh& mesh : meshes) {
        sim->SetTerrainMesh(&mesh);
        EXPECT_EQ(sim->GetTerrainTriangleCount(), 0);
    }
    sim->SetTerrainMesh(nullptr);
    neRigidBody* body = Box(V(0, 2, 0), V(1, 1, 1), 10);
    sim->Advance(1.0f, 10);
    EXPECT_LT(body->GetPos().y, -1.0f);
}

TEST_F(KitTest, SetPosTeleportsWakesAndKeepsVelocity) {
    MakeWorld(V(0, -8, 0));
    SetTerrain(Ground(50, 2));
    neRigidBody* body = Box(V(0, 0.5f, 0), V(2, 1, 2), 100);
    for (int i = 0; i < 400; ++i) sim->Advance(0.028f, 4);
    EXPECT_TRUE(body->IsIdle());  // without a controller the engine may let it sleep
    body->SetPos(V(5, 3, 1));
    EXPECT_FALSE(body->IsIdle());
    neV3 p = body->GetPos();
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 3);
    EXPECT_FLOAT_EQ(p.z, 1);
    sim->Advance(0.1f, 4);
    EXPECT_LT(body->GetPos().y, 3.0f);  // awake: it falls

    body->SetVelocity(V(2, 0, 0));
    neM3 yaw;
    yaw.RotateXYZ(V(0, HALF_PI, 0));
    body->SetRotation(yaw);
    body->SetPos(V(0, 10, 0));
    EXPECT_NEAR(body->GetVelocity().x, 2, 1e-5f);
    EXPECT_NEAR(body->GetRotationM3()[0].z, -1, 1e-5f);
}

TEST_F(KitTest, UserDataIsPointerSized) {
    MakeWorld(V(0, 0, 0));
    neRigidBody* body = sim->CreateRigidBody();
    static int anchor;
    uintptr_t value = reinterpret_cast<uintptr_t>(&anchor);
    body->SetUserData(value);
    EXPECT_EQ(body->GetUserData(), value);
    uintptr_t high = static_cast<uintptr_t>(UINTPTR_MAX) - 7;
    body->SetUserData(high);
    EXPECT_EQ(body->GetUserData(), high);
}

TEST_F(KitTest, PoolsRefuseCreationBeyondTheirSize) {
    neSimulatorSizeInfo size;
    size.rigidBodiesCount = 2;
    size.geometriesCount = 3;
    size.sensorsCount = 1;
    size.controllersCount = 1;
    MakeWorld(V(0, 0, 0), size);
    neRigidBody* a = sim->CreateRigidBody();
    neRigidBody* b = sim->CreateRigidBody();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(sim->CreateRigidBody(), nullptr);
    EXPECT_NE(a->AddGeometry(), nullptr);
    EXPECT_NE(a->AddGeometry(), nullptr);
    EXPECT_NE(b->AddGeometry(), nullptr);
    EXPECT_EQ(b->AddGeometry(), nullptr);
    EXPECT_NE(a->AddSensor(), nullptr);
    EXPECT_EQ(b->AddSensor(), nullptr);
    PushCallback push;
    EXPECT_NE(a->AddController(&push, 0), nullptr);
    EXPECT_EQ(b->AddController(&push, 0), nullptr);
    sim->FreeRigidBody(a);
    EXPECT_NE(sim->CreateRigidBody(), nullptr);
    EXPECT_NE(b->AddSensor(), nullptr);
}

TEST_F(KitTest, MaterialIndicesOutsideTheTableAreRefused) {
    MakeWorld(V(0, 0, 0));
    const s32 rows[] = {-1, NE_MATERIAL_COUNT, 100000};
    for (s32 index : rows) EXPECT_FALSE(sim->SetMaterial(index, 1, 1)) << index;
    f32 friction = -1, restitution = -1;
    EXPECT_TRUE(sim->SetMaterial(9, 0.5f, 0.1f));
    EXPECT_TRUE(sim->GetMaterial(9, friction, restitution));
    EXPECT_FLOAT_EQ(friction, 0.5f);
    EXPECT_FLOAT_EQ(restitution, 0.1f);
}

}  // namespace
