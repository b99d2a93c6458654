// Where the cars' dust, smoke and flame stand and which way they are blown, for cars turned and
// moving in the world; and which emitters the effects pass draws while the race is starting.
#include <gtest/gtest.h>


#include "app/frame.h"
#include "graphics/particles.h"
#include "graphics/renderer.h"
#include "race/car.h"
#include "race/car_effects.h"
#include "race/race_state.h"
#include "tests/gl_feedback.h"
#include "tests/renderer_test_context.h"

namespace {

constexpr float NEAR = 1e-4f;

void ExpectVector(const neV3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, NEAR);
    EXPECT_NEAR(v.y, y, NEAR);
    EXPECT_NEAR(v.z, z, NEAR);
}

// Forward (body x) along world -z, up along y, right (body z) along world +x.
neT3 QuarterTurnAboutY(float x, float y, float z) {
    neT3 transform;
    transform.rot.M[0] = neV3::Make(0, 0, -1);
    transform.rot.M[1] = neV3::Make(0, 1, 0);
    transform.rot.M[2] = neV3::Make(1, 0, 0);
    transform.pos = neV3::Make(x, y, z);
    return transform;
}

Car CarWithLifts(int model, float a, float b, float c, float d) {
    Car car;
    car.model = model;
    car.wheelLift[0] = a;
    car.wheelLift[1] = b;
    car.wheelLift[2] = c;
    car.wheelLift[3] = d;
    return car;
}

TEST(CarEffectPoints, DustStandsUnderEachWheelAtThatCarsOwnLift) {
    const Car car = CarWithLifts(0, 0.7f, 0.75f, 0.8f, 0.9f);
    const CarEffectPoints points = EffectPointsOf(car, QuarterTurnAboutY(10, 2, 30), neV3::Make(0, 0, -5));
    // Body points (2, -l0, -1.1), (2, -l1, 1.1), (-2, -l2, 1.1), (-2, -l3, -1.1).
    ExpectVector(points.dust[0], 10 - 1.1f, 2 - 0.7f, 28);
    ExpectVector(points.dust[1], 10 + 1.1f, 2 - 0.75f, 28);
    ExpectVector(points.dust[2], 10 + 1.1f, 2 - 0.8f, 32);
    ExpectVector(points.dust[3], 10 - 1.1f, 2 - 0.9f, 32);
}

TEST(CarEffectPoints, PipesFollowTheBodyShapeOfTheModel) {
    struct Row {
        int model;
        float x, y, side;
    };
    const Row rows[] = {{0, -3.1f, -0.32f, 0.62f},  {7, -3.18f, -0.285f, 0.73f}, {13, -3.18f, -0.285f, 0.73f},
                        {2, -3.125f, -0.33f, 0.72f}, {15, -3.08f, -0.3f, 0.72f},  {10, -3.1f, -0.33f, 0.68f},
                        {17, -3.05f, -0.3f, 0.85f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        ExpectVector(PipeBodyPoint(row.model, 0), row.x, row.y, -row.side);
        ExpectVector(PipeBodyPoint(row.model, 1), row.x, row.y, row.side);
        const Car car = CarWithLifts(row.model, 0.8f, 0.8f, 0.8f, 0.8f);
        const CarEffectPoints points = EffectPointsOf(car, QuarterTurnAboutY(10, 2, 30), neV3::Make(0, 0, 0));
        ExpectVector(points.pipes[0], 10 - row.side, 2 + row.y, 30 - row.x);
        ExpectVector(points.pipes[1], 10 + row.side, 2 + row.y, 30 - row.x);
    }
}

TEST(CarEffectPoints, DustBlowsAgainstTheMotionAndExhaustOutOfTheRear) {
    const Car car = CarWithLifts(3, 0.8f, 0.8f, 0.8f, 0.8f);
    struct Row {
        neV3 velocity;
        float dustX, dustY, dustZ;
    };
    const Row rows[] = {
        {neV3::Make(0, 0, -20), 0, 0, 100},   // driving forward
        {neV3::Make(3, 0, 4), -60, 0, -80},   // sliding sideways and back: dust still opposes the motion
        {neV3::Make(0, 0, 0), 0, 0, 0},       // at rest
        {neV3::Make(0.0005f, 0, 0), 0, 0, 0}, // shorter than the kit's smallest length
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dustX);
        const CarEffectPoints points = EffectPointsOf(car, QuarterTurnAboutY(0, 0, 0), row.velocity);
        ExpectVector(points.dustVelocity, row.dustX, row.dustY, row.dustZ);
        ExpectVector(points.exhaustVelocity, 0, 0, 120);  // the heading only, whatever the speed
    }
}

