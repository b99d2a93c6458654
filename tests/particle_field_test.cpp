// The particle field: how a particle moves and fades with the frame step, and where and how it
// starts again once spent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "app/frame.h"
#include "graphics/particle_field.h"
#include "tests/test_support.h"

namespace {

// Tests one update of the global particle field, whose particles move and fade with gFrameStep and
// start again once their life falls below zero. Each test overwrites gParticleField, sets
// gFrameStep and then calls UpdateParticleField, so the fixture copies the whole field out before
// the test and back afterwards. One test starts every particle at once, and the other follows a
// single particle through a table of cases. Both use ExpectNewLife to check a particle that has
// started again.
class ParticleFieldTest : public ::testing::Test {
protected:
    void SetUp() override { std::copy(std::begin(gParticleField), std::end(gParticleField), saved.begin()); }
    void TearDown() override { std::copy(saved.begin(), saved.end(), std::begin(gParticleField)); }

    test_support::KeepGlobals<float> keep{gFrameStep};
    // Sized up front because SetUp copies through begin(), which writes over existing elements and
    // does not grow the vector.
    std::vector<FieldParticle> saved = std::vector<FieldParticle>(PARTICLE_FIELD_SIZE);
};

// A restarted particle is random, so only its full life is checked exactly; decay and position are
// checked against ranges. The x range, -32 to 27, is as wide as that of y and z but sits 2 lower.
void ExpectNewLife(const FieldParticle& particle) {
    EXPECT_FLOAT_EQ(particle.life, 1.0f);
    EXPECT_GE(particle.decay, PARTICLE_FIELD_MIN_DECAY);
    EXPECT_LE(particle.decay, 0.099f + PARTICLE_FIELD_MIN_DECAY + 1e-6f);
    EXPECT_GE(particle.position[0], -32.0f);
    EXPECT_LE(particle.position[0], 27.0f);
    for (int axis = 1; axis < 3; ++axis) {
        EXPECT_GE(particle.position[axis], -30.0f);
        EXPECT_LE(particle.position[axis], 29.0f);
    }
}

TEST_F(ParticleFieldTest, EveryParticleTakesItsFirstLifeAtTheFirstUpdate) {
    const FieldParticle fresh;
    EXPECT_TRUE(fresh.alive);
    EXPECT_LT(fresh.life, 0.0f);
    std::fill(std::begin(gParticleField), std::end(gParticleField), fresh);
    gFrameStep = 1.0f;
    std::srand(7);
    UpdateParticleField();
    std::vector<float> decays;
    for (const FieldParticle& particle : gParticleField) {
        ExpectNewLife(particle);
        decays.push_back(particle.decay);
    }
    // Sorted first because std::unique drops only neighbouring duplicates; the distance to its
    // result is then the number of distinct decays.
    std::sort(decays.begin(), decays.end());
    EXPECT_GT(std::unique(decays.begin(), decays.end()) - decays.begin(), 50) << "the decays are drawn at random";
}

TEST_F(ParticleFieldTest, AParticleMovesAndFadesByTheFrameStep) {
    struct Row {
        const char* what;
        bool alive;
        float life, decay, velocity[3], step;
        float life2, position2[3];  // after one update; life2 NAN: started again
    };
    // Life drops by decay * step * 0.2: in the first row 0.5 - 0.1 * 2 * 0.2 = 0.46, while x goes
    // from 10 to 10 + 2 * 0.5 * 2 = 12. The last two rows lose 0.25 each, ending at exactly 0 and
    // at -0.05, on either side of the restart.
    const Row rows[] = {
        {"moves by half its velocity per step", true, 0.5f, 0.1f, {2, -4, 6}, 2.0f, 0.46f, {12, 6, 16}},
        {"a slower frame moves it less", true, 0.5f, 0.1f, {2, -4, 6}, 0.5f, 0.49f, {10.5f, 9, 11.5f}},
        {"not alive: left alone", false, 0.5f, 0.1f, {2, -4, 6}, 2.0f, 0.5f, {10, 10, 10}},
        {"exactly spent still lives", true, 0.25f, 0.625f, {0, 0, 0}, 2.0f, 0.0f, {10, 10, 10}},
        {"spent below 0: starts again", true, 0.2f, 0.625f, {0, 0, 0}, 2.0f, NAN, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FieldParticle particle;
        particle.alive = row.alive;
        particle.life = row.life;
        particle.decay = row.decay;
        for (int axis = 0; axis < 3; ++axis) {
            particle.position[axis] = 10.0f;
            particle.velocity[axis] = row.velocity[axis];
        }
        FieldParticle still;  // the others: alive, frozen with a full life
        // The default life is negative, so without this the others would start again too.
        still.life = 1.0f;
        std::fill(std::begin(gParticleField), std::end(gParticleField), still);
        gParticleField[17] = particle;
        gFrameStep = row.step;
        UpdateParticleField();
        const FieldParticle& after = gParticleField[17];
        // NAN equals nothing, itself included, so the marker needs isnan.
        if (std::isnan(row.life2)) {
            ExpectNewLife(after);
        } else {
            EXPECT_NEAR(after.life, row.life2, 1e-6f);
            for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(after.position[axis], row.position2[axis]) << axis;
        }
        for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(after.velocity[axis], row.velocity[axis]) << axis;
        EXPECT_FLOAT_EQ(gParticleField[0].life, 1.0f);
    }
}

}  // namespace
