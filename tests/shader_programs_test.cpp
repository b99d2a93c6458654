// The generated GLSL programs drawn for real: lamps attenuate, the reflection follows RefInt, and
// the blur and HDR passes keep only the bright parts of a picture (they are added over the frame).
#include <gtest/gtest.h>

#include <vector>

#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/gl_extensions.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

const int W = 800, H = 600, POST = 512;

class ShaderProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearExtensionStringOverride();
        ResetGlExtensions();
        gDepthBits = 24;
        gScreenWidth = W;
        gScreenHeight = H;
        gPostTextureWidth = gPostTextureHeight = POST;
        ASSERT_TRUE(CreateRenderWindow("Vellrun", W, H, 32, false));
        glDisable(GL_FOG);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        Overlay(W, H);
    }
    void TearDown() override {
        gl::UseProgramObjectARB(0);
        DestroyRenderWindow();
        ResetPlatformMessages();
        gGameState = STATE_MAIN_MENU;
    }

    static void Overlay(int width, int height) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    static void Quad(float x0, float y0, float x1, float y1) {
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        glTexCoord2f(0, 0);
        glVertex3f(x0, y0, 0);
        glTexCoord2f(1, 0);
        glVertex3f(x1, y0, 0);
        glTexCoord2f(1, 1);
        glVertex3f(x1, y1, 0);
        glTexCoord2f(0, 1);
        glVertex3f(x0, y1, 0);
        glEnd();
    }

    // A grey frame of value 0.4 with one white square, copied into the scene texture.
    static void SceneWithOneBrightSquare() {
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.4f, 0.4f, 0.4f, 1);
        Quad(0, 0, W, H);
        glColor4f(1, 1, 1, 1);
        Quad(200, 200, 264, 264);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, gSceneTexture);
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, W, H, 0);
    }

    // One screen pass as the post-processing draws it: the source over the bottom-left square.
    static std::vector<unsigned char> Pass(GLuint source) {
        glClear(GL_COLOR_BUFFER_BIT);
        Overlay(W, H);
        glBindTexture(GL_TEXTURE_2D, source);
        Quad(0, 0, POST, POST);
        gl::UseProgramObjectARB(0);
        return test_gl::ReadPixels(0, 0, POST, POST);
    }

    static int Red(const std::vector<unsigned char>& pixels, int width, int x, int y) {
        return pixels[(static_cast<size_t>(y) * width + x) * 4];
    }

    test_support::BoxRecorder boxes;
};

// The white square lands at x 128..169, y 171..222 of the 512 square.
TEST_F(ShaderProgramTest, BlurKeepsTheGlowOfBrightPartsOnly) {
    SceneWithOneBrightSquare();
    for (int direction = 0; direction < 2; ++direction) {
        SCOPED_TRACE(direction);
        gl::UseProgramObjectARB(gBlurProgram);
        gl::Uniform1iARB(gBlurUniforms.decal, 0);
        gl::Uniform4fARB(gBlurUniforms.texOffset, 0.0039f, 0.0039f, direction == 0 ? 1.0f : 0.0f,
                         direction == 0 ? 0.0f : 1.0f);
        const auto out = Pass(gSceneTexture);
        EXPECT_LE(Red(out, POST, 400, 400), 2);  // the grey is not copied
        EXPECT_LE(Red(out, POST, 40, 40), 2);
        EXPECT_GE(Red(out, POST, 148, 196), 200);  // the bright square is
        // Just beyond the square along the blur direction there is glow, across it none.
        const int glowAlong = direction == 0 ? Red(out, POST, 172, 196) : Red(out, POST, 148, 225);
        const int glowAcross = direction == 0 ? Red(out, POST, 148, 226) : Red(out, POST, 173, 196);
        EXPECT_GT(glowAlong, 10);
        EXPECT_LE(glowAcross, 2);
    }
}

