// Where the cars' dust, smoke and flame stand and which way they are blown, for cars turned and
// moving in the world; and which emitters the effects pass draws while the race is starting.
#include <gtest/gtest.h>

#include "app/frame.h"
#include "graphics/particles.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "race/car.h"
#include "race/car_effects.h"
#include "race/race_state.h"
#include "tests/gl_feedback.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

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
    emitter.emitting = true;  // whatever the last race left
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

    // Turns the car's body so that its x, y and z axes point along forward, up and right.
    static void Turn(Car& car, neV3 forward, neV3 up, neV3 right) {
        neM3 rotation;
        rotation.M[0] = forward;
        rotation.M[1] = up;
        rotation.M[2] = right;
        car.body->SetRotation(rotation);
    }

    test_gl::Context context;
    test_support::KeepTable<Car, RACE_CAR_COUNT> keepCars{gCars};
    test_support::KeepCarEmitterSettings keepEmitters;  // put back after the reload from the files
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

// The respawn draws of one pass in a row, numbered from 0: each emitter's one particle takes one
// draw, for its y velocity, so that velocity tells which draw it got; its x and z are the base velocity
// the pass gave the emitter.
int gDrawsTaken = 0;
int CountingRandom() { return gDrawsTaken++; }

void OneCountingParticle(ParticleEmitter& emitter) {
    SmallEmitter(emitter, 0.1f);
    emitter.particleCount = 1;
    emitter.velocityRandomRange[1] = 1 << 30;
    emitter.Init();
}

TEST_F(CarEffectsDrawTest, EachCarBlowsDustAgainstItsMotionAndExhaustOutOfItsRearDustFirstThenFireThenSmoke) {
    test_support::KeepGlobals<ParticleRandomSource> keepRandom{gParticleRandom};
    gParticleRandom = CountingRandom;
    struct Row {
        neV3 forward, right, velocity;
        float dustX, dustZ, exhaustX, exhaustZ;
    };
    const neV3 up = neV3::Make(0, 1, 0);
    const Row rows[RACE_CAR_COUNT] = {
        {neV3::Make(1, 0, 0), neV3::Make(0, 0, 1), neV3::Make(3, 0, 4), -60, -80, -120, 0},
        {neV3::Make(0, 0, -1), neV3::Make(1, 0, 0), neV3::Make(0, 0, -7), 0, 100, 0, 120},
        {neV3::Make(-1, 0, 0), neV3::Make(0, 0, -1), neV3::Make(-5, 0, 0), 100, 0, 120, 0},
        {neV3::Make(0, 0, 1), neV3::Make(-1, 0, 0), neV3::Make(0, 0, 0), 0, 0, 0, -120},  // at rest
    };
    // A car without a body takes no part: the cars after it take its draws.
    for (int missing : {-1, 2}) {
        SCOPED_TRACE(missing);
        gDrawsTaken = 0;
        for (int slot = 0; slot < RACE_CAR_COUNT; ++slot) {
            Car& car = gCars[slot];
            Turn(car, rows[slot].forward, up, rows[slot].right);
            car.body->SetVelocity(rows[slot].velocity);
            for (ParticleEmitter* emitter : {&gDustEmitters[slot], &gExhaustFireEmitters[slot], &gExhaustSmokeEmitters[slot]})
                OneCountingParticle(*emitter);
        }
        if (missing >= 0) gCars[missing].body = nullptr;
        UpdateAndDrawCarEffects();
        int draw = 0;
        for (int slot = 0; slot < RACE_CAR_COUNT; ++slot) {
            SCOPED_TRACE(slot);
            const Row& row = rows[slot];
            const ParticleEmitter* emitters[3] = {&gDustEmitters[slot], &gExhaustFireEmitters[slot],
                                                  &gExhaustSmokeEmitters[slot]};
            for (int k = 0; k < 3; ++k) {
                const ParticleEmitter& emitter = *emitters[k];
                if (slot == missing) {
                    EXPECT_EQ(emitter.life[0], 0.0f);  // not advanced
                    continue;
                }
                EXPECT_EQ(emitter.velocityY[0], static_cast<float>(draw++)) << k;
                EXPECT_NEAR(emitter.velocityX[0], k == 0 ? row.dustX : row.exhaustX, 1e-3f) << k;
                EXPECT_NEAR(emitter.velocityZ[0], k == 0 ? row.dustZ : row.exhaustZ, 1e-3f) << k;
            }
        }
        EXPECT_EQ(gDrawsTaken, draw);
    }
}

// One car seen from above its roof (up toward the eye, right down the screen): dust with the puff
// texture 4, and at each pipe the smoke with texture 4 and over it the flame with texture 5.
TEST_F(CarEffectsDrawTest, SmokeAndDustUseThePuffAndTheFlameItsOwnTextureDrawnOverTheSmoke) {
    test_support::KeepGlobals<GLuint, GLuint> keepTextures{gTgaTextures[4].glName, gTgaTextures[5].glName};
    gTgaTextures[4].glName = test_gl::SolidTexture(255, 0, 0);
    gTgaTextures[5].glName = test_gl::SolidTexture(0, 255, 0);
    for (int slot = 1; slot < RACE_CAR_COUNT; ++slot) gCars[slot].body = nullptr;
    Car& car = gCars[0];
    car.model = 0;  // pipes at (-3.1, -0.32, -+0.62)
    for (float& lift : car.wheelLift) lift = 0.0f;
    car.body->SetPos(neV3::Make(0, 0, 0));
    Turn(car, neV3::Make(1, 0, 0), neV3::Make(0, 0, 1), neV3::Make(0, -1, 0));
    car.body->SetVelocity(neV3::Make(0, 0, 0));
    SmallEmitter(gDustEmitters[0], 0.25f);
    SmallEmitter(gExhaustSmokeEmitters[0], 0.5f);
    SmallEmitter(gExhaustFireEmitters[0], 0.25f);
    gRaceStarting = false;
    gCameraEye = neV3::Make(-2, 0, 1000);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 0, -2, 2, -1000, 1000);  // 16 pixels per unit over the rear of the car
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    UpdateAndDrawCarEffects();
    glDisable(GL_TEXTURE_2D);

    auto pixel = [](int x, int y) {
        const std::vector<unsigned char> p = test_gl::ReadPixels(x, y, 1, 1);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> red = {255, 0, 0}, green = {0, 255, 0}, black = {0, 0, 0};
    // The pipes at x -3.1 and y +-0.62, the rear dust points at x -2 and y +-1.1.
    EXPECT_EQ(pixel(14, 42), green);  // the flame over the first pipe
    EXPECT_EQ(pixel(14, 22), green);  // and over the second
    EXPECT_EQ(pixel(8, 42), red);     // the smoke around it
    EXPECT_EQ(pixel(32, 50), red);    // dust
    EXPECT_EQ(pixel(32, 14), red);
    EXPECT_EQ(pixel(32, 32), black);
}

}  // namespace
