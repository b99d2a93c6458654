// The particle emitter without drawing: effect files in and out, the particle step with its
// sub-steps, respawns and random numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "graphics/particles.h"
#include "tools/formats/eff_writer.h"

namespace fs = std::filesystem;

namespace {

// Hands out 0, 1, 2, ... and counts the calls.
int gNextRandom = 0;
// Because the value returned is the one before the increment, gNextRandom is at once the next
// number and, after a start at 0, the count of numbers drawn.
int CountingRandom() { return gNextRandom++; }

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        gNextRandom = 0;
        gParticleRandom = CountingRandom;
    }
    void TearDown() override { gParticleRandom = std::rand; }
};

// An emitter with no random parts, decay 0.5 per sub-step and no growth: easy to follow by hand.
void Plain(ParticleEmitter& e, int count) {
    // The fields come first because Init reads them. With these values a sub-step moves a particle
    // by velocity * 0.5 and takes 0.5 from its life. Decay values changed afterwards reach a
    // particle at the next Init or respawn.
    e.particleCount = count;
    e.blendMode = 0;
    e.maxSize = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        e.velocityScale[axis] = 0.5f;
        e.acceleration[axis] = 0.0f;
        e.velocityRandomRange[axis] = 0;
        e.velocityRandomOffset[axis] = 0.0f;
    }
    e.lifeDecayScale = 1.0f;
    e.decayRandomRange = 0;
    e.decayDivisor = 1.0f;
    e.decayBase = 0.5f;
    e.sizeGrowth = 0.0f;
    e.initialSize = 0.25f;
    e.speedDecay = 0.0f;
    e.initialLife = 1.0f;
    e.Init();
}

TEST(ParticleSubSteps, FollowTheTimeFactor) {
    struct Row {
        float timeFactor;
        int subSteps;
    };
    // The rows fit one sub-step plus one for each whole 2.5 in the factor, at most 6. 12.4 / 2.5
    // is 4.96, cut to 4, so 5 sub-steps; -2 / 2.5 is cut toward zero, so still 1; -10 gives -4 +
    // 1, below zero, and so none. A bare conversion to int is undefined for 1.0e30 and for NaN,
    // which must give 6 and 0.
    const Row rows[] = {{1.0f, 1}, {2.49f, 1}, {2.5f, 2}, {5.0f, 3}, {12.4f, 5}, {12.5f, 6}, {20.0f, 6},
                        {1.0e30f, 6}, {0.0f, 1}, {-2.0f, 1}, {-10.0f, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Row& row : rows) EXPECT_EQ(ParticleSubSteps(row.timeFactor), row.subSteps) << row.timeFactor;
}

TEST_F(ParticleTest, InitMakesEveryParticleWaitForItsFirstRespawn) {
    ParticleEmitter e;
    Plain(e, 3);
    e.initialLife = 0.7f;
    e.colour[0] = 0.2f;
    e.Init();
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(e.alive[p], 1);
        // Life 0 is the waiting state: the next sub-step takes 0.5 from it, finds it below 0 and
        // respawns the particle.
        EXPECT_EQ(e.life[p], 0.0f);
        EXPECT_EQ(e.decay[p], 0.5f);
        EXPECT_EQ(e.offsetX[p] + e.offsetY[p] + e.offsetZ[p], 0.0f);
        EXPECT_EQ(e.velocityX[p] + e.velocityY[p] + e.velocityZ[p], 0.0f);
        EXPECT_EQ(e.size[p], 0.25f);
        EXPECT_EQ(e.speedFactor[p], 0.7f);  // the initial life, not the 1 a respawn gives
    }
    EXPECT_EQ(e.colour[0], 1.0f);
    EXPECT_EQ(e.colour[2], 1.0f);
    EXPECT_EQ(gNextRandom, 0);  // a range of 0 has no random part
}

