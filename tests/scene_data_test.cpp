// The generated data of the race scene: the sky-box faces meet without seams where the sky box puts
// them, the glow and the sprites fade out before their borders, and the three effect files make
// effects that live, move along their base velocity and stay near the car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/particles.h"
#include "graphics/texture.h"
#include "platform/bmp_image.h"

namespace {

std::string BaseFile(const std::string& name) { return std::string(VELLRUN_BASE_DIR) + "/" + name; }

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Bitmap {
    std::unique_ptr<AUX_RGBImageRec, void (*)(AUX_RGBImageRec*)> image{nullptr, FreeBmpImage};
    // Texel nearest to (s, t), t upward as the sky box maps it.
    const unsigned char* At(float s, float t) const {
        const int w = image->sizeX, h = image->sizeY;
        const int x = std::min(w - 1, std::max(0, static_cast<int>(s * w)));
        const int y = std::min(h - 1, std::max(0, static_cast<int>(t * h)));
        return &image->data[(static_cast<size_t>(y) * w + x) * 3];
    }
};

Bitmap LoadBitmap(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "textures/tex%02d.bmp", number);
    Bitmap bitmap;
    bitmap.image.reset(LoadBmpImage(BaseFile(name).c_str()));
    return bitmap;
}

// Where a point of the game's sky box (x, z from -4000 to 4000, y from -1000 to 2000) lies on a
// face, by the corners the sky box gives each face.
void FaceCoordinates(int face, float x, float y, float z, float* s, float* t) {
    const float width = 8000.0f, height = 3000.0f;
    switch (face) {
        case 1: *s = (x + 4000) / width; *t = (y + 1000) / height; break;
        case 2: *s = (4000 - x) / width; *t = (y + 1000) / height; break;
        case 3: *s = (4000 - x) / width; *t = (4000 - z) / width; break;
        case 4: *s = (4000 - z) / width; *t = (y + 1000) / height; break;
        default: *s = (z + 4000) / width; *t = (y + 1000) / height; break;
    }
}

TEST(SkyBoxData, FacesMeetWithoutSeams) {
    Bitmap faces[6];
    for (int face = 1; face <= 5; ++face) {
        faces[face] = LoadBitmap(face);
        ASSERT_TRUE(faces[face].image) << face;
        EXPECT_EQ(faces[face].image->sizeX, faces[face].image->sizeY);
    }
    struct Edge {
        const char* name;
        int a, b;
        float from[3], to[3];
    };
    const Edge edges[] = {
        {"-z/+x corner", 1, 5, {4000, -1000, -4000}, {4000, 2000, -4000}},
        {"+x/+z corner", 5, 2, {4000, -1000, 4000}, {4000, 2000, 4000}},
        {"+z/-x corner", 2, 4, {-4000, -1000, 4000}, {-4000, 2000, 4000}},
        {"-x/-z corner", 4, 1, {-4000, -1000, -4000}, {-4000, 2000, -4000}},
        {"top of -z", 1, 3, {-4000, 2000, -4000}, {4000, 2000, -4000}},
        {"top of +z", 2, 3, {-4000, 2000, 4000}, {4000, 2000, 4000}},
        {"top of -x", 4, 3, {-4000, 2000, -4000}, {-4000, 2000, 4000}},
        {"top of +x", 5, 3, {4000, 2000, -4000}, {4000, 2000, 4000}},
    };
    const int samples = 400;
    for (const Edge& edge : edges) {
        double difference = 0.0, across = 0.0;
        for (int i = 0; i < samples; ++i) {
            const float k = (i + 0.5f) / samples;
            float p[3];
            for (int axis = 0; axis < 3; ++axis) p[axis] = edge.from[axis] + (edge.to[axis] - edge.from[axis]) * k;
            float sa, ta, sb, tb;
            FaceCoordinates(edge.a, p[0], p[1], p[2], &sa, &ta);
            FaceCoordinates(edge.b, p[0], p[1], p[2], &sb, &tb);
            const unsigned char* texelA = faces[edge.a].At(sa, ta);
            const unsigned char* texelB = faces[edge.b].At(sb, tb);
            // Face a two texels in from the edge (its right side or its top), for how much
            // neighbouring texels differ anyway.
            const float inward = 2.0f / faces[edge.a].image->sizeX;
            const bool topEdge = ta > 0.99f;
            const unsigned char* nearA = faces[edge.a].At(topEdge ? sa : sa - inward, topEdge ? ta - inward : ta);
            for (int c = 0; c < 3; ++c) {
                difference += std::abs(texelA[c] - texelB[c]);
                across += std::abs(texelA[c] - nearA[c]);
            }
        }
        difference /= samples * 3;
        across /= samples * 3;
        EXPECT_LT(difference, 2.0) << edge.name;
        EXPECT_LT(difference, across + 1.0) << edge.name;
    }
}

TEST(SkyBoxData, IsANightSkyGlowingOverTheCity) {
    Bitmap side = LoadBitmap(1), top = LoadBitmap(3);
    ASSERT_TRUE(side.image && top.image);
    auto brightness = [](const unsigned char* p) { return (p[0] + p[1] + p[2]) / 3.0; };
    // Above the distant skyline (y 450 on the box side) the city's glow, higher up the dark sky.
    auto row = [&](float t) {
        double sum = 0;
        for (int i = 0; i < 100; ++i) sum += brightness(side.At((i + 0.5f) / 100, t));
        return sum / 100;
    };
    EXPECT_GT(row(1450.0f / 3000.0f), row(0.95f) + 15);
    double total = 0;
    int stars = 0;
    const int n = top.image->sizeX;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double b = brightness(&top.image->data[(static_cast<size_t>(y) * n + x) * 3]);
            total += b;
            stars += b > 90;
        }
    EXPECT_LT(total / (n * n), 20.0);  // dark
    EXPECT_GT(stars, 40);              // with stars
}

