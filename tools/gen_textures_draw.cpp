// The drawing canvas and FreeType text used by the texture generator.
#include "tools/gen_textures_draw.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Draws shapes and text into a float RGBA canvas and converts it to bytes only at the end, so many
// faint layers can build up without rounding. The shape methods work out how much of a pixel they
// cover and pass it to Blend, which paints over, or Add, which adds light; those two drop pixels
// outside the canvas. Text takes two steps: FontFace::Render, after a successful Open, turns a
// string into a TextMask, and PaintText or PaintTextGlow puts that mask on a canvas. Both find the
// pen start through the mask's left and baseline.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Clamping comes first because the cast would wrap values outside the byte range. Rounding is to
// nearest, so 0.5 becomes 128.
unsigned char ToByte(float v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0f)); }

// Coverage of [a, b] by the pixel span [p, p + 1].
float SpanCoverage(float a, float b, int p) {
    // For [2.25, 4.5], pixel 2 gets 0.75, pixel 3 gets 1 and pixel 4 gets 0.5. A span that misses
    // the pixel gives a negative difference, which clamps to 0.
    return Clamp01(std::min(b, static_cast<float>(p + 1)) - std::max(a, static_cast<float>(p)));
}

}  // namespace

Canvas::Canvas(int width, int height, Colour fill) : mWidth(width), mHeight(height) {
    // Widening the first factor makes the whole product size_t, so a large canvas does not
    // overflow int.
    mPixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < mPixels.size(); i += 4) {
        mPixels[i] = fill.r;
        mPixels[i + 1] = fill.g;
        mPixels[i + 2] = fill.b;
        mPixels[i + 3] = fill.a;
    }
}

void Canvas::Blend(int x, int y, Colour c, float coverage) {
    // At has no bounds check, so this test is what lets shapes hang over the edge.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    float a = Clamp01(c.a * coverage);
    if (a <= 0.0f) return;
    float* p = At(x, y);
    p[0] = p[0] * (1 - a) + c.r * a;
    p[1] = p[1] * (1 - a) + c.g * a;
    p[2] = p[2] * (1 - a) + c.b * a;
    // Alpha closes in on 1 by the share a: two layers of 0.5 on an empty pixel give 0.5, then
    // 0.75.
    p[3] = p[3] * (1 - a) + a;
}

void Canvas::Add(int x, int y, Colour c, float intensity) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || intensity <= 0.0f) return;
    float* p = At(x, y);
    // Saturates at 1, so overlapping lights burn out to full brightness. The colour's own alpha
    // does not scale RGB here; a caller that wants that must fold it into intensity, as Line does.
    p[0] = std::min(1.0f, p[0] + c.r * intensity);
    p[1] = std::min(1.0f, p[1] + c.g * intensity);
    p[2] = std::min(1.0f, p[2] + c.b * intensity);
    p[3] = std::min(1.0f, p[3] + c.a * intensity);
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Colour c) {
    // Both ends are inclusive, so the last column or row may have no coverage at all; Blend
    // ignores it.
    int ix0 = std::max(0, static_cast<int>(std::floor(x0))), ix1 = std::min(mWidth - 1, static_cast<int>(std::ceil(x1)));
    int iy0 = std::max(0, static_cast<int>(std::floor(y0))), iy1 = std::min(mHeight - 1, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y) {
        float cy = SpanCoverage(y0, y1, y);
        if (cy <= 0) continue;
        // The product is the covered area: a corner pixel half covered both ways gets 0.25.
        for (int x = ix0; x <= ix1; ++x) Blend(x, y, c, cy * SpanCoverage(x0, x1, x));
    }
}

void Canvas::VerticalGradient(float y0, float y1, Colour top, Colour bottom) {
    // Works in whole rows without soft edges: a row touched by y0 or y1 is painted across its full
    // height. y1 must be greater than y0, since their difference is the divisor.
    for (int y = std::max(0, static_cast<int>(y0)); y < std::min(mHeight, static_cast<int>(std::ceil(y1))); ++y) {
        // Sampled at the row's centre. With y0 = 10.7, row 10 would give a negative t, and the
        // clamp holds it at the top colour.
        float t = Clamp01((y + 0.5f - y0) / (y1 - y0));
        Colour c = {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                    top.a + (bottom.a - top.a) * t};
        for (int x = 0; x < mWidth; ++x) Blend(x, y, c, 1.0f);
    }
}

