// The post-processing passes under Xvfb with the generated programs: which picture each pass reads,
// the blur direction, the bloom copy, the state left behind, and whole chains at the three resolutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/gl_extensions.h"
#include "graphics/post_process.h"
#include "graphics/render_targets.h"
#include "graphics/renderer.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

// The chains the race frame and the garage scene run.
constexpr PostStep RACE_STEPS[] = {{POST_HDR, 0}, {POST_HDR, 1}, {POST_BLUR, 1}, {POST_BLUR, 2}};
// This chain has no blur pass 2, the one that refreshes the bloom, so the bloom texture keeps what
// it held. Both pass 0 steps read the scene.
constexpr PostStep GARAGE_STEPS[] = {{POST_HDR, 0}, {POST_BLUR, 0}, {POST_BLUR, 1}};

// Pixels are four bytes each without padding between rows, which lets whole pictures be compared
// as vectors.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // There is no range check, so x and y must lie inside the picture. In a picture 512 wide,
    // At(2, 1) points at byte (512 + 2) x 4 = 2056. The pointer is good until the vector changes.
    const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Level 0 of a texture as RGBA, bottom row first, whatever its internal format.
Picture ReadTexture(GLuint texture) {
    Picture picture;
    // The texture stays bound to the active unit afterwards, so a test that checks the binding a
    // pass left must do so before reading a picture.
    glBindTexture(GL_TEXTURE_2D, texture);
    // The size is asked of the driver, because a pass can give a texture a new size, such as a
    // result cut to a window lower than 512.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &picture.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &picture.height);
    picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A luminance texture comes back with its value in red and zero in green and blue. Checks on
    // channel 0 therefore work for the result and for the bloom alike.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    return picture;
}

// A black RGBA picture with a white block, uploaded over the texture's image.
void UploadBlock(GLuint texture, int width, int height, int x0, int y0, int x1, int y1) {
    // The block runs from x0, y0 up to but not including x1, y1, and must fit the picture. With x0
    // equal to x1 nothing is filled and the upload is plain black. Alpha is 255 in the block and 0
    // outside it.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 4; ++c) rgba[(static_cast<size_t>(y) * width + x) * 4 + c] = 255;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // This replaces the image with a new size and the format GL_RGBA, not just its texels. The
    // bloom test relies on that to tell an untouched texture from one a pass has copied into.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

struct Box {
    // The box starts inside out, so the first bright pixel sets all four edges through min and
    // max.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    // Both edges belong to the box, hence the one added: 4 to 7 is 4 wide. A box that met no
    // bright pixel is still inside out and reports 0.
    int Width() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
    int Height() const { return y1 < y0 ? 0 : y1 - y0 + 1; }
};

// Where the red channel rises above the threshold.
Box BrightBox(const Picture& picture, int threshold) {
    // If nothing is bright the centre computed from this box lies far outside any picture, so a
    // check of the centre fails too and cannot pass by chance.
    Box box;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y)[0] > threshold) {
                box.x0 = std::min(box.x0, x);
                box.x1 = std::max(box.x1, x);
                box.y0 = std::min(box.y0, y);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

// There is room for one value only. A query that returns several, such as GL_SCISSOR_BOX with
// four, must not go through here.
GLint Integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// A test calls Start for the resolution it needs, and tests that go through several destroy the
// window themselves before the next Start. SetUp and TearDown put the shared globals back, as the
// renderer keeps its state in them.
class PostProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Extensions are looked up afresh for each test, so nothing resolved for an earlier
        // window's context is reused.
        ClearExtensionStringOverride();
        ResetGlExtensions();
        gDepthBits = 24;
        gPostTextureWidth = POST_TEXTURE_SIZE;
        gPostTextureHeight = POST_TEXTURE_SIZE;
        savedIndex = gResolutionIndex;
    }
    void TearDown() override {
        // Tests that loop over the resolutions have already destroyed their window, so there may
        // be nothing left to destroy.
        if (gWindow || gRenderContext) DestroyRenderWindow();
        ResetGlExtensions();
        ResetPlatformMessages();
        gGameState = STATE_MAIN_MENU;
        gResolutionIndex = savedIndex;
        // The screen size is derived again from the restored index, so the index and the two sizes
        // agree for the next test.
        ResolutionSize(gResolutionIndex, &gScreenWidth, &gScreenHeight);
    }

    // The renderer at one of the game's resolutions, with the race's viewport and black clears.
    void Start(int index) {
        gResolutionIndex = index;
        // A failed ASSERT here leaves Start only; the calling test is marked failed but carries
        // on.
        ASSERT_TRUE(ResolutionSize(index, &width, &height));
        gScreenWidth = width;
        gScreenHeight = height;
        ASSERT_TRUE(CreateRenderWindow("Vellrun", width, height, 32, false));
        gGameState = STATE_RACE;
        ResizeView(width, height);
        glClearColor(0, 0, 0, 0);
    }

    test_support::BoxRecorder boxes;
    int savedIndex = 1;
    int width = 0, height = 0;
};