TEST(SceneSpriteData, TheLampGlowAndTheSpritesFadeOutBeforeTheirBorders) {
    Bitmap glow = LoadBitmap(28);
    ASSERT_TRUE(glow.image);
    const int n = glow.image->sizeX;
    for (int i = 0; i < n; ++i)
        for (const unsigned char* p : {glow.At((i + 0.5f) / n, 0.0f), glow.At((i + 0.5f) / n, 1.0f),
                                       glow.At(0.0f, (i + 0.5f) / n), glow.At(1.0f, (i + 0.5f) / n)})
            EXPECT_EQ(p[0] + p[1] + p[2], 0) << "glow border " << i;
    EXPECT_GT(glow.At(0.5f, 0.5f)[0], 200);
    // Brightest in the middle, falling toward the edge.
    EXPECT_GT(glow.At(0.5f, 0.5f)[0], glow.At(0.65f, 0.5f)[0]);
    EXPECT_GT(glow.At(0.65f, 0.5f)[0], glow.At(0.85f, 0.5f)[0]);

    for (int number : {4, 5}) {
        char name[32];
        std::snprintf(name, sizeof name, "textures/tex%02d.tga", number);
        const std::vector<unsigned char> bytes = ReadBytes(BaseFile(name));
        TgaPicture picture;
        ASSERT_TRUE(DecodeTga(bytes.data(), bytes.size(), &picture)) << name;
        ASSERT_EQ(picture.components, 4) << name;
        const int w = picture.width, h = picture.height;
        auto alpha = [&](int x, int y) { return picture.pixels[(static_cast<size_t>(y) * w + x) * 4 + 3]; };
        int border = 0;
        for (int i = 0; i < w; ++i) border += alpha(i, 0) + alpha(i, h - 1);
        for (int i = 0; i < h; ++i) border += alpha(0, i) + alpha(w - 1, i);
        EXPECT_EQ(border, 0) << name;
        EXPECT_GT(alpha(w / 2, h / 2), 90) << name;
    }
    // The flame is white-hot inside, with enough green for the nitro's green tint to show.
    const std::vector<unsigned char> bytes = ReadBytes(BaseFile("textures/tex05.tga"));
    TgaPicture flame;
    ASSERT_TRUE(DecodeTga(bytes.data(), bytes.size(), &flame));
    const unsigned char* middle = &flame.pixels[(static_cast<size_t>(flame.height / 2) * flame.width + flame.width / 2) * 4];
    EXPECT_GT(middle[1], 180);
    EXPECT_GE(middle[0], middle[1]);
    EXPECT_GE(middle[1], middle[2]);
}

TEST(EffectData, TheCarEffectsLiveMoveWithTheirBaseAndStayNearTheCar) {
    struct Row {
        const char* file;
        int blendMode;
        float base[3];  // what the car-effects pass gives: exhaust out of the rear, dust against the motion
    };
    const Row rows[] = {{"effects/firepipe.eff", 1, {-120, 0, 0}},
                        {"effects/smokepipe.eff", 0, {-120, 0, 0}},
                        {"effects/dust.eff", 0, {-100, 0, 0}}};
    for (const Row& row : rows) {
        const std::vector<unsigned char> bytes = ReadBytes(BaseFile(row.file));
        ASSERT_EQ(bytes.size(), EFFECT_FILE_BYTES) << row.file;
        EXPECT_TRUE(std::equal(bytes.begin() + 4, bytes.begin() + 8, bytes.begin() + 92)) << row.file;
        ParticleEmitter e;
        ASSERT_TRUE(e.LoadFromMemory(bytes.data(), bytes.size()));
        EXPECT_EQ(e.blendMode, row.blendMode) << row.file;
        EXPECT_GT(e.particleCount, 10) << row.file;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GT(e.velocityRandomRange[axis], 0) << row.file;
            EXPECT_GE(e.velocityScale[axis], 0.001f) << row.file;
            EXPECT_LE(e.velocityScale[axis], 0.003f) << row.file;
        }
        EXPECT_GT(e.decayRandomRange, 0) << row.file;
        EXPECT_GT(e.decayDivisor, 0.0f) << row.file;
        EXPECT_GT(e.decayBase, 0.0f) << row.file;
        EXPECT_GT(e.lifeDecayScale, 0.0f) << row.file;
        EXPECT_GT(e.initialSize, 0.0f) << row.file;
        EXPECT_GE(e.maxSize, e.initialSize) << row.file;

        // A second of full strength at 100 frames per second.
        std::srand(7);
        e.initialLife = 1.0f;
        for (int frame = 0; frame < 100; ++frame) e.Update(1.0f, row.base[0], row.base[1], row.base[2]);
        int visible = 0;
        double meanX = 0.0;
        for (int p = 0; p < e.particleCount; ++p) {
            visible += e.life[p] > 0.05f;
            meanX += e.offsetX[p];
            EXPECT_LT(std::fabs(e.offsetX[p]) + std::fabs(e.offsetY[p]) + std::fabs(e.offsetZ[p]), 20.0f) << row.file;
            EXPECT_LE(e.size[p], e.maxSize + e.sizeGrowth) << row.file;
        }
        EXPECT_GT(visible, e.particleCount / 3) << row.file;
        EXPECT_LT(meanX / e.particleCount, -0.3) << row.file;  // trailing behind
    }
}

}  // namespace
