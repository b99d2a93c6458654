// Car drawing and the car-paint reflection with the real renderer and solid-colour fixture models:
// the mirrored view from the player's car in a race, the unmirrored garage, the paint reflection on
// the body only, and the state each drawer leaves.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/frame.h"
#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_screens.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/car_drawing.h"
#include "race/race_start.h"
#include "tests/race_fixture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

const int W = 800, H = 600;
const int R = REFLECTION_TEXTURE_SIZE;

GLuint SolidTexture(unsigned char r, unsigned char g, unsigned char b) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char texel[4] = {r, g, b, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return name;
}

// An upright quad x0..x1 by y0..y1 at depth z, facing +z, in one group whose material shows texture.
void AddQuad(Ms3dModelData& data, float x0, float x1, float y0, float y1, float z) {
    using test_support::VertexAt;
    race_test::AddTriangle(data, VertexAt(x0, y0, z), VertexAt(x1, y0, z), VertexAt(x1, y1, z));
    race_test::AddTriangle(data, VertexAt(x0, y0, z), VertexAt(x1, y1, z), VertexAt(x0, y1, z));
    for (size_t t = data.triangles.size() - 2; t < data.triangles.size(); ++t)
        for (auto& normal : data.triangles[t].normals) {
            normal[0] = normal[1] = 0.0f;
            normal[2] = 1.0f;
        }
    Ms3dMaterial material;
    material.name = "solid";
    data.materials.push_back(material);
    Ms3dGroup group;
    group.name = "quad";
    group.materialIndex = static_cast<int8_t>(data.materials.size() - 1);
    group.triangleIndices = {static_cast<uint16_t>(data.triangles.size() - 2),
                             static_cast<uint16_t>(data.triangles.size() - 1)};
    data.groups.push_back(group);
}

Ms3dModel* LoadModel(const Ms3dModelData& data, const std::vector<GLuint>& textures) {
    const std::vector<unsigned char> bytes = WriteMs3d(data);
    Ms3dModel* model = new Ms3dModel();
    EXPECT_TRUE(model->LoadFromMemory(bytes.data(), bytes.size()));
    for (size_t m = 0; m < textures.size() && static_cast<int>(m) < model->numMaterials; ++m)
        model->materials[m].texture = textures[m];
    return model;
}

// The lower half of the view ahead, split at x = 0 into a red left and a green right part, for a
// viewer at the origin looking along -z.
Ms3dModel* SplitWall(GLuint left, GLuint right) {
    Ms3dModelData data;
    AddQuad(data, -10, 0, -10, 0, -5);
    AddQuad(data, 0, 10, -10, 0, -5);
    return LoadModel(data, {left, right});
}

