// The garage scene with the real renderer and small fixture models: the selected car centred in front of
// the camera, its wheel track from its row of the car table, the swing and tilt of the view, the wheels'
// height, side and turn, the reflection on the body alone, the blurred copy in gPostTexture, the scene
// copy of the display mode's size and the state the scene leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/garage_scene.h"
#include "frontend/menu_screens.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "race/car_assets.h"
#include "tests/race_fixture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

using race_test::AddTriangle;
using test_support::VertexAt;

// An axis-aligned box of twelve triangles.
void AddBox(Ms3dModelData& data, float x0, float y0, float z0, float x1, float y1, float z1) {
    // Corners 0 to 3 go round the z0 side and 4 to 7 repeat them at z1, so adding 4 to an index
    // gives the same corner on the other side.
    const Ms3dVertex c[8] = {VertexAt(x0, y0, z0), VertexAt(x1, y0, z0), VertexAt(x1, y1, z0), VertexAt(x0, y1, z0),
                             VertexAt(x0, y0, z1), VertexAt(x1, y0, z1), VertexAt(x1, y1, z1), VertexAt(x0, y1, z1)};
    // Each row goes round its face's edge, which lets the loop cut it along the diagonal from its
    // first to its third corner. All six rows run clockwise seen from outside the box; a row in
    // the other order would make that face point the opposite way from the rest.
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    for (const auto& f : faces) {
        AddTriangle(data, c[f[0]], c[f[1]], c[f[2]]);
        AddTriangle(data, c[f[0]], c[f[2]], c[f[3]]);
    }
}

// Takes the model through a real file, so the loader is exercised too. The pictures named in the
// materials must already be written and the render window must exist, because the material
// textures are created here. The caller owns the result, and a failed load is reported without
// ending the test.
Ms3dModel* LoadFixture(const std::string& path, const Ms3dModelData& data) {
    race_test::WriteModel(path, data);
    Ms3dModel* model = new Ms3dModel();
    EXPECT_TRUE(model->Load(path.c_str()));
    model->CreateMaterialTextures();
    return model;
}

// Columns of the scene copy holding a colour, and where they start and end.
struct Span {
    // Both ends are inclusive, and -1 in first marks a colour that was not found. Columns 3 to 7
    // give a width of 5 and a centre of 5.0, while an empty span has width 0 but a meaningless
    // centre of -1.
    int first = -1, last = -1;
    int Width() const { return first < 0 ? 0 : last - first + 1; }
    float Centre() const { return 0.5f * static_cast<float>(first + last); }
};

class GarageSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.LinkGenerated("shaders");
        scratch.LinkGenerated("textures");
        scratch.LinkGenerated("effects");
        // Taken before the first change below, so that TearDown can put back what earlier tests
        // left.
        kept = {gResolutionIndex, gSelectedCar, gMenuClock, gGameState, gGarageModel, gLampCount};
        gResolutionIndex = 1;
        gDepthBits = 24;
        gPostTextureWidth = gPostTextureHeight = POST_TEXTURE_SIZE;
        gGameState = STATE_GARAGE;
        ASSERT_TRUE(CreateRenderWindow("Vellrun", 800, 600, 32, false));

        // One channel dominates in each picture, which is how Columns tells floor, paint and
        // wheels apart in the finished scene.
        race_test::WritePicture("base/garage/floor.bmp", 20, 40, 250);
        race_test::WritePicture("base/cars/1/paint.bmp", 250, 30, 20);
        race_test::WritePicture("base/cars/1/rim.bmp", 30, 250, 40);
        Ms3dModelData floor = race_test::GroundModel(0, -0.93f, 0, 20, 2, "");
        // The ground model comes with its own group and material; both are dropped so that the
        // floor picture's group is the only one.
        floor.groups.clear();
        floor.materials.clear();
        race_test::OneGroup(floor, "base/garage/floor.bmp");
        gGarageModel = LoadFixture("base/garage/garage.ms3d", floor);
        Ms3dModelData body;
        // The body is 4.4 long in x but only 1.8 deep in z, so a turn of the view visibly changes
        // its width.
        AddBox(body, -2.2f, -0.3f, -0.9f, 2.2f, 0.9f, 0.9f);
        race_test::OneGroup(body, "base/cars/1/paint.bmp");
        Ms3dModelData wheel;
        AddBox(wheel, -0.45f, -0.45f, 0.0f, 0.45f, 0.45f, 0.3f);
        race_test::OneGroup(wheel, "base/cars/1/rim.bmp");
        carBody = LoadFixture("base/cars/1/car.ms3d", body);
        carWheel = LoadFixture("base/cars/1/wheel.ms3d", wheel);
        // All entries share the same two models, so a difference between two cars' scenes can't
        // come from their shapes.
        for (CarModelPair& pair : gCarModels) pair = CarModelPair{carBody, carWheel};  // every car looks alike
        InitCarSpecs();

        // One lamp above the car, and the fixed light.
        gLampCount = 1;
        gLamps[0] = Lamp{{0.0f, 7.0f, 2.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, LAMP_FOCUS, 0.0f, 0.0f};
    }
    void TearDown() override {
        // The table only borrows the models. It is emptied first, and then each model is deleted
        // once, not once per entry, while the window and its GL context still exist.
        for (CarModelPair& pair : gCarModels) pair = CarModelPair{nullptr, nullptr};
        delete carBody;
        delete carWheel;
        delete gGarageModel;
        gl::UseProgramObjectARB(0);
        DestroyRenderWindow();
        ResetPlatformMessages();
        gResolutionIndex = kept.index;
        gSelectedCar = kept.car;
        gMenuClock = kept.clock;
        gGameState = kept.state;
        // The fixture's floor model was deleted above, so putting the kept pointer back also keeps
        // the global from dangling.
        gGarageModel = kept.garage;
        gLampCount = kept.lamps;
    }

    // One menu frame's scene, as the frame function sets it up; the copy read back, top row last.
    std::vector<unsigned char> Scene(int* width = nullptr, int* height = nullptr) {
        int w = 800, h = 600;
        ResolutionSize(gResolutionIndex, &w, &h);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        ResizeView(w, h);
        DrawGarageScene();
        glBindTexture(GL_TEXTURE_2D, gSceneTexture);
        GLint textureWidth = 0, textureHeight = 0;
        // The size is asked of the texture itself and not taken from w and h, since the display
        // mode test checks exactly this.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
        if (width) *width = textureWidth;
        if (height) *height = textureHeight;
        std::vector<unsigned char> pixels(static_cast<size_t>(textureWidth) * textureHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Columns uses these to index the pixels, so it must be given the copy from the latest
        // Scene call.
        sceneWidth = textureWidth;
        sceneHeight = textureHeight;
        return pixels;
    }

    const unsigned char* Pixel(const std::vector<unsigned char>& pixels, int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * sceneWidth + x) * 4];
    }
    // A channel clearly leads the other two: 0 red paint, 1 green wheels, 2 blue floor.
    static bool Leads(const unsigned char* p, int channel) {
        const int lead = p[channel], other = std::max(p[(channel + 1) % 3], p[(channel + 2) % 3]);
        return lead >= 24 && lead >= 2 * other;
    }
    // The columns where a channel clearly leads the other two.
    Span Columns(const std::vector<unsigned char>& pixels, int channel) const {
        Span span;
        for (int x = 0; x < sceneWidth; ++x)
            for (int y = 0; y < sceneHeight; ++y) {
                if (!Leads(Pixel(pixels, x, y), channel)) continue;
                if (span.first < 0) span.first = x;
                span.last = x;
                break;
            }
        return span;
    }

    // The rows, from the bottom, where a channel clearly leads the other two.
    Span Rows(const std::vector<unsigned char>& pixels, int channel) const {
        Span span;
        for (int y = 0; y < sceneHeight; ++y)
            for (int x = 0; x < sceneWidth; ++x)
                if (Leads(Pixel(pixels, x, y), channel)) {
                    if (span.first < 0) span.first = y;
                    span.last = y;
                    break;
                }
        return span;
    }
    // The mean of one channel over the pixels where another clearly leads.
    float MeanWhereLeads(const std::vector<unsigned char>& pixels, int leading, int channel) const {
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < sceneHeight; ++y)
            for (int x = 0; x < sceneWidth; ++x) {
                const unsigned char* p = Pixel(pixels, x, y);
                if (!Leads(p, leading)) continue;
                sum += p[channel];
                ++count;
            }
        return count ? static_cast<float>(sum / count) : 0.0f;
    }

    race_test::ScratchWorkingDir scratch{"garage_scene"};
    test_support::BoxRecorder boxes;
    test_support::KeepLamps keepLamps;
    test_support::KeepGlobals<neV3, neV3, int, int, int> keepViewer{gViewerPosition, gViewDirection, gDepthBits,
                                                                    gPostTextureWidth, gPostTextureHeight};
    Ms3dModel* carBody = nullptr;
    Ms3dModel* carWheel = nullptr;
    int sceneWidth = 0, sceneHeight = 0;
    struct {
        int index, car;
        float clock;
        GameState state;
        Ms3dModel* garage;
        int lamps;
    } kept{};
};

