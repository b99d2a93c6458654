// Textures in a real OpenGL context: orientation on screen, the generated data through the game's
// loaders, the all-or-nothing BMP set, releasing, and the loading screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/text.h"
#include "graphics/texture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"
#include "tools/formats/bmp_writer.h"
#include "tools/formats/tga_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;

class TextureGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(WIDTH, HEIGHT));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        for (Texture& t : gTgaTextures) t.Release(true);
        for (GLuint& name : gTextures) name = 0;
        for (GLuint& name : gStartupTextures) name = 0;
        DeleteSmallFont();
        DeleteLargeFont();
        context.Destroy();
    }

    // Draws the bound texture over the whole window, s and t from 0 at the lower left.
    void DrawFullScreen() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0); glVertex2f(0, 0);
        glTexCoord2f(1, 0); glVertex2f(1, 0);
        glTexCoord2f(1, 1); glVertex2f(1, 1);
        glTexCoord2f(0, 1); glVertex2f(0, 1);
        glEnd();
    }

    // Colour at the centre of picture cell (column, row) of a columns x rows picture, row 0 on top.
    std::vector<unsigned char> CellColour(int column, int row, int columns, int rows) {
        const int x = (2 * column + 1) * WIDTH / (2 * columns);
        const int y = HEIGHT - (2 * row + 1) * HEIGHT / (2 * rows);
        std::vector<unsigned char> p = test_gl::ReadPixels(x, y, 1, 1);
        return {p[0], p[1], p[2]};
    }

    // The game reads base/ from the build folder.
    test_support::WorkingDirectory inBuild{fs::path(VELLRUN_BASE_DIR).parent_path()};
    test_gl::Context context;
    test_support::BoxRecorder boxes;
};

