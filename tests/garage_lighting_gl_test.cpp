// The generated garage behind the menus, drawn for real and read back: the selected car's bonnet shows
// its paint and its reflection on every screen, not a flat blown-out white.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/frame.h"
#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_slide.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "race/car_assets.h"
#include "tests/race_fixture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

class GarageLightingTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"shaders", "textures", "effects", "garage", "cars"}) scratch.LinkGenerated(folder);
        gResolutionIndex = 1;
        gPostTextureWidth = gPostTextureHeight = POST_TEXTURE_SIZE;
        ASSERT_TRUE(CreateRenderWindow("Vellrun", 800, 600, 32, false));
        ASSERT_EQ(LoadBmpTextures(), 1);
        LoadCarModels();
        InitCarSpecs();
        gGarageModel = new Ms3dModel();
        ASSERT_TRUE(gGarageModel->Load("base/garage/garage.ms3d"));
        gGarageModel->CreateMaterialTextures();
        gGarageLampModel = new Ms3dModel();
        ASSERT_TRUE(gGarageLampModel->Load("base/garage/light.ms3d"));
        gGarageLampModel->BuildFlatTriangles();
        gGarageLampModel->BuildLamps();
        for (float* slides : {gTopButtonSlide, gBottomButtonSlide, gLeftButtonSlide, gRightButtonSlide})
            std::fill(slides, slides + MENU_SLIDE_ENTRIES, 0.0f);
        gFrameStep = 0.0f;
    }
    void TearDown() override {
        test_support::FreeCarModels();
        test_support::FreeGarageModels();
        for (GLuint& name : gTextures) name = 0;
        gl::UseProgramObjectARB(0);
        DestroyRenderWindow();
        ResetPlatformMessages();
    }

    // The frame the player sees at this menu clock; the second one, whose reflection is lit by the
    // garage lamps the first selected.
    static std::vector<unsigned char> MenuFrame(float clock) {
        for (int frame = 0; frame < 2; ++frame) {
            gMenuClock = clock;
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glLoadIdentity();
            ResizeView(800, 600);
            DrawMenu();
        }
        return test_gl::ReadPixels(0, 0, 800, 600);
    }

    race_test::ScratchWorkingDir scratch{"garage_lighting"};
    test_support::BoxRecorder boxes;
    test_support::KeepGlobals<int, int, float, GameState, float, neV3, neV3, int, int, float, float, float> keep{
        gResolutionIndex, gSelectedCar, gMenuClock,    gGameState, gFrameStep, gViewerPosition, gViewDirection,
        gMenuCursorX,     gMenuCursorY, gCarPower,     gCarSpeed,  gCarSuspension};
    test_support::KeepLamps keepLamps;
};

// Window points of the bonnet: the centres of the body's upward faces ahead of the windscreen, seen
// through the garage view at this menu clock.
std::vector<std::pair<int, int>> BonnetPoints(const MeshModel& body, float clock) {
    GLdouble projection[16], modelview[16];
    GLint viewport[4];
    ResizeView(800, 600);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, -0.5f, -10.5f);
    glRotatef(10.0f + 5.0f * std::sin(0.017f * clock), 1.0f, 0.0f, 0.0f);
    glRotatef(-60.0f * std::sin(0.01f * clock), 0.0f, 1.0f, 0.0f);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glPopMatrix();
    std::vector<std::pair<int, int>> points;
    for (int t = 0; t < body.numTriangles; ++t) {
        const ModelTriangle& triangle = body.triangles[t];
        float centre[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 3; ++a) centre[a] += body.vertices[triangle.vertexIndices[c]].position[a] / 3.0f;
        if (triangle.normals[0][1] < 0.9f || centre[0] < 1.0f) continue;
        GLdouble x, y, z;
        gluProject(centre[0], centre[1], centre[2], modelview, projection, viewport, &x, &y, &z);
        points.emplace_back(static_cast<int>(x), static_cast<int>(y));
    }
    return points;
}

// The red paint of car 1 under the garage lamps, as each screen shows it at four points of the view's
// swing: no bonnet pixel clipped, and red well ahead of green, so the paint reads as paint.
TEST_F(GarageLightingTest, TheBonnetShowsItsPaintOnEveryScreen) {
    gSelectedCar = 0;
    for (GameState state : {STATE_MAIN_MENU, STATE_GARAGE, STATE_TUNING, STATE_OPTIONS})
        for (float clock : {40.0f, 120.0f, 200.0f, 280.0f}) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", clock " << clock);
            gGameState = state;
            const std::vector<unsigned char> frame = MenuFrame(clock);
            int clipped = 0;
            float red = 0.0f, green = 0.0f;
            const std::vector<std::pair<int, int>> points = BonnetPoints(*gCarModels[0].body, clock);
            ASSERT_GT(points.size(), 20u);
            for (const std::pair<int, int>& point : points) {
                const unsigned char* pixel = &frame[(static_cast<size_t>(point.second) * 800 + point.first) * 4];
                if (std::max({pixel[0], pixel[1], pixel[2]}) >= 250) ++clipped;
                red += pixel[0];
                green += pixel[1];
            }
            EXPECT_EQ(clipped, 0);
            EXPECT_GT(red, 1.6f * green);
        }
}

}  // namespace