std::vector<unsigned char> TextureTexels(GLuint texture) {
    std::vector<unsigned char> texels(static_cast<size_t>(R) * R * 4, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

struct Rgb {
    int r, g, b;
};

Rgb TexelAt(const std::vector<unsigned char>& texels, int size, int x, int y) {
    const unsigned char* p = &texels[(static_cast<size_t>(y) * size + x) * 4];
    return {p[0], p[1], p[2]};
}

void ExpectColour(const Rgb& got, int r, int g, int b, const char* where) {
    EXPECT_NEAR(got.r, r, 8) << where;
    EXPECT_NEAR(got.g, g, 8) << where;
    EXPECT_NEAR(got.b, b, 8) << where;
}

class CarDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearExtensionStringOverride();
        ResetGlExtensions();
        gDepthBits = 24;
        gResolutionIndex = 1;
        gScreenWidth = W;
        gScreenHeight = H;
        gPostTextureWidth = gPostTextureHeight = POST_TEXTURE_SIZE;
        ASSERT_TRUE(CreateRenderWindow("Vellrun", W, H, 32, false));
        for (int i = 0; i < TEXTURE_COUNT; ++i) savedTextures[i] = gTextures[i];
        saved = {gGameState, gViewerPosition, gViewDirection, gMenuClock, gShaderLights};
        red = SolidTexture(255, 0, 0);
        green = SolidTexture(0, 255, 0);
        blue = SolidTexture(0, 0, 255);
        for (int i = 1; i <= 5; ++i) gTextures[i] = blue;  // the sky box
        gLampCount = 0;
        const neV3 none = neV3::Make(0, 0, 0);
        sim = neSimulator::CreateSimulator(neSimulatorSizeInfo(), nullptr, &none);
        ASSERT_NE(sim, nullptr);
        for (Car& car : gCars) car.body = nullptr;
        glDisable(GL_FOG);
    }
    void TearDown() override {
        gl::UseProgramObjectARB(0);
        neSimulator::DestroySimulator(sim);
        for (Car& car : gCars) car.body = nullptr;
        delete gTrackModel;
        gTrackModel = nullptr;
        delete gGarageModel;
        gGarageModel = nullptr;
        test_support::FreeCarModels();
        for (int i = 0; i < TEXTURE_COUNT; ++i) gTextures[i] = savedTextures[i];
        gGameState = saved.state;
        gViewerPosition = saved.viewer;
        gViewDirection = saved.direction;
        gMenuClock = saved.menuClock;
        gShaderLights = saved.lights;
        DestroyRenderWindow();
        ResetPlatformMessages();
    }

    // The Light program shows each surface's texture as it is: full emission, no lamps.
    void ShowTexturesUnlit() {
        const LightUniforms& u = gLightUniforms;
        gl::UseProgramObjectARB(gLightProgram);
        gl::Uniform4fARB(u.emissive, 1, 1, 1, 1);
        gl::Uniform4fARB(u.matDiffuse, 0, 0, 0, 1);
        gl::Uniform1fARB(u.RefInt, 0);
        gl::UseProgramObjectARB(0);
        glColor4f(1, 1, 1, 1);
    }

    // What RenderReflectionTexture must leave behind, whichever view it drew.
    void ExpectStateAfterReflection() {
        GLint program = -1, active = -1, bound = -1, viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), gReflectionTexture);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], W);
        EXPECT_EQ(viewport[3], H);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        float modelview[16], projection[16], expected[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        ResizeViewToDisplayMode();
        glGetFloatv(GL_PROJECTION_MATRIX, expected);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(modelview[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
            EXPECT_FLOAT_EQ(projection[i], expected[i]) << i;
        }
    }

    test_support::BoxRecorder boxes;
    GLuint savedTextures[TEXTURE_COUNT];
    struct Saved {
        GameState state;
        neV3 viewer, direction;
        float menuClock;
        ShaderLights lights;
    } saved{};
    GLuint red = 0, green = 0, blue = 0;
    neSimulator* sim = nullptr;
};

// From the player's car toward the viewer: the wall ahead, the sky above it, stored mirrored.
TEST_F(CarDrawingTest, ARaceReflectionIsTheMirroredViewFromThePlayersCarTowardTheViewer) {
    gGameState = STATE_RACE;
    ASSERT_TRUE(gCars[0].CreateBody(sim, neV3::Make(0, 0, 0)));
    gViewerPosition = neV3::Make(0, 0, -10);
    gTrackModel = SplitWall(red, green);
    ShowTexturesUnlit();

    RenderReflectionTexture(true);
    const std::vector<unsigned char> texels = TextureTexels(gReflectionTexture);
    ExpectColour(TexelAt(texels, R, 64, 64), 0, 255, 0, "lower left: the green right part, mirrored");
    ExpectColour(TexelAt(texels, R, 192, 64), 255, 0, 0, "lower right: the red left part, mirrored");
    ExpectColour(TexelAt(texels, R, 128, 200), 0, 0, 255, "above the wall: the sky box");
    ExpectStateAfterReflection();
}

