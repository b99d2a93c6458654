// The printers in a real OpenGL context: where the glyph quads land, which atlas cells they show,
// and the state they leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "graphics/text.h"
#include "graphics/texture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

// Draws text through the printers in a real OpenGL context and checks the geometry, the pixels and
// the state left behind. Capture runs a drawing in feedback mode, where OpenGL returns transformed
// vertices instead of painting, and turns them into Quad records sorted from left to right. The
// tests compare these with the expected pen positions and, through ExpectCell, with atlas cells.
// The state tests read OpenGL values directly, and the last test reads pixels back. The fixture
// must build the context before the fonts, since display lists belong to a context.
struct Quad {
    float x0, y0, x1, y1;  // window coordinates, which equal overlay units in an 800x600 viewport
    float s0, t0, s1, t1;
};

// Gives every test its own context with both fonts built and the two text globals at known values.
class TextGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(800, 600));
        CreateSmallFont();
        CreateLargeFont();
        gTextColor = 0;
        gTextAlpha = 1.0f;
    }
    void TearDown() override {
        gTextColor = 0;
        gTextAlpha = 1.0f;
        // Textures and display lists go first because deleting them needs the context that Destroy
        // takes away. The globals are reset as well, since they outlive the fixture and a test may
        // have changed them.
        for (Texture& t : gTgaTextures) t.Release(true);
        DeleteSmallFont();
        DeleteLargeFont();
        context.Destroy();
    }

    // Runs the drawing in feedback mode and gathers one quad per glyph (a glyph's polygons share
    // their lowest texture coordinates).
    template <typename Draw>
    std::vector<Quad> Capture(Draw draw) {
        std::vector<GLfloat> buffer(200000);
        // The buffer has to be registered before feedback mode is entered; OpenGL reports an error
        // if the order is reversed.
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        // Leaving feedback mode returns the number of floats written, or a negative number if they
        // did not fit. The loop below then runs zero times.
        const GLint used = glRenderMode(GL_RENDER);
        EXPECT_GE(used, 0) << "feedback buffer overflowed";
        std::vector<Quad> quads;
        std::map<std::pair<int, int>, size_t> byCell;
        // Floats per vertex: x, y, z, then four colour channels, then s, t, r, q. That puts s at
        // index 7 and t at index 8.
        const int stride = 3 + 4 + 4;
        for (GLint i = 0; i < used;) {
            const GLint token = static_cast<GLint>(buffer[i++]);
            // Other tokens have other lengths, so the start of the next record would be unknown
            // and parsing stops here.
            if (token != GL_POLYGON_TOKEN) {
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
            const int count = static_cast<int>(buffer[i++]);
            Quad q = {1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f};
            for (int v = 0; v < count; ++v, i += stride) {
                const float* p = &buffer[i];
                q.x0 = std::min(q.x0, p[0]); q.x1 = std::max(q.x1, p[0]);
                q.y0 = std::min(q.y0, p[1]); q.y1 = std::max(q.y1, p[1]);
                q.s0 = std::min(q.s0, p[7]); q.s1 = std::max(q.s1, p[7]);
                q.t0 = std::min(q.t0, p[8]); q.t1 = std::max(q.t1, p[8]);
            }
            // Two triangles of one glyph share their left edge and their lowest s, so they meet
            // under one key. Scaling by 1600 makes a cell, 1/16 wide, 100 steps, which absorbs
            // float noise: column 1 gives 0.0625 * 1600 = 100. The x part keeps repeated letters
            // apart.
            const std::pair<int, int> key(static_cast<int>(std::lround(q.s0 * 1600)), static_cast<int>(std::lround(q.x0)));
            auto found = byCell.find(key);
            if (found == byCell.end()) {
                byCell[key] = quads.size();
                quads.push_back(q);
            } else {
                Quad& m = quads[found->second];
                m.x0 = std::min(m.x0, q.x0); m.x1 = std::max(m.x1, q.x1);
                m.y0 = std::min(m.y0, q.y0); m.y1 = std::max(m.y1, q.y1);
                m.s1 = std::max(m.s1, q.s1); m.t1 = std::max(m.t1, q.t1);
                m.t0 = std::min(m.t0, q.t0);
            }
        }
        // Tests index the quads by position in the text, so they are put in pen order.
        std::sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.x0 < b.x0; });
        return quads;
    }

    test_gl::Context context;
};

// Cell edges of glyph g: column g mod 16, row g div 16 counted from the top.
void ExpectCell(const Quad& q, int glyph, const char* what) {
    // Glyph 161 is in column 1 and row 10, so s is 0.0625 and top is 1 - 0.625 = 0.375. Texture t
    // grows upward, hence the subtraction from 1.
    const float s = (glyph % 16) / 16.0f, top = 1.0f - (glyph / 16) / 16.0f;
    EXPECT_NEAR(q.s0, s, 1e-4) << what;
    EXPECT_NEAR(q.s1, s + 0.0625f, 1e-4) << what;
    EXPECT_NEAR(q.t0, top - 0.0625f, 1e-4) << what;
    EXPECT_NEAR(q.t1, top, 1e-4) << what;
}