// --- Drawing ---------------------------------------------------------------------------

// Fifteen long-lived particles per emitter, the size telling the kinds apart.
void SmallEmitter(ParticleEmitter& emitter, float size) {
    emitter.particleCount = 15;
    emitter.blendMode = 0;
    emitter.maxSize = size;
    for (int axis = 0; axis < 3; ++axis) {
        emitter.velocityScale[axis] = 0.0f;
        emitter.acceleration[axis] = 0.0f;
        emitter.velocityRandomRange[axis] = 0;
        emitter.velocityRandomOffset[axis] = 0.0f;
    }
    emitter.lifeDecayScale = 1.0f;
    emitter.decayRandomRange = 0;
    emitter.decayDivisor = 1.0f;
    emitter.decayBase = 0.01f;
    emitter.sizeGrowth = 0.0f;
    emitter.initialSize = size;
    emitter.speedDecay = 0.0f;
    emitter.initialLife = 1.0f;
    emitter.Init();
}

class CarEffectsDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(64, 64));
        const neV3 none = neV3::Make(0, 0, 0);
        sim = neSimulator::CreateSimulator(neSimulatorSizeInfo(), nullptr, &none);
        ASSERT_NE(sim, nullptr);
        for (int slot = 0; slot < RACE_CAR_COUNT; ++slot) {
            ASSERT_TRUE(gCars[slot].CreateBody(sim, neV3::Make(20.0f * slot, 0, 0)));
            SmallEmitter(gDustEmitters[slot], 0.1f);
            SmallEmitter(gExhaustSmokeEmitters[slot], 0.2f);
            SmallEmitter(gExhaustFireEmitters[slot], 0.3f);
        }
        savedStarting = gRaceStarting;
        savedStep = gFrameStep;
        savedEye = gCameraEye;
        gCameraEye = neV3::Make(0, 40, 40);
        gFrameStep = 1.0f;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-100, 100, -100, 100, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        neSimulator::DestroySimulator(sim);
        for (Car& car : gCars) car.body = nullptr;
        for (int slot = 0; slot < CAR_EFFECT_SLOTS; ++slot) {
            // Back to what start-up loads, so later tests see the game's emitters.
            gDustEmitters[slot].Load(DUST_EFFECT_FILE);
            gExhaustSmokeEmitters[slot].Load(SMOKE_EFFECT_FILE);
            gExhaustFireEmitters[slot].Load(FIRE_EFFECT_FILE);
        }
        gRaceStarting = savedStarting;
        gFrameStep = savedStep;
        gCameraEye = savedEye;
    }

    // Triangles one pass hands to OpenGL: two per sprite.
    static int DrawnTriangles() {
        return static_cast<int>(test_gl::CapturePolygons([] { UpdateAndDrawCarEffects(); }).size());
    }

    test_gl::Context context;
    neSimulator* sim = nullptr;
    bool savedStarting = false;
    float savedStep = 0.0f;
    neV3 savedEye{};
};

// Each car draws its dust at four points and its smoke and flame at two; while the race is starting
// the dust is advanced but not drawn.
TEST_F(CarEffectsDrawTest, DustStaysHiddenWhileTheRaceIsStarting) {
    const int perEmitter = 15 * 2;  // two triangles per sprite
    const int pipes = RACE_CAR_COUNT * PIPE_COUNT * 2 * perEmitter;
    const int dust = RACE_CAR_COUNT * DUST_POINT_COUNT * perEmitter;

    gRaceStarting = false;
    EXPECT_EQ(DrawnTriangles(), pipes + dust);
    gRaceStarting = true;
    const float lifeBefore = gDustEmitters[2].life[0];
    EXPECT_EQ(DrawnTriangles(), pipes);
    EXPECT_LT(gDustEmitters[2].life[0], lifeBefore);  // still advanced
}

}  // namespace
