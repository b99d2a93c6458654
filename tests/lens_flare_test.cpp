// The sun's lens flare: its strength from a made-up depth buffer, and under Xvfb what it does to a
// frame and the state it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/gl.h"
#include "race/lens_flare.h"
#include "tests/renderer_test_context.h"

namespace {

// In a 300 x 300 view the samples lie one pixel apart.
constexpr int SIDE = 300;
// Lies between the 0.3 of the hiding pixels below and the cleared 1.0. A pixel hides the sun when
// its depth is smaller than this.
constexpr double SUN_DEPTH = 0.5;

// The strength is (1.2 - d) * v / 81 * 0.75, where d is the sun's distance from the centre in
// device coordinates and v counts the visible samples of a 9 by 9 grid around it. At x = 1, d is
// 0.99333 and the columns run from -3 to 5, so 54 samples count and the result is about 0.103. A
// sun outside the view, or with its own pixel hidden, gives 0 whatever the other samples say.
TEST(SunFlare, StrengthIsTheVisibleShareWeakenedTowardTheEdges) {
    const DepthAt clear = [](int, int) { return 1.0f; };
    struct Row {
        const char* what;
        double x, y, z;
        DepthAt depth;
        float intensity;  // NAN: below 0
    };
    // At (5, 5) d is about 1.37, more than 1.2, so the strength drops below 0. A y of -0.5 would
    // truncate to pixel 0, so the view's bounds must be checked before truncating.
    const Row rows[] = {
        {"at the centre, all visible", 150, 150, SUN_DEPTH, clear, 1.2f * 0.75f},
        {"behind a wall: only its own pixel hidden", 150, 150, SUN_DEPTH,
         [](int x, int y) { return x == 150 && y == 150 ? 0.3f : 1.0f; }, 0.0f},
        {"its own pixel is its window point truncated", 150.9, 150.9, SUN_DEPTH,
         [](int x, int y) { return x == 150 && y == 150 ? 0.3f : 1.0f; }, 0.0f},
        {"the left four columns of samples hidden", 150, 150, SUN_DEPTH,
         [](int x, int) { return x < 150 ? 0.3f : 1.0f; }, 0.9f * 45.0f / 81.0f},
        {"a depth equal to the sun's counts as visible", 150, 150, SUN_DEPTH,
         [](int, int) { return static_cast<float>(SUN_DEPTH); }, 0.9f},
        {"samples past the left edge count as hidden", 1, 150, SUN_DEPTH, clear,
         (1.2f - (1.0f - 2.0f / 300.0f)) * 54.0f / 81.0f * 0.75f},
        {"half way to the right edge", 225, 150, SUN_DEPTH, clear, 0.7f * 0.75f},
        {"left of the view", -10, 150, SUN_DEPTH, clear, 0.0f},
        {"on the top edge, just outside", 150, 300, SUN_DEPTH, clear, 0.0f},
        {"below the view", 150, -0.5, SUN_DEPTH, clear, 0.0f},
        {"near a corner", 5, 5, SUN_DEPTH, clear, NAN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const SunFlare flare = MeasureSunFlare(row.x, row.y, row.z, SIDE, SIDE, row.depth);
        // NAN equals nothing, not even itself, so the marked row has to be found with isnan.
        if (std::isnan(row.intensity))
            EXPECT_LT(flare.intensity, 0.0f);
        else
            EXPECT_NEAR(flare.intensity, row.intensity, 1e-5f);
    }
}

// The depth comes through a callback, which lets the test record the pixels asked for. A real
// depth buffer has nothing to give outside the view, so samples there must be counted as hidden
// without a read.
TEST(SunFlare, ItsPlaceIsInDeviceCoordinatesAndOnlyInsideSamplesAreRead) {
    std::vector<std::pair<int, int>> reads;
    const DepthAt record = [&](int x, int y) {
        reads.push_back({x, y});
        return 1.0f;
    };
    const SunFlare flare = MeasureSunFlare(225, 75, SUN_DEPTH, SIDE, SIDE, record);
    EXPECT_FLOAT_EQ(flare.x, 0.5f);
    EXPECT_FLOAT_EQ(flare.y, -0.5f);
    // The sun's own pixel is also the middle sample, so it is read twice.
    EXPECT_EQ(reads.size(), 82u);  // the 81 samples and the sun's own pixel

    reads.clear();
    MeasureSunFlare(2, 298, SUN_DEPTH, SIDE, SIDE, record);
    for (const auto& read : reads) {
        EXPECT_GE(read.first, 0);
        EXPECT_LT(read.first, SIDE);
        EXPECT_GE(read.second, 0);
        EXPECT_LT(read.second, SIDE);
    }
    // Around (2, 298) the columns run from -2 to 6 and the rows from 294 to 302. Inside are 0 to 6
    // and 294 to 299, 7 by 6, and the sun's own pixel adds one.
    EXPECT_EQ(reads.size(), 7u * 6u + 1u);
}

constexpr int VIEW = 96;
constexpr unsigned char GREY = 64;

// The GL state that DrawLensFlare must leave in a set form, together with the two matrices it must
// hand back as it found them.
struct FlareState {
    bool lighting, culling, depthTest, texturing, blending;
    GLint matrixMode, blendSource, blendDestination;
    float modelview[16], projection[16], colour[4];
};

FlareState ReadState() {
    FlareState state{};
    state.lighting = glIsEnabled(GL_LIGHTING);
    state.culling = glIsEnabled(GL_CULL_FACE);
    state.depthTest = glIsEnabled(GL_DEPTH_TEST);
    state.texturing = glIsEnabled(GL_TEXTURE_2D);
    state.blending = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_MATRIX_MODE, &state.matrixMode);
    glGetIntegerv(GL_BLEND_SRC, &state.blendSource);
    glGetIntegerv(GL_BLEND_DST, &state.blendDestination);
    glGetFloatv(GL_MODELVIEW_MATRIX, state.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, state.projection);
    glGetFloatv(GL_CURRENT_COLOR, state.colour);
    return state;
}

// Gives each test its own GL context. A test calls Scene first, then Wall if it needs one, and
// reads the state and the frame just before DrawLensFlare, so that a difference comes from the
// flare alone.
class LensFlareTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(context.Create(VIEW, VIEW)); }

    // A grey frame with nothing drawn, seen from the eye toward the target; the opposite of the
    // flare's end state, so that the test sees what it puts back.
    void Scene(const float eye[3], const float target[3]) {
        glViewport(0, 0, VIEW, VIEW);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 1.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], 0, 1, 0);
        glClearColor(GREY / 255.0f, GREY / 255.0f, GREY / 255.0f, 1);
        // Depth 1 is the far end, so with nothing drawn no pixel stands before the sun.
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        // Wall depends on this: GL does not write depth while the depth test is off.
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        // Source times one plus frame times zero is a plain copy, so the wall keeps its grey
        // although blending is on.
        glBlendFunc(GL_ONE, GL_ZERO);
    }

    // A grey wall across the whole view, 10 units in front of the eye looking along -z.
    static void Wall() {
        // The same grey as the cleared frame, so the wall changes the depth but not the picture.
        glColor3ub(GREY, GREY, GREY);
        glBegin(GL_QUADS);
        glVertex3f(-100, 220, 90);
        glVertex3f(200, 220, 90);
        glVertex3f(200, 420, 90);
        glVertex3f(-100, 420, 90);
        glEnd();
    }

    // The scene puts the sun inside the view but farther than 1.2 from its centre.
    static void ExpectSunNearACorner() {
        // Projects with the current matrices, so it must follow Scene. Beyond 1.2 from the centre
        // the measured strength is below 0; this check keeps the corner cases from quietly turning
        // into another case if the sun or the view moves.
        double modelview[16], projection[16], x, y, z;
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        gluProject(gSunPosition[0], gSunPosition[1], gSunPosition[2], modelview, projection, viewport, &x, &y, &z);
        const double ndcX = x / VIEW * 2 - 1, ndcY = y / VIEW * 2 - 1;
        EXPECT_LT(std::fabs(ndcX), 1.0);
        EXPECT_LT(std::fabs(ndcY), 1.0);
        EXPECT_GT(std::hypot(ndcX, ndcY), 1.2);
    }

    static int Red(const std::vector<unsigned char>& pixels, int x, int y) {
        // Pixels are four bytes each, in rows of VIEW starting at the bottom.
        return pixels[(static_cast<size_t>(y) * VIEW + x) * 4];
    }

    // The switches and blend factors have fixed end values, whatever they were before. Only the
    // matrices are compared with the state read earlier.
    static void ExpectEndState(const FlareState& state, const FlareState& before) {
        EXPECT_TRUE(state.lighting);
        EXPECT_TRUE(state.culling);
        EXPECT_TRUE(state.depthTest);
        EXPECT_TRUE(state.texturing);
        EXPECT_FALSE(state.blending);
        EXPECT_EQ(state.matrixMode, GL_MODELVIEW);
        EXPECT_EQ(state.blendSource, GL_SRC_ALPHA);
        EXPECT_EQ(state.blendDestination, GL_ONE_MINUS_SRC_ALPHA);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(state.modelview[i], before.modelview[i]) << i;
            EXPECT_FLOAT_EQ(state.projection[i], before.projection[i]) << i;
        }
    }

    test_gl::Context context;
    const float facingTheSun[3] = {50, 320, 100};
};