// The garage from the origin, swung by the menu clock; no mirror, no track, no sky.
TEST_F(CarDrawingTest, AGarageReflectionIsTheUnmirroredGarageWithoutTrackOrSky) {
    gGameState = STATE_GARAGE;
    gViewerPosition = neV3::Make(0, 0, -10);
    gMenuClock = 0.0f;  // 10 degrees about x, none about y
    gGarageModel = SplitWall(red, green);
    Ms3dModelData everywhere;
    AddQuad(everywhere, -100, 100, -100, 100, -4);
    gTrackModel = LoadModel(everywhere, {blue});
    ShowTexturesUnlit();

    RenderReflectionTexture(false);
    const std::vector<unsigned char> texels = TextureTexels(gReflectionTexture);
    ExpectColour(TexelAt(texels, R, 64, 40), 255, 0, 0, "lower left: red");
    ExpectColour(TexelAt(texels, R, 192, 40), 0, 255, 0, "lower right: green");
    ExpectColour(TexelAt(texels, R, 128, 230), 0, 0, 0, "above the garage: nothing");
    ExpectStateAfterReflection();

    // The swing follows the menu clock: at 471 the garage has turned 60 degrees about y, and the
    // green part fills the view.
    gMenuClock = 471.0f;
    RenderReflectionTexture(false);
    const std::vector<unsigned char> swung = TextureTexels(gReflectionTexture);
    ExpectColour(TexelAt(swung, R, 64, 40), 0, 255, 0, "turned: green reaches the left");
}

// The reflection's surfaces are lit by an ambient of 0.2 whatever the frame set before: with the
// lamps dark, a white wall shows a fifth of white. A race's view also carries the lamp glows over
// the sky; the garage's has none.
TEST_F(CarDrawingTest, TheReflectionIsLitByAnAmbientOfAFifthAndARaceAddsTheLampGlows) {
    std::unique_ptr<Ms3dModel> lampModel(new Ms3dModel());  // the glows stand over gLamps, not its triangles
    test_support::KeepGlobals keep(gLamps[0], gLampCount, gCameraEye, gTrackLampModel);
    ASSERT_TRUE(gCars[0].CreateBody(sim, neV3::Make(0, 0, 0)));
    gViewerPosition = neV3::Make(0, 0, -10);
    gCameraEye = neV3::Make(0, 0, 0);
    gMenuClock = 0.0f;
    const GLuint white = SolidTexture(255, 255, 255);
    Ms3dModelData wall;
    AddQuad(wall, -10, 10, -10, 0, -5);  // the lower half of the view
    gTrackModel = LoadModel(wall, {white});
    gGarageModel = LoadModel(wall, {white});
    gTextures[LAMP_GLOW_TEXTURE] = white;
    gTrackLampModel = lampModel.get();
    gLampCount = 1;
    Lamp& lamp = gLamps[0];
    lamp.position[0] = 0.0f;  // above the wall, straight ahead: at texel (128, 168), mirrored or not
    lamp.position[1] = 2.5f;
    lamp.position[2] = -8.0f;
    lamp.colour[0] = 1.0f;
    lamp.colour[1] = lamp.colour[2] = 0.0f;

    const struct {
        bool race;
        Rgb aboveTheWall;
    } rows[] = {{true, {102, 0, 255}}, {false, {0, 0, 0}}};  // a glow of 0.4 red over the blue sky
    for (const auto& row : rows) {
        SCOPED_TRACE(row.race ? "race" : "garage");
        gGameState = row.race ? STATE_RACE : STATE_GARAGE;
        // The lamps dark and no emission: only the ambient lights, through a full material ambient.
        const LightUniforms& u = gLightUniforms;
        gl::UseProgramObjectARB(gLightProgram);
        gl::Uniform4fARB(u.ambientColor, 0.9f, 0.9f, 0.9f, 1);
        gl::Uniform4fARB(u.matAmbient, 1, 1, 1, 1);
        gl::Uniform4fARB(u.matDiffuse, 0, 0, 0, 1);
        gl::Uniform4fARB(u.matSpecular, 0, 0, 0, 1);
        gl::Uniform4fARB(u.emissive, 0, 0, 0, 1);
        gl::Uniform1fARB(u.RefInt, 0);
        gl::UseProgramObjectARB(0);
        glColor4f(1, 1, 1, 1);

        RenderReflectionTexture(row.race);
        const std::vector<unsigned char> texels = TextureTexels(gReflectionTexture);
        ExpectColour(TexelAt(texels, R, 128, 40), 51, 51, 51, "the wall");
        ExpectColour(TexelAt(texels, R, 128, 168), row.aboveTheWall.r, row.aboveTheWall.g, row.aboveTheWall.b,
                     "above the wall");
        EXPECT_EQ(test_gl::UniformFloats(gLightProgram, u.ambientColor, 4), (std::vector<float>{0.2f, 0.2f, 0.2f, 1}));
    }
    glDeleteTextures(1, &white);
}