void Canvas::FillCircle(float cx, float cy, float radius, Colour c, float softness) {
    int x0 = static_cast<int>(std::floor(cx - radius - softness)), x1 = static_cast<int>(std::ceil(cx + radius + softness));
    int y0 = static_cast<int>(std::floor(cy - radius - softness)), y1 = static_cast<int>(std::ceil(cy + radius + softness));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The edge is a ramp of width softness centred on the radius. With radius 58 and
            // softness 1.5, coverage is full up to 57.25, 0.5 at 58 and zero from 58.75. Softness
            // must be above zero because it divides.
            Blend(x, y, c, Clamp01((radius - d) / softness + 0.5f));
        }
}

void Canvas::Glow(float cx, float cy, float radius, Colour c, float intensity) {
    int x0 = static_cast<int>(std::floor(cx - radius)), x1 = static_cast<int>(std::ceil(cx + radius));
    int y0 = static_cast<int>(std::floor(cy - radius)), y1 = static_cast<int>(std::ceil(cy + radius));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            // Needed because the squared falloff would rise again outside the rim: at d = 1.2 it
            // would be about 0.19 instead of 0.
            if (d >= 1.0f) continue;
            float f = (1.0f - d * d);
            // Squaring 1 - d^2 makes the light fade out flat at the rim, with no visible edge. At
            // d = 0.5 the factor is 0.75 * 0.75 = 0.5625.
            Add(x, y, c, intensity * f * f);
        }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, Colour c, bool additive) {
    float dx = x1 - x0, dy = y1 - y0;
    float lengthSq = dx * dx + dy * dy;
    float half = width * 0.5f;
    // The extra pixel leaves room for the soft edge, which reaches half a pixel past the half
    // width.
    int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - half - 1)), bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    int by0 = static_cast<int>(std::floor(std::min(y0, y1) - half - 1)), by1 = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    for (int y = std::max(0, by0); y <= std::min(mHeight - 1, by1); ++y)
        for (int x = std::max(0, bx0); x <= std::min(mWidth - 1, bx1); ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // Position of the nearest point along the segment. The clamp holds it between the end
            // points, which gives round caps; a line of zero length becomes a dot.
            float t = lengthSq > 0 ? Clamp01((px * dx + py * dy) / lengthSq) : 0.0f;
            float d = std::hypot(px - t * dx, py - t * dy);
            // For width 4, coverage is full up to 1.5 from the axis, 0.5 at 2 and gone at 2.5.
            float coverage = Clamp01(half - d + 0.5f);
            if (additive) Add(x, y, c, coverage * c.a); else Blend(x, y, c, coverage);
        }
}

void Canvas::FillPolygon(const std::vector<float>& xy, Colour c) {
    const size_t n = xy.size() / 2;
    // Coordinates come as x, y pairs. Fewer than three points enclose nothing, and returning here
    // also keeps xy[0] from being read in an empty list.
    if (n < 3) return;
    float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (size_t i = 1; i < n; ++i) {
        minX = std::min(minX, xy[2 * i]); maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]); maxY = std::max(maxY, xy[2 * i + 1]);
    }
    for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(mHeight - 1, static_cast<int>(maxY)); ++y)
        for (int x = std::max(0, static_cast<int>(minX)); x <= std::min(mWidth - 1, static_cast<int>(maxX)); ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Sample points sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in each direction.
                    float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
                    bool in = false;
                    // j trails i by one and starts at the last point, so the closing edge is
                    // tested without repeating the first point.
                    for (size_t i = 0, j = n - 1; i < n; j = i++) {
                        float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                        // Even-odd rule: each edge crossed to the right of the sample flips the
                        // state. Comparing both ends with the same > counts a shared corner once
                        // and rejects horizontal edges before the division by yj - yi.
                        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
                    }
                    inside += in;
                }
            if (inside) Blend(x, y, c, inside / 16.0f);
        }
}

