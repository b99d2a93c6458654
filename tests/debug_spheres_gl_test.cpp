// The spheres over the sun and the waypoints, caught in feedback mode: where they stand, how big
// they are, and the texture and colour state they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "graphics/debug_spheres.h"
#include "graphics/texture.h"
#include "platform/gl.h"
#include "race/lens_flare.h"
#include "race/waypoints.h"
#include "tests/gl_feedback.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

constexpr int VIEW = 200;  // one pixel per world unit

// A spot in window pixels, which LookFrom makes equal to world units counted from the lower left
// corner of the view.
struct Centre {
    float x, y;
};

class DebugSphereTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(VIEW, VIEW));
        glGenTextures(1, &texture);
        // The drawing code finds its texture through this table, so a real name goes in for the
        // tests to recognise later; keep took the old entry when the fixture was constructed.
        gTextures[WAYPOINT_SPHERE_TEXTURE] = texture;
        std::copy(std::begin(gWaypoints), std::end(gWaypoints), savedWaypoints);
    }
    void TearDown() override {
        std::copy(std::begin(savedWaypoints), std::end(savedWaypoints), gWaypoints);
        // Deleting needs a current context, which still exists here because the context member is
        // destroyed only after TearDown.
        glDeleteTextures(1, &texture);
    }

    // A front view of the square of side VIEW whose lower left corner is (left, bottom).
    static void LookFrom(float left, float bottom) {
        glViewport(0, 0, VIEW, VIEW);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // VIEW units across VIEW pixels put a world point at window (x - left, y - bottom). The
        // projection is parallel, so z shifts nothing: with left and bottom 0, the waypoint at
        // (100, 150, -40) lands on (100, 150).
        glOrtho(left, left + VIEW, bottom, bottom + VIEW, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // How many corners lie within the sphere radius of each centre (in the window), and whether
    // every corner lies near some centre; widest holds the farthest corner from each.
    static std::vector<int> CornersAround(const std::vector<test_gl::FeedbackPolygon>& polygons,
                                          const std::vector<Centre>& centres, std::vector<float>& widest,
                                          bool& allNear) {
        std::vector<int> counts(centres.size(), 0);
        widest.assign(centres.size(), 0.0f);
        // Stays true when nothing was drawn, so callers must also check the counts.
        allNear = true;
        for (const test_gl::FeedbackPolygon& polygon : polygons)
            for (const test_gl::FeedbackVertex& vertex : polygon) {
                bool near = false;
                for (size_t k = 0; k < centres.size(); ++k) {
                    const float distance = std::hypot(vertex.x - centres[k].x, vertex.y - centres[k].y);
                    // The 0.01 allows for rounding. Farther corners are skipped before widest is
                    // updated, so a sphere that is too big shows up as allNear turning false, not
                    // as a larger widest.
                    if (distance > DEBUG_SPHERE_RADIUS + 0.01f) continue;
                    near = true;
                    ++counts[k];
                    widest[k] = std::fmax(widest[k], distance);
                }
                allNear = allNear && near;
            }
        return counts;
    }

    static void ExpectModelviewIdentity() {
        float modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, hence i % 5.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(modelview[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-4f) << i;
    }

    test_support::KeepGlobals<int, GLuint> keep{gWaypointCount, gTextures[WAYPOINT_SPHERE_TEXTURE]};
    test_gl::Context context;
    GLuint texture = 0;
    Waypoint savedWaypoints[MAX_WAYPOINTS];
};

TEST_F(DebugSphereTest, ThePaleSunSphereStandsJustAboveTheSun) {
    // Half of VIEW is 100, so the sun itself falls on window (100, 100) and the lift is the
    // sphere's only offset from there.
    LookFrom(gSunPosition[0] - VIEW / 2, gSunPosition[1] - VIEW / 2);
    // Switched on beforehand so that the check after drawing shows the state was put back.
    glEnable(GL_TEXTURE_2D);
    const auto polygons = test_gl::CapturePolygons([] { DrawDebugSphere(); });
    const Centre lifted = {VIEW / 2.0f, VIEW / 2.0f + SUN_SPHERE_LIFT};
    std::vector<float> widest;
    bool allNear = false;
    const std::vector<int> around = CornersAround(polygons, {lifted}, widest, allNear);
    EXPECT_TRUE(allNear);
    EXPECT_GT(around[0], 100);
    // Together with allNear this pins the size from both sides: no corner outside the radius, and
    // at least one almost on it.
    EXPECT_GT(widest[0], DEBUG_SPHERE_RADIUS - 0.1f);
    // Drawn untextured in the pale colour, texturing back on afterwards.
    ASSERT_FALSE(polygons.empty());
    EXPECT_NEAR(polygons[0][0].colour[0], 1.0f, 1e-3f);
    EXPECT_NEAR(polygons[0][0].colour[1], 1.0f, 1e-3f);
    EXPECT_NEAR(polygons[0][0].colour[2], 128 / 255.0f, 1e-3f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    ExpectModelviewIdentity();
}

TEST_F(DebugSphereTest, ATexturedSphereStandsOnEveryWaypoint) {
    LookFrom(0, 0);
    gWaypointCount = 3;
    gWaypoints[0] = {20, 30, 5, 0, 0};
    gWaypoints[1] = {100, 150, -40, 0, 0};
    gWaypoints[2] = {170, 60, 0, 0, 0};
    // Unbinding first means the final binding check passes only if the drawing bound the texture
    // itself.
    glBindTexture(GL_TEXTURE_2D, 0);
    const auto polygons = test_gl::CapturePolygons([] { DrawWaypointSpheres(); });
    std::vector<float> widest;
    bool allNear = false;
    const std::vector<int> around = CornersAround(polygons, {{20, 30}, {100, 150}, {170, 60}}, widest, allNear);
    EXPECT_TRUE(allNear);
    for (size_t k = 0; k < around.size(); ++k) {
        EXPECT_GT(around[k], 100) << k;
        // Equal counts also require each sphere to be wholly in view, since clipping at the edge
        // would change its corners.
        EXPECT_EQ(around[k], around[0]) << k;
        EXPECT_GT(widest[k], DEBUG_SPHERE_RADIUS - 0.1f) << k;
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    ExpectModelviewIdentity();
}

TEST_F(DebugSphereTest, TheWaypointCountIsHeldToTheTable) {
    LookFrom(0, 0);
    gWaypointCount = 1;
    gWaypoints[0] = {100, 100, 0, 0, 0};
    // The polygon count of a single sphere is the unit for the check on the full table.
    const size_t one = test_gl::CapturePolygons([] { DrawWaypointSpheres(); }).size();
    ASSERT_GT(one, 0u);

    // Every entry gets the same visible spot, so each sphere drawn adds exactly the same number of
    // polygons.
    for (Waypoint& waypoint : gWaypoints) waypoint = {100, 100, 0, 0, 0};
    gWaypointCount = MAX_WAYPOINTS + 50;
    EXPECT_EQ(test_gl::CapturePolygons([] { DrawWaypointSpheres(); }).size(), one * MAX_WAYPOINTS);
    // A negative count must draw nothing.
    gWaypointCount = -4;
    EXPECT_TRUE(test_gl::CapturePolygons([] { DrawWaypointSpheres(); }).empty());
}

}  // namespace
