// The head-up display, the waypoint marker and the countdown drawn under Xvfb with solid-colour
// fixture textures: the picture put back, masks that darken where they are bright, the needle, the
// gauge's fill height, the countdown's fade, the marker's place, and the state each drawer leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/frame.h"
#include "graphics/math.h"
#include "graphics/renderer.h"
#include "graphics/text.h"
#include "graphics/texture.h"
#include "race/car.h"
#include "race/player_control.h"
#include "race/race_hud.h"
#include "race/race_state.h"
#include "race/standings.h"
#include "race/start_countdown.h"
#include "race/waypoints.h"
#include "tests/gl_feedback.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

const int W = 800, H = 600;  // one window pixel per overlay unit

struct Rgb {
    int r, g, b;
};

using test_gl::SolidTexture;

GLint Integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

class HudDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(W, H));
        for (int i = 0; i < TEXTURE_COUNT; ++i) savedTextures[i] = gTextures[i];
        savedFrame = gTgaTextures[9].glName;
        savedFill = gTgaTextures[10].glName;
        savedScene = gSceneTexture;
        savedPost = gPostTexture;
        black = SolidTexture(0, 0, 0);
        for (GLuint& name : gTextures) name = black;  // masks that keep, lights that add nothing
        gTgaTextures[9].glName = SolidTexture(0, 0, 0, 0);   // a frame with nothing in it
        gTgaTextures[10].glName = SolidTexture(255, 0, 0);   // a red fill
        gSceneTexture = black;
        gPostTexture = black;
        for (Car& car : gCars) car.body = nullptr;
        gCars[0].rpm = 1000.0f;
        gCars[0].nitro = 0.0f;
        gRaceStarting = gRaceFinished = false;
        gFrameStep = 1.0f;

        glEnable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(80, 4.0 / 3.0, 0.1, 8000);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        for (int i = 0; i < TEXTURE_COUNT; ++i) gTextures[i] = savedTextures[i];
        gTgaTextures[9].glName = savedFrame;
        gTgaTextures[10].glName = savedFill;
        gSceneTexture = savedScene;
        gPostTexture = savedPost;
        context.Destroy();
    }

    static Rgb Pixel(int x, int y) {
        const std::vector<unsigned char> p = test_gl::ReadPixels(x, y, 1, 1);
        return {p[0], p[1], p[2]};
    }

    // What every overlay drawer promises: blending off, the depth test on, the modelview the identity
    // and the projection it was given.
    void ExpectOverlayStateRestored() {
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
        float modelview[16], now[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, now);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(modelview[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
            EXPECT_FLOAT_EQ(now[i], projection[i]) << i;
        }
    }

    test_gl::Context context;
    test_support::KeepGlobals<bool, bool, float, float, int, float, float> keep{
        gRaceStarting, gRaceFinished, gOverlayTimer, gFrameStep, gWaypointCount, gCars[0].rpm, gCars[0].nitro};
    test_support::KeepGlobals<neRigidBody*, neRigidBody*, neRigidBody*, neRigidBody*> keepBodies{
        gCars[0].body, gCars[1].body, gCars[2].body, gCars[3].body};
    test_support::KeepTable<Waypoint, MAX_WAYPOINTS> keepRing{gWaypoints};
    GLuint savedTextures[TEXTURE_COUNT];
    GLuint savedFrame = 0, savedFill = 0, savedScene = 0, savedPost = 0;
    GLuint black = 0;
    float projection[16];
};

TEST_F(HudDrawTest, ThePictureComesBackWithTheProcessedImageAddedOverIt) {
    gSceneTexture = SolidTexture(60, 60, 60);
    gPostTexture = SolidTexture(0, 40, 100);
    DrawRaceHud();
    const Rgb middle = Pixel(400, 300);
    EXPECT_NEAR(middle.r, 60, 2);
    EXPECT_NEAR(middle.g, 100, 2);
    EXPECT_NEAR(middle.b, 160, 2);
    ExpectOverlayStateRestored();
}

