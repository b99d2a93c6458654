// The scene's small drawers under Xvfb with solid-colour fixture textures: the sky box seen from
// inside, the billboards' corners, particle sprites, the lamp glows, and the state each leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "graphics/billboards.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/particles.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "tests/gl_feedback.h"
#include "tests/renderer_test_context.h"

namespace {

// Draws the scene's small pieces in a 64 by 64 window and compares the results with values worked
// out by hand. Geometry is checked through captured feedback polygons, mapped back to world units
// by QuadCorners and matched by ExpectCorner; colour and depth are read from the framebuffer. The
// drawers take textures, lamps and the eye from globals, so the SceneDrawerTest fixture saves the
// textures and the eye before a test and puts them back afterwards. Several state checks start
// from settings that differ from the expected ones. The glow-sprite table tests open no window.
const int VIEW = 64;

GLint Integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// Returns a one-texel texture and leaves it bound. The filters must be set because the default
// minifying filter expects mipmaps, and without them the texture would count as incomplete and not
// be applied.
GLuint SolidTexture(unsigned char r, unsigned char g, unsigned char b) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char texel[3] = {r, g, b};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
    return name;
}

// Gives each test a fresh context. Texture names belong to that context, so names put into
// gTextures must not outlive it; TearDown restores the globals before the context goes.
class SceneDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(VIEW, VIEW));
        for (int i = 0; i < TEXTURE_COUNT; ++i) savedTextures[i] = gTextures[i];
        savedEye = gCameraEye;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override {
        for (int i = 0; i < TEXTURE_COUNT; ++i) gTextures[i] = savedTextures[i];
        gCameraEye = savedEye;
        gLampCount = 0;
        context.Destroy();
    }

    // World units map one to one onto pixels around the view's centre; depth spans -100..100.
    static void FlatView() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Half of 64 is 32, so world (0, 0) lands at window (32, 32), and z from 100 down to -100
        // becomes window depth 0 to 1.
        glOrtho(-VIEW / 2, VIEW / 2, -VIEW / 2, VIEW / 2, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // The world point of a feedback vertex in FlatView.
    static std::vector<float> WorldPoint(const test_gl::FeedbackVertex& v) {
        return {v.x - VIEW / 2, v.y - VIEW / 2, 100.0f * (1.0f - 2.0f * v.z)};
    }

    test_gl::Context context;
    GLuint savedTextures[TEXTURE_COUNT];
    neV3 savedEye;
};

// --- Sky box -------------------------------------------------------------------------------

TEST_F(SceneDrawerTest, SkyBoxFacesShowUprightAndUnmirroredFromInside) {
    // Face f is red 40 f; its quarters are told apart by green (upper half) and blue (right half).
    for (int face = 1; face <= 5; ++face) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The reds run from 40 to 200, which fit a byte and stay clear of the 0 of an empty
        // background.
        const unsigned char red = static_cast<unsigned char>(40 * face);
        const unsigned char texels[12] = {red, 0, 0, red, 0, 255, red, 255, 0, red, 255, 255};  // bottom row first
        // A row of two RGB texels is 6 bytes; the default alignment of 4 would read the second row
        // from byte 8 instead of 6.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        gTextures[face] = name;
    }
    struct Row {
        const char* name;
        float look[3], up[3];
        int face;  // 0: nothing there
    };
    const Row rows[] = {
        {"toward -z", {0, 0, -1}, {0, 1, 0}, 1}, {"toward +z", {0, 0, 1}, {0, 1, 0}, 2},
        {"up, -z at the top", {0, 1, 0}, {0, 0, -1}, 3}, {"toward -x", {-1, 0, 0}, {0, 1, 0}, 4},
        {"toward +x", {1, 0, 0}, {0, 1, 0}, 5}, {"down: no floor", {0, -1, 0}, {0, 0, 1}, 0},
    };
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1.0, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_CULL_FACE);  // the faces wind toward the inside
    // Culling makes the winding part of the test: a face wound the other way would vanish and read
    // as black.
    glCullFace(GL_BACK);
    glDisable(GL_DEPTH_TEST);
    for (const Row& row : rows) {
        // Texturing is switched off first so that the check after the call shows DrawSkybox
        // turning it on itself.
        glDisable(GL_TEXTURE_2D);
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(0, 0, 0, row.look[0], row.look[1], row.look[2], row.up[0], row.up[1], row.up[2]);
        DrawSkybox(0, -100, 0, 200, 200, 200);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << row.name;
        const std::vector<unsigned char> pixels = test_gl::ReadPixels(0, 0, VIEW, VIEW);
        struct Quarter {
            int x, y;
            unsigned char green, blue;
        };
        // Pixel rows come bottom first, so y 48 is the upper half: (16, 48) is the upper left
        // quarter, green without blue. A mirrored face would swap the blue values, an upside-down
        // one the green.
        const Quarter quarters[] = {{16, 48, 255, 0}, {48, 48, 255, 255}, {16, 16, 0, 0}, {48, 16, 0, 255}};
        for (const Quarter& q : quarters) {
            const unsigned char* p = &pixels[(static_cast<size_t>(q.y) * VIEW + q.x) * 4];
            // Face 0 expects plain black, the cleared colour, since looking down must show
            // nothing.
            EXPECT_EQ(p[0], 40 * row.face) << row.name << " at " << q.x << "," << q.y;
            EXPECT_EQ(p[1], row.face ? q.green : 0) << row.name << " at " << q.x << "," << q.y;
            EXPECT_EQ(p[2], row.face ? q.blue : 0) << row.name << " at " << q.x << "," << q.y;
        }
    }
    EXPECT_EQ(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)), gTextures[5]);
}