TEST_F(TextGlTest, GlyphQuadsLandWhereEachFontPutsThem) {
    struct Row {
        const char* name;
        bool large;
        int glyphSet;
        int width, height, advance, lift;
    };
    const Row rows[] = {
        {"small, set 0", false, 0, 19, 20, 10, -3},
        {"small, set 1", false, 1, 19, 20, 10, -3},
        {"large, set 0", true, 0, 25, 27, 13, 0},
        {"large, set 5 as set 1", true, 5, 25, 27, 13, 0},
    };
    for (const Row& row : rows) {
        std::vector<Quad> quads = Capture([&] {
            if (row.large) PrintLargeText(100, 200, row.glyphSet, "A%dz", 7);
            else PrintText(100, 200, 1.0f, row.glyphSet, "A%dz", 7);
        });
        ASSERT_EQ(quads.size(), 3u) << row.name;
        // Follows the printers' rule that a set above 1 counts as set 1, so 'A' in set 5 is
        // expected at glyph 128 + 33 = 161.
        const int set = row.glyphSet > 1 ? 1 : row.glyphSet;
        const char text[] = "A7z";
        for (int i = 0; i < 3; ++i) {
            const Quad& q = quads[i];
            // For small text the '7' has i = 1 and spans x 110 to 129, overlapping the next
            // glyph's start at 120. The lift of -3 puts the quads between y 197 and 217.
            EXPECT_NEAR(q.x0, 100 + i * row.advance, 0.01) << row.name << " glyph " << i;
            EXPECT_NEAR(q.x1, 100 + i * row.advance + row.width, 0.01) << row.name << " glyph " << i;
            EXPECT_NEAR(q.y0, 200 + row.lift, 0.01) << row.name;
            EXPECT_NEAR(q.y1, 200 + row.lift + row.height, 0.01) << row.name;
            ExpectCell(q, 128 * set + text[i] - 32, row.name);
        }
    }
}

TEST_F(TextGlTest, TenCharactersAdvanceAHundredUnits) {
    std::vector<Quad> quads = Capture([] { PrintText(0, 100, 1.0f, 1, "0123456789"); });
    ASSERT_EQ(quads.size(), 10u);
    // The tenth glyph starts at 9 * 10 = 90 and is 19 wide, so it ends at 109.
    EXPECT_NEAR(quads.back().x0, 90, 0.01);
    EXPECT_NEAR(quads.back().x1, 109, 0.01) << "the last quad reaches 9 units past the advance";
    // The loading notice: ten blanks put its first glyph 100 units to the right.
    std::vector<Quad> notice = Capture([] { PrintText(160, 10, 1.0f, 1, "          Loading, please wait..."); });
    ASSERT_FALSE(notice.empty());
    // The blank of set 1 is glyph 128, in column 0 and row 8, so its cell has s0 = 0 and t1 = 0.5.
    // A quad that differs in either value counts as visible.
    int visible = 0;
    for (const Quad& q : notice)
        if (q.s0 != (0 % 16) / 16.0f || q.t1 != 1.0f - 8 / 16.0f) ++visible;  // skip the blank's cell
    EXPECT_EQ(visible, 21) << "blanks draw their empty cell, the 21 letters and dots their own";
    // 'L' is glyph 76 - 32 + 128 = 172, in column 12. The 'l' of "please" is glyph 204, also in
    // column 12, and passes the same check, so the minimum x is what picks out the capital: 160 +
    // 10 * 10 = 260.
    float firstLetter = 1e9f;
    for (const Quad& q : notice)
        if (std::fabs(q.s0 - ('L' - 32 + 128) % 16 / 16.0f) < 1e-4 && q.t1 < 0.5f) firstLetter = std::min(firstLetter, q.x0);
    EXPECT_NEAR(firstLetter, 260, 0.01);
}

TEST_F(TextGlTest, UnprintableBytesAreSkippedAndLongTextIsCut) {
    // The literal is split before "c" because c is a hexadecimal digit and would otherwise become
    // part of the \xff escape.
    std::vector<Quad> quads = Capture([] { PrintText(0, 0, 1.0f, 0, "a\tb\x01\xff" "c"); });
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_NEAR(quads[2].x0, 20, 0.01) << "skipped bytes do not advance the pen";
    std::string longText(600, 'x');
    // Started far to the left, only the end of the text is on screen: the 255th glyph is the last.
    const std::vector<Quad> cut = Capture([&] { PrintText(-2500, 100, 1.0f, 0, "%s", longText.c_str()); });
    ASSERT_FALSE(cut.empty());
    // The 255th glyph has index 254 and starts at -2500 + 2540 = 40. One glyph more would start at
    // 50, still on screen, and would show up here as the last quad.
    EXPECT_NEAR(cut.back().x0, -2500 + 254 * 10, 0.01);
}