// A bright mask takes the picture away under it; the light then adds its own colour.
TEST_F(HudDrawTest, MasksDarkenWhereTheyAreBrightAndLightsAdd) {
    gSceneTexture = SolidTexture(200, 200, 200);
    gTextures[6] = SolidTexture(255, 255, 255);  // dial mask
    gTextures[7] = SolidTexture(0, 0, 120);      // dial light
    gTextures[30] = SolidTexture(128, 128, 128); // strip mask: halves the picture
    DrawRaceHud();
    const Rgb dial = Pixel(706, 94);
    EXPECT_NEAR(dial.r, 0, 2);
    EXPECT_NEAR(dial.b, 120, 2);
    const Rgb strip = Pixel(100, 580);
    EXPECT_NEAR(strip.r, 100, 3);
    const Rgb open = Pixel(400, 300);
    EXPECT_NEAR(open.r, 200, 2);
    // The dial stands 6 units right of and below its quad: it covers 606..806 by -6..194.
    EXPECT_NEAR(Pixel(603, 100).r, 200, 2);
    EXPECT_NEAR(Pixel(609, 100).r, 0, 2);
    EXPECT_NEAR(Pixel(700, 196).r, 200, 2);
}

// At idle the needle points 152.5 degrees left of straight up (down and to the left); at 4000 rpm
// 47.5 degrees (up and to the left).
TEST_F(HudDrawTest, TheNeedleTurnsClockwiseFromIdle) {
    gTextures[9] = SolidTexture(255, 255, 255);  // needle light
    struct Row {
        float rpm, turnDegrees;
    };
    const Row rows[] = {{1000, 152.5f}, {4000, 47.5f}, {20000, -90.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rpm);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gCars[0].rpm = row.rpm;
        DrawRaceHud();
        const float a = row.turnDegrees * DEGREES_TO_RADIANS;
        auto along = [&](float distance, float across) {
            return Pixel(static_cast<int>(706 - std::sin(a) * distance + std::cos(a) * across),
                         static_cast<int>(94 + std::cos(a) * distance + std::sin(a) * across));
        };
        EXPECT_GT(along(80, 0).r, 200);   // on the needle
        EXPECT_LT(along(80, 20).r, 20);   // beside it
        EXPECT_LT(along(-30, 0).r, 20);   // behind the pivot
    }
}

TEST_F(HudDrawTest, TheGaugeFillsToTheReservesHeight) {
    struct Row {
        float nitro;
        int top;  // the fill's last row: 200 f less the gauge's 5 units down
    };
    const Row rows[] = {{100, 195}, {50, 95}, {25, 45}, {130, 195}, {0, -5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nitro);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gCars[0].nitro = row.nitro;
        DrawRaceHud();
        if (row.top > 2) {
            EXPECT_GT(Pixel(100, row.top - 2).r, 250);
        }
        EXPECT_EQ(Pixel(100, row.top + 2).r, 0);
        EXPECT_EQ(Pixel(175, 20).r, 0);  // 200 wide from x -30
        if (row.top > 2) {
            EXPECT_GT(Pixel(165, 20).r, 250);
        }
    }
}

// The fill shows the lower part of its picture, not the whole picture squeezed.
TEST_F(HudDrawTest, TheGaugeShowsTheLowerPartOfItsFillUnstretched) {
    // A fill picture red in its lower half and blue in its upper half.
    const unsigned char texels[2][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}};  // bottom row first
    gTgaTextures[10].glName = test_gl::TexelTexture(1, 2, texels[0]);
    gCars[0].nitro = 45.0f;
    DrawRaceHud();
    EXPECT_GT(Pixel(100, 80).r, 250);  // near the top of the fill: still the red lower half
    EXPECT_EQ(Pixel(100, 80).b, 0);
    gCars[0].nitro = 100.0f;
    glClear(GL_COLOR_BUFFER_BIT);
    DrawRaceHud();
    EXPECT_GT(Pixel(100, 150).b, 250);
}