// --- Billboards ----------------------------------------------------------------------------

struct Corner {
    float x, y, z, s, t;
};

// The corners of the one quad a drawing made, merged from however the driver split it.
std::vector<Corner> QuadCorners(const std::vector<test_gl::FeedbackPolygon>& polygons) {
    std::vector<Corner> corners;
    for (const auto& polygon : polygons)
        for (const auto& v : polygon) {
            // Undoes FlatView, which must be the current view: window (32, 32) at depth 0.5 comes
            // back as (0, 0, 0), and depth 0.45 as z 10.
            const Corner c = {v.x - VIEW / 2, v.y - VIEW / 2, 100.0f * (1.0f - 2.0f * v.z), v.s, v.t};
            bool known = false;
            // A quad split into two triangles arrives as six vertices, two of them repeats.
            // Position alone decides, and z has to be part of it: in an edge-on quad two corners
            // can share x and y, such as (0, 3, 1) and (0, 3, -1). The z tolerance is wider
            // because depth errors are multiplied by 200.
            for (const Corner& k : corners)
                known = known || (std::fabs(k.x - c.x) < 1e-3f && std::fabs(k.y - c.y) < 1e-3f &&
                                  std::fabs(k.z - c.z) < 1e-2f);
            if (!known) corners.push_back(c);
        }
    return corners;
}

// Finds the corner by its texture coordinate, so the order in which vertices arrive does not
// matter. Exact comparison serves because the expected coordinates are 0 or 1. A missing corner is
// reported as a failure instead of passing unnoticed.
void ExpectCorner(const std::vector<Corner>& corners, float s, float t, float x, float y, float z, const char* what) {
    for (const Corner& c : corners)
        if (c.s == s && c.t == t) {
            EXPECT_NEAR(c.x, x, 1e-3) << what << " (" << s << "," << t << ")";
            EXPECT_NEAR(c.y, y, 1e-3) << what << " (" << s << "," << t << ")";
            EXPECT_NEAR(c.z, z, 2e-2) << what << " (" << s << "," << t << ")";
            return;
        }
    ADD_FAILURE() << what << ": no corner with texture coordinate (" << s << "," << t << ")";
}