// A small block is blurred once and the shape of the bright area shows the direction. Passes 0 to
// 6 set their own: even ones across, odd ones up and down.
TEST_F(PostProcessTest, EvenBlurPassesSpreadAcrossOddOnesUpAndDown) {
    Start(1);
    struct Row {
        int before;  // a pass run first, or -1
        int pass;
        bool across;
    };
    // Passes 7 and 9 keep the direction of the pass run before them. Pass 7 spreads up and down
    // after pass 1 but across after pass 0, so the number alone does not decide it.
    const Row rows[] = {{-1, 0, true},  {-1, 1, false}, {-1, 2, true}, {-1, 3, false}, {-1, 4, true},
                        {-1, 5, false}, {-1, 6, true},  {1, 7, false}, {0, 7, true},   {5, 9, false}};
    for (const Row& row : rows) {
        if (row.before >= 0) PostProcessPass(POST_BLUR, row.before);
        // An 8-pixel block in the middle of both sources; pass 0 reads the scene, the others the
        // last result.
        UploadBlock(gSceneTexture, width, height, 396, 296, 404, 304);
        // The blocks are uploaded after the earlier pass, which has overwritten the result
        // texture. Both have the same centre: 252 to 259 averages 255.5, and the middle of the 800
        // by 600 scene lands there too.
        UploadBlock(gPostTexture, 512, 512, 252, 252, 260, 260);
        PostProcessPass(POST_BLUR, row.pass);
        // The low threshold of 6 out of 255 catches the faint ends of the blur, which are what
        // tells its direction.
        const Box box = BrightBox(ReadTexture(gPostTexture), 6);
        ASSERT_GT(box.Width(), 0) << row.pass;
        if (row.across) {
            // The scene's 8 by 8 block shrinks to about 5 wide and 7 high in the square, so the
            // margin of 6 has to come from the blur and not from the block's shape.
            EXPECT_GT(box.Width(), box.Height() + 6) << "pass " << row.pass << " after " << row.before;
        } else {
            EXPECT_GT(box.Height(), box.Width() + 6) << "pass " << row.pass << " after " << row.before;
        }
        EXPECT_NEAR((box.x0 + box.x1) / 2.0, 255.5, 2.0) << row.pass;
        EXPECT_NEAR((box.y0 + box.y1) / 2.0, 255.5, 2.0) << row.pass;
    }
}

// The two sources hold blocks in different places, and the centre of the bright area tells which
// one was read. The scene's centre of 130 in 800 lands at 130 x 512 / 800 = 83.2 in the result,
// far from the 420 of the other block.
TEST_F(PostProcessTest, PassZeroReadsTheSceneAndEveryOtherPassTheLastResult) {
    Start(1);
    struct Row {
        PostProgram program;
        int pass;
        bool fromScene;
    };
    const Row rows[] = {{POST_HDR, 0, true}, {POST_HDR, 1, false}, {POST_BLUR, 0, true}, {POST_BLUR, 2, false}};
    for (const Row& row : rows) {
        // The scene's block at the left, the last result's at the right.
        UploadBlock(gSceneTexture, width, height, 100, 200, 160, 400);
        UploadBlock(gPostTexture, 512, 512, 400, 150, 440, 350);
        PostProcessPass(row.program, row.pass);
        const Box box = BrightBox(ReadTexture(gPostTexture), 100);
        // Blurring spreads a block evenly to both sides, so its centre stays put and one check
        // serves both programs.
        const double centre = (box.x0 + box.x1) / 2.0;
        if (row.fromScene) {
            EXPECT_NEAR(centre, 130.0 * 512 / 800, 4.0) << row.program << " " << row.pass;
        } else {
            EXPECT_NEAR(centre, 420.0, 4.0) << row.program << " " << row.pass;
        }
    }
}

