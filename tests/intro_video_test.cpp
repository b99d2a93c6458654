// The intro video player under Xvfb: the texture it fills, the play clock and its wrap, the quad
// on the screen, the failures' messages, and the generated intro video.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/intro_video.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"
#include "tools/formats/avi_writer.h"

namespace {

namespace fs = std::filesystem;

// Plays small AVI files through the intro video player and checks the texture, play clock, message
// boxes and screen pixels that result. Pictures from Quarters or Flat go through Write into a
// file, then through StartIntroVideoFile and GrabIntroVideoFrame into the texture the fixture has
// bound, and come back through Texels for comparison. The last test takes the generated intro
// instead of a written file. The player keeps its state in globals, so the fixture stops it after
// each test.
constexpr int SCREEN = 128;

// Top half red, bottom half blue; left quarter of the bottom green, so left and right differ too.
RgbImage Quarters(int width, int height) {
    RgbImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = image.At(x, y);
            // Halves use integer division with y counted from the top: for 10 by 6, rows 0 to 2
            // are red and, below them, columns 0 to 4 are green. A vertical flip moves the red and
            // a sideways flip swaps green with blue, so either mistake shows.
            const bool top = y < height / 2;
            const bool left = x < width / 2;
            p[0] = top ? 255 : 0;
            p[1] = !top && left ? 255 : 0;
            p[2] = !top && !left ? 255 : 0;
        }
    return image;
}

// One colour everywhere, so stretching to the texture's size blends equal values and the texels
// can be compared exactly.
RgbImage Flat(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    RgbImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = image.At(x, y);
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    return image;
}

class IntroVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(SCREEN, SCREEN));
        glGenTextures(1, &texture);
        // The player is given no texture name: it fills whatever is bound, so this binding has to
        // stay in place through the test.
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    void TearDown() override {
        // Some tests have already stopped the player by now, so a second stop in a row has to be
        // harmless. It comes while the GL context still exists, since members are destroyed after
        // TearDown.
        StopIntroVideo();
        glDeleteTextures(1, &texture);
    }
    std::string Write(const std::string& name, const AviVideoData& video) {
        const std::string path = (folder / name).string();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(WriteAviFile(path, video));
        return path;
    }
    // The bound texture's texels, bottom row (t = 0) first, R, G, B.
    std::vector<unsigned char> Texels() {
        // Sized for a square level of exactly VIDEO_FRAME_SIZE; glGetTexImage writes the whole
        // level, so a larger texture would overrun the buffer.
        std::vector<unsigned char> texels(VIDEO_FRAME_SIZE * VIDEO_FRAME_SIZE * 3);
        // Texel's index assumes rows without padding. The default alignment of 4 would pad rows
        // whose byte length is not a multiple of 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }
    // Column s counts from the left and row t from the bottom, both below VIDEO_FRAME_SIZE.
    static std::vector<unsigned char> Texel(const std::vector<unsigned char>& texels, int s, int t) {
        const unsigned char* p = &texels[(static_cast<size_t>(t) * VIDEO_FRAME_SIZE + s) * 3];
        return {p[0], p[1], p[2]};
    }

    test_gl::Context context;
    test_support::BoxRecorder boxes;
    test_support::ScratchDir scratch{"intro_video"};
    // Refers to the path held by scratch, so it must be declared after it: members are initialised
    // in declaration order.
    const fs::path& folder = scratch.Path();
    GLuint texture = 0;
};

const std::vector<unsigned char> RED = {255, 0, 0}, GREEN = {0, 255, 0}, BLUE = {0, 0, 255}, BLACK = {0, 0, 0};