Canvas Canvas::Resampled(int width, int height) const {
    Canvas out(width, height);
    // Source pixels per target pixel. From 1600 to 1024 wide it is 1.5625, so target column 1
    // spans 1.5625 to 3.125 and takes source columns 1, 2 and 3 with weights 0.4375, 1 and 0.125.
    const float sx = static_cast<float>(mWidth) / width, sy = static_cast<float>(mHeight) / height;
    for (int y = 0; y < height; ++y) {
        float fy0 = y * sy, fy1 = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            float fx0 = x * sx, fx1 = (x + 1) * sx;
            float sum[4] = {0, 0, 0, 0}, weight = 0;
            for (int iy = static_cast<int>(fy0); iy < std::min(mHeight, static_cast<int>(std::ceil(fy1))); ++iy) {
                float wy = SpanCoverage(fy0, fy1, iy);
                for (int ix = static_cast<int>(fx0); ix < std::min(mWidth, static_cast<int>(std::ceil(fx1))); ++ix) {
                    float w = wy * SpanCoverage(fx0, fx1, ix);
                    const float* p = At(ix, iy);
                    for (int k = 0; k < 4; ++k) sum[k] += p[k] * w;
                    weight += w;
                }
            }
            float* q = out.At(x, y);
            // Dividing by the weight actually gathered keeps flat areas at their exact level, also
            // at the borders where the footprint is cut off.
            for (int k = 0; k < 4; ++k) q[k] = weight > 0 ? sum[k] / weight : 0.0f;
        }
    }
    return out;
}

// Alpha is discarded without being multiplied in, so a transparent pixel shows whatever RGB it
// holds.
RgbImage Canvas::ToRgb() const {
    RgbImage image(mWidth, mHeight);
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) {
            const float* p = At(x, y);
            unsigned char* q = image.At(x, y);
            q[0] = ToByte(p[0]);
            q[1] = ToByte(p[1]);
            q[2] = ToByte(p[2]);
        }
    return image;
}

TgaImage Canvas::ToRgba() const {
    TgaImage image(mWidth, mHeight, 4);
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) {
            const float* p = At(x, y);
            unsigned char* q = image.At(x, y);
            for (int k = 0; k < 4; ++k) q[k] = ToByte(p[k]);
        }
    return image;
}

FontFace::FontFace() : mLibrary(nullptr), mFace(nullptr) {}

FontFace::~FontFace() {
    // The face goes first: FT_Done_FreeType also destroys the faces of its library, and releasing
    // one afterwards would touch freed memory.
    if (mFace != nullptr) FT_Done_Face(static_cast<FT_Face>(mFace));
    if (mLibrary != nullptr) FT_Done_FreeType(static_cast<FT_Library>(mLibrary));
}

bool FontFace::Open(const char* file) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    // Stored before the face is opened, so the destructor still releases the library when the font
    // file cannot be loaded.
    mLibrary = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file, 0, &face) != 0) return false;
    mFace = face;
    return true;
}

TextMask FontFace::Render(const std::string& text, float pixelSize, float shear, float spacing, float xScale) const {
    TextMask mask;
    // Without an open face the mask stays 0 x 0, and PaintText then draws nothing.
    if (mFace == nullptr) return mask;
    FT_Face face = static_cast<FT_Face>(mFace);
    // Sizes are in 1/64 point, and at 72 dpi a point is one pixel: 250 pixels become 16000. The
    // zero width means the same as the height.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize * 64.0f), 72, 72);
    // Entries are 16.16 fixed point, with 0x10000 as 1. Shear moves x by height: at 0.18, ink 100
    // pixels above the baseline shifts 18 to the right.
    FT_Matrix matrix = {static_cast<FT_Fixed>(xScale * 0x10000), static_cast<FT_Fixed>(shear * 0x10000), 0, 0x10000};
    FT_Set_Transform(face, &matrix, nullptr);

    // FreeType reuses one glyph slot, so each bitmap is copied before the next character is
    // loaded. Placing them has to wait until the extents of the whole line are known.
    struct Glyph {
        int left, top, width, rows;
        float pen;
        std::vector<unsigned char> bits;
    };
    std::vector<Glyph> glyphs;
    float pen = 0.0f;
    // These start values keep the pen start inside the box and the mask at least 1 x 1, even for
    // an empty string.
    int minX = 0, maxX = 1, maxTop = 1, maxBelow = 0;
    // Each byte is one character code, and unsigned keeps codes above 127 from turning negative.
    // Multi-byte UTF-8 is not decoded.
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.pen = pen;
        // Row starts are pitch bytes apart, which can differ from the width; the copy is packed
        // tightly.
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) g.bits.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
        int gx = static_cast<int>(std::floor(pen)) + g.left;
        minX = std::min(minX, gx);
        maxX = std::max(maxX, gx + g.width);
        maxTop = std::max(maxTop, g.top);
        maxBelow = std::max(maxBelow, g.rows - g.top);
        // The advance is in 1/64 pixel and already carries xScale from the transform; spacing is
        // added unscaled.
        pen += slot->advance.x / 64.0f + spacing;
        glyphs.push_back(std::move(g));
    }
    // The transform belongs to the face, not to this call, so it is cleared for the next user.
    FT_Set_Transform(face, nullptr, nullptr);
    // A first glyph that reaches 3 pixels left of the pen gives minX = -3 and left = 3, so no
    // column index goes below zero.
    mask.left = -minX;
    mask.baseline = maxTop;
    mask.width = maxX - minX;
    mask.height = maxTop + maxBelow;
    mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0.0f);
    for (const Glyph& g : glyphs) {
        // Must round the pen just as the measuring loop did, or ink could land outside the mask.
        int ox = mask.left + static_cast<int>(std::floor(g.pen)) + g.left;
        int oy = mask.baseline - g.top;
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                float& c = mask.coverage[static_cast<size_t>(oy + y) * mask.width + ox + x];
                // Slanted or tightly spaced glyphs can overlap, so coverage adds up and stops at
                // 1.
                c = std::min(1.0f, c + g.bits[static_cast<size_t>(y) * g.width + x] / 255.0f);
            }
    }
    return mask;
}