// Rows top to bottom: red, green, blue, yellow; columns grow darker to the right.
const unsigned char ROWS[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
unsigned char Shade(int column) { return static_cast<unsigned char>(255 - 80 * column); }

TEST_F(TextureGlTest, PicturesAppearUprightWhateverTheirRowLength) {
    const test_support::ScratchDir scratch("orient");
    const std::string dir = scratch.Path().string() + "/";
    // Widths 3, 2 and 1 have RGB rows that are not a multiple of four bytes; 2 and 1 go up unscaled.
    for (int columns : {4, 3, 2, 1}) {
        RgbImage bmp(columns, 4);
        TgaImage tga(columns, 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < columns; ++x)
                for (int c = 0; c < 3; ++c) {
                    const unsigned char v = ROWS[y][c] ? Shade(x) : 0;
                    bmp.At(x, y)[c] = v;
                    tga.At(x, y)[c] = v;
                    tga.At(x, y)[3] = 255;
                }
        test_support::WriteBytes(dir + "orient.bmp", EncodeBmp24(bmp));
        test_support::WriteBytes(dir + "orient.tga", EncodeTga(tga));

        struct Loader {
            const char* name;
            GLuint (*load)(const std::string&);
        };
        static Texture object;
        const Loader loaders[] = {
            {"LoadBmpTexture", [](const std::string& f) { return LoadBmpTexture(f.c_str()); }},
            {"LoadTgaTexture", [](const std::string& f) { return LoadTgaTexture((f.substr(0, f.size() - 3) + "tga").c_str()); }},
            {"Texture::LoadTga", [](const std::string& f) {
                 object.Release(true);
                 return object.LoadTga((f.substr(0, f.size() - 3) + "tga").c_str(), 2) ? object.glName : 0u;
             }},
        };
        for (const Loader& loader : loaders) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // the loaders must not depend on what was set before
            GLuint name = loader.load(dir + "orient.bmp");
            ASSERT_NE(name, 0u) << loader.name;
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(static_cast<GLuint>(bound), name) << loader.name << " leaves its texture bound";
            glClear(GL_COLOR_BUFFER_BIT);
            DrawFullScreen();
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < columns; ++x) {
                    std::vector<unsigned char> got = CellColour(x, y, columns, 4);
                    if ((columns & (columns - 1)) == 0) {  // a power of two is uploaded as it is
                        for (int c = 0; c < 3; ++c)
                            EXPECT_NEAR(got[c], ROWS[y][c] ? Shade(x) : 0, 2)
                                << loader.name << " cell " << x << "," << y << " channel " << c;
                    } else {
                        // Mipmapping rescales width 3 to a power of two, blending columns; rows read with
                        // the wrong alignment would carry the next row's colours into this one.
                        for (int c = 0; c < 3; ++c)
                            if (ROWS[y][c]) EXPECT_GT(got[c], 60) << loader.name << " cell " << x << "," << y;
                            else EXPECT_LT(got[c], 8) << loader.name << " cell " << x << "," << y << " channel " << c;
                    }
                }
            if (loader.load != loaders[2].load) glDeleteTextures(1, &name);
        }
        object.Release(true);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(TextureGlTest, TheGeneratedTexturesLoadThroughTheGameLoaders) {
    ASSERT_EQ(LoadBmpTextures(), 1);
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        ASSERT_NE(gTextures[i], 0u) << i;
        for (int j = 0; j < i; ++j) EXPECT_NE(gTextures[i], gTextures[j]);
        glBindTexture(GL_TEXTURE_2D, gTextures[i]);
        GLint w = 0, h = 0, minFilter = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_TRUE(w > 0 && (w & (w - 1)) == 0 && h > 0 && (h & (h - 1)) == 0) << "tex" << i << " " << w << "x" << h;
        EXPECT_EQ(minFilter, (i >= 1 && i <= 5) ? GL_NEAREST : GL_LINEAR_MIPMAP_NEAREST) << i;
    }
    LoadTgaTextures();
    for (int i = 0; i < TGA_TEXTURE_COUNT; ++i) {
        EXPECT_NE(gTgaTextures[i].glName, TEXTURE_NO_NAME) << i;
        EXPECT_NE(gTgaTextures[i].pixels, nullptr) << i;
        const int w = gTgaTextures[i].width, h = gTgaTextures[i].height;
        EXPECT_TRUE(w > 0 && (w & (w - 1)) == 0 && h > 0 && (h & (h - 1)) == 0) << "tga " << i;
    }
    EXPECT_EQ(gTgaTextures[1].width, 512);
    EXPECT_EQ(gTgaTextures[1].height, 512);
    EXPECT_EQ(gTgaTextures[1].components, 4);
    ASSERT_EQ(LoadStartupTextures(), 1);
    for (GLuint name : gStartupTextures) EXPECT_NE(name, 0u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The game loads the start-up pictures first; the table's entries for the same four files are
// those textures, the full-screen loading pictures held once, and every other entry its own.
TEST_F(TextureGlTest, TheTableSharesTheStartUpPicturesTextures) {
    ASSERT_EQ(LoadStartupTextures(), 1);
    ASSERT_EQ(LoadBmpTextures(), 1);
    const int startupFiles[STARTUP_TEXTURE_COUNT] = {42, 41, 0, 40};
    for (int k = 0; k < STARTUP_TEXTURE_COUNT; ++k) EXPECT_EQ(gTextures[startupFiles[k]], gStartupTextures[k]) << k;
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        if (i == 0 || i == 40 || i == 41 || i == 42) continue;
        for (GLuint startup : gStartupTextures) EXPECT_NE(gTextures[i], startup) << i;
    }
    glBindTexture(GL_TEXTURE_2D, gTextures[41]);
    GLint width = 0, minFilter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(TextureGlTest, OneMissingBitmapLoadsNoneAndMakesNoName) {
    // A copy of the textures folder without its last picture, made of links.
    test_support::ScratchDir scratch("bmp_all_or_nothing");
    const fs::path& root = scratch.Path();
    fs::create_directories(root / "base" / "textures");
    const fs::path source = fs::absolute(VELLRUN_BASE_DIR) / "textures";
    for (int i = 0; i < TEXTURE_COUNT - 1; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "tex%02d.bmp", i);
        fs::create_symlink(source / name, root / "base" / "textures" / name);
    }
    test_support::WorkingDirectory inScratch(root);
    GLuint before = 0;
    glGenTextures(1, &before);
    gTextures[7] = 12345;  // a value that must survive the failed load
    EXPECT_EQ(LoadBmpTextures(), 0);
    EXPECT_EQ(gTextures[7], 12345u);
    GLuint after = 0;
    glGenTextures(1, &after);
    EXPECT_EQ(after, before + 1) << "no texture name was generated in between";
    glDeleteTextures(1, &after);
    glDeleteTextures(1, &before);
    EXPECT_EQ(LoadStartupTextures(), 1);  // the start-up pictures are all there
    EXPECT_TRUE(boxes.Boxes().empty()) << "a missing file shows no message";
}

// The sky-box faces go up with glTexImage2D as they are, so their rows must be read unpadded too.
TEST_F(TextureGlTest, SkyFacesOfOddWidthGoUpUprightAndUnpadded) {
    test_support::ScratchDir scratch("bmp_sky_face_rows");
    const fs::path& root = scratch.Path();
    fs::create_directories(root / "base" / "textures");
    const fs::path source = fs::absolute(VELLRUN_BASE_DIR) / "textures";
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "tex%02d.bmp", i);
        if (i != 1) fs::create_symlink(source / name, root / "base" / "textures" / name);
    }
    RgbImage face(3, 4);  // rows of 9 bytes
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) face.At(x, y)[c] = ROWS[y][c] ? Shade(x) : 0;
    test_support::WriteBytes((root / "base" / "textures" / "tex01.bmp").string(), EncodeBmp24(face));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // what a caller may have left
    {
        test_support::WorkingDirectory inScratch(root);
        ASSERT_EQ(LoadBmpTextures(), 1);
    }

    glBindTexture(GL_TEXTURE_2D, gTextures[1]);
    GLint width = 0, minFilter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(width, 3) << "a sky face keeps its own size";
    EXPECT_EQ(minFilter, GL_NEAREST);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawFullScreen();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) {
            std::vector<unsigned char> got = CellColour(x, y, 3, 4);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(got[c], ROWS[y][c] ? Shade(x) : 0) << "cell " << x << "," << y << " channel " << c;
        }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(TextureGlTest, ReleaseForgetsTheNameSoASecondReleaseDeletesNothing) {
    Texture texture;
    ASSERT_TRUE(texture.LoadTga("base/textures/tex04.tga", 0));
    const GLuint name = texture.glName;
    ASSERT_TRUE(glIsTexture(name));
    texture.Release(true);
    EXPECT_EQ(texture.glName, TEXTURE_NO_NAME);
    EXPECT_EQ(texture.pixels, nullptr);
    EXPECT_FALSE(glIsTexture(name));
    GLuint other = 0;  // likely to be handed the same name again
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    texture.Release(true);
    EXPECT_TRUE(glIsTexture(other)) << "someone else's texture survives";
    texture.Bind();
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "a texture without a name binds 0";
    glDeleteTextures(1, &other);
    // Reloading replaces the old texture instead of leaking it.
    ASSERT_TRUE(texture.LoadTga("base/textures/tex05.tga", 1));
    const GLuint first = texture.glName;
    ASSERT_TRUE(texture.LoadTga("base/textures/tex05.tga", 1));
    EXPECT_FALSE(glIsTexture(first) && first != texture.glName);
}