// The marker is uploaded as RGBA, while a refresh copies the result in as luminance. The format
// and the marker's corner therefore both tell whether the pass has touched the bloom.
TEST_F(PostProcessTest, OnlyTheSecondBlurPassRefreshesTheBloom) {
    Start(1);
    struct Row {
        PostProgram program;
        int pass;
    };
    const Row rows[] = {{POST_HDR, 0}, {POST_HDR, 1}, {POST_BLUR, 0}, {POST_BLUR, 1},
                        {POST_BLUR, 2}, {POST_BLUR, 3}, {POST_BLUR, 7}};
    for (const Row& row : rows) {
        UploadBlock(gSceneTexture, width, height, 300, 200, 500, 400);
        UploadBlock(gPostTexture, 512, 512, 200, 200, 300, 300);
        UploadBlock(gBloomTexture, 512, 512, 0, 0, 16, 16);  // a marker in the corner
        PostProcessPass(row.program, row.pass);
        glBindTexture(GL_TEXTURE_2D, gBloomTexture);
        GLint format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        const Picture bloom = ReadTexture(gBloomTexture);
        if (row.program == POST_BLUR && row.pass == 2) {
            EXPECT_EQ(format, GL_LUMINANCE);
            const Picture result = ReadTexture(gPostTexture);
            // Texel 0, 0 lay inside the white marker, so a match here means the corner was
            // overwritten as well.
            EXPECT_EQ(bloom.At(0, 0)[0], result.At(0, 0)[0]);
            EXPECT_EQ(bloom.At(250, 250)[0], result.At(250, 250)[0]);
            // Two black pictures would also be equal, so the middle of the block has to be bright
            // as well.
            EXPECT_GT(bloom.At(250, 250)[0], 100);
        } else {
            EXPECT_EQ(format, GL_RGBA) << row.program << " " << row.pass;
            EXPECT_EQ(bloom.At(5, 5)[0], 255) << row.program << " " << row.pass;
            EXPECT_EQ(bloom.At(250, 250)[0], 0) << row.program << " " << row.pass;
        }
    }
}