TEST_F(IntroVideoTest, FramesFillTheBoundTextureUprightInRedGreenBlue) {
    AviVideoData video;
    video.width = 10;  // any size is stretched to the square texture
    video.height = 6;
    video.frames = {Quarters(10, 6), Flat(10, 6, 10, 20, 30)};
    StartIntroVideoFile(Write("quarters.avi", video).c_str());
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(IntroVideoPlaying());
    EXPECT_EQ(gVideoWidth, 10);
    EXPECT_EQ(gVideoHeight, 6);
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete and would not be applied when drawn.
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    std::vector<unsigned char> texels = Texels();
    EXPECT_EQ(Texel(texels, 128, 128), BLACK);  // defined from the bitmap before any frame

    GrabIntroVideoFrame(0);
    texels = Texels();
    EXPECT_EQ(Texel(texels, 10, 250), RED);     // the picture's top at the texture's top
    EXPECT_EQ(Texel(texels, 250, 250), RED);
    EXPECT_EQ(Texel(texels, 10, 5), GREEN);     // its bottom left
    EXPECT_EQ(Texel(texels, 250, 5), BLUE);
    GrabIntroVideoFrame(1);
    EXPECT_EQ(Texel(Texels(), 128, 128), (std::vector<unsigned char>{10, 20, 30}));
    GrabIntroVideoFrame(2);  // past the end: the texture keeps the last frame
    EXPECT_EQ(Texel(Texels(), 128, 128), (std::vector<unsigned char>{10, 20, 30}));
    // A GL error stays recorded until it is read, so this one check covers the calls before it
    // too.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(IntroVideoTest, ThePlayClockStepsFramesAndWrapsAtTheLastFrame) {
    AviVideoData video;
    video.width = video.height = 4;
    video.rate = 15;
    video.frames = {Flat(4, 4, 1, 1, 1), Flat(4, 4, 2, 2, 2), Flat(4, 4, 3, 3, 3)};
    StartIntroVideoFile(Write("clock.avi", video).c_str());
    ASSERT_TRUE(IntroVideoPlaying());
    // A count, one past the last valid frame index, which is 2 here.
    EXPECT_EQ(gVideoLastFrame, 3);
    EXPECT_EQ(gVideoMsPerFrame, 66);  // 200 ms for three frames
    // The frame is the play time divided by 66: 65 gives 0, 66 gives 1, 132 gives 2. At 198 the
    // result is 3, the frame count, so frame and time both return to 0. The excess is dropped: a
    // step of 200 from 0 also ends at 0, not at 2.
    const struct {
        unsigned step;
        int frame, playTime;
    } rows[] = {{65, 0, 65}, {1, 1, 66}, {66, 2, 132}, {65, 2, 197}, {1, 0, 0}, {200, 0, 0}, {131, 1, 131}};
    for (const auto& row : rows) {
        UpdateIntroVideo(row.step);
        EXPECT_EQ(gVideoCurrentFrame, row.frame) << "after " << row.step;
        EXPECT_EQ(gVideoPlayTime, row.playTime) << "after " << row.step;
    }
}

// Streams at the edges of what the header says: the clock never divides by a frame time of 0, an
// empty frame rectangle means the whole picture, and a stream without frames plays nothing.
TEST_F(IntroVideoTest, TheSizeAndClockComeFromTheStreamAtItsEdges) {
    AviVideoData fast;  // 2000 frames a second: a frame lasts half a millisecond
    fast.width = fast.height = 4;
    fast.rate = 2000;
    fast.frames = {Flat(4, 4, 1, 1, 1), Flat(4, 4, 2, 2, 2), Flat(4, 4, 3, 3, 3)};
    AviVideoData unframed;
    unframed.width = 7;
    unframed.height = 5;
    unframed.frameRect = false;
    unframed.frames = {Flat(7, 5, 10, 20, 30), Flat(7, 5, 40, 50, 60)};
    AviVideoData empty;
    empty.width = empty.height = 4;
    empty.frames = {Flat(4, 4, 9, 9, 9)};
    empty.declaredLength = 0;
    const struct {
        const char* what;
        AviVideoData video;
        int width, height, lastFrame, msPerFrame;
        int frameAfter1Ms, frameAfter2Ms;  // of play from the start
        std::vector<unsigned char> firstFrame;  // in the texture, corner to corner
    } rows[] = {
        {"above 1000 frames a second", fast, 4, 4, 3, 1, 1, 2, {1, 1, 1}},
        {"an empty frame rectangle", unframed, 7, 5, 2, 66, 0, 0, {10, 20, 30}},
        {"no frames", empty, 4, 4, 0, 1, 0, 0, BLACK},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        boxes.Clear();
        StartIntroVideoFile(Write("edge.avi", row.video).c_str());
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(gVideoWidth, row.width);
        EXPECT_EQ(gVideoHeight, row.height);
        EXPECT_EQ(gVideoLastFrame, row.lastFrame);
        EXPECT_EQ(gVideoMsPerFrame, row.msPerFrame);
        EXPECT_EQ(IntroVideoPlaying(), row.lastFrame > 0);
        UpdateIntroVideo(1);
        EXPECT_EQ(gVideoCurrentFrame, row.frameAfter1Ms);
        UpdateIntroVideo(1);
        EXPECT_EQ(gVideoCurrentFrame, row.frameAfter2Ms);
        UpdateIntroVideo(1000);  // past the end: back to the start
        EXPECT_EQ(gVideoCurrentFrame, 0);
        EXPECT_EQ(gVideoPlayTime, 0);
        GrabIntroVideoFrame(0);
        const std::vector<unsigned char> texels = Texels();
        EXPECT_EQ(Texel(texels, 0, 0), row.firstFrame);
        EXPECT_EQ(Texel(texels, 255, 255), row.firstFrame);
        StopIntroVideo();
    }
}