TEST_F(SceneDrawerTest, BillboardCornersFollowTheirReferenceAndSize) {
    FlatView();
    // Corners are checked whichever way a quad faces, including one seen edge-on, so culling must
    // not remove any.
    glDisable(GL_CULL_FACE);
    struct Row {
        const char* name;
        std::function<void()> draw;
        float corners[4][3];  // at (0,0), (1,0), (1,1), (0,1)
    };
    // In the first row the eye looks along z, so only the x and y extents 3 and 4 show and the 5
    // has no effect. The scaled rows expect a half side of five times the size: 2 gives 10 and 0.2
    // gives 1, and 0.1 also gives 1 because of the lower limit. The last row shifts eye and centre
    // together by (5, 6, 7), so the corners shift alike.
    const Row rows[] = {
        {"marker: extent per axis about (0, 1, 0)", [] { DrawBillboard(0, 0, 10, 0, 0, 0, 3, 4, 5); },
         {{-3, 0, 0}, {0, 4, 0}, {3, 0, 0}, {0, -4, 0}}},
        {"glow of size 2: ten times r and u", [] { DrawScaledBillboard(0, 0, 10, 0, 0, 0, 2.0f); },
         {{-10, 10, 0}, {10, 10, 0}, {10, -10, 0}, {-10, -10, 0}}},
        {"size 0.1 is raised to 0.2", [] { DrawScaledBillboard(0, 0, 10, 0, 0, 0, 0.1f); },
         {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}}},
        {"size 0.2 stays", [] { DrawScaledBillboard(0, 0, 10, 0, 0, 0, 0.2f); },
         {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}}},
        {"unit billboard about (0, 0, 1), seen along x", [] { DrawUnitBillboard(10, 3, 0, 0, 3, 0); },
         {{0, 2, 0}, {0, 3, 1}, {0, 4, 0}, {0, 3, -1}}},
        {"moved centre", [] { DrawBillboard(5, 6, 17, 5, 6, 7, 1, 1, 1); },
         {{4, 6, 7}, {5, 7, 7}, {6, 6, 7}, {5, 5, 7}}},
    };
    const float coordinates[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Row& row : rows) {
        const std::vector<Corner> corners = QuadCorners(test_gl::CapturePolygons(row.draw));
        EXPECT_EQ(corners.size(), 4u) << row.name;
        for (int k = 0; k < 4; ++k)
            ExpectCorner(corners, coordinates[k][0], coordinates[k][1], row.corners[k][0], row.corners[k][1],
                         row.corners[k][2], row.name);
    }
}

TEST_F(SceneDrawerTest, GlowSpritesTurnAboutTheVerticalAndDrawMaskThenLight) {
    FlatView();
    glDisable(GL_CULL_FACE);
    // Each texture gets its own name, so the binding check below can tell exactly which one was
    // used last.
    for (int i = 30; i <= 49; ++i) gTextures[i] = SolidTexture(static_cast<unsigned char>(i), 0, 0);
    // An eye high above still gives the quad of an eye level with the sprite.
    const auto polygons = test_gl::CapturePolygons([] { DrawGlowSprite(0, 50, 10, 0, 0, 0, 3, 4, 5, 2); });
    // Both passes cover the same quad, so merging still gives four corners.
    const std::vector<Corner> corners = QuadCorners(polygons);
    EXPECT_EQ(corners.size(), 4u);
    ExpectCorner(corners, 0, 0, -3, 0, 0, "glow sprite");
    ExpectCorner(corners, 1, 0, 0, 4, 0, "glow sprite");
    EXPECT_EQ(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)), gTextures[34]);  // the light, last
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
    // Two passes: the polygons come in two equal halves.
    const auto single = test_gl::CapturePolygons([] { DrawBillboard(0, 0, 10, 0, 0, 0, 3, 4, 5); });
    // Counted against one plain billboard instead of a fixed number, because the driver decides
    // how many polygons a quad becomes.
    EXPECT_EQ(polygons.size(), 2 * single.size());
    EXPECT_TRUE(test_gl::CapturePolygons([] { DrawGlowSprite(0, 0, 10, 0, 0, 0, 1, 1, 1, 10); }).empty());
}

// --- Particles ------------------------------------------------------------------------------

void ThreeParticles(ParticleEmitter& e) {
    // The count and sizes are set before Init and the offsets and lives after it, so nothing Init
    // writes can replace the values the test relies on.
    e.particleCount = 3;
    e.initialSize = 2.0f;
    e.decayDivisor = 1.0f;
    e.Init();
    // Around an emitter at (1, 2, 0) the last offset gives (1, 2, 10), the camera point used by
    // the test.
    const float offsets[3][3] = {{0, 0, 0}, {5, 0, 0}, {0, 0, 10}};
    const float lives[3] = {0.8f, 0.6f, 0.4f};
    for (int p = 0; p < 3; ++p) {
        e.offsetX[p] = offsets[p][0];
        e.offsetY[p] = offsets[p][1];
        e.offsetZ[p] = offsets[p][2];
        e.life[p] = lives[p];
    }
    e.colour[0] = 0.5f;
    e.colour[1] = 0.25f;
    e.colour[2] = 1.0f;
}