// Each row first spoils the state with values a pass must put back or replace. The projection is
// restored, while the modelview is left as identity and the colour as white, whatever the caller
// had.
TEST_F(PostProcessTest, EachPassLeavesTheStateItPromises) {
    Start(1);
    struct Row {
        PostProgram program;
        int pass;
    };
    const Row rows[] = {{POST_HDR, 0}, {POST_HDR, 1}, {POST_BLUR, 1}, {POST_BLUR, 2},
                        {POST_BLUR, 7}, {static_cast<PostProgram>(0), 1}};
    for (const Row& row : rows) {
        const bool hdr = row.program == POST_HDR;
        // A projection, a modelview, a colour and a program that the pass must not keep.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Six different bounds give a matrix that is not mistaken for the identity or for a
        // projection the pass sets up itself.
        glOrtho(1, 2, 3, 4, 5, 6);
        GLfloat projection[16], after[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        // The depth is compared as well, since a push without its pop would add a level at each
        // pass until the stack overflows.
        const GLint projectionDepth = Integer(GL_PROJECTION_STACK_DEPTH);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(3, 4, 5);
        glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
        gl::UseProgramObjectARB(gLightProgram);
        gl::ActiveTextureARB(GL_TEXTURE1_ARB);
        // Unit 1 is switched on for every row, so the check further down can tell a pass that
        // turns it off from one that leaves it alone.
        glEnable(GL_TEXTURE_2D);
        gl::ActiveTextureARB(GL_TEXTURE0_ARB);
        glEnable(GL_TEXTURE_2D);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);  // what was drawn before is cleared away
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);

        PostProcessPass(row.program, row.pass);

        EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0) << row.program << " " << row.pass;
        EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
        glGetFloatv(GL_PROJECTION_MATRIX, after);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], projection[i]) << row.program << " " << row.pass;
        EXPECT_EQ(Integer(GL_PROJECTION_STACK_DEPTH), projectionDepth);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        // Elements 0, 5, 10 and 15 are the diagonal, so this expects the identity and the
        // translation by 3, 4, 5 must be gone.
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], i % 5 == 0 ? 1.0f : 0.0f);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        // Opaque white adds up to 4, where the colour set above adds up to 1.4.
        EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
        EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
        const bool bloomCopy = row.program == POST_BLUR && row.pass == 2;
        // The bloom copy binds the bloom texture last and leaves it bound. A drawer that follows
        // must bind its own texture and not count on the result being there.
        EXPECT_EQ(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)), bloomCopy ? gBloomTexture : gPostTexture);
        gl::ActiveTextureARB(GL_TEXTURE1_ARB);
        // The tone pass uses unit 1 for the bloom and switches it off afterwards. The other rows
        // leave it enabled as the test set it.
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, !hdr) << row.program << " " << row.pass;
        // Back to unit 0, because the next row's uploads and passes work on the active unit.
        gl::ActiveTextureARB(GL_TEXTURE0_ARB);
        // Outside the square the back buffer is cleared, colour and depth.
        const std::vector<unsigned char> outside = test_gl::ReadPixels(700, 300, 1, 1);
        EXPECT_EQ(outside[0], 0);
        GLfloat depth = 0.0f;
        glReadPixels(700, 300, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_EQ(depth, 1.0f);
        // This also catches errors raised by the queries above, and reading the error clears it
        // for the next row.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// What each pass hands its program, as the driver holds it afterwards: every value set anew, over
// leftovers that would show if a pass kept them.
TEST_F(PostProcessTest, TheTonePassExposesBy014WithGamma15AndTheBlurStepsBy00039) {
    Start(1);
    struct Row {
        PostProgram program;
        int pass;
        std::vector<float> texOffset;  // Blur only
    };
    // The last two numbers of the blur's offset are the direction: 0, 1 for pass 1, up and down,
    // and 1, 0 for pass 2, across.
    const Row rows[] = {{POST_HDR, 0, {}},
                        {POST_HDR, 1, {}},
                        {POST_BLUR, 1, {0.0039f, 0.0039f, 0, 1}},
                        {POST_BLUR, 2, {0.0039f, 0.0039f, 1, 0}}};
    for (const Row& row : rows) {
        // Uniform calls act on the program in use, so each program is bound before its leftovers
        // are written.
        gl::UseProgramObjectARB(gHdrProgram);
        gl::Uniform1fARB(gHdrUniforms.exposure, 9);
        gl::Uniform1fARB(gHdrUniforms.gamma, 9);
        gl::Uniform1iARB(gHdrUniforms.decal, 5);
        gl::Uniform1iARB(gHdrUniforms.decal2, 5);
        gl::UseProgramObjectARB(gBlurProgram);
        gl::Uniform4fARB(gBlurUniforms.texOffset, 9, 9, 9, 9);
        gl::Uniform1iARB(gBlurUniforms.decal, 5);
        // No program is left bound, so the pass has to bind its own before its values can arrive.
        gl::UseProgramObjectARB(0);

        PostProcessPass(row.program, row.pass);

        SCOPED_TRACE(testing::Message() << row.program << " " << row.pass);
        if (row.program == POST_HDR) {
            EXPECT_FLOAT_EQ(test_gl::UniformFloats(gHdrProgram, gHdrUniforms.exposure, 1)[0], 0.14f);
            EXPECT_FLOAT_EQ(test_gl::UniformFloats(gHdrProgram, gHdrUniforms.gamma, 1)[0], 1.5f);
            EXPECT_EQ(test_gl::UniformInt(gHdrProgram, gHdrUniforms.decal), 0);
            // The second sampler has to name unit 1, where the bloom is bound; the leftover 5
            // would make it read another unit.
            EXPECT_EQ(test_gl::UniformInt(gHdrProgram, gHdrUniforms.decal2), 1);
        } else {
            EXPECT_EQ(test_gl::UniformFloats(gBlurProgram, gBlurUniforms.texOffset, 4), row.texOffset);
            EXPECT_EQ(test_gl::UniformInt(gBlurProgram, gBlurUniforms.decal), 0);
        }
    }
}

// The tone pass reads the last bloom from the second texture unit, at the same place as the
// source: where the bloom is bright the result is brighter, elsewhere it is as without a bloom.
TEST_F(PostProcessTest, TheTonePassAddsTheBloomFromTheSecondTextureUnit) {
    // The same grey scene is toned twice, first with a black bloom and then with one that is white
    // on the right half. Since the scene does not change, a difference between the two results
    // comes from the bloom.
    Start(1);
    std::vector<unsigned char> grey(static_cast<size_t>(width) * height * 4, 180);
    glBindTexture(GL_TEXTURE_2D, gSceneTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
    // An empty block makes the whole bloom black, at the same size as the one that follows.
    UploadBlock(gBloomTexture, 512, 512, 0, 0, 0, 0);  // no bloom
    PostProcessPass(POST_HDR, 0);
    const Picture plain = ReadTexture(gPostTexture);
    UploadBlock(gBloomTexture, 512, 512, 256, 0, 512, 512);  // bright on the right half
    PostProcessPass(POST_HDR, 0);
    const Picture bloomed = ReadTexture(gPostTexture);

    ASSERT_EQ(plain.width, 512);
    ASSERT_GT(plain.At(100, 256)[0], 20);  // the grey frame's highlight, so unit 0 still holds the scene
    // The columns checked on either side stay 24 or more away from the edge at 256, where the two
    // halves meet. A tolerance of 1 leaves room for rounding on the dark side.
    for (int x : {20, 128, 230}) {
        EXPECT_NEAR(bloomed.At(x, 256)[0], plain.At(x, 256)[0], 1) << x;
    }
    // A rise of more than 40 also shows that the bloom is not stretched or mirrored: the bright
    // half must be the right one.
    for (int x : {280, 384, 500}) {
        EXPECT_GT(bloomed.At(x, 256)[0], plain.At(x, 256)[0] + 40) << x;
    }
}

TEST_F(PostProcessTest, TheRaceChainCoversTheWholeScreenAtEveryResolution) {
    // The lowest window is the telling one. It is lower than 512, so a full square would take rows
    // from outside the window.
    for (int index = 0; index <= 2; ++index) {
        Start(index);
        // A white frame, copied as the race frame copies it.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        glBindTexture(GL_TEXTURE_2D, gSceneTexture);
        // The copy takes the whole window, so the scene texture has the window's size, while the
        // result keeps its own.
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, width, height, 0);
        PostProcessPass(POST_HDR, 0);
        PostProcessPass(POST_HDR, 1);
        PostProcessPass(POST_BLUR, 1);
        PostProcessPass(POST_BLUR, 2);

        // Every row of the results is the white frame: none came from outside the window.
        for (GLuint texture : {gPostTexture, gBloomTexture}) {
            const Picture result = ReadTexture(texture);
            EXPECT_EQ(result.width, 512) << width;
            // The result is as high as the window allows: 480 rows in a window of 480, 512 in one
            // of 600.
            EXPECT_EQ(result.height, std::min(512, height)) << width;
            // Dark texels are counted and checked once, so a fault gives a single message with the
            // count and not thousands.
            int dark = 0;
            for (int y = 0; y < result.height; ++y)
                for (int x = 0; x < result.width; ++x)
                    if (result.At(x, y)[0] < 240) ++dark;
            EXPECT_EQ(dark, 0) << width << "x" << height << (texture == gBloomTexture ? " bloom" : " result");
        }

        // Stretched over the overlay as the head-up display does, it reaches every screen edge.
        glDisable(GL_BLEND);
        // The quad is given in overlay units of 800 by 600 whatever the window's size. With
        // blending off, the texels replace what is on the screen and are not mixed with it.
        test_gl::DrawTextureQuad(gPostTexture, 800, 600, 0, 0, 800, 600);
        // The bottom, the middle and the top row, as GL counts rows from the bottom.
        for (int y : {0, height / 2, height - 1}) {
            const std::vector<unsigned char> row = test_gl::ReadPixels(0, y, width, 1);
            int dark = 0;
            for (int x = 0; x < width; ++x)
                if (row[static_cast<size_t>(x) * 4] < 240) ++dark;
            EXPECT_EQ(dark, 0) << width << "x" << height << " screen row " << y;
        }
        // The window must go before the next Start creates another. After the last one TearDown
        // finds none.
        DestroyRenderWindow();
    }
}

// The whole back buffer, colour and depth, as the next drawer finds it.
struct BackBuffer {
    std::vector<unsigned char> rgba;
    std::vector<float> depths;
    // Depths are compared exactly, with no tolerance: both runs have to clear and draw the same
    // way down to the bit.
    bool operator==(const BackBuffer& other) const { return rgba == other.rgba && depths == other.depths; }
};

BackBuffer ReadBackBuffer(int width, int height) {
    BackBuffer buffer{test_gl::ReadPixels(0, 0, width, height),
                      std::vector<float>(static_cast<size_t>(width) * height)};
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, buffer.depths.data());
    return buffer;
}

