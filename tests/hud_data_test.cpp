// The generated pictures of the head-up display read the way the display blends them: masks bright
// only where they hide the picture, lights and added images black where they add nothing, the arrow
// and the marker shaped for the way they are turned, and the nitro fill showing through its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/texture.h"
#include "platform/bmp_image.h"
#include "tests/test_support.h"

namespace {

std::string TextureFile(int number, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/textures/tex%02d.%s", VELLRUN_BASE_DIR, number, extension);
    return name;
}

// A picture with (x, y) from its top-left corner, as it is looked at; values 0..1.
struct Picture {
    int width = 0, height = 0, components = 0;
    std::vector<unsigned char> texels;  // bottom row first, as the loaders give them
    float At(int x, int y, int channel = 0) const {
        const int row = height - 1 - y;
        return texels[(static_cast<size_t>(row) * width + x) * components + channel] / 255.0f;
    }
    float Brightness(int x, int y) const { return std::max({At(x, y, 0), At(x, y, 1), At(x, y, 2)}); }
};

Picture Bmp(int number) {
    Picture picture;
    std::unique_ptr<AUX_RGBImageRec, void (*)(AUX_RGBImageRec*)> image(LoadBmpImage(TextureFile(number, "bmp").c_str()),
                                                                        FreeBmpImage);
    if (!image) return picture;
    picture.width = image->sizeX;
    picture.height = image->sizeY;
    picture.components = 3;
    picture.texels.assign(image->data, image->data + static_cast<size_t>(picture.width) * picture.height * 3);
    return picture;
}

Picture Tga(int number) {
    Picture picture;
    const std::vector<unsigned char> bytes = test_support::ReadBytes(TextureFile(number, "tga"));
    TgaPicture tga;
    if (!DecodeTga(bytes.data(), bytes.size(), &tga)) return picture;
    picture.width = tga.width;
    picture.height = tga.height;
    picture.components = tga.components;
    picture.texels.assign(tga.pixels.get(), tga.pixels.get() + static_cast<size_t>(tga.width) * tga.height * tga.components);
    return picture;
}

// The brightest texel along the picture's border.
float BrightestBorder(const Picture& p) {
    float brightest = 0.0f;
    for (int x = 0; x < p.width; ++x) brightest = std::max({brightest, p.Brightness(x, 0), p.Brightness(x, p.height - 1)});
    for (int y = 0; y < p.height; ++y) brightest = std::max({brightest, p.Brightness(0, y), p.Brightness(p.width - 1, y)});
    return brightest;
}

TEST(HudPictures, TheDialHidesThePictureOnlyInsideItsDisc) {
    const Picture mask = Bmp(6), light = Bmp(7);
    ASSERT_EQ(mask.width, 256);
    ASSERT_EQ(light.width, 256);
    for (int corner : {0, 255}) {
        EXPECT_EQ(mask.Brightness(corner, 0), 0.0f);  // the picture stays around the dial
        EXPECT_EQ(light.Brightness(corner, 0), 0.0f);
    }
    EXPECT_EQ(mask.Brightness(0, 255), 0.0f);
    EXPECT_GT(mask.Brightness(128, 128), 0.75f);  // a dark face under the needle
    EXPECT_GT(mask.Brightness(128, 6), 0.95f);    // the bezel hides it all
    // The speed readout's plate in the lower right, where the needle never points.
    EXPECT_GT(mask.Brightness(190, 200), 0.8f);
    EXPECT_LT(light.Brightness(190, 200), 0.15f);  // dark enough for white figures
}

TEST(HudPictures, TheNeedleIsLitOnlyAlongItsAxis) {
    const Picture mask = Bmp(8), light = Bmp(9);
    ASSERT_EQ(mask.width, 32);
    ASSERT_EQ(mask.height, 128);
    const int pivotRow = 128 - 7;  // 6 of the quad's 110 units above its lower edge
    for (int y = 0; y < 128; ++y) {
        EXPECT_EQ(mask.Brightness(0, y), 0.0f) << y;
        EXPECT_EQ(mask.Brightness(31, y), 0.0f) << y;
        EXPECT_EQ(light.Brightness(2, y), 0.0f) << y;
    }
    for (int y = 10; y < pivotRow; y += 10) {
        EXPECT_GT(mask.Brightness(16, y), 0.9f) << y;
        EXPECT_GT(light.Brightness(16, y), 0.5f) << y;
    }
    EXPECT_EQ(light.Brightness(16, 1), 0.0f);  // the tip ends inside the quad
}

TEST(HudPictures, TheTurnArrowPointsUpAndIsEvenAboutItsAxis) {
    const Picture arrow = Bmp(27);
    ASSERT_EQ(arrow.width, 128);
    EXPECT_LT(BrightestBorder(arrow), 0.05f);
    for (int y = 0; y < 128; y += 3)
        for (int x = 0; x < 64; x += 3) EXPECT_NEAR(arrow.Brightness(x, y), arrow.Brightness(127 - x, y), 0.02f);
    EXPECT_GT(arrow.Brightness(64, 20), 0.7f);  // the head near the top
    EXPECT_LT(arrow.Brightness(20, 20), 0.2f);
    EXPECT_GT(arrow.Brightness(30, 55), 0.6f);  // the head is wider than the shaft
    EXPECT_LT(arrow.Brightness(30, 100), 0.2f);
}

// The marker's billboard lays the picture on a diamond, turned and mirrored: only a round picture
// looks the same whichever way that comes out.
TEST(HudPictures, TheMarkerIsARoundGlowThatFadesBeforeItsBorder) {
    const Picture glow = Bmp(23);
    ASSERT_EQ(glow.width, 128);
    EXPECT_EQ(BrightestBorder(glow), 0.0f);
    for (int y = 0; y < 128; y += 5)
        for (int x = 0; x < 128; x += 5) {
            EXPECT_NEAR(glow.Brightness(x, y), glow.Brightness(y, x), 0.02f);
            EXPECT_NEAR(glow.Brightness(x, y), glow.Brightness(127 - x, y), 0.02f);
        }
    EXPECT_GT(glow.Brightness(64, 64 - 35), 0.8f);  // the ring
}

TEST(HudPictures, TheTopStripDarkensBehindItsTextsAndKeepsTheMiddleClearer) {
    const Picture mask = Bmp(30), light = Bmp(29);
    ASSERT_EQ(mask.width, 512);
    ASSERT_EQ(mask.height, 64);
    // Overlay x = 1.5625 texture x; the strip's rows are the overlay's top 64 rows.
    EXPECT_GT(mask.Brightness(20, 20), 0.75f);   // behind "Lap" and "Place"
    EXPECT_GT(mask.Brightness(400, 20), 0.75f);  // behind the clocks (overlay x 625)
    EXPECT_GT(mask.Brightness(375, 57), 0.75f);  // the clocks start at overlay x 582
    EXPECT_LT(mask.Brightness(256, 30), 0.5f);
    EXPECT_GT(light.Brightness(256, 61), 0.4f);  // the glowing lower edge
}

TEST(HudPictures, CountImagesAddNothingAtTheirBorders) {
    for (int number : {43, 44, 45, 46}) {
        SCOPED_TRACE(number);
        const Picture image = Bmp(number);
        ASSERT_EQ(image.height, 128);
        ASSERT_EQ(image.width, number == 43 ? 256 : 128);
        EXPECT_LT(BrightestBorder(image), 0.02f);
        float middle = 0.0f;  // the figure stands in the middle
        for (int y = 44; y < 84; ++y)
            for (int x = image.width / 2 - 20; x < image.width / 2 + 20; ++x) middle = std::max(middle, image.Brightness(x, y));
        EXPECT_GT(middle, 0.9f);
    }
}

TEST(HudPictures, TheNitroFillShowsThroughItsFrameFromTheBottomUp) {
    const Picture frame = Tga(9), fill = Tga(10);
    ASSERT_EQ(frame.components, 4);
    ASSERT_EQ(fill.components, 4);
    ASSERT_EQ(fill.width, 256);
    // The fill's texels in the tube column, from the bottom row up: opaque over one run of rows
    // that lies as far from the top as from the bottom, so a reserve of f fills f of the tube.
    int first = -1, last = -1;
    for (int y = 255; y >= 0; --y)
        if (fill.At(82, y, 3) > 0.5f) {
            if (first < 0) first = y;
            last = y;
        }
    ASSERT_GE(first, 0);
    EXPECT_NEAR(255 - first, last, 3);
    for (int y = last; y <= first; ++y) EXPECT_GT(fill.At(82, y, 3), 0.5f) << y;
    EXPECT_EQ(fill.At(20, 128, 3), 0.0f);
    EXPECT_EQ(fill.At(140, 128, 3), 0.0f);
    // The frame lets the fill show inside the tube and draws its rim around it.
    EXPECT_LT(frame.At(82, 128, 3), 0.4f);
    EXPECT_GT(frame.At(62, 128, 3), 0.8f);  // the rim, left of the tube
    EXPECT_EQ(frame.At(200, 128, 3), 0.0f);
}

}  // namespace