TEST_F(HudDrawTest, TheHudRanksTheCars) {
    test_support::KeepGlobals<int, int, int, int> progress{gCars[0].progress, gCars[1].progress, gCars[2].progress,
                                                           gCars[3].progress};
    const int values[RACE_CAR_COUNT] = {1, 1, 2, 0};
    for (int i = 0; i < RACE_CAR_COUNT; ++i) gCars[i].progress = values[i];
    DrawRaceHud();
    EXPECT_EQ(gStandings[0].slot, 2);
    EXPECT_EQ(gStandings[1].slot, 1);
    EXPECT_EQ(gStandings[2].slot, 0);
    EXPECT_EQ(gStandings[3].slot, 3);
}

TEST_F(HudDrawTest, TheStartImageShowsAtHalfIntensityHalfWayThroughItsFadeIn) {
    gTextures[43] = SolidTexture(255, 255, 255);
    gTextures[44] = SolidTexture(0, 255, 0);
    gRaceStarting = true;
    gOverlayTimer = 6.5f;
    DrawStartCountdown();
    EXPECT_NEAR(Pixel(400, 300).r, 128, 2);
    EXPECT_NEAR(Pixel(280, 240).r, 128, 2);  // the start image is 256 wide from 272
    EXPECT_EQ(Pixel(270, 300).r, 0);
    EXPECT_FALSE(gRaceStarting);  // released in the same call
    EXPECT_FLOAT_EQ(gOverlayTimer, 6.51f);
    ExpectOverlayStateRestored();

    // Exactly at 4 s no image shows; the "1" fades in from 5 s.
    struct Row {
        float t;
        int green;
    };
    const Row rows[] = {{4.0f, 0}, {5.25f, 64}, {5.75f, 191}};
    for (const Row& row : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        gOverlayTimer = row.t;
        DrawStartCountdown();
        EXPECT_NEAR(Pixel(400, 300).g, row.green, 2) << row.t;
    }
}

TEST_F(HudDrawTest, TheCountdownStandsInSlowFramesAndEndsAfterTenSeconds) {
    struct Row {
        float step, before, after;
        bool starting;
    };
    const Row rows[] = {
        {9.5f, 2.0f, 2.0f, true},     // a frame of 95 ms or more leaves the timer
        {9.4f, 2.0f, 2.094f, true},
        {1.0f, 5.995f, 6.005f, false},  // past 6 s the cars go
        {2.0f, 9.99f, 0.0f, false},     // past 10 s the timer is back at 0
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        gRaceStarting = true;
        gFrameStep = row.step;
        gOverlayTimer = row.before;
        DrawStartCountdown();
        EXPECT_NEAR(gOverlayTimer, row.after, 1e-4f);
        EXPECT_EQ(gRaceStarting, row.starting);
    }
}

// --- The turn arrow ------------------------------------------------------------------------------

// The player's car 100 units before waypoint 1 and heading along the path into it, which runs along +x
// and then turns by the row's angle (positive to the left, toward -z).
class ArrowDrawTest : public HudDrawTest {
protected:
    void SetUp() override {
        HudDrawTest::SetUp();
        const neV3 none = neV3::Make(0, 0, 0);
        sim = neSimulator::CreateSimulator(neSimulatorSizeInfo(), nullptr, &none);
        ASSERT_NE(sim, nullptr);
        ASSERT_TRUE(gCars[0].CreateBody(sim, neV3::Make(-100, 0, 0)));
        gCars[0].body->SetVelocity(neV3::Make(10, 0, 0));
        gCars[0].nextWaypoint = 1;
        gCars[0].nitro = 0.0f;
        gDriftScore = 0.0f;  // no drift text; every text white and opaque
        gTextAlpha = 1.0f;
        gTextColor = 0;
    }
    void TearDown() override {
        neSimulator::DestroySimulator(sim);
        gCars[0].body = nullptr;
        HudDrawTest::TearDown();
    }
    static void Ring(float turn) {
        gWaypointCount = 4;
        gWaypoints[0] = {-100, 0, 0, 0, 0};
        gWaypoints[1] = {0, 0, 0, 0, 1};
        gWaypoints[2] = {100 * std::cos(turn), 0, -100 * std::sin(turn), 0, 2};
        gWaypoints[3] = {-50, 0, 80, 0, 3};
    }

