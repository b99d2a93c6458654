// A small float canvas with soft shapes and FreeType text, for drawing the game's pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/bmp_writer.h"
#include "tools/formats/tga_writer.h"

struct Colour {
    float r, g, b, a;
};

// Deterministic random numbers, so every build draws the same pictures.
class Rng {
public:
    explicit Rng(uint32_t seed) : mState(seed * 2654435761u + 1u) {}
    uint32_t Next() {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    float Uniform() { return static_cast<float>(Next() >> 8) / 16777216.0f; }        // 0..1
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

private:
    uint32_t mState;
};

// Premultiplied-free RGBA in 0..1, y down from the top row, as a picture is looked at.
class Canvas {
public:
    Canvas(int width, int height, Colour fill = {0, 0, 0, 0});
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    float* At(int x, int y) { return &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4]; }
    const float* At(int x, int y) const { return &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4]; }

    // Source-over with coverage in 0..1.
    void Blend(int x, int y, Colour c, float coverage);
    // Adds light: colour times intensity onto RGB, alpha raised toward 1 by intensity.
    void Add(int x, int y, Colour c, float intensity);

    void FillRect(float x0, float y0, float x1, float y1, Colour c);  // anti-aliased edges
    void VerticalGradient(float y0, float y1, Colour top, Colour bottom);
    void FillCircle(float cx, float cy, float radius, Colour c, float softness = 1.0f);
    void Glow(float cx, float cy, float radius, Colour c, float intensity);  // additive, falls off as 1 - d^2
    void Line(float x0, float y0, float x1, float y1, float width, Colour c, bool additive = false);
    void FillPolygon(const std::vector<float>& xy, Colour c);  // any simple polygon, 4x4 samples per pixel

    // Box-filtered to another size.
    Canvas Resampled(int width, int height) const;
    RgbImage ToRgb() const;
    TgaImage ToRgba() const;

private:
    int mWidth, mHeight;
    std::vector<float> mPixels;
};

// Coverage of a rendered text line: a float per pixel, origin at the pen start on the baseline.
struct TextMask {
    int width = 0, height = 0;
    int baseline = 0;  // row of the baseline inside the mask
    int left = 0;      // pen start column inside the mask
    std::vector<float> coverage;
    float At(int x, int y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

// One TrueType face through FreeType.
class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    bool Open(const char* file);
    // Renders a line at a pixel height (em size), optionally slanted (x += shear * height above the baseline),
    // squeezed across by xScale and with extra letter spacing in pixels.
    TextMask Render(const std::string& text, float pixelSize, float shear = 0.0f, float spacing = 0.0f,
                    float xScale = 1.0f) const;

private:
    void* mLibrary;
    void* mFace;
};

// Paints a mask with its pen start at (x, baselineY); colour per row from top to bottom of the ink.
void PaintText(Canvas& canvas, const TextMask& mask, float x, float baselineY, Colour top, Colour bottom);
// An additive halo around a mask: the coverage blurred by radius pixels.
void PaintTextGlow(Canvas& canvas, const TextMask& mask, float x, float baselineY, int radius, Colour c,
                   float intensity);

// The two loading pictures, drawn at 1024x512 for a 4:3 screen.
RgbImage DrawLoadingPicture(const FontFace& font, bool withNoticeRoom);
// The 512x512 glyph atlas.
TgaImage DrawFontAtlas(const FontFace& font);