// The same steps run once as separate passes and once as a chain, each from the same prepared
// state. A chain may skip work between its passes, but what it leaves in the back buffer, the
// result and the bloom must be identical.
TEST_F(PostProcessTest, AChainLeavesWhatItsPassesOneByOneLeave) {
    struct Row {
        const char* name;
        const PostStep* steps;
        int count;
        bool scissored;  // the caller's own scissor test is on
    };
    // The counts must match the lengths of the arrays, since the pointer carries none: four steps
    // for the race and three for the garage.
    const Row rows[] = {{"race", RACE_STEPS, 4, false},
                        {"garage", GARAGE_STEPS, 3, false},
                        {"race under a scissor", RACE_STEPS, 4, true}};
    for (int index = 0; index <= 2; ++index) {
        Start(index);
        for (const Row& row : rows) {
            struct Result {
                BackBuffer buffer;
                Picture post, bloom;
            };
            auto run = [&](bool asChain) {
                // A scene with a bright block and depths all over the window, and the last bloom.
                glClearColor(0.3f, 0.2f, 0.1f, 1.0f);
                // A depth of 0.25 and a colour other than black make it visible where a run does
                // or does not clear the back buffer.
                glClearDepth(0.25);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glClearColor(0, 0, 0, 0);
                // The clear values are put back before the passes run, because the passes clear
                // with whatever is set.
                glClearDepth(1.0);
                UploadBlock(gSceneTexture, width, height, 300, 200, 500, 400);
                // The race chain rewrites the bloom and its tone passes read it, so the second run
                // needs the same start as the first.
                UploadBlock(gBloomTexture, 512, 512, 100, 100, 140, 140);
                if (row.scissored) {
                    // The scissor comes after the clear, which must cover the whole window. Its
                    // 600 by 300 cuts through the square, so a chain that ignored or lost the
                    // caller's box would leave other pixels.
                    glScissor(0, 0, 600, 300);
                    glEnable(GL_SCISSOR_TEST);
                }
                if (asChain) {
                    RunPostProcessChain(row.steps, row.count);
                } else {
                    for (int i = 0; i < row.count; ++i) PostProcessPass(row.steps[i].program, row.steps[i].pass);
                }
                GLint box[4] = {};
                glGetIntegerv(GL_SCISSOR_BOX, box);
                // A chain may set a scissor of its own while it runs, but the caller's switch and
                // box must be back at the end.
                EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), row.scissored ? GL_TRUE : GL_FALSE) << row.name;
                if (row.scissored) {
                    EXPECT_EQ(box[2], 600) << row.name;
                }
                // Reading pixels ignores the scissor, but the next run's clear would be cut by it.
                glDisable(GL_SCISSOR_TEST);
                return Result{ReadBackBuffer(width, height), ReadTexture(gPostTexture), ReadTexture(gBloomTexture)};
            };
            const Result oneByOne = run(false);
            const Result chain = run(true);
            // Compared inside EXPECT_TRUE, so that a failure prints the name and the width and not
            // the millions of values in the buffers.
            EXPECT_TRUE(chain.buffer == oneByOne.buffer) << row.name << " at " << width;
            EXPECT_TRUE(chain.post.rgba == oneByOne.post.rgba) << row.name << " at " << width;
            EXPECT_TRUE(chain.bloom.rgba == oneByOne.bloom.rgba) << row.name << " at " << width;
        }
        DestroyRenderWindow();
    }
}