void PaintText(Canvas& canvas, const TextMask& mask, float x, float baselineY, Colour top, Colour bottom) {
    const int ox = static_cast<int>(std::lround(x)) - mask.left;
    const int oy = static_cast<int>(std::lround(baselineY)) - mask.baseline;
    for (int y = 0; y < mask.height; ++y) {
        // Runs from 0 on the first row to 1 on the last; a single row would divide by zero and
        // takes the top colour.
        float t = mask.height > 1 ? static_cast<float>(y) / (mask.height - 1) : 0.0f;
        Colour c = {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                    top.a + (bottom.a - top.a) * t};
        for (int xx = 0; xx < mask.width; ++xx) canvas.Blend(ox + xx, oy + y, c, mask.At(xx, y));
    }
}

void PaintTextGlow(Canvas& canvas, const TextMask& mask, float x, float baselineY, int radius, Colour c,
                   float intensity) {
    // Separable box blur of the coverage, grown by the radius on every side.
    const int w = mask.width + 2 * radius, h = mask.height + 2 * radius;
    std::vector<float> grown(static_cast<size_t>(w) * h, 0.0f), temp(grown.size(), 0.0f);
    for (int y = 0; y < mask.height; ++y)
        for (int xx = 0; xx < mask.width; ++xx) grown[static_cast<size_t>(y + radius) * w + xx + radius] = mask.At(xx, y);
    // Two passes of a running-sum box in each direction come close to a Gaussian.
    const float scale = 1.0f / (2 * radius + 1);
    // Each pass blurs rows from grown into temp, then columns back into grown, so the next pass
    // finds its input in place. The running sum makes the cost per pixel independent of the
    // radius.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            const float* row = &grown[static_cast<size_t>(y) * w];
            // Window for column 0: only its right half exists, and what lies left of the array
            // counts as zero.
            for (int k = 0; k <= radius && k < w; ++k) sum += row[k];
            for (int xx = 0; xx < w; ++xx) {
                temp[static_cast<size_t>(y) * w + xx] = sum * scale;
                if (xx + radius + 1 < w) sum += row[xx + radius + 1];
                // The value leaving the window is read after its column was written, which is why
                // the output goes to a second buffer.
                if (xx - radius >= 0) sum -= row[xx - radius];
            }
        }
        for (int xx = 0; xx < w; ++xx) {
            float sum = 0;
            for (int k = 0; k <= radius && k < h; ++k) sum += temp[static_cast<size_t>(k) * w + xx];
            for (int y = 0; y < h; ++y) {
                grown[static_cast<size_t>(y) * w + xx] = sum * scale;
                if (y + radius + 1 < h) sum += temp[static_cast<size_t>(y + radius + 1) * w + xx];
                if (y - radius >= 0) sum -= temp[static_cast<size_t>(y - radius) * w + xx];
            }
        }
    }
    // The extra radius undoes the padding, so the halo lines up with text painted at the same x
    // and baselineY.
    const int ox = static_cast<int>(std::lround(x)) - mask.left - radius;
    const int oy = static_cast<int>(std::lround(baselineY)) - mask.baseline - radius;
    // The halo also covers the letters themselves, so paint the text after it, as DrawTitle does.
    // Intensity may exceed 1, since Add saturates.
    for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx) canvas.Add(ox + xx, oy + y, c, intensity * grown[static_cast<size_t>(y) * w + xx]);
}