TEST_F(LensFlareTest, AVisibleSunBrightensTheFrame) {
    // Aiming at the sun puts it in the centre, where d is 0 and the strength 0.9.
    Scene(facingTheSun, gSunPosition);
    const FlareState before = ReadState();
    DrawLensFlare();
    const std::vector<unsigned char> pixels = test_gl::ReadPixels(0, 0, VIEW, VIEW);
    EXPECT_EQ(Red(pixels, VIEW / 2, VIEW / 2), 255) << "the star's white centre";
    // A corner sees the veil alone: grey brightened by 0.3 x 0.9 of white.
    const int veiled = GREY + static_cast<int>((255 - GREY) * 0.3f * 0.9f + 0.5f);
    EXPECT_NEAR(Red(pixels, 1, 1), veiled, 3);
    EXPECT_NEAR(Red(pixels, VIEW - 2, VIEW - 2), veiled, 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectEndState(ReadState(), before);
}

// The frame must stay the same byte for byte, yet the end state must still be set, so a flare that
// is not drawn cannot simply return early.
TEST_F(LensFlareTest, AHiddenOrAbsentSunLeavesTheFrameAsItWas) {
    struct Row {
        const char* what;
        float eye[3], target[3];
        bool wall;
    };
    // A point behind the eye can still divide through to a place inside the window, so that row is
    // a case apart from being out of the view.
    const Row rows[] = {
        {"behind a wall", {50, 320, 100}, {50, 320, 0}, true},
        {"behind the eye", {50, 320, -100}, {50, 320, -200}, false},
        {"out of the view", {50, 320, 100}, {50, 200, 0}, false},
        {"near a corner: nothing drawn", {50, 320, 100}, {0, 268, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene(row.eye, row.target);
        if (row.wall) Wall();
        // The corner row is recognised by its target height, so this number must change together
        // with the row.
        if (row.target[1] == 268) ExpectSunNearACorner();
        // Read after the wall is up, so the wall belongs to the frame that must not change.
        const FlareState before = ReadState();
        const std::vector<unsigned char> frame = test_gl::ReadPixels(0, 0, VIEW, VIEW);
        DrawLensFlare();
        EXPECT_EQ(test_gl::ReadPixels(0, 0, VIEW, VIEW), frame);
        ExpectEndState(ReadState(), before);
    }
}

// Near a corner nothing is drawn, but the state is the one a drawn flare leaves, colour included.
TEST_F(LensFlareTest, ACornerSunLeavesTheStateOfADrawnFlare) {
    Scene(facingTheSun, gSunPosition);
    DrawLensFlare();
    const FlareState drawn = ReadState();
    const float corner[3] = {0, 268, 0};
    Scene(facingTheSun, corner);
    ExpectSunNearACorner();
    // Read anew, because the second view looks elsewhere and its modelview differs from that of
    // the first.
    const FlareState before = ReadState();
    DrawLensFlare();
    const FlareState skipped = ReadState();
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(skipped.colour[i], drawn.colour[i]) << i;
    ExpectEndState(skipped, before);
}

}  // namespace
