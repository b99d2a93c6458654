// Lamp lighting with the real renderer: the uniforms the selection and the upload set, a turned
// object lit exactly as the same surface drawn in world space, and what start-up leaves for the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_screens.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/particles.h"
#include "graphics/renderer.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

// Creates a real render window for each test, drives the lamp code through its global state, and
// checks the outcome by reading uniforms, textures and pixels back from GL. The base fixture
// prepares and restores the shared globals; the derived one adds a top-down view and a drawing
// routine. Lighting runs in a fixed order: bind the light program, select the lamps, put the model
// matrix in gInverseMatrix, transform the lights into object space, upload the vectors, then draw.
// The last test compares frames of one world-space surface drawn through different model matrices.
const int W = 800, H = 600;

class LampRendererTest : public ::testing::Test {
protected:
    // The screen and post-texture sizes and the zeroed menu clock are set before the window is
    // made, because creating it runs the start-up work that the first test inspects.
    void SetUp() override {
        ClearExtensionStringOverride();
        ResetGlExtensions();
        gDepthBits = 24;
        gScreenWidth = W;
        gScreenHeight = H;
        gPostTextureWidth = gPostTextureHeight = POST_TEXTURE_SIZE;
        gMenuClock = 0.0f;
        ASSERT_TRUE(CreateRenderWindow("Vellrun", W, H, 32, false));
        savedLights = gShaderLights;
        savedViewer = gViewerPosition;
        savedDirection = gViewDirection;
        // wglGetProcAddress needs a current GL context, so these lookups have to follow window
        // creation.
        getUniformf = reinterpret_cast<PFNGLGETUNIFORMFVARBPROC>(wglGetProcAddress("glGetUniformfvARB"));
        getUniformi = reinterpret_cast<PFNGLGETUNIFORMIVARBPROC>(wglGetProcAddress("glGetUniformivARB"));
        ASSERT_TRUE(getUniformf && getUniformi);
    }
    // The program is unbound while the context still exists. The globals outlive the window, so
    // they are put back here to stop one test's lamps, viewer or game state leaking into the next.
    void TearDown() override {
        gl::UseProgramObjectARB(0);
        DestroyRenderWindow();
        ResetPlatformMessages();
        gGameState = STATE_MAIN_MENU;
        gShaderLights = savedLights;
        gViewerPosition = savedViewer;
        gViewDirection = savedDirection;
        gLampCount = 0;
    }

    // GL writes as many components as the uniform has, whatever count says, so the buffer has room
    // for four and is trimmed afterwards. A read that fails writes nothing and leaves -99, which
    // no expected value matches.
    std::vector<float> Floats(GLint location, int count) {
        std::vector<float> v(4, -99.0f);
        getUniformf(gLightProgram, location, v.data());
        v.resize(static_cast<size_t>(count));
        return v;
    }
    int Int(GLint location) {
        GLint v = -99;
        getUniformi(gLightProgram, location, &v);
        return v;
    }

    // Builds a lamp pointing straight down: everything starts at zero, so setting y to -1 gives
    // the direction (0, -1, 0).
    static Lamp MakeLamp(float x, float y, float z, float r, float g, float b) {
        Lamp lamp = {};
        lamp.position[0] = x;
        lamp.position[1] = y;
        lamp.position[2] = z;
        lamp.colour[0] = r;
        lamp.colour[1] = g;
        lamp.colour[2] = b;
        lamp.direction[1] = -1.0f;
        lamp.focus = LAMP_FOCUS;
        return lamp;
    }

    test_support::BoxRecorder boxes;
    ShaderLights savedLights;
    neV3 savedViewer, savedDirection;
    PFNGLGETUNIFORMFVARBPROC getUniformf = nullptr;
    PFNGLGETUNIFORMIVARBPROC getUniformi = nullptr;
};

TEST_F(LampRendererTest, StartUpLoadsTheCarEmittersStartsTheMenuClockAndBlackTargets) {
    // SetUp zeroed the clock just before creating the window, so 40 is the value start-up left.
    EXPECT_EQ(gMenuClock, 40.0f);
    struct Row {
        const ParticleEmitter* emitters;
        int particles, blendMode;
    };
    const Row rows[] = {{gExhaustFireEmitters, 24, 1}, {gExhaustSmokeEmitters, 40, 0}, {gDustEmitters, 30, 0}};
    for (const Row& row : rows)
        for (int slot = 0; slot < CAR_EFFECT_SLOTS; ++slot) {
            EXPECT_EQ(row.emitters[slot].particleCount, row.particles) << slot;
            EXPECT_EQ(row.emitters[slot].blendMode, row.blendMode) << slot;
            EXPECT_TRUE(row.emitters[slot].emitting);
        }
    // Nothing undefined in the render targets before the first frame copies into them.
    for (GLuint target : {gSceneTexture, gPostTexture, gBloomTexture, gReflectionTexture}) {
        glBindTexture(GL_TEXTURE_2D, target);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        // The 0xCD fill makes a readback that writes nothing show up as lit bytes instead of
        // passing as black. All four channels are counted, so alpha must be zero too.
        std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4, 0xCD);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        size_t lit = 0;
        for (unsigned char t : texels) lit += t != 0;
        EXPECT_EQ(lit, 0u) << "render target " << target;
    }
}