TEST_F(ParticleTest, ARespawnedParticleMovesInTheRemainingSubSteps) {
    struct Row {
        float timeFactor;
        float expectedX;  // base velocity 4 at scale 0.5: 2 per sub-step after a respawn
        float expectedLife;
    };
    // A respawn uses up its sub-step and leaves the particle at the start. Factor 2.5 gives two
    // sub-steps: respawn, then one move of 4 * 0.5 = 2 that leaves life 0.5. Factor 20 gives six:
    // respawn, two moves, respawn back at 0, two moves, so x is 4 and life 0.
    const Row rows[] = {{1.0f, 0.0f, 1.0f}, {2.5f, 2.0f, 0.5f}, {20.0f, 4.0f, 0.0f}};
    for (const Row& row : rows) {
        ParticleEmitter e;
        Plain(e, 1);
        e.Update(row.timeFactor, 4.0f, 0.0f, 0.0f);
        // Life 1, 0.5, 0, then below 0 again: at 20 it respawns in sub-steps 1 and 4.
        EXPECT_FLOAT_EQ(e.offsetX[0], row.expectedX) << row.timeFactor;
        EXPECT_FLOAT_EQ(e.life[0], row.expectedLife) << row.timeFactor;
        EXPECT_FLOAT_EQ(e.velocityX[0], 4.0f);
        EXPECT_EQ(e.speedFactor[0], 1.0f);
    }
}

TEST_F(ParticleTest, ASubStepAcceleratesSlowsMovesFadesAndGrowsInThatOrder) {
    ParticleEmitter e;
    Plain(e, 1);
    e.acceleration[1] = 1.0f;
    e.speedDecay = 0.25f;
    e.sizeGrowth = 0.5f;
    e.maxSize = 1.0f;
    e.Update(1.0f, 0.0f, 2.0f, 0.0f);  // respawn: velocity y 2, speed factor 1, life 1
    e.Update(1.0f, 0.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.velocityY[0], 3.0f);    // accelerated first
    EXPECT_FLOAT_EQ(e.speedFactor[0], 0.75f);  // then slowed
    // The move uses the velocity and speed factor just changed, which gives 1.125. Moving first
    // would give 2 * 0.5 * 1 = 1.
    EXPECT_FLOAT_EQ(e.offsetY[0], 3.0f * 0.5f * 0.75f);
    EXPECT_FLOAT_EQ(e.life[0], 0.5f);
    EXPECT_FLOAT_EQ(e.size[0], 0.75f);         // 0.25 at respawn, then one growth
    e.Update(1.0f, 0.0f, 2.0f, 0.0f);          // life 0: no respawn yet
    EXPECT_FLOAT_EQ(e.size[0], 1.25f);         // grows while below the maximum, may pass it once
    EXPECT_FLOAT_EQ(e.life[0], 0.0f);
    // Only now does life fall below 0. Reaching exactly 0 in the step before was not enough.
    e.Update(1.0f, 0.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.size[0], 0.25f);         // respawned
}

TEST_F(ParticleTest, ASpeedFactorThatPassesZeroStaysBelowIt) {
    ParticleEmitter e;
    Plain(e, 1);
    // Init has already given the particle a decay of 0.5, which brings on the first respawn. That
    // respawn takes up 0.001, so the particle lives through all the steps that follow.
    e.decayBase = 0.001f;
    e.speedDecay = 0.1f;
    e.Update(1.0f, 1.0f, 0.0f, 0.0f);  // respawn with speed factor 1
    // 0.05 - 0.1 gives -0.05. From then on nothing more is subtracted, and the three sub-steps of
    // factor 5 each move x by 1 * 0.5 * -0.05 = -0.025.
    e.speedFactor[0] = 0.05f;
    e.Update(1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.speedFactor[0], -0.05f);
    const float x = e.offsetX[0];
    e.Update(5.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.speedFactor[0], -0.05f);
    EXPECT_LT(e.offsetX[0], x);  // creeping back against its velocity
}

TEST_F(ParticleTest, RandomPartsAreDrawnDecayFirstThenXYZInParticleOrder) {
    ParticleEmitter e;
    Plain(e, 2);
    e.decayRandomRange = 1000;
    e.decayDivisor = 100.0f;
    for (int axis = 0; axis < 3; ++axis) {
        e.velocityRandomRange[axis] = 1000;
        e.velocityRandomOffset[axis] = 0.5f;
    }
    e.Init();
    EXPECT_FLOAT_EQ(e.decay[0], 0.0f / 100.0f + 0.5f);  // one number per particle at Init
    EXPECT_FLOAT_EQ(e.decay[1], 1.0f / 100.0f + 0.5f);
    // Each respawn draws four numbers: 10 to 13 for particle 0 and 14 to 17 for particle 1, which
    // leaves 18 as the next. The first makes a decay of 10 / 100 + 0.5 = 0.6, the second an x
    // velocity of 11 - 0.5 + 100 = 110.5.
    gNextRandom = 10;
    e.Update(1.0f, 100.0f, 200.0f, 300.0f);
    EXPECT_FLOAT_EQ(e.decay[0], 10.0f / 100.0f + 0.5f);
    EXPECT_FLOAT_EQ(e.velocityX[0], 11.0f - 0.5f + 100.0f);
    EXPECT_FLOAT_EQ(e.velocityY[0], 12.0f - 0.5f + 200.0f);
    EXPECT_FLOAT_EQ(e.velocityZ[0], 13.0f - 0.5f + 300.0f);
    EXPECT_FLOAT_EQ(e.decay[1], 14.0f / 100.0f + 0.5f);
    EXPECT_FLOAT_EQ(e.velocityX[1], 15.0f - 0.5f + 100.0f);
    EXPECT_EQ(gNextRandom, 18);
}