TEST_F(SceneDrawerTest, ParticleSpritesFaceTheCameraAndSkipOneAtTheCamera) {
    FlatView();
    ParticleEmitter e;
    ThreeParticles(e);
    // The third particle sits exactly at the camera point.
    const auto polygons = test_gl::CapturePolygons([&] { e.Draw(1, 2, 0, 1, 2, 10, 0); });
    ASSERT_EQ(polygons.size(), 4u);  // two triangles for each of the other two
    std::set<float> alphas;
    for (const auto& polygon : polygons) {
        EXPECT_NEAR(polygon[0].colour[0], 0.5f, 1e-3);
        EXPECT_NEAR(polygon[0].colour[1], 0.25f, 1e-3);
        alphas.insert(std::round(polygon[0].colour[3] * 100.0f) / 100.0f);
    }
    // Alpha carries the particle's life, so the missing 0.4 shows that the skipped particle is the
    // one at the camera and not another.
    EXPECT_EQ(alphas, (std::set<float>{0.6f, 0.8f}));
    // The first faces the camera straight on: a diamond of half-diagonal 2 around (1, 2, 0).
    std::vector<test_gl::FeedbackPolygon> first(polygons.begin(), polygons.begin() + 2);
    // Relies on particles being drawn in index order, so that the first two triangles belong to
    // the particle with offset 0.
    const std::vector<Corner> corners = QuadCorners(first);
    EXPECT_EQ(corners.size(), 4u);
    ExpectCorner(corners, 1, 0, 1, 4, 0, "sprite");
    ExpectCorner(corners, 0, 0, -1, 2, 0, "sprite");
    ExpectCorner(corners, 1, 1, 3, 2, 0, "sprite");
    ExpectCorner(corners, 0, 1, 1, 0, 0, "sprite");
}

TEST_F(SceneDrawerTest, ParticlesBlendByTheirModeWithoutWritingDepth) {
    FlatView();
    const GLuint white = SolidTexture(255, 255, 255);
    struct Row {
        int blendMode;
        int expectedRed;  // grey 0.25 under a white sprite at alpha 0.5
        GLenum destination;
    };
    // White at alpha 0.5 contributes 0.5. Mode 1 adds the full background: 0.5 + 0.25 = 0.75, or
    // 191. Mode 0 keeps half of it: 0.5 + 0.125 = 0.625, or 159. Mode 7 must give the same result
    // as 0.
    const Row rows[] = {{1, 191, GL_ONE}, {0, 159, GL_ONE_MINUS_SRC_ALPHA}, {7, 159, GL_ONE_MINUS_SRC_ALPHA}};
    for (const Row& row : rows) {
        glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Lighting on and depth testing off are the reverse of what is expected after Draw, so
        // those checks cannot pass on leftover state.
        glEnable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        ParticleEmitter e;
        e.particleCount = 1;
        // With half-diagonal 20 the diamond holds the points where |x| + |y| is below 20; the
        // outer probes sum to 12, well inside.
        e.initialSize = 20.0f;
        e.decayDivisor = 1.0f;
        e.blendMode = row.blendMode;
        e.Init();
        e.life[0] = 0.5f;
        e.Draw(0, 0, 0, 0, 0, 50, white);
        // The whole diamond is covered: its middle and a point in each quarter.
        const int points[5][2] = {{0, 0}, {-6, -6}, {6, -6}, {-6, 6}, {6, 6}};
        for (const auto& point : points) {
            const std::vector<unsigned char> pixel = test_gl::ReadPixels(VIEW / 2 + point[0], VIEW / 2 + point[1], 1, 1);
            EXPECT_NEAR(pixel[0], row.expectedRed, 2) << row.blendMode << " at " << point[0] << "," << point[1];
        }
        GLfloat depth = 0.0f;
        // Depth was cleared to 1, so still reading 1 in the covered middle shows that the sprite
        // wrote none.
        glReadPixels(VIEW / 2, VIEW / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_EQ(depth, 1.0f) << row.blendMode;
        // Afterwards: depth test on, blending off, culling on, depth writes on, lighting off; the
        // blend function and the texture stay.
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, GL_TRUE);
        EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(Integer(GL_BLEND_DST), static_cast<GLint>(row.destination));
        EXPECT_EQ(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)), white);
    }
    glClearColor(0, 0, 0, 0);
}