TEST_F(LampRendererTest, SelectionAndUploadSetTheLightProgramsUniforms) {
    gGameState = STATE_RACE;
    gViewerPosition.Set(0.0f, 5.0f, 0.0f);
    gViewDirection.Set(1.0f, 0.0f, 0.0f);
    gLampCount = 2;
    // The farther lamp is stored first, at x = 30 against x = 10 with the viewer at x = 0, so
    // array order alone would give the wrong result.
    gLamps[0] = MakeLamp(30, 8, 0, 0.9f, 0.6f, 0.3f);
    gLamps[1] = MakeLamp(10, 8, 0, 0.1f, 0.2f, 0.7f);
    gShaderLights.colours[2][0] = 0.45f;  // a parked slot keeps its colour
    gShaderLights.focus[2] = 3;
    // Uniform calls write to the program in use, so it is bound before the selection sets any.
    gl::UseProgramObjectARB(gLightProgram);
    const LightUniforms& u = gLightUniforms;
    SelectNearestLamps();
    EXPECT_EQ(Int(u.decal), 0);
    EXPECT_EQ(Int(u.decal2), 1);
    EXPECT_EQ(Floats(u.lightColor, 4), (std::vector<float>{0.1f, 0.2f, 0.7f, 1}));  // the nearer lamp first
    EXPECT_EQ(Floats(u.light2Color, 4), (std::vector<float>{0.9f, 0.6f, 0.3f, 1}));
    EXPECT_EQ(Floats(u.light3Color, 1)[0], 0.45f);
    EXPECT_EQ(Floats(u.light5Color, 4), (std::vector<float>{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(Int(u.lightFocus), LAMP_FOCUS);
    EXPECT_EQ(Int(u.light2Focus), LAMP_FOCUS);
    EXPECT_EQ(Int(u.light3Focus), 3);

    // An object moved by (10, 0, 0): its lights and the viewer in its space.
    Matrix4 model;
    model.SetTranslation(Vector3(10, 0, 0));
    // gInverseMatrix is handed the plain model matrix. The positions expected below have the move
    // taken away, so the inversion belongs to the transform step.
    std::memcpy(gInverseMatrix, model.m, sizeof gInverseMatrix);
    TransformLightsToObjectSpace();
    UploadLightVectors();
    // The nearer lamp at world x = 10 lands on 0 and the other goes from 30 to 20. Exact
    // comparison works because these whole numbers are represented exactly in floats.
    EXPECT_EQ(Floats(u.lightPos, 4), (std::vector<float>{0, 8, 0, 1}));
    EXPECT_EQ(Floats(u.light2Pos, 4), (std::vector<float>{20, 8, 0, 1}));
    EXPECT_EQ(Floats(u.light3Pos, 4), (std::vector<float>{-10, -10000, 0, 1}));
    EXPECT_EQ(Floats(u.light4Pos, 4), (std::vector<float>{-10, -10000, 0, 1}));
    EXPECT_EQ(Floats(u.light5Pos, 4), (std::vector<float>{590, 600, 0, 1}));
    // Directions ignore the move and stay (0, -1, 0).
    EXPECT_EQ(Floats(u.lightOri, 3), (std::vector<float>{0, -1, 0}));
    EXPECT_EQ(Floats(u.light2Ori, 3), (std::vector<float>{0, -1, 0}));
    // Despite its name, cameraOri receives the viewer's position: (0, 5, 0) less the move is (-10,
    // 5, 0).
    EXPECT_EQ(Floats(u.cameraOri, 3), (std::vector<float>{-10, 5, 0}));
}

// A white square seen from above, under a lamp off its centre, drawn by the per-object protocol.
class LitSquare : public LampRendererTest {
protected:
    void SetUp() override {
        LampRendererTest::SetUp();
        glDisable(GL_FOG);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // 80 by 60 world units over 800 by 600 pixels gives 10 pixels per unit on both axes.
        glOrtho(-40, 40, -30, 30, 1, 500);
        glMatrixMode(GL_MODELVIEW);
        gGameState = STATE_RACE;
        // This matches the eye point given to gluLookAt in Draw, so the lighting and the picture
        // share one viewer.
        gViewerPosition.Set(0.0f, 100.0f, 0.0f);
        gViewDirection.Set(0.0f, -1.0f, 0.0f);
        gLampCount = 1;
        gLamps[0] = MakeLamp(9, 14, 4, 1, 1, 1);
    }

    // Draws the square of world corners (x0..x1, 0, z0..z1) through a model matrix of a move and
    // a turn about y, and reads a grid of the frame.
    std::vector<int> Draw(float moveX, float moveZ, float degrees) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        // With -z as up, world x runs right and z runs down the screen. The lamp at (9, 14, 4) is
        // therefore above the pixel 490 across and 260 up.
        gluLookAt(0, 100, 0, 0, 0, 0, 0, 0, -1);
        gl::UseProgramObjectARB(gLightProgram);
        SelectNearestLamps();
        const LightUniforms& u = gLightUniforms;
        gl::Uniform4fARB(u.ambientColor, 0.2f, 0.2f, 0.2f, 1);
        gl::Uniform4fARB(u.matAmbient, 0.5f, 0.5f, 0.5f, 1);
        gl::Uniform4fARB(u.matDiffuse, 1, 1, 1, 1);
        // Black specular and emissive colours leave the ambient and diffuse terms to compare.
        gl::Uniform4fARB(u.matSpecular, 0, 0, 0, 1);
        gl::Uniform4fARB(u.emissive, 0, 0, 0, 1);
        gl::Uniform1fARB(u.shininess, 0);
        gl::Uniform1fARB(u.RefInt, 0);

        // The view is pushed aside so that the matrix read back holds the model transform alone.
        // The lamps are in world space, and a view left in it would shift them.
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(moveX, 0, moveZ);
        glRotatef(degrees, 0, 1, 0);
        glGetFloatv(GL_MODELVIEW_MATRIX, gInverseMatrix);
        TransformLightsToObjectSpace();
        glPopMatrix();
        UploadLightVectors();

        // The corners in the object's own space, so that they land on the same world square.
        Matrix4 model;
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(moveX, 0, moveZ);
        glRotatef(degrees, 0, 1, 0);
        glGetFloatv(GL_MODELVIEW_MATRIX, model.m);
        glPopMatrix();
        // Inverted in place, so from here model takes world points to object space. For a move of
        // (7, -3) without a turn, corner (-30, -25) becomes (-37, -22), and the drawing matrix
        // brings it back.
        InvertMatrix4To(model.m, model.m);
        glPushMatrix();
        glTranslatef(moveX, 0, moveZ);
        glRotatef(degrees, 0, 1, 0);
        glBindTexture(GL_TEXTURE_2D, gWhiteTexture);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        const float world[4][2] = {{-30, -25}, {30, -25}, {30, 25}, {-30, 25}};
        const Vector3 normal = model.TransformDirection(0, 1, 0);
        for (const auto& corner : world) {
            const Vector3 local = model.TransformPoint(corner[0], 0, corner[1]);
            glNormal3f(normal.x, normal.y, normal.z);
            glTexCoord2f(0, 0);
            glVertex3f(local.x, local.y, local.z);
        }
        glEnd();
        glPopMatrix();
        gl::UseProgramObjectARB(0);

        std::vector<int> grid;
        const std::vector<unsigned char> pixels = test_gl::ReadPixels(0, 0, W, H);
        // Samples 7 columns by 5 rows, 120 pixels apart. Red alone is enough, since the lamp and
        // materials are grey or white.
        for (int y = 60; y < H; y += 120)
            for (int x = 60; x < W; x += 120) grid.push_back(pixels[(static_cast<size_t>(y) * W + x) * 4]);
        return grid;
    }
};

TEST_F(LitSquare, ATurnedAndMovedObjectIsLitAsTheSameSurfaceInTheWorld) {
    const std::vector<int> world = Draw(0, 0, 0);
    // The lamp shows: bright under it, falling off toward the square's far corner.
    int brightest = 0, darkest = 255;
    for (int v : world) {
        brightest = std::max(brightest, v);
        darkest = std::min(darkest, v);
    }
    EXPECT_GT(brightest, darkest + 60);
    struct Row {
        float moveX, moveZ, degrees;
    };
    // Covers a move alone, a turn alone, both together, and an angle that is no multiple of 90, so
    // an error in either part or in their order shows up.
    const Row rows[] = {{7, -3, 0}, {0, 0, 90}, {7, -3, 90}, {-4, 6, 211}};
    for (const Row& row : rows) {
        const std::vector<int> moved = Draw(row.moveX, row.moveZ, row.degrees);
        ASSERT_EQ(moved.size(), world.size());
        // The 3 levels of slack out of 255 absorb rounding, as the object-space sums take
        // different float paths to the same result.
        for (size_t i = 0; i < world.size(); ++i)
            EXPECT_NEAR(moved[i], world[i], 3) << "turned " << row.degrees << " moved " << row.moveX << "," << row.moveZ
                                               << " at point " << i;
    }
}

}  // namespace