    neSimulator* sim = nullptr;
    test_support::KeepGlobals<int, float, float, float, int> keepArrow{gCars[0].nextWaypoint, gMarkerPulse, gDriftScore,
                                                                       gTextAlpha, gTextColor};
};

// Each corner of the arrow's quad lies where its texture corner says: centred on (400, 495), turned
// counter-clockwise for a left turn, 82 units wide or throbbing with the pulse for a sharp turn.
TEST_F(ArrowDrawTest, TheArrowTurnsWithTheNextBendAroundItsPlace) {
    struct Row {
        float turn;
        float degrees, halfSize;
    };
    const Row rows[] = {
        {0.3f, 17.189f, 41.0f},
        {-0.5f, -28.648f, 41.0f},
        {1.0f, 57.296f, 47.98f},  // 40 + 8 sin(0.05 x 30)
        {2.0f, 90.0f, 47.98f},
    };
    gMarkerPulse = 30.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        Ring(row.turn);
        const auto polygons = test_gl::CapturePolygons([] { DrawRaceHud(); });
        const float a = row.degrees * DEGREES_TO_RADIANS;
        int corners = 0;
        for (const auto& polygon : polygons)
            for (const auto& v : polygon) {
                if (v.colour[3] > 0.99f) continue;  // the arrow is the one quad drawn with its fade as alpha
                ++corners;
                const float across = (2 * v.s - 1) * row.halfSize, up = (2 * v.t - 1) * row.halfSize;
                EXPECT_NEAR(v.x, 400 + std::cos(a) * across - std::sin(a) * up, 0.05f);
                EXPECT_NEAR(v.y, 495 + std::sin(a) * across + std::cos(a) * up, 0.05f);
                EXPECT_NEAR(v.colour[3], 0.666f, 1e-3f);  // 100 units before the waypoint
            }
        EXPECT_GE(corners, 4);
    }
}

// Only the arrow's texture lights the picture here; it adds its colour, weighed by the fade.
TEST_F(ArrowDrawTest, TheArrowAddsItsTextureOverThePicture) {
    // Black in its lower half, white in its upper half.
    const unsigned char texels[2][4] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    gTextures[27] = test_gl::TexelTexture(1, 2, texels[0]);
    gSceneTexture = SolidTexture(60, 60, 60);
    Ring(0.3f);
    DrawRaceHud();
    // Turned 17.2 degrees: 20 units up its axis from the centre, and 20 down.
    const Rgb upper = Pixel(394, 514), lower = Pixel(406, 476);
    // Colour (0.191, 0.475, 0, 0.666) x 255 x the alpha 0.666, added.
    EXPECT_NEAR(upper.r, 60 + 32, 2);
    EXPECT_NEAR(upper.g, 60 + 81, 2);
    EXPECT_NEAR(upper.b, 60, 2);
    EXPECT_NEAR(lower.r, 60, 2);
    EXPECT_NEAR(lower.g, 60, 2);
    ExpectOverlayStateRestored();

    gRaceStarting = true;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawRaceHud();
    EXPECT_NEAR(Pixel(394, 514).g, 60, 2);
}

// --- The marker ---------------------------------------------------------------------------------