TEST_F(TextGlTest, PrintersLeaveTheStateTheyPromise) {
    struct Row {
        const char* name;
        bool large;
        int colour;
        float alpha;
        float after[4];
    };
    const Row rows[] = {
        {"small text ends white and opaque", false, 1, 0.5f, {1, 1, 1, 1}},
        {"large text keeps its red at half alpha", true, 1, 0.5f, {1, 0, 0, 0.5f}},
        {"large green", true, 2, 1.0f, {0, 1, 0, 1}},
        {"large white", true, 0, 0.25f, {1, 1, 1, 0.25f}},
        {"another selector keeps the current colour", true, 9, 0.5f, {0.2f, 0.4f, 0.6f, 0.5f}},
    };
    for (const Row& row : rows) {
        // Each row starts from matrices that are not the identity, and with depth test and
        // blending opposite to what is expected afterwards. A printer that left any of these alone
        // or failed to restore a matrix would then be noticed.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, 1.3, 1, 50);
        GLfloat projection[16], modelview[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(3, 4, 5);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // This is the colour the "another selector" row expects to keep. Its alpha of 0.9 is still
        // replaced by gTextAlpha.
        glColor4f(0.2f, 0.4f, 0.6f, 0.9f);
        gTextColor = row.colour;
        gTextAlpha = row.alpha;
        if (row.large) PrintLargeText(10, 10, 1, "Hi");
        else PrintText(10, 10, 1.0f, 1, "Hi");
        GLfloat colour[4], p[16], m[16];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(colour[i], row.after[i], 1e-6) << row.name << " channel " << i;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << row.name;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << row.name;
        GLint source = 0, destination = 0, mode = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_EQ(source, GL_ONE) << row.name;
        EXPECT_EQ(destination, GL_ONE) << row.name;
        // Read before the matrix comparison, which switches the mode itself.
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW) << row.name;
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glMatrixMode(GL_PROJECTION);
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        glMatrixMode(GL_MODELVIEW);
        for (int i = 0; i < 16; ++i) {
            // Compared exactly, since saving and restoring a matrix brings back the same bits.
            EXPECT_EQ(p[i], projection[i]) << row.name;
            EXPECT_EQ(m[i], modelview[i]) << row.name;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextGlTest, NullFormatChangesNothingButEmptyTextSettlesTheState) {
    // Both flags start opposite to what printing leaves, so the null calls can be told from the
    // empty text, which draws no quad but still switches them.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    PrintText(0, 0, 1.0f, 0, nullptr);
    PrintLargeText(0, 0, 0, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    std::vector<Quad> quads = Capture([] { PrintText(0, 0, 1.0f, 0, "%s", ""); });
    EXPECT_TRUE(quads.empty());
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(TextGlTest, DeletingTwiceOrBeforeBuildingTouchesNoOtherList) {
    GLuint mine = glGenLists(1);
    DeleteSmallFont();
    DeleteSmallFont();
    DeleteLargeFont();
    DeleteLargeFont();
    EXPECT_EQ(gSmallFontBase, 0u);
    // Defining the list after the first deletes makes sure it exists whatever they did. The delete
    // that follows runs with a base of 0, and a range deleted from there could take in low list
    // names that belong to others.
    glNewList(mine, GL_COMPILE);
    glEndList();
    DeleteSmallFont();
    EXPECT_TRUE(glIsList(mine));
    glDeleteLists(mine, 1);
}

TEST_F(TextGlTest, PrintedGlyphsShowTheAtlasInk) {
    {
        // The loader is run from the directory above the base data; the inner block ends this
        // object's life once loading is done.
        test_support::WorkingDirectory inBuild(fs::path(VELLRUN_BASE_DIR).parent_path());
        LoadTgaTextures();
    }
    ASSERT_NE(gTgaTextures[1].glName, TEXTURE_NO_NAME);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    PrintLargeText(300, 300, 1, "HHHH");
    // The ink of "H" fills part of each glyph's place; the blank space right of the text stays dark.
    std::vector<unsigned char> text = test_gl::ReadPixels(300, 300, 52, 27);
    std::vector<unsigned char> after = test_gl::ReadPixels(365, 300, 40, 27);
    int lit = 0, litAfter = 0;
    // Steps of four bytes test one channel per pixel. SetUp chose white text, so the first channel
    // lights up with the ink.
    for (size_t i = 0; i < text.size(); i += 4) lit += text[i] > 128;
    for (size_t i = 0; i < after.size(); i += 4) litAfter += after[i] > 128;
    EXPECT_GT(lit, 150);
    EXPECT_EQ(litAfter, 0) << "each glyph's ink stays within its advance";
}

}  // namespace