// The height is the smaller of the window's and the texture's. A window height of 0 does not cut
// it and gives the full 512.
TEST(PostSquare, IsCutToTheWindowHeight) {
    // There is no fixture here to restore the global, so the test saves it and puts it back
    // itself.
    const int saved = gPostTextureHeight;
    gPostTextureHeight = POST_TEXTURE_SIZE;
    EXPECT_EQ(PostSquareHeight(480), 480);
    EXPECT_EQ(PostSquareHeight(600), 512);
    EXPECT_EQ(PostSquareHeight(768), 512);
    EXPECT_EQ(PostSquareHeight(0), 512);
    gPostTextureHeight = saved;
}

}  // namespace

namespace {

// Drawn into their textures, the race's and the garage's chains leave the very texels in the
// result and the bloom that the copies leave, at every resolution; only the back buffer is spared,
// and it is said to hold the scene only then.
TEST_F(PostProcessTest, ChainsDrawnIntoTexturesLeaveTheTexelsTheCopiesLeave) {
    struct Row {
        const char* name;
        const PostStep* steps;
        int count;
    };
    for (int index = 0; index <= 2; ++index) {
        Start(index);
        // Both chains are needed: the race's refreshes the bloom and the garage's leaves it alone,
        // so the bloom's format is compared in either case.
        for (const Row& row : {Row{"race", RACE_STEPS, 4}, Row{"garage", GARAGE_STEPS, 3}}) {
            struct Result {
                Picture scene, post, bloom;
                std::vector<unsigned char> window;
                GLint bloomFormat = 0;
                bool holdsScene = false;
            };
            auto run = [&](bool intoTextures) {
                // The switch chooses the way the passes deliver their results; the rest of the run
                // is the same for both.
                gDrawIntoTextures = intoTextures;
                // A scene with bright blocks in the back buffer and the last bloom, the same each time.
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                // This all-white scene is only the source for the quad drawn next.
                // PostProcessScene then takes the scene from the back buffer, where white covers
                // just the quad.
                UploadBlock(gSceneTexture, width, height, 0, 0, width, height);
                // White where it covers; the bright part keeps it.
                test_gl::DrawTextureQuad(gSceneTexture, width, height, 100, 80, 380, 300);
                // Seeded again for each run, because the race chain leaves its own bloom behind
                // and its tone passes read the old one.
                UploadBlock(gBloomTexture, 512, 512, 200, 200, 260, 260);
                PostProcessScene(row.steps, row.count);
                // The window is read after the passes, so it shows whether they drew over the
                // scene. The two members not listed keep their defaults until they are filled in
                // below.
                Result result{ReadTexture(gSceneTexture), ReadTexture(gPostTexture), ReadTexture(gBloomTexture),
                              test_gl::ReadPixels(0, 0, width, height)};
                result.holdsScene = gBackBufferHoldsScene;
                glBindTexture(GL_TEXTURE_2D, gBloomTexture);
                glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &result.bloomFormat);
                return result;
            };
            const Result copied = run(false);
            const Result drawnInto = run(true);
            // TearDown does not touch this switch, so it is turned on again here for the tests
            // that follow.
            gDrawIntoTextures = true;
            EXPECT_TRUE(drawnInto.scene.rgba == copied.scene.rgba) << row.name << " at " << width;
            EXPECT_EQ(drawnInto.post.width, copied.post.width) << row.name << " at " << width;
            EXPECT_EQ(drawnInto.post.height, copied.post.height) << row.name << " at " << width;
            EXPECT_TRUE(drawnInto.post.rgba == copied.post.rgba) << row.name << " at " << width;
            // Equal pictures could both be black. The quad is 280 wide, about 179 columns of the
            // result at a width of 800, so more than 100 must be bright.
            EXPECT_GT(BrightBox(drawnInto.post, 100).Width(), 100) << row.name << " at " << width;
            EXPECT_EQ(drawnInto.bloomFormat, copied.bloomFormat) << row.name << " at " << width;
            EXPECT_TRUE(drawnInto.bloom.rgba == copied.bloom.rgba) << row.name << " at " << width;
            EXPECT_FALSE(copied.holdsScene) << row.name << " at " << width;
            EXPECT_TRUE(drawnInto.holdsScene) << row.name << " at " << width;
            // Both are RGBA from the bottom row up, so they can be compared directly. Equality
            // means the passes have left the scene in the back buffer untouched.
            EXPECT_TRUE(drawnInto.window == drawnInto.scene.rgba) << row.name << " at " << width;
            // The copying way draws its passes in the back buffer, so the scene must no longer be
            // there. This also shows that the two runs really took different ways.
            EXPECT_FALSE(copied.window == copied.scene.rgba) << row.name << " at " << width;
        }
        DestroyRenderWindow();
    }
}

}  // namespace