class MarkerTest : public HudDrawTest {
protected:
    void SetUp() override {
        HudDrawTest::SetUp();
        gWaypointCount = 3;
        gWaypoints[0] = {10, 5, -40, 0, 0};
        gWaypoints[1] = {-12, 9, -60, 0, 1};
        gWaypoints[2] = {0, 0, 0, 0, 2};
        gCars[0].nextWaypoint = 1;
        gCameraEye = neV3::Make(0, 0, 0);
    }
    // The marker drawn with a straight view down -z at 4 pixels per unit, centred on the window.
    static std::vector<test_gl::FeedbackPolygon> CaptureFromFront() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-100, 100, -75, 75, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        return test_gl::CapturePolygons([] { DrawWaypointMarker(); });
    }

    test_support::KeepGlobals<int, neV3, float> keepMarker{gCars[0].nextWaypoint, gCameraEye, gMarkerPulse};
};

// The marker's quad is centred 4 units under the next waypoint.
TEST_F(MarkerTest, StandsUnderThePlayersNextWaypoint) {
    const auto polygons = CaptureFromFront();
    ASSERT_FALSE(polygons.empty());
    float x = 0, y = 0;
    int corners = 0;
    for (const auto& polygon : polygons)
        for (const auto& v : polygon) {
            x += v.x;
            y += v.y;
            ++corners;
        }
    // The quad may come as two triangles; its corners pair up around the centre either way.
    EXPECT_NEAR(x / corners, 400 - 12 * 4, 1.5f);
    EXPECT_NEAR(y / corners, 300 + (9 - 4) * 4, 1.5f);
    EXPECT_FLOAT_EQ(polygons[0][0].colour[0], 0.8f);
    EXPECT_FLOAT_EQ(polygons[0][0].colour[2], 0.0f);
}

TEST_F(MarkerTest, IsHiddenBeforeTheStartAfterTheFinishAndWithoutAWaypoint) {
    struct Row {
        const char* what;
        bool starting, finished;
        int next, count;
        bool drawn;
    };
    const Row rows[] = {
        {"racing", false, false, 1, 3, true},       {"starting", true, false, 1, 3, false},
        {"finished", false, true, 1, 3, false},     {"outside the ring", false, false, 3, 3, false},
        {"below the ring", false, false, -1, 3, false}, {"no waypoints", false, false, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        gRaceStarting = row.starting;
        gRaceFinished = row.finished;
        gCars[0].nextWaypoint = row.next;
        gWaypointCount = row.count;
        const float pulse = gMarkerPulse;
        const auto polygons = test_gl::CapturePolygons([] { DrawWaypointMarker(); });
        EXPECT_EQ(!polygons.empty(), row.drawn);
        EXPECT_FLOAT_EQ(gMarkerPulse, pulse + 1.5f);  // the pulse runs in every race frame
    }
}

// Seen square-on, the glow spans 2 x 22 units across and 2 x 18 up.
TEST_F(MarkerTest, IsTwentyTwoUnitsAcrossAndEighteenUpFromItsCentre) {
    gCameraEye = neV3::Make(-12, 5, 40);  // 100 in front of the marker's centre
    const auto polygons = CaptureFromFront();
    ASSERT_FALSE(polygons.empty());
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const auto& polygon : polygons)
        for (const auto& v : polygon) {
            left = std::fmin(left, v.x);
            right = std::fmax(right, v.x);
            bottom = std::fmin(bottom, v.y);
            top = std::fmax(top, v.y);
        }
    EXPECT_NEAR(left, 400 - 34 * 4, 0.5f);
    EXPECT_NEAR(right, 400 + 10 * 4, 0.5f);
    EXPECT_NEAR(bottom, 300 - 13 * 4, 0.5f);
    EXPECT_NEAR(top, 300 + 23 * 4, 0.5f);
}

TEST_F(MarkerTest, LeavesDepthWritesAndCullingOnAndBlendingOff) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    DrawWaypointMarker();
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.8f);  // the colour stays the marker's yellow
    EXPECT_FLOAT_EQ(colour[1], 0.8f);
    EXPECT_FLOAT_EQ(colour[2], 0.0f);
}

}  // namespace