TEST_F(TextureGlTest, FiltersFollowTheFilterNumber) {
    struct Row {
        int filter;
        GLint minFilter, magFilter;
    };
    const Row rows[] = {{0, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
                        {1, GL_LINEAR, GL_LINEAR},
                        {2, GL_NEAREST, GL_NEAREST},
                        {7, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR}};  // OpenGL's defaults
    for (const Row& row : rows) {
        Texture texture;
        ASSERT_TRUE(texture.LoadTga("base/textures/tex00.tga", row.filter));
        GLint minFilter = 0, magFilter = 0, levels = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levels);
        EXPECT_EQ(minFilter, row.minFilter) << row.filter;
        EXPECT_EQ(magFilter, row.magFilter) << row.filter;
        EXPECT_GT(levels, 0) << "mipmaps are built whatever the filter";
    }
}

// Counts pixels in an overlay rectangle brighter than a level on every channel.
int LightPixels(int x0, int y0, int x1, int y1, int level) {
    std::vector<unsigned char> p = test_gl::ReadPixels(x0, y0, x1 - x0, y1 - y0);
    int count = 0;
    for (size_t i = 0; i < p.size(); i += 4)
        if (p[i] > level && p[i + 1] > level && p[i + 2] > level) ++count;
    return count;
}

TEST_F(TextureGlTest, TheLoadingScreenShowsEachPictureAndTheNoticeOnlyOnTheSecond) {
    LoadTgaTextures();
    ASSERT_EQ(LoadStartupTextures(), 1);
    CreateSmallFont();
    CreateLargeFont();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 4.0 / 3.0, 1, 100);  // whatever the frame had; the screen brings its own
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);

    // The notice's glyphs start 100 units right of x = 160 and stand from y 7 to 27.
    const int nx0 = 262, nx1 = 490, ny0 = 7, ny1 = 28;
    glClear(GL_COLOR_BUFFER_BIT);
    DrawLoadingScreen(0);
    const int firstNotice = LightPixels(nx0, ny0, nx1, ny1, 180);
    const int firstPicture = LightPixels(0, 300, WIDTH, HEIGHT, 150);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawLoadingScreen(1);
    const int secondNotice = LightPixels(nx0, ny0, nx1, ny1, 180);
    const int beforeNotice = LightPixels(160, ny0, 258, ny1, 180);  // the ten blanks
    const int secondPicture = LightPixels(0, 300, WIDTH, HEIGHT, 150);
    EXPECT_EQ(firstNotice, 0);
    EXPECT_GT(secondNotice, 120) << "the notice is printed in light letters";
    EXPECT_EQ(beforeNotice, 0);
    EXPECT_GT(firstPicture, 500) << "the title art is there";
    EXPECT_GT(secondPicture, 500);

    GLfloat after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], projection[i]) << "the projection is restored";
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glClear(GL_COLOR_BUFFER_BIT);
    DrawLoadingScreen(2);
    EXPECT_EQ(LightPixels(0, 0, WIDTH, HEIGHT, 10), 0) << "any other stage draws nothing";
}