TEST_F(ParticleTest, RandomPartsAreRemaindersOfTheirRange) {
    ParticleEmitter e;
    Plain(e, 1);
    e.velocityRandomRange[0] = 7;
    e.velocityRandomRange[1] = -7;  // a negative range still gives remainders below 7
    e.decayRandomRange = 0;         // no random part at all: no number is drawn for it
    e.Init();
    // Only x and y draw: 23 % 7 is 2, and 24 % -7 is 3, because in C++ the remainder takes the
    // sign of the dividend. Z and the decay have range 0, so the counter ends at 25.
    gNextRandom = 23;
    e.Update(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.velocityX[0], 23.0f - 21.0f);
    EXPECT_FLOAT_EQ(e.velocityY[0], 24.0f - 21.0f);
    EXPECT_FLOAT_EQ(e.velocityZ[0], 0.0f);
    EXPECT_FLOAT_EQ(e.decay[0], 0.5f);
    EXPECT_EQ(gNextRandom, 25);
}

TEST_F(ParticleTest, WithoutEmittingNothingRespawnsAndTheLivingGoOn) {
    ParticleEmitter e;
    Plain(e, 2);
    e.decayBase = 0.1f;
    e.Update(1.0f, 0.0f, 0.0f, 0.0f);  // both respawn with life 1
    // Particle 1 goes 0.05, -0.05, -0.15 and stays below 0 while emitting is off. Particle 0 loses
    // 0.1 twice and keeps 0.8.
    e.life[1] = 0.05f;
    e.emitting = false;
    e.Update(1.0f, 2.0f, 0.0f, 0.0f);
    e.Update(1.0f, 2.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.life[0], 0.8f);
    EXPECT_LT(e.life[1], 0.0f);  // drawn with an alpha below 0: invisible
    EXPECT_FLOAT_EQ(e.velocityX[1], 0.0f);
    e.emitting = true;
    e.Update(1.0f, 2.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.life[1], 1.0f);
    EXPECT_FLOAT_EQ(e.velocityX[1], 2.0f);
}

TEST_F(ParticleTest, ANewInitialLifeReachesOnlyParticlesRespawnedAfterwards) {
    ParticleEmitter e;
    Plain(e, 2);
    e.Update(1.0f, 0.0f, 0.0f, 0.0f);
    // 0.2 - 0.5 is below 0, so particle 1 respawns with the new 0.3, while particle 0 keeps what
    // is left of its old life: 1 - 0.5 = 0.5.
    e.life[1] = 0.2f;  // particle 1 runs out in the next sub-step
    e.initialLife = 0.3f;
    e.Update(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.life[0], 0.5f);
    EXPECT_FLOAT_EQ(e.life[1], 0.3f);
}

TEST_F(ParticleTest, CountsAreCutToTheEmittersRange) {
    struct Row {
        int count, expected;
    };
    // Plain stores the count as given and Init cuts it, so a negative count ends as 0 and the
    // particle arrays are then null.
    const Row rows[] = {{-5, 0}, {0, 0}, {1, 1}, {MAX_EMITTER_PARTICLES + 1, MAX_EMITTER_PARTICLES},
                        {std::numeric_limits<int>::max(), MAX_EMITTER_PARTICLES}};
    for (const Row& row : rows) {
        ParticleEmitter e;
        Plain(e, row.count);
        EXPECT_EQ(e.particleCount, row.expected) << row.count;
        EXPECT_EQ(e.alive == nullptr, row.expected == 0);
        e.Update(3.0f, 1.0f, 1.0f, 1.0f);  // safe with or without particles
        if (row.expected > 0) {
            EXPECT_EQ(e.alive[row.expected - 1], 1);
        }
    }
}