TEST_F(GarageSceneTest, TheSelectedCarStandsCentredInFrontOfTheCamera) {
    gMenuClock = 0.0f;
    gSelectedCar = 0;
    const std::vector<unsigned char> scene = Scene();
    const Span body = Columns(scene, 0), wheels = Columns(scene, 1), floor = Columns(scene, 2);
    ASSERT_GT(body.Width(), 100);
    EXPECT_NEAR(body.Centre(), 400.0f, 3.0f);
    // The span runs from the outer edge of one wheel to that of the other, gap included, so it
    // measures the wheelbase and not a single wheel.
    EXPECT_GT(wheels.Width(), body.Width() / 2);
    EXPECT_GT(floor.Width(), 700) << "the garage floor spreads under the car";
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The wheels stand where the selected car's axles put them: car 4's axles lie wider apart than car 0's
// (front 4.00 against 3.62, rear 4.18 against 4.30), so its front wheels move out and its rear ones in.
TEST_F(GarageSceneTest, AnotherCarBringsItsOwnWheelTrack) {
    gMenuClock = 0.0f;
    gSelectedCar = 0;
    const Span first = Columns(Scene(), 1);
    gSelectedCar = 4;
    const Span second = Columns(Scene(), 1);
    ASSERT_GT(first.Width(), 0);
    // The front axle moves by 0.38 and the rear by only 0.12, so the rear check below asks for a
    // smaller shift. The front of the car points to the right of the picture.
    EXPECT_GT(second.last, first.last + 8) << "front wheels further out";
    EXPECT_GT(second.first, first.first + 2) << "rear wheels further in";
}

TEST_F(GarageSceneTest, TheViewTurnsWithTheMenuClock) {
    gSelectedCar = 0;
    gMenuClock = 0.0f;
    const Span straight = Columns(Scene(), 0);
    gMenuClock = 157.08f;  // a quarter period of the turn: 60 degrees
    const Span turned = Columns(Scene(), 0);
    // Leaving perspective aside, the box at 60 degrees spans 4.4 * 0.5 + 1.8 * 0.866, about 3.76,
    // against 4.4 seen straight on.
    EXPECT_LT(turned.Width(), straight.Width() - 20) << "the long body seen at an angle looks shorter";
}

TEST_F(GarageSceneTest, TheSceneCopyHasTheDisplayModesSize) {
    struct Row {
        int index, width, height;
    };
    for (const Row& row : {Row{0, 640, 480}, Row{1, 800, 600}, Row{2, 1024, 768}}) {
        gResolutionIndex = row.index;
        int width = 0, height = 0;
        Scene(&width, &height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }
}

TEST_F(GarageSceneTest, LeavesNoProgramUnitZeroAndNoReflection) {
    GLint depthBefore = 0, depthAfter = 0, activeUnit = 0;
    glMatrixMode(GL_MODELVIEW);
    // A push without its pop would leave the stack one deeper each frame until it overflowed. The
    // glLoadIdentity in Scene replaces only the top matrix and does not change the depth.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    Scene();
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);
    auto getHandle = reinterpret_cast<PFNGLGETHANDLEARBPROC>(wglGetProcAddress("glGetHandleARB"));
    ASSERT_NE(getHandle, nullptr);
    EXPECT_EQ(getHandle(GL_PROGRAM_OBJECT_ARB), 0u);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    EXPECT_EQ(activeUnit, GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // glIsEnabled answers for the active unit alone, so unit one has to be selected for the
    // question, and unit zero is selected again afterwards.
    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    auto getUniform = reinterpret_cast<PFNGLGETUNIFORMFVARBPROC>(wglGetProcAddress("glGetUniformfvARB"));
    ASSERT_NE(getUniform, nullptr);
    // Starts at a value the check rejects, so a query that writes nothing can't pass as zero.
    float refInt = -1.0f;
    getUniform(gLightProgram, gLightUniforms.RefInt, &refInt);
    EXPECT_EQ(refInt, 0.0f);
    EXPECT_FLOAT_EQ(gViewerPosition.y, 0.5f);
    EXPECT_FLOAT_EQ(gViewerPosition.z, -10.5f);
    EXPECT_FLOAT_EQ(gViewDirection.z, -1.0f);
}


// At clock 0 the view looks down 10 degrees: the far edge of the floor stands at row 365 from the
// bottom (255 without the tilt) and the body's near lower edge at 206 (221). The right wheels' boxes,
// 0.9 high from y -0.93 at z 1..1.3, cover rows 134..229 (180..277 at height 0, 144..237 at side 0.7).
TEST_F(GarageSceneTest, TheViewLooksDownOnTheCarAndItsWheels) {
    gMenuClock = 0.0f;
    gSelectedCar = 0;
    const std::vector<unsigned char> scene = Scene();
    const Span body = Rows(scene, 0), wheels = Rows(scene, 1), floor = Rows(scene, 2);
    EXPECT_NEAR(floor.last, 365, 2);
    EXPECT_NEAR(body.first, 206, 2);
    EXPECT_NEAR(wheels.first, 134, 2);
    EXPECT_NEAR(wheels.last, 229, 2);
}

// The lights of the last wheel drawn, the front left, are carried into its space: 0.48 below the
// body, 1 to the left (z -1) and turned half a turn about x, the viewer (0, 0.5, -10.5) lies at
// (-1.669, -0.98, 9.5) from it (car 1's front axle puts the wheel at x 1.669).
TEST_F(GarageSceneTest, TheLeftWheelsFaceOutward) {
    gMenuClock = 0.0f;
    gSelectedCar = 0;
    Scene();
    const Vector3& viewer = gLocalLightVectors[LOCAL_CAMERA];
    EXPECT_NEAR(viewer.x, -1.669f, 1e-3f);
    EXPECT_NEAR(viewer.y, -0.98f, 1e-3f);
    EXPECT_NEAR(viewer.z, 9.5f, 1e-3f);
}

// The body shows the garage's reflection, the blue floor, and the wheels do not: in the second frame,
// whose reflection is lit by the lamp the first selected.
TEST_F(GarageSceneTest, OnlyTheBodyShowsTheReflection) {
    gMenuClock = 0.0f;
    gSelectedCar = 0;
    Scene();
    const std::vector<unsigned char> scene = Scene();
    EXPECT_GT(MeanWhereLeads(scene, 0, 2), 45.0f) << "the body's blue, 18 without the reflection";
    EXPECT_LT(MeanWhereLeads(scene, 1, 2), 50.0f) << "the wheels' blue, 70 with it";
}

// gPostTexture holds the scene's bright parts blurred across and then up and down: inside the front
// right wheel's right edge (scene column 616, post column 394) the green falls off toward the edge,
// and inside the body's upper red edge (scene row 283, post row 242) the red falls off toward it.
TEST_F(GarageSceneTest, ThePostTextureIsTheSceneBlurredBothWays) {
    gMenuClock = 0.0f;
    gSelectedCar = 0;
    Scene();
    Scene();
    glBindTexture(GL_TEXTURE_2D, gPostTexture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    ASSERT_EQ(width, 512);
    ASSERT_EQ(height, 512);
    std::vector<unsigned char> post(512 * 512 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, post.data());
    auto at = [&post](int x, int y, int channel) { return static_cast<int>(post[(y * 512 + x) * 4 + channel]); };
    EXPECT_GT(at(380, 154, 1), 120) << "the wheel, well inside";
    EXPECT_LT(at(391, 154, 1), at(380, 154, 1) / 2) << "blurred across";
    EXPECT_EQ(at(400, 154, 1), 0) << "the dark floor beside the wheel";
    EXPECT_GT(at(256, 228, 0), 200) << "the body, well inside";
    EXPECT_LT(at(256, 240, 0), at(256, 228, 0) * 3 / 4) << "blurred up and down";
    EXPECT_GT(at(256, 244, 0), 20) << "the glow reaches over the edge";
}

}  // namespace