// The sky cube map, which no screen loads yet: six faces from the working folder, each on its own side
// of the cube; a missing face is reported and the others still go up.
TEST_F(TextureGlTest, SkyCubeMapTakesItsSixFacesFromTheWorkingFolder) {
    const char* faces[6] = {"right.bmp", "left.bmp", "top.bmp", "bottom.bmp", "back.bmp", "front.bmp"};
    test_support::ScratchDir scratch("sky_cube_map");
    for (int face = 0; face < 6; ++face) {
        RgbImage picture(8 << (face % 2), 8 << (face % 2));
        for (size_t i = 0; i < picture.rgb.size(); i += 3) picture.rgb[i] = static_cast<unsigned char>(40 * face);
        ASSERT_TRUE(test_support::WriteBytes(scratch.Path() / faces[face], EncodeBmp24(picture)));
    }
    {
        test_support::WorkingDirectory inScratch(scratch.Path());
        ASSERT_EQ(LoadSkyCubeMap(), 1);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, gSkyCubeMap);
    for (int face = 0; face < 6; ++face) {
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, 8 << (face % 2)) << faces[face];
        std::vector<unsigned char> texels(static_cast<size_t>(std::max(width, 0)) * std::max(width, 0) * 3);
        if (texels.empty()) continue;
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());  // the whole face
        EXPECT_EQ(texels[0], 40 * face) << faces[face];
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    glDeleteTextures(1, &gSkyCubeMap);

    std::filesystem::remove(scratch.Path() / "top.bmp");
    {
        test_support::WorkingDirectory inScratch(scratch.Path());
        EXPECT_EQ(LoadSkyCubeMap(), 0);
    }
    glDeleteTextures(1, &gSkyCubeMap);
    gSkyCubeMap = 0;
}

}  // namespace