TEST(ParticleSprite, CornersFaceTheCameraAndNoneStandAtIt) {
    struct Row {
        const char* name;
        double p[3], camera[3];
        float size;
        bool drawn;
        double corners[4][3];  // p - U, p + R, p - R, p + U
    };
    // The corners form a diamond with size as the distance from centre to corner: in the first row
    // U is (0, -2, 0) and R is (-2, 0, 0). From straight above, the line to the camera is parallel
    // to the vertical axis, so no sideways direction exists and all corners fall on the centre.
    // With the camera at the particle there is no direction at all, and the result is false.
    const Row rows[] = {
        {"facing along +z", {1, 2, 0}, {1, 2, 10}, 2.0f, true, {{1, 4, 0}, {-1, 2, 0}, {3, 2, 0}, {1, 0, 0}}},
        {"facing along +x", {0, 0, 0}, {5, 0, 0}, 1.0f, true, {{0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}}},
        {"seen from straight above it collapses", {3, 0, 3}, {3, 9, 3}, 1.5f, true,
         {{3, 0, 3}, {3, 0, 3}, {3, 0, 3}, {3, 0, 3}}},
        {"the camera exactly at the particle", {4, 5, 6}, {4, 5, 6}, 1.0f, false, {}},
    };
    for (const Row& row : rows) {
        double corners[4][3] = {};
        EXPECT_EQ(SpriteCorners(row.p, row.camera, row.size, corners), row.drawn) << row.name;
        if (!row.drawn) continue;
        for (int k = 0; k < 4; ++k)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(corners[k][axis], row.corners[k][axis], 1e-6) << row.name << " corner " << k;
    }
}

// --- Effect files ---------------------------------------------------------------------------

EffectFileData SampleEffect() {
    // All values differ from each other except the two blend modes, so two fields swapped in
    // reading or writing would show up.
    EffectFileData effect;
    effect.particleCount = 12;
    effect.blendMode = 1;
    effect.maxSize = 1.5f;
    effect.acceleration[0] = 0.1f; effect.acceleration[1] = 0.2f; effect.acceleration[2] = -0.3f;
    effect.velocityScale[0] = 0.001f; effect.velocityScale[1] = 0.002f; effect.velocityScale[2] = 0.003f;
    effect.lifeDecayScale = 0.9f;
    effect.velocityRandomRange[0] = 30; effect.velocityRandomRange[1] = 20; effect.velocityRandomRange[2] = 10;
    effect.velocityRandomOffset[0] = 15.0f; effect.velocityRandomOffset[1] = 2.5f; effect.velocityRandomOffset[2] = 5.0f;
    effect.decayRandomRange = 100;
    effect.decayDivisor = 10000.0f;
    effect.decayBase = 0.01f;
    effect.sizeGrowth = 0.02f;
    effect.initialSize = 0.3f;
    effect.speedDecay = 0.005f;
    effect.initialLife = 0.75f;
    effect.blendModeAgain = 1;
    return effect;
}

// The blend mode is compared with the file's second copy, the one the emitter takes. Floats are
// compared exactly, since a loaded value must come through without rounding.
void ExpectFields(const ParticleEmitter& e, const EffectFileData& f) {
    EXPECT_EQ(e.particleCount, f.particleCount);
    EXPECT_EQ(e.blendMode, f.blendModeAgain);
    EXPECT_EQ(e.maxSize, f.maxSize);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(e.acceleration[axis], f.acceleration[axis]);
        EXPECT_EQ(e.velocityScale[axis], f.velocityScale[axis]);
        EXPECT_EQ(e.velocityRandomRange[axis], f.velocityRandomRange[axis]);
        EXPECT_EQ(e.velocityRandomOffset[axis], f.velocityRandomOffset[axis]);
    }
    EXPECT_EQ(e.lifeDecayScale, f.lifeDecayScale);
    EXPECT_EQ(e.decayRandomRange, f.decayRandomRange);
    EXPECT_EQ(e.decayDivisor, f.decayDivisor);
    EXPECT_EQ(e.decayBase, f.decayBase);
    EXPECT_EQ(e.sizeGrowth, f.sizeGrowth);
    EXPECT_EQ(e.initialSize, f.initialSize);
    EXPECT_EQ(e.speedDecay, f.speedDecay);
    EXPECT_EQ(e.initialLife, f.initialLife);
}

class EffectFileTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process share the name, so leftovers are removed first.
        dir = fs::temp_directory_path() / ("vellrun_effects_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        ParticleTest::TearDown();
    }
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const fs::path path = dir / name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    static std::vector<unsigned char> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path dir;
};

TEST_F(EffectFileTest, AFileRoundTripsThroughLoadAndSave) {
    const std::vector<unsigned char> bytes = EncodeEffectFile(SampleEffect());
    ASSERT_EQ(bytes.size(), EFFECT_FILE_BYTES);
    ParticleEmitter e;
    e.Load(Write("sample.eff", bytes).c_str());
    ExpectFields(e, SampleEffect());
    EXPECT_EQ(e.alive[11], 1);
    const std::string saved = (dir / "saved.eff").string();
    e.Save(saved.c_str());
    EXPECT_EQ(Read(saved), bytes);
}

TEST_F(EffectFileTest, TheSecondBlendModeIsTheOneThatCounts) {
    EffectFileData effect = SampleEffect();
    effect.blendMode = 1;
    effect.blendModeAgain = 0;
    ParticleEmitter e;
    const std::vector<unsigned char> bytes = EncodeEffectFile(effect);
    ASSERT_TRUE(e.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(e.blendMode, 0);
    unsigned char out[EFFECT_FILE_BYTES];
    e.Encode(out);
    // The mode is the second of the file's 4-byte values, at byte 4, and comes again after 23
    // values: 23 * 4 = 92.
    EXPECT_EQ(out[4], 0);  // both copies are written from the one that took effect
    EXPECT_EQ(out[92], 0);
}

TEST_F(EffectFileTest, BadFilesGiveAnEmitterWithoutParticles) {
    const std::vector<unsigned char> good = EncodeEffectFile(SampleEffect());
    auto withCount = [&](int32_t count) {
        EffectFileData effect = SampleEffect();
        effect.particleCount = count;
        return EncodeEffectFile(effect);
    };
    struct Row {
        const char* name;
        bool exists;
        std::vector<unsigned char> bytes;
        int particles;
    };
    std::vector<unsigned char> longer = good;
    longer.resize(200, 0xAB);
    const Row rows[] = {
        {"missing", false, {}, 0},
        {"empty", true, {}, 0},
        {"one byte short", true, std::vector<unsigned char>(good.begin(), good.end() - 1), 0},
        {"negative count", true, withCount(-3), 0},
        {"huge count", true, withCount(0x7FFFFFFF), MAX_EMITTER_PARTICLES},
        {"longer than the values", true, longer, 12},
    };
    for (const Row& row : rows) {
        ParticleEmitter e;
        e.Load(Write("good.eff", good).c_str());  // a bad load also drops particles made before
        ASSERT_EQ(e.particleCount, 12);
        // Every row uses the same path. It is removed first so that the file of an earlier row
        // cannot stand in for a missing one.
        const std::string path = (dir / "case.eff").string();
        fs::remove(path);
        if (row.exists) Write("case.eff", row.bytes);
        e.Load(path.c_str());
        EXPECT_EQ(e.particleCount, row.particles) << row.name;
        EXPECT_EQ(e.alive == nullptr, row.particles == 0) << row.name;
        e.Update(1.0f, 0.0f, 0.0f, 0.0f);
    }
    ParticleEmitter none;
    none.Load(nullptr);
    EXPECT_EQ(none.particleCount, 0);
}

TEST_F(EffectFileTest, SaveLeavesNothingWhereItCannotWriteAndReplacesWhole) {
    ParticleEmitter e;
    const std::vector<unsigned char> bytes = EncodeEffectFile(SampleEffect());
    ASSERT_TRUE(e.LoadFromMemory(bytes.data(), bytes.size()));
    // Save does not create folders, so neither the file nor its parent appears, and the call
    // returns without a throw.
    const fs::path nowhere = dir / "missing" / "folder.eff";
    e.Save(nowhere.string().c_str());
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));

    // The old file is 300 bytes long, more than an effect takes, so a tail left behind would break
    // the comparison.
    const std::string path = Write("old.eff", std::vector<unsigned char>(300, 7));
    e.Save(path.c_str());
    EXPECT_EQ(Read(path), bytes);
}

}  // namespace