TEST_F(IntroVideoTest, TheQuadShowsTheFrameWiderThanHighInFrontOfTheViewer) {
    AviVideoData video;
    video.width = video.height = 8;
    video.frames = {Quarters(8, 8)};
    StartIntroVideoFile(Write("screen.avi", video).c_str());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, 0.1, 100.0);  // at distance 20 the view spans 40 units each way
    // White leaves the texture's colours unchanged when the two are multiplied, and lighting would
    // shade them; the checks below need the exact values.
    glColor4f(1, 1, 1, 1);
    glDisable(GL_LIGHTING);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    DrawIntroVideo();
    const std::vector<unsigned char> pixels = test_gl::ReadPixels(0, 0, SCREEN, SCREEN);
    // Maps -20..20 to pixels 0..128 with y upwards: x = -9.5 falls on pixel 33, and the quad's
    // left edge at -10.24 on pixel 31.
    auto at = [&](double x, double y) {  // in world units at the quad's distance
        const int px = static_cast<int>(SCREEN / 2 + x / 20.0 * SCREEN / 2);
        const int py = static_cast<int>(SCREEN / 2 + y / 20.0 * SCREEN / 2);
        const unsigned char* p = &pixels[(static_cast<size_t>(py) * SCREEN + px) * 4];
        return std::vector<unsigned char>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(-9.5, 5.5), RED);
    EXPECT_EQ(at(9.5, 5.5), RED);
    EXPECT_EQ(at(-9.5, -5.5), GREEN);
    EXPECT_EQ(at(9.5, -5.5), BLUE);
    // The background is sampled from a corner well outside the quad, which avoids depending on how
    // 0.5 is rounded to a byte.
    const std::vector<unsigned char> cleared = at(-19.5, -19.5);
    EXPECT_NE(cleared, RED);
    EXPECT_EQ(at(0, 8), cleared);     // above the quad: 12.8 high
    EXPECT_EQ(at(11.5, 0), cleared);  // right of it: 20.48 wide
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(IntroVideoTest, FailuresShowTheirMessageAndNothingPlays) {
    AviVideoData compressed;
    compressed.width = compressed.height = 4;
    compressed.frames = {Flat(4, 4, 9, 9, 9)};
    // The file is well formed apart from its codec code, so the stream opens and the failure comes
    // one stage later, at the frame.
    std::memcpy(&compressed.compression, "MJPG", 4);
    const std::string text = (folder / "text.avi").string();
    {
        std::ofstream out(text, std::ios::binary);
        out << "RIFF\x10\0\0\0WAVE not a video";
    }
    const struct {
        const char* what;
        std::string file;
        const char* message;
    } rows[] = {
        {"missing file", (folder / "none.avi").string(), "Failed To Open The AVI Stream"},
        {"not a video", text, "Failed To Open The AVI Stream"},
        {"compressed", Write("compressed.avi", compressed), "Failed To Open The AVI Frame"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows share one recorder, so the previous row's box must go before the count of
        // exactly one is checked.
        boxes.Clear();
        StartIntroVideoFile(row.file.c_str());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, row.message);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
        EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_FALSE(IntroVideoPlaying());
        UpdateIntroVideo(1000);  // no frames, no division by them
        EXPECT_EQ(gVideoCurrentFrame, 0);
        DrawIntroVideo();
        EXPECT_EQ(Texel(Texels(), 100, 100), BLACK);
        StopIntroVideo();
    }
}

TEST_F(IntroVideoTest, StopGivesEverythingBackAndAnotherStartWorks) {
    AviVideoData video;
    video.width = video.height = 4;
    video.frames = {Flat(4, 4, 200, 100, 50)};
    const std::string path = Write("again.avi", video);
    StartIntroVideoFile(path.c_str());
    StopIntroVideo();
    EXPECT_FALSE(IntroVideoPlaying());
    EXPECT_EQ(gVideoBitmap, nullptr);
    // GDI does not delete a bitmap that is still selected into a device context, so it must be
    // deselected as well as released. The context itself outlives the stop.
    EXPECT_EQ(gVideoMemoryDC->selected, nullptr);
    EXPECT_EQ(gVideoLastFrame, 0);
    UpdateIntroVideo(500);
    EXPECT_EQ(gVideoPlayTime, 0);
    StartIntroVideoFile(path.c_str());
    GrabIntroVideoFrame(0);
    EXPECT_EQ(Texel(Texels(), 0, 0), (std::vector<unsigned char>{200, 100, 50}));
}

// The tests run in the build folder, beside the generated base folder.
TEST_F(IntroVideoTest, TheGeneratedIntroPlaysWithoutAMessage) {
    StartIntroVideo();
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(IntroVideoPlaying());
    // Cross-multiplied to compare the ratio without rounding: 20.48 by 12.8 is 16 to 10, so 320 by
    // 200 would pass with 3200 on both sides.
    EXPECT_EQ(gVideoWidth * 10, gVideoHeight * 16);  // the shape of the quad
    EXPECT_GE(gVideoLastFrame, 30);
    EXPECT_GT(gVideoMsPerFrame, 30);
    GrabIntroVideoFrame(gVideoLastFrame - 1);
    const std::vector<unsigned char> texels = Texels();
    long sum = 0;
    for (unsigned char v : texels) sum += v;
    // The mean channel value must exceed 10 out of 255.
    EXPECT_GT(sum, static_cast<long>(texels.size()) * 10);  // a picture, not a black screen
}

}  // namespace
