// The generated textures read back through the game's own decoders: presence, sizes, the glyph
// atlas layout the printers rely on, and room for the loading notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/texture.h"
#include "platform/bmp_image.h"
#include "tests/test_support.h"

namespace {

std::vector<unsigned char> ReadBase(const std::string& name) {
    return test_support::ReadBytes(std::string(VELLRUN_BASE_DIR) + "/textures/" + name);
}

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST(TextureGeneratedData, EveryFileDecodesWithAPowerOfTwoSize) {
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "tex%02d.bmp", i);
        std::vector<unsigned char> bytes = ReadBase(name);
        AUX_RGBImageRec* image = DecodeBmpImage(bytes.data(), bytes.size());
        ASSERT_NE(image, nullptr) << name;
        EXPECT_TRUE(PowerOfTwo(image->sizeX) && PowerOfTwo(image->sizeY)) << name;
        FreeBmpImage(image);
    }
    for (int i = 0; i < TGA_TEXTURE_COUNT; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "tex%02d.tga", i);
        std::vector<unsigned char> bytes = ReadBase(name);
        TgaPicture picture;
        ASSERT_TRUE(DecodeTga(bytes.data(), bytes.size(), &picture)) << name;
        EXPECT_TRUE(PowerOfTwo(picture.width) && PowerOfTwo(picture.height)) << name;
    }
}

struct Ink {
    int cells = 0;
    int x0 = 99, x1 = -1, y0 = 99, y1 = -1;  // inked columns and rows inside the cell, y from the top
};

Ink CellInk(const TgaPicture& atlas, int glyph) {
    Ink ink;
    const int cellX = (glyph % 16) * 32, cellTop = (glyph / 16) * 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int row = atlas.height - 1 - (cellTop + y);  // stored bottom row first
            const unsigned char* p = &atlas.pixels[(static_cast<size_t>(row) * atlas.width + cellX + x) * 4];
            if (p[3] < 64) continue;
            ink.cells = 1;
            ink.x0 = std::min(ink.x0, x);
            ink.x1 = std::max(ink.x1, x);
            ink.y0 = std::min(ink.y0, y);
            ink.y1 = std::max(ink.y1, y);
        }
    return ink;
}

TEST(TextureGeneratedData, FontAtlasHoldsBothGlyphSetsInkedOnTheLeft) {
    std::vector<unsigned char> bytes = ReadBase("tex01.tga");
    TgaPicture atlas;
    ASSERT_TRUE(DecodeTga(bytes.data(), bytes.size(), &atlas));
    ASSERT_EQ(atlas.width, 512);
    ASSERT_EQ(atlas.height, 512);
    ASSERT_EQ(atlas.components, 4);
    for (size_t i = 0; i < bytes.size() - 18; i += 4)
        ASSERT_TRUE(atlas.pixels[i] == 255 && atlas.pixels[i + 1] == 255 && atlas.pixels[i + 2] == 255)
            << "white everywhere, the shape is in the alpha";
    for (int set = 0; set < 2; ++set)
        for (int c = 32; c < 128; ++c) {
            const int glyph = 128 * set + c - 32;
            Ink ink = CellInk(atlas, glyph);
            if (c == ' ' || c == 127) {
                EXPECT_EQ(ink.cells, 0) << "glyph " << glyph;
                continue;
            }
            ASSERT_EQ(ink.cells, 1) << "set " << set << " character " << static_cast<char>(c);
            // The small font advances 10 of its 19 units: about 17 of the cell's 32 pixels.
            EXPECT_LE(ink.x1, 17) << "set " << set << " character " << static_cast<char>(c);
            EXPECT_GE(ink.x0, 0);
            EXPECT_GT(ink.y0, 0) << "ink keeps off the cell's top edge";
            EXPECT_LT(ink.y1, 31) << "and off its bottom edge";
        }
    // Rows 6, 7, 14 and 15 of the atlas are not used by either set.
    for (int glyph : {96, 100, 127, 224, 240, 255}) EXPECT_EQ(CellInk(atlas, glyph).cells, 0) << glyph;
    // Capitals sit on one baseline, three twentieths of the cell above its bottom.
    const Ink h = CellInk(atlas, 'H' - 32), e = CellInk(atlas, 128 + 'E' - 32);
    EXPECT_EQ(h.y1, e.y1);
    EXPECT_NEAR(h.y1 + 1, 32 - 32 * 3 / 20.0, 2.0) << "the baseline row";
}

// Largest channel value over an overlay rectangle of a loading picture stretched over the 800 x 600 overlay.
int Brightest(const AUX_RGBImageRec* image, int x0, int y0, int x1, int y1) {
    int most = 0;
    for (int y = y0 * image->sizeY / 600; y < y1 * image->sizeY / 600; ++y)
        for (int x = x0 * image->sizeX / 800; x < x1 * image->sizeX / 800; ++x)
            for (int c = 0; c < 3; ++c)
                most = std::max<int>(most, image->data[(static_cast<size_t>(y) * image->sizeX + x) * 3 + c]);
    return most;
}

TEST(TextureGeneratedData, LoadingPicturesAreTitleArtWithRoomForTheNotice) {
    for (const char* name : {"tex42.bmp", "tex41.bmp"}) {
        std::vector<unsigned char> bytes = ReadBase(name);
        AUX_RGBImageRec* image = DecodeBmpImage(bytes.data(), bytes.size());
        ASSERT_NE(image, nullptr) << name;
        ASSERT_EQ(image->sizeX, 1024);
        ASSERT_EQ(image->sizeY, 512);
        // The notice's white letters stand on a dark ground.
        EXPECT_LT(Brightest(image, 250, 4, 500, 32), 90) << name;
        // The upper part holds the bright orange title.
        int title = 0;
        for (int y = 300; y < 512; ++y)
            for (int x = 0; x < 1024; ++x) {
                const unsigned char* p = &image->data[(static_cast<size_t>(y) * 1024 + x) * 3];
                if (p[0] > 220 && p[1] > 90 && p[1] < 230 && p[2] < 120) ++title;
            }
        EXPECT_GT(title, 10000) << name;
        FreeBmpImage(image);
    }
}

}  // namespace