// The car seen from its right side, the body above the wheels. With the lamps dark, only the
// reflection lights anything: the body shows it, the wheels and a surface drawn afterwards do not.
TEST_F(CarDrawingTest, OnlyTheBodyShowsThePaintReflectionAndTheWheelsStandOnTheirAxles) {
    gGameState = STATE_RACE;
    InitCarSpecs();
    ASSERT_TRUE(gCars[0].CreateBody(sim, neV3::Make(0, 0, 0)));
    gCars[0].model = 0;
    gCars[0].steer = 0.0f;
    for (int k = 0; k < WHEEL_COUNT; ++k) {
        gCars[0].wheelLift[k] = 0.8f;
        gCars[0].wheelSpin[k] = 0.0f;
    }
    Ms3dModelData body, wheel;
    AddQuad(body, -3, 3, 0.5f, 1.5f, 0);
    AddQuad(wheel, -0.3f, 0.3f, -0.3f, 0.3f, 0);
    gCarModels[0].body = LoadModel(body, {});
    gCarModels[0].wheel = LoadModel(wheel, {});
    glBindTexture(GL_TEXTURE_2D, gReflectionTexture);
    std::vector<unsigned char> white(static_cast<size_t>(R) * R * 4, 255);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, R, R, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());

    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -3, 3, 1, 100);  // 100 pixels per unit, y from -2.5 to 3.5 around the look point
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0.5, 20, 0, 0.5, 0, 0, 1, 0);
    float entry[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, entry);
    glClearColor(0, 0, 0.5f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(0.3f, 0.3f, 0.3f, 0.3f);

    gl::UseProgramObjectARB(gLightProgram);
    const LightUniforms& u = gLightUniforms;
    for (GLint colour : {u.lightColor, u.light2Color, u.light3Color, u.light4Color, u.light5Color})
        gl::Uniform4fARB(colour, 0, 0, 0, 1);
    gl::Uniform4fARB(u.ambientColor, 0, 0, 0, 1);
    gl::Uniform4fARB(u.emissive, 0, 0, 0, 1);
    DrawCars();

    // State: unit 0 active and textured, unit 1 off, RefInt 0, white, the camera's matrix.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(test_gl::UniformFloats(gLightProgram, u.RefInt, 1)[0], 0.0f);
    float colour[4], modelview[16];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1, 1, 1, 1}));
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_EQ(std::vector<float>(modelview, modelview + 16), std::vector<float>(entry, entry + 16));

    // A surface drawn after the cars through the same program, beside them.
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex3f(-3.9f, 2.6f, 0);
    glVertex3f(-3.0f, 2.6f, 0);
    glVertex3f(-3.0f, 3.4f, 0);
    glVertex3f(-3.9f, 3.4f, 0);
    glEnd();
    gl::UseProgramObjectARB(0);

    const std::vector<unsigned char> pixels = test_gl::ReadPixels(0, 0, W, H);
    auto at = [&](float x, float y) {
        const int px = static_cast<int>(400 + 100 * x), py = static_cast<int>(300 + 100 * (y - 0.5f));
        return TexelAt(pixels, W, px, py);
    };
    const Rgb paint = at(0, 1.6f);  // the body quad, 0.5..1.5 in the model, stands 0.15 higher
    EXPECT_GT(paint.r, 20);
    EXPECT_NEAR(paint.r, paint.b, 2);
    ExpectColour(at(0, 0.58f), 0, 0, 128, "under the raised body");
    // Wheels: centre 0.45 - 0.8 = -0.35, front at x 1.669, rear at -1.983; dark where drawn.
    ExpectColour(at(1.669f, -0.35f), 0, 0, 0, "front wheel");
    ExpectColour(at(-1.983f, -0.35f), 0, 0, 0, "rear wheel");
    ExpectColour(at(0.0f, -0.35f), 0, 0, 128, "between the wheels: the background");
    ExpectColour(at(-3.45f, 3.0f), 0, 0, 0, "a surface drawn after the cars");
}

}  // namespace
