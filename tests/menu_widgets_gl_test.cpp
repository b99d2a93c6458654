// The menu pieces drawn for real under Xvfb with solid-colour pictures and read back: where a button, a
// rating bar and the cursor land in the 800x600 overlay, and what a mask does to what lies under it.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/menu_screens.h"
#include "frontend/menu_widgets.h"
#include "graphics/texture.h"
#include "platform/gl.h"
#include "tests/renderer_test_context.h"

namespace {

class MenuWidgetsGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(800, 600));
        for (int i = 0; i < TEXTURE_COUNT; ++i) kept[i] = gTextures[i];
        white = test_gl::SolidTexture(255, 255, 255);
        grey = test_gl::SolidTexture(128, 128, 128);
        for (GLuint& name : gTextures) name = white;
        glViewport(0, 0, 800, 600);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, 800.0, 0.0, 600.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        for (int i = 0; i < TEXTURE_COUNT; ++i) gTextures[i] = kept[i];
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &grey);
    }

    // The red value of the overlay pixel whose lower-left corner is (x, y).
    static int Red(int x, int y) {
        const std::vector<unsigned char> pixel = test_gl::ReadPixels(x, y, 1, 1);
        return pixel[0];
    }

    // The first and last lit column of an overlay row.
    static std::pair<int, int> LitSpan(int y) {
        const std::vector<unsigned char> row = test_gl::ReadPixels(0, y, 800, 1);
        int first = -1, last = -1;
        for (int x = 0; x < 800; ++x) {
            if (row[4 * x] < 40) continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last};
    }

    test_gl::Context context;
    GLuint kept[TEXTURE_COUNT] = {};
    GLuint white = 0, grey = 0;
};

TEST_F(MenuWidgetsGlTest, RatingBarsRunFromPointFourToOne) {
    struct Row {
        float rating;
        int lastColumn;  // -1: nothing drawn
    };
    const Row rows[] = {{1.0f, 364 + 359}, {0.5f, 364 + 59}, {0.4f, -1}, {0.3f, -1}, {-1.0f, -1}};
    for (const Row& row : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        glPushMatrix();
        glTranslatef(364.0f, 492.0f, 0.0f);
        DrawStatBar(row.rating);
        glPopMatrix();
        const std::pair<int, int> span = LitSpan(497);
        if (row.lastColumn < 0) {
            EXPECT_EQ(span.first, -1) << row.rating;
            continue;
        }
        EXPECT_EQ(span.first, 364) << row.rating;
        EXPECT_EQ(span.second, row.lastColumn) << row.rating;
        EXPECT_EQ(LitSpan(491).first, -1) << "10 high, from its origin up";
        EXPECT_EQ(LitSpan(501).first, 364);
        EXPECT_EQ(LitSpan(502).first, -1);
    }
}

// A bottom-row button drawn at column 1's place covers x 10..158 and y -15..59 around its origin, so its
// click box (x 11..157, overlay y 1..59) lies inside it; the mask multiplies, the face adds.
TEST_F(MenuWidgetsGlTest, ButtonsCoverTheirBoxes) {
    glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    gTextures[MENU_BUTTON_MASK_TEXTURE] = grey;  // halves what lies under it
    gTextures[MENU_BUTTON_FACE_TEXTURE] = test_gl::SolidTexture(64, 0, 0);
    glPushMatrix();
    glTranslatef(10.0f, 0.0f, 0.0f);
    DrawMenuButton(false);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(642.0f, 600.0f, 0.0f);
    DrawMenuButtonTop(false);
    glPopMatrix();
    const int under = 204, drawn = 204 / 2 + 64;
    EXPECT_NEAR(Red(11, 1), drawn, 3);
    EXPECT_NEAR(Red(157, 58), drawn, 3);
    EXPECT_NEAR(Red(9, 30), under, 3);
    EXPECT_NEAR(Red(158, 30), under, 3);
    EXPECT_NEAR(Red(80, 59), under, 3) << "the bottom button ends at y 59";
    // The top button hangs from y 615 down to 541: click box x 643..789, y 1..53 from the top.
    EXPECT_NEAR(Red(643, 599), drawn, 3);
    EXPECT_NEAR(Red(788, 547), drawn, 3);
    EXPECT_NEAR(Red(700, 540), under, 3);
    EXPECT_NEAR(Red(641, 570), under, 3);
    GLuint face = gTextures[MENU_BUTTON_FACE_TEXTURE];
    glDeleteTextures(1, &face);
}

TEST_F(MenuWidgetsGlTest, AHoveredButtonPulsesAboutItsBottomCentre) {
    // With the clock at a quarter turn the pulse is at its widest: 2% wider and 8% higher.
    const float keptClock = gMenuClock;
    gMenuClock = 1.5707963f;
    glPushMatrix();
    glTranslatef(100.0f, 100.0f, 0.0f);
    DrawMenuButton(true);
    glPopMatrix();
    gMenuClock = keptClock;
    // Unhovered it would span x 100..248 and y 85..159; the pulse grows it about (174, 85).
    const std::pair<int, int> row = LitSpan(120);
    EXPECT_EQ(row.first, 99);
    EXPECT_EQ(row.second, 248);
    EXPECT_GT(Red(174, 163), 40) << "taller";
    EXPECT_LT(Red(174, 84), 40) << "its bottom stays";
}

TEST_F(MenuWidgetsGlTest, MasksMultiplyTheWholeOverlay) {
    glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    gTextures[MENU_MASK_TEXTURE] = grey;
    DrawScreenMask(MENU_MASK_TEXTURE);
    EXPECT_NEAR(Red(0, 0), 102, 3);
    EXPECT_NEAR(Red(799, 599), 102, 3);
    GLboolean blend = GL_TRUE;
    glGetBooleanv(GL_BLEND, &blend);
    EXPECT_FALSE(blend);
}

}  // namespace