TEST_F(ShaderProgramTest, HdrPassKeepsHighlightsAndAddsTheBloom) {
    SceneWithOneBrightSquare();  // before unit 1 is textured, which would tint the fixed-function scene
    // A bloom picture that is bright on the right half only.
    std::vector<unsigned char> bloom(static_cast<size_t>(POST) * POST, 0);
    for (int y = 0; y < POST; ++y)
        for (int x = POST / 2; x < POST; ++x) bloom[static_cast<size_t>(y) * POST + x] = 255;
    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gBloomTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, POST, POST, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, bloom.data());
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);

    gl::UseProgramObjectARB(gHdrProgram);
    gl::Uniform1iARB(gHdrUniforms.decal, 0);
    gl::Uniform1iARB(gHdrUniforms.decal2, 1);
    gl::Uniform1fARB(gHdrUniforms.exposure, 0.14f);
    gl::Uniform1fARB(gHdrUniforms.gamma, 1.5f);
    const auto out = Pass(gSceneTexture);
    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);

    EXPECT_LE(Red(out, POST, 60, 400), 2);     // grey without bloom: nothing
    EXPECT_GE(Red(out, POST, 148, 196), 240);  // the white square stays bright
    // Grey under the bloom (0.4 + 0.14) is still below the highlights, but brighter than without it.
    EXPECT_LE(Red(out, POST, 400, 400), 40);
    EXPECT_GE(Red(out, POST, 400, 400), Red(out, POST, 60, 400));
}

// A flat white quad facing +z, lit in its own space, read back at its centre.
class ShaderLightProgramTest : public ShaderProgramTest {
protected:
    int LitCentre(float lampZ, float refInt) {
        glClear(GL_COLOR_BUFFER_BIT);
        gl::UseProgramObjectARB(gLightProgram);
        const LightUniforms& u = gLightUniforms;
        gl::Uniform1iARB(u.decal, 0);
        gl::Uniform1iARB(u.decal2, 1);
        const GLint positions[] = {u.lightPos, u.light2Pos, u.light3Pos, u.light4Pos};
        const GLint colours[] = {u.lightColor, u.light2Color, u.light3Color, u.light4Color};
        const GLint directions[] = {u.lightOri, u.light2Ori, u.light3Ori, u.light4Ori};
        const GLint focus[] = {u.lightFocus, u.light2Focus, u.light3Focus, u.light4Focus};
        for (int i = 0; i < 4; ++i) {
            gl::Uniform4fARB(positions[i], 0, -10000, 0, 1);  // parked
            gl::Uniform4fARB(colours[i], 1, 1, 1, 1);
            gl::Uniform3fARB(directions[i], 0, -1, 0);
            gl::Uniform1iARB(focus[i], 5);
        }
        gl::Uniform4fARB(u.lightPos, 400, 300, lampZ, 1);
        gl::Uniform3fARB(u.lightOri, 0, 0, -1);
        gl::Uniform4fARB(u.light5Pos, 600, 600, 0, 1);
        gl::Uniform4fARB(u.light5Color, 0, 0, 0, 1);
        gl::Uniform4fARB(u.ambientColor, 0.2f, 0.2f, 0.2f, 1);
        gl::Uniform4fARB(u.matAmbient, 0.5f, 0.5f, 0.5f, 1);
        gl::Uniform4fARB(u.matDiffuse, 1, 1, 1, 1);
        gl::Uniform4fARB(u.matSpecular, 0, 0, 0, 1);
        gl::Uniform4fARB(u.emissive, 0, 0, 0, 1);
        gl::Uniform1fARB(u.shininess, 0);
        gl::Uniform3fARB(u.cameraOri, 400, 300, 50);
        gl::Uniform1fARB(u.RefInt, refInt);
        glBindTexture(GL_TEXTURE_2D, gWhiteTexture);
        glColor4f(1, 1, 1, 1);
        Quad(300, 200, 500, 400);
        gl::UseProgramObjectARB(0);
        return Red(test_gl::ReadPixels(400, 300, 1, 1), 1, 0, 0);
    }

    // Fills the reflection texture with one grey level, 0 black to 255 white.
    void FillReflection(unsigned char level) {
        const std::vector<unsigned char> pixels(256 * 256 * 4, level);
        gl::ActiveTextureARB(GL_TEXTURE1_ARB);
        glBindTexture(GL_TEXTURE_2D, gReflectionTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    }
};

TEST_F(ShaderLightProgramTest, ALampNearbyLightsAndAFarOneFadesToAmbient) {
    FillReflection(0);
    const int near = LitCentre(6, 0);
    const int far = LitCentre(9000, 0);
    const int ambientOnly = 0.2 * 0.5 * 255;
    EXPECT_GT(near, 150);
    EXPECT_NEAR(far, ambientOnly, 4);
}

TEST_F(ShaderLightProgramTest, ReflectionIsWeightedByRefInt) {
    FillReflection(255);
    const int without = LitCentre(9000, 0);
    const int with = LitCentre(9000, 1);
    EXPECT_NEAR(without, static_cast<int>(0.2 * 0.5 * 255), 4);
    EXPECT_GT(with, without + 30);
}

}  // namespace