// --- Lamp glows -----------------------------------------------------------------------------

class LampGlowTest : public SceneDrawerTest {
protected:
    // The base SetUp has to come first: it creates the context that the texture needs and saves
    // the globals overwritten here.
    void SetUp() override {
        SceneDrawerTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // At 90 degrees the view reaches 200 units to each side at z -200, so 31 lamps placed from
        // x -100 to 95 have their centres well in sight.
        gluPerspective(90.0, 1.0, 1.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gCameraEye.Set(0.0f, 0.0f, 0.0f);
        gTextures[LAMP_GLOW_TEXTURE] = SolidTexture(255, 255, 255);
        model.reset(new Ms3dModel);
    }
    // Lamps in front of the eye, each named by its red.
    void PlaceLamps(int count) {
        gLampCount = count;
        for (int i = 0; i < count; ++i) {
            Lamp& lamp = gLamps[i];
            lamp = Lamp{};
            lamp.position[0] = -100.0f + 6.5f * static_cast<float>(i);
            lamp.position[1] = static_cast<float>(i % 5) * 10.0f - 20.0f;
            lamp.position[2] = -200.0f;
            // The index over 40 survives as a colour: lamp 30 gets 0.75, still below the clamping
            // limit of 1.
            lamp.colour[0] = static_cast<float>(i) / 40.0f;
            lamp.colour[1] = 0.5f;
            lamp.colour[2] = 1.0f;
        }
    }
    std::unique_ptr<Ms3dModel> model;
};

TEST_F(LampGlowTest, TheNearestThirtyLampsGetAGlow) {
    // One lamp measures how many polygons a glow takes with this driver; requiring more than 0
    // keeps the later products from matching trivially.
    PlaceLamps(1);
    const size_t perGlow = test_gl::CapturePolygons([&] { model->DrawLampGlows(); }).size();
    ASSERT_GT(perGlow, 0u);
    struct Row {
        int lamps, glows;
    };
    const Row rows[] = {{31, 30}, {30, 30}, {12, 12}, {0, 0}};
    for (const Row& row : rows) {
        PlaceLamps(row.lamps);
        const auto polygons = test_gl::CapturePolygons([&] { model->DrawLampGlows(); });
        EXPECT_EQ(polygons.size(), perGlow * static_cast<size_t>(row.glows)) << row.lamps;
        std::set<int> named;
        for (const auto& polygon : polygons)
            for (const auto& v : polygon) {
                named.insert(static_cast<int>(std::lround(v.colour[0] * 40.0f)));
                EXPECT_NEAR(v.colour[3], 0.4f, 1e-3);
                EXPECT_NEAR(v.colour[1], 0.5f, 1e-3);
            }
        EXPECT_EQ(named.size(), static_cast<size_t>(row.glows)) << row.lamps;
        // Together with the set's size, the lowest and highest index prove that exactly the first
        // lamps were drawn. Of 31 lamps, number 30 at x 95 is left out although it is nearer the
        // eye than number 0 at x -100, so table order decides. An empty set has no first element,
        // hence the condition.
        if (!named.empty()) {
            EXPECT_EQ(*named.begin(), 0);  // the first entries of the table, in table order
            EXPECT_EQ(*named.rbegin(), row.glows - 1);
        }
    }
}

TEST_F(LampGlowTest, GlowsLeaveBlendingOffDepthWritesOnAndTheDepthTestAlone) {
    PlaceLamps(3);
    for (bool depthTest : {true, false}) {
        if (depthTest) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        // Neither this blend function nor the colour after it is what the checks expect, so the
        // right values must come from the call.
        glBlendFunc(GL_ZERO, GL_ZERO);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        model->DrawLampGlows();
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, depthTest);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, GL_TRUE);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
        EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
        EXPECT_EQ(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)), gTextures[LAMP_GLOW_TEXTURE]);
    }
    // The glows are added over what is there, not written into the depth buffer.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    PlaceLamps(1);
    // Straight ahead of the eye the glow covers the middle pixel; red 1 and green 0.5 give two
    // different sums to check.
    gLamps[0].position[0] = 0.0f;
    gLamps[0].position[1] = 0.0f;
    gLamps[0].colour[0] = 1.0f;
    model->DrawLampGlows();
    const std::vector<unsigned char> centre = test_gl::ReadPixels(VIEW / 2, VIEW / 2, 1, 1);
    EXPECT_NEAR(centre[0], 51 + 102, 2);  // 0.2 + 1.0 x 0.4
    EXPECT_NEAR(centre[1], 51 + 51, 2);   // 0.2 + 0.5 x 0.4
    GLfloat depth = 0.0f;
    glReadPixels(VIEW / 2, VIEW / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
}

