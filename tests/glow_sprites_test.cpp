// The glow-sprite pass: the table sorted by ground distance from the player's car, farthest first,
// and under Xvfb which sprites are drawn, when the table is sorted, and the state left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "graphics/billboards.h"
#include "graphics/glow_sprites.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "physics/tokamak.h"
#include "platform/gl.h"
#include "race/car.h"
#include "tests/gl_feedback.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

constexpr int VIEW = 64;

class GlowSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(VIEW, VIEW));
        std::copy(std::begin(gGlowSprites), std::end(gGlowSprites), saved.begin());
        for (int i = 0; i < TEXTURE_COUNT; ++i) savedTextures[i] = gTextures[i];
        const neV3 none = neV3::Make(0, 0, 0);
        sim = neSimulator::CreateSimulator(neSimulatorSizeInfo(), nullptr, &none);
        ASSERT_NE(sim, nullptr);
        for (Car& car : gCars) car.body = nullptr;
        ASSERT_TRUE(gCars[0].CreateBody(sim, neV3::Make(100, 7, 200)));
        gCameraEye = neV3::Make(100, 7, 250);
        // Looking along -z at the player's car: the view's unit is a world unit.
        glViewport(0, 0, VIEW, VIEW);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1000, 1000, -1000, 1000, -2000, 2000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(100, 7, 250, 100, 7, 200, 0, 1, 0);
    }
    void TearDown() override {
        for (Car& car : gCars) car.body = nullptr;
        neSimulator::DestroySimulator(sim);
        std::copy(saved.begin(), saved.end(), std::begin(gGlowSprites));
        for (int i = 0; i < TEXTURE_COUNT; ++i) gTextures[i] = savedTextures[i];
    }

    // Entry k at the given ground offset from the player's car, at any height.
    static void Place(int k, float dx, float y, float dz, int textureIndex = 0) {
        gGlowSprites[k] = {{100 + dx, y, 200 + dz}, textureIndex, -1.0f};
    }

    // How many polygons one glow sprite makes with the mask and the light.
    static size_t PolygonsPerSprite() {
        return test_gl::CapturePolygons([] { DrawGlowSprite(100, 7, 250, 100, 7, 150, 10.2f, 11.9f, 10.2f, 0); })
            .size();
    }

    test_support::KeepGlobals<int, int, neV3> keep{gGlowSpriteCount, gGlowSpriteFrame, gCameraEye};
    test_gl::Context context;
    std::vector<GlowSprite> saved = std::vector<GlowSprite>(MAX_GLOW_SPRITES);
    GLuint savedTextures[TEXTURE_COUNT];
    neSimulator* sim = nullptr;
};

TEST_F(GlowSpriteTest, TheTableIsSortedFarthestFirstByGroundDistance) {
    gGlowSpriteCount = 5;
    Place(0, 3, 0, 4);        // 5
    Place(1, 0, 900, 20, 1);  // 20: its height does not count
    Place(2, -6, 0, 8, 2);    // 10
    Place(3, 0, -50, 1, 3);   // 1
    Place(4, 12, 0, -5, 4);   // 13
    Place(5, 900, 0, 0, 5);   // past the valid entries: left where it is
    SortGlowSprites();
    const float distances[5] = {20, 13, 10, 5, 1};
    const int textures[5] = {1, 4, 2, 0, 3};
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(gGlowSprites[k].distance, distances[k]) << k;
        EXPECT_EQ(gGlowSprites[k].textureIndex, textures[k]) << k;
    }
    EXPECT_EQ(gGlowSprites[5].textureIndex, 5);
    EXPECT_FLOAT_EQ(gGlowSprites[5].distance, -1.0f);
    EXPECT_FLOAT_EQ(gGlowSprites[1].position[0], 112.0f) << "the 13 entry moved whole";
    EXPECT_FLOAT_EQ(gGlowSprites[1].position[2], 195.0f);

    // Outside a race there is no car to measure from: the table stays as it is.
    gCars[0].body = nullptr;
    Place(0, 1, 0, 0, 7);
    SortGlowSprites();
    EXPECT_EQ(gGlowSprites[0].textureIndex, 7);
    EXPECT_FLOAT_EQ(gGlowSprites[0].distance, -1.0f);
}

TEST_F(GlowSpriteTest, OnlyTheLastEntriesNearerThanTheLimitAreDrawn) {
    const size_t perSprite = PolygonsPerSprite();
    ASSERT_GT(perSprite, 0u);
    gGlowSpriteFrame = 0;  // not a sorting call: the drawn entries are the table's last ones
    gGlowSpriteCount = GLOW_SPRITES_DRAWN + 5;
    for (int k = 0; k < gGlowSpriteCount; ++k) Place(k, 0, 0, -100);
    Place(4, 0, 0, -599);                       // before the last 300: never drawn
    Place(5, 0, 0, -599.9f);                    // the first drawn entry
    Place(6, 0, 0, -GLOW_SPRITE_DRAW_DISTANCE);  // at the limit: not drawn
    Place(7, 700, 0, 0);
    const auto polygons = test_gl::CapturePolygons([] { DrawGlowSprites(); });
    EXPECT_EQ(polygons.size(), perSprite * (GLOW_SPRITES_DRAWN - 2));
    EXPECT_FLOAT_EQ(gGlowSprites[5].distance, 599.9f);
    EXPECT_FLOAT_EQ(gGlowSprites[4].distance, -1.0f) << "only the drawn entries are measured";

    // A count beyond the table is held to it.
    for (int k = 0; k < MAX_GLOW_SPRITES; ++k) Place(k, 0, 0, -100);
    gGlowSpriteCount = MAX_GLOW_SPRITES + 100;
    EXPECT_EQ(test_gl::CapturePolygons([] { DrawGlowSprites(); }).size(), perSprite * GLOW_SPRITES_DRAWN);
    gGlowSpriteCount = -3;
    EXPECT_TRUE(test_gl::CapturePolygons([] { DrawGlowSprites(); }).empty());
    // Without the player's car nothing is drawn.
    gGlowSpriteCount = 10;
    gCars[0].body = nullptr;
    EXPECT_TRUE(test_gl::CapturePolygons([] { DrawGlowSprites(); }).empty());
}

TEST_F(GlowSpriteTest, TheTableIsSortedOnTheFifthCallOfEachRound) {
    gGlowSpriteFrame = 0;
    gGlowSpriteCount = 2;
    auto nearFirst = [] {
        Place(0, 0, 0, -10, 0);
        Place(1, 0, 0, -50, 1);
    };
    std::vector<int> sortedOn;
    for (int call = 0; call < 30; ++call) {
        nearFirst();
        DrawGlowSprites();
        if (gGlowSprites[0].textureIndex == 1) sortedOn.push_back(call);
    }
    // The counter reads 4 on calls 4 and 25: it runs 0..20 and starts again at 0 past 20.
    EXPECT_EQ(sortedOn, (std::vector<int>{4, 25}));
    EXPECT_EQ(gGlowSpriteFrame, 9);
}

TEST_F(GlowSpriteTest, ThePassLeavesDepthWritesLightingAndCullingOnAndBlendingOff) {
    gGlowSpriteCount = 1;
    Place(0, 0, 0, -10);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
    const auto polygons = test_gl::CapturePolygons([] { DrawGlowSprites(); });
    ASSERT_FALSE(polygons.empty());
    for (float channel : polygons[0][0].colour) EXPECT_FLOAT_EQ(channel, 1.0f) << "drawn white";
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
}

}  // namespace
