// The frame that ends the loading phase, in a real OpenGL context on the generated data: nothing is
// loaded before it, and it leaves the 51 BMP textures loaded at the sizes of their files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "app/frame.h"
#include "audio/music.h"
#include "graphics/texture.h"
#include "platform/bmp_image.h"
#include "platform/platform_hooks.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

// The time the frame driver sees through TestClock. It moves only where the test adds to it, so
// the length of the loading phase in frames does not depend on the machine.
uint64_t gNanoseconds = 0;
uint64_t TestClock() { return gNanoseconds; }

int LoadedBmpTextures() {
    int loaded = 0;
    // glGenTextures only reserves a name; glIsTexture turns true once the name has been bound, so
    // a reserved but unused name counts as not loaded.
    for (GLuint name : gTextures) loaded += (name != 0 && glIsTexture(name)) ? 1 : 0;
    return loaded;
}

TEST(LoadingFrame, LoadsTheBitmapTexturesInTheFirstFramePastEightSeconds) {
    test_support::WorkingDirectory inBuild(std::filesystem::path(VELLRUN_BASE_DIR).parent_path());
    test_support::KeepGlobals<float, bool> keepMusic(gMusicFade, gMenuMusicRestartPending);
    test_gl::Context context;
    ASSERT_TRUE(context.Create(800, 600));
    ASSERT_EQ(LoadStartupTextures(), 1);
    const ClockSource oldClock = SetClockSource(TestClock);
    gNanoseconds = 5'000'000'000ull;
    ResetFrameDriver();
    StartFrameTimer();
    for (GLuint& name : gTextures) name = 0;

    int frames = 0;
    // Each frame adds 10.02 ms, so 2000 frames are 20.04 s: the cap turns a phase that never ends
    // into a failure below instead of a hang.
    while (gLoadingPhase && frames < 2000) {
        EXPECT_EQ(LoadedBmpTextures(), 0) << "loaded before the end of the loading phase, frame " << frames;
        if (LoadedBmpTextures() != 0) break;
        gNanoseconds += 10'020'000ull;
        RunFrame();
        ++frames;
    }
    // Put back before the assertion, because a failed ASSERT returns from the test at once and
    // would leave the stopped clock in place.
    SetClockSource(oldClock);
    ASSERT_FALSE(gLoadingPhase);
    EXPECT_GT(gLoadingProgress, LOADING_START_SECONDS);

    EXPECT_EQ(LoadedBmpTextures(), TEXTURE_COUNT);
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "base/textures/tex%02d.bmp", i);
        const std::vector<unsigned char> bytes = test_support::ReadBytes(file);
        AUX_RGBImageRec* image = DecodeBmpImage(bytes.data(), bytes.size());
        ASSERT_NE(image, nullptr) << file;
        GLint width = 0, height = 0;
        glBindTexture(GL_TEXTURE_2D, gTextures[i]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, image->sizeX) << file;
        EXPECT_EQ(height, image->sizeY) << file;
        FreeBmpImage(image);
    }

    // The names belong to this context, so they are deleted while it still exists and then zeroed,
    // or later tests would find names that mean nothing in their own context.
    glDeleteTextures(TEXTURE_COUNT, gTextures);
    glDeleteTextures(STARTUP_TEXTURE_COUNT, gStartupTextures);
    for (GLuint& name : gTextures) name = 0;
    for (GLuint& name : gStartupTextures) name = 0;
    ResetFrameDriver();
}

}  // namespace