// --- Glow-sprite table ---------------------------------------------------------------------

TEST(GlowSpriteTable, HoldsEachGroupTrianglesCentreAndMaterial) {
    std::unique_ptr<Ms3dModel> model(new Ms3dModel);
    // Two groups: triangles 1 and 0 with material 3, then triangle 2 without one.
    model->numVertices = 6;
    model->vertices = new ModelVertex[6];
    const float positions[6][3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {10, 10, 10}, {13, 10, 10}, {10, 13, 16}};
    for (int v = 0; v < 6; ++v)
        for (int axis = 0; axis < 3; ++axis) model->vertices[v].position[axis] = positions[v][axis];
    model->numTriangles = 3;
    model->triangles = new ModelTriangle[3]();
    const int corners[3][3] = {{0, 1, 2}, {3, 4, 5}, {0, 4, 2}};
    for (int t = 0; t < 3; ++t)
        for (int c = 0; c < 3; ++c) model->triangles[t].vertexIndices[c] = corners[t][c];
    model->numGroups = 2;
    model->groups = new ModelGroup[2];
    // Listing triangle 1 before 0 shows that the table follows the group's index list, not the
    // triangle numbers. The first table entry is therefore the centre of the last three points,
    // with z (10 + 10 + 16) / 3 = 12.
    model->groups[0] = {3, 2, new int[2]{1, 0}};
    model->groups[1] = {-1, 1, new int[1]{2}};
    // A stale count of 99 shows that the call starts the table afresh instead of adding to it.
    gGlowSpriteCount = 99;
    model->StoreTriangleCentroids();
    ASSERT_EQ(gGlowSpriteCount, 3);
    EXPECT_FLOAT_EQ(gGlowSprites[0].position[0], 11.0f);
    EXPECT_FLOAT_EQ(gGlowSprites[0].position[1], 11.0f);
    EXPECT_FLOAT_EQ(gGlowSprites[0].position[2], 12.0f);
    EXPECT_EQ(gGlowSprites[0].textureIndex, 3);
    EXPECT_FLOAT_EQ(gGlowSprites[1].position[0], 1.0f);
    EXPECT_EQ(gGlowSprites[1].textureIndex, 3);
    // Triangle 2 uses vertices 0, 4 and 2, so x is (0 + 13 + 0) / 3. The -1 of its group is passed
    // on as it is.
    EXPECT_FLOAT_EQ(gGlowSprites[2].position[0], 13.0f / 3.0f);
    EXPECT_EQ(gGlowSprites[2].textureIndex, -1);
}

TEST(GlowSpriteTable, StopsAtItsCapacity) {
    std::unique_ptr<Ms3dModel> model(new Ms3dModel);
    model->numVertices = 3;
    model->vertices = new ModelVertex[3]();
    model->numTriangles = 1;
    model->triangles = new ModelTriangle[1]();
    const int count = MAX_GLOW_SPRITES + 7;
    model->numGroups = 1;
    model->groups = new ModelGroup[1];
    // The indices are all 0, so a single triangle is listed seven times more often than the table
    // has room for; repeats each take an entry, which is enough to reach the limit.
    model->groups[0] = {0, count, new int[static_cast<size_t>(count)]()};
    model->StoreTriangleCentroids();
    EXPECT_EQ(gGlowSpriteCount, MAX_GLOW_SPRITES);
}

}  // namespace
