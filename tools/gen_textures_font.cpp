// The glyph atlas of the game's two fonts, rendered from a TrueType face.
#include <algorithm>
#include <cmath>

#include "tools/gen_textures_draw.h"

namespace {

constexpr int ATLAS_SIZE = 512;
constexpr int CELL_PIXELS = 32;         // 16 x 16 cells
constexpr float INK_WIDTH = 16.0f;      // the printers advance about 16.8 cell pixels per character
constexpr float PEN_PIXELS = 16.8f;
constexpr int BASELINE_ROW = 26;        // 3 of the small quad's 20 units lie below the baseline
constexpr float GLYPH_PIXEL_SIZE = 22.0f;

struct InkBox {
    int x0, x1;  // columns of the mask that hold ink, x1 exclusive
};

InkBox FindInk(const TextMask& mask) {
    InkBox box = {mask.width, 0};
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y) > 0.0f) {
                box.x0 = std::min(box.x0, x);
                box.x1 = std::max(box.x1, x + 1);
            }
    return box;
}

// Set 0 upright, set 1 slanted like a speedometer's figures.
void DrawGlyph(const FontFace& font, Canvas& atlas, int cell, char character, float shear) {
    const std::string text(1, character);
    TextMask mask = font.Render(text, GLYPH_PIXEL_SIZE, shear);
    InkBox ink = FindInk(mask);
    if (ink.x1 <= ink.x0) return;  // the blank
    if (ink.x1 - ink.x0 > INK_WIDTH) {  // wide letters are narrowed to keep out of the next character
        mask = font.Render(text, GLYPH_PIXEL_SIZE, shear, 0.0f, INK_WIDTH / (ink.x1 - ink.x0));
        ink = FindInk(mask);
    }
    const int cellX = (cell % 16) * CELL_PIXELS, cellY = (cell / 16) * CELL_PIXELS;
    const int inkWidth = ink.x1 - ink.x0;
    const int startX = cellX + std::max(1, static_cast<int>(std::lround((PEN_PIXELS - inkWidth) * 0.5f)));
    const int baseY = cellY + BASELINE_ROW;
    for (int y = 0; y < mask.height; ++y) {
        const int py = baseY - mask.baseline + y;
        if (py <= cellY || py >= cellY + CELL_PIXELS - 1) continue;  // keep a free edge so cells never bleed
        for (int x = ink.x0; x < ink.x1; ++x) {
            const int px = startX + x - ink.x0;
            if (px >= cellX + CELL_PIXELS - 1) continue;
            float* p = atlas.At(px, py);
            p[3] = std::min(1.0f, p[3] + mask.At(x, y));
        }
    }
}

}  // namespace

TgaImage DrawFontAtlas(const FontFace& font) {
    // White everywhere, so filtering never darkens the edges; the alpha is the coverage.
    Canvas atlas(ATLAS_SIZE, ATLAS_SIZE, Colour{1, 1, 1, 0});
    for (int c = 33; c < 127; ++c) {  // 32 is the blank, 127 has no letter
        DrawGlyph(font, atlas, c - 32, static_cast<char>(c), 0.0f);
        DrawGlyph(font, atlas, 128 + c - 32, static_cast<char>(c), 0.2f);
    }
    return atlas.ToRgba();
}
