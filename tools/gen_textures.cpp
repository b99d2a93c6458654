// Writes every texture the game loads: base/textures/tex00..tex50.bmp and tex00..tex10.tga.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/datagen.h"
#include "tools/formats/output_file.h"
#include "tools/gen_textures_draw.h"
#include "tools/gen_textures_hud.h"
#include "tools/gen_textures_scene.h"

#ifndef VELLRUN_FONT_FILE
#define VELLRUN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace {

constexpr float PI = 3.14159265f;
const Colour BLACK = {0, 0, 0, 1}, WHITE = {1, 1, 1, 1};
const Colour ORANGE = {1.0f, 0.5f, 0.15f, 1}, AMBER = {1.0f, 0.75f, 0.3f, 1}, CYAN = {0.3f, 0.8f, 1.0f, 1};

// Text centred on (cx, baseline).
void CentredText(Canvas& c, const FontFace& font, const std::string& text, float size, float cx, float baseline,
                 Colour top, Colour bottom, float shear = 0.0f, int glow = 0, Colour glowColour = BLACK) {
    TextMask mask = font.Render(text, size, shear);
    float x = cx - (mask.width * 0.5f) + mask.left;
    if (glow > 0) PaintTextGlow(c, mask, x, baseline, glow, glowColour, 1.0f);
    PaintText(c, mask, x, baseline, top, bottom);
}

// A rounded, slightly slanted plate: the shape of the menu buttons.
std::vector<float> ButtonOutline(float x0, float y0, float x1, float y1, float slant) {
    return {x0 + slant, y0, x1, y0, x1 - slant, y1, x0, y1};
}

// Menu screen masks multiply the garage scene: white keeps it, grey darkens the panels behind the text.
Canvas ScreenMask(const std::vector<std::array<float, 4>>& panels) {
    Canvas c(512, 512, WHITE);
    for (int y = 0; y < 512; ++y)  // a vignette toward the edges
        for (int x = 0; x < 512; ++x) {
            float dx = (x - 256) / 256.0f, dy = (y - 256) / 256.0f;
            float k = 1.0f - 0.35f * std::pow(std::min(1.0f, dx * dx + dy * dy), 1.5f);
            float* p = c.At(x, y);
            p[0] = p[1] = p[2] = k;
        }
    // The bottom row of buttons stands on a darker strip (overlay y 0..90).
    c.VerticalGradient(512 - 90 * 512 / 600.0f, 512, {0.75f, 0.75f, 0.8f, 1}, {0.45f, 0.45f, 0.5f, 1});
    for (const auto& p : panels) {  // overlay rectangles x0, y0, x1, y1 with y from the bottom
        float x0 = p[0] * 512 / 800, x1 = p[2] * 512 / 800;
        float y0 = 512 - p[3] * 512 / 600, y1 = 512 - p[1] * 512 / 600;
        c.FillPolygon(ButtonOutline(x0, y0, x1, y1, 10), {0.3f, 0.3f, 0.38f, 0.85f});
        c.Line(x0 + 10, y0, x1, y0, 1.5f, {0.15f, 0.15f, 0.2f, 1});
    }
    return c;
}

Canvas ButtonMask() {
    Canvas c(256, 128, WHITE);
    c.FillPolygon(ButtonOutline(6, 30, 250, 110, 16), {0.25f, 0.25f, 0.32f, 1});
    return c;
}

Canvas ButtonFace() {
    Canvas c(256, 128, BLACK);
    c.FillPolygon(ButtonOutline(6, 30, 250, 110, 16), {0.08f, 0.1f, 0.2f, 1});
    c.FillPolygon(ButtonOutline(10, 34, 246, 60, 12), {0.12f, 0.16f, 0.3f, 1});
    std::vector<float> o = ButtonOutline(6, 30, 250, 110, 16);
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        c.Line(o[2 * i], o[2 * i + 1], o[2 * j], o[2 * j + 1], 3, {1.0f, 0.55f, 0.2f, 0.9f}, true);
        c.Line(o[2 * i], o[2 * i + 1], o[2 * j], o[2 * j + 1], 9, {0.6f, 0.25f, 0.1f, 0.25f}, true);
    }
    return c;
}

Canvas Cursor() {
    // The triangle maps the top centre to the tip and the bottom corners to the tail.
    Canvas c(32, 32, {0.1f, 0.05f, 0.0f, 1});
    c.FillPolygon({16, 0, 32, 32, 0, 32}, {0.15f, 0.07f, 0.02f, 1});
    c.FillPolygon({16, 4, 28.5f, 30, 3.5f, 30}, {1.0f, 0.65f, 0.25f, 1});
    c.FillPolygon({16, 8, 24, 26, 8, 26}, {1.0f, 0.92f, 0.7f, 1});
    return c;
}

Canvas Logo(const FontFace& font, bool face) {
    Canvas c(512, 256, face ? BLACK : WHITE);
    TextMask mask = font.Render("VELLRUN", 120, 0.18f, 4);
    if (mask.width > 470) mask = font.Render("VELLRUN", 120.0f * 470 / mask.width, 0.18f, 4);  // fit the quad
    float x = (512 - mask.width) * 0.5f + mask.left, baseline = 170;
    if (face) {
        PaintTextGlow(c, mask, x, baseline, 10, {0.9f, 0.2f, 0.35f, 1}, 0.9f);
        PaintText(c, mask, x, baseline, {1.0f, 0.93f, 0.55f, 1}, {1.0f, 0.42f, 0.12f, 1});
        c.Line(x - 20, baseline + 22, x + mask.width - mask.left, baseline + 22, 3, AMBER, true);
        CentredText(c, font, "NIGHT CITY RACING", 22, 256, baseline + 58, {0.7f, 0.95f, 1, 1}, CYAN);
    } else {
        PaintTextGlow(c, mask, x, baseline, 6, {-0.6f, -0.6f, -0.6f, 0}, 1.0f);  // a dark halo behind the letters
        PaintText(c, mask, x, baseline, {0.05f, 0.05f, 0.05f, 1}, {0.05f, 0.05f, 0.05f, 1});
    }
    return c;
}

Canvas RadialGlow(int size, Colour colour, float power) {
    Canvas c(size, size, BLACK);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            float k = d >= 1.0f ? 0.0f : std::pow(1.0f - d, power);
            float* p = c.At(x, y);
            p[0] = colour.r * k;
            p[1] = colour.g * k;
            p[2] = colour.b * k;
        }
    return c;
}

// Mask of a glow sprite: white, darker toward the middle.
Canvas GlowMask(int size) {
    Canvas c = RadialGlow(size, WHITE, 1.5f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float* p = c.At(x, y);
            for (int k = 0; k < 3; ++k) p[k] = 1.0f - 0.7f * p[k];
        }
    return c;
}

Canvas StatBar() {
    Canvas c(256, 16, BLACK);
    for (int x = 0; x < 256; ++x) {
        float t = x / 255.0f;
        Colour colour = {std::min(1.0f, 2 * t), std::min(1.0f, 2 * (1 - t)) * 0.9f + 0.1f, 0.1f, 1};
        for (int y = 0; y < 16; ++y) {
            float shade = 0.55f + 0.45f * std::sin((y + 0.5f) / 16.0f * PI);
            float* p = c.At(x, y);
            p[0] = colour.r * shade;
            p[1] = colour.g * shade;
            p[2] = colour.b * shade;
        }
    }
    return c;
}

// Reflection of a night street for the chrome and paint: dark with blurred streaks of light.
Canvas Environment() {
    Canvas c(256, 256, BLACK);
    c.VerticalGradient(0, 256, {0.02f, 0.02f, 0.06f, 1}, {0.25f, 0.12f, 0.2f, 1});
    Rng rng(49);
    for (int i = 0; i < 18; ++i) {
        float y = rng.Range(60, 200), x = rng.Range(0, 256);
        c.Line(x - 40, y, x + 40, y + rng.Range(-6, 6), rng.Range(2, 6), {1.0f, 0.7f, 0.4f, 0.5f}, true);
    }
    return c;
}

Canvas Plain(int size, Colour a, Colour b, uint32_t seed) {
    Canvas c(size, size, a);
    Rng rng(seed);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) c.Blend(x, y, b, rng.Uniform() * 0.3f);
    return c;
}

// Gauge and spare sprites keep their shape in the alpha; the colour comes from the caller.
Canvas SoftDot(int size, Colour colour) {
    Canvas c(size, size, {colour.r, colour.g, colour.b, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            c.At(x, y)[3] = d >= 1 ? 0.0f : (1 - d) * (1 - d);
        }
    return c;
}

bool WriteBmp(const std::string& base, int number, const Canvas& picture) {
    char name[64];
    std::snprintf(name, sizeof name, "/textures/tex%02d.bmp", number);
    return WriteFileIfChanged(base + name, EncodeBmp24(picture.ToRgb()));
}

bool WriteBmpImage(const std::string& base, int number, const RgbImage& picture) {
    char name[64];
    std::snprintf(name, sizeof name, "/textures/tex%02d.bmp", number);
    return WriteFileIfChanged(base + name, EncodeBmp24(picture));
}

bool WriteTga(const std::string& base, int number, const TgaImage& picture) {
    char name[64];
    std::snprintf(name, sizeof name, "/textures/tex%02d.tga", number);
    return WriteFileIfChanged(base + name, EncodeTga(picture));
}

}  // namespace

bool GenerateTextures(const std::string& baseDir) {
    FontFace font;
    if (!font.Open(VELLRUN_FONT_FILE)) {
        std::fprintf(stderr, "vellrun_datagen: cannot open the font %s\n", VELLRUN_FONT_FILE);
        return false;
    }
    const Colour glowColours[3] = {ORANGE, CYAN, {1.0f, 0.3f, 0.5f, 1}};
    bool ok = true;
    for (int n = 0; n <= 50; ++n) {
        switch (n) {
            case 0: ok &= WriteBmp(baseDir, n, Plain(64, {0.5f, 0.5f, 0.55f, 1}, WHITE, 0)); break;
            case 1: case 2: case 3: case 4: case 5: ok &= WriteBmp(baseDir, n, SkyBoxFace(n, 512)); break;
            case 6: ok &= WriteBmp(baseDir, n, DialMask()); break;
            case 7: ok &= WriteBmp(baseDir, n, DialLight(font)); break;
            case 8: ok &= WriteBmp(baseDir, n, NeedleMask()); break;
            case 9: ok &= WriteBmp(baseDir, n, NeedleLight()); break;
            case 12: ok &= WriteBmp(baseDir, n, ButtonMask()); break;
            case 14: ok &= WriteBmp(baseDir, n, Cursor()); break;
            case 15: ok &= WriteBmp(baseDir, n, ScreenMask({{200, 310, 600, 400}})); break;
            case 16: ok &= WriteBmp(baseDir, n, ScreenMask({{60, 110, 740, 585}})); break;
            case 17: ok &= WriteBmp(baseDir, n, ButtonFace()); break;
            case 18: ok &= WriteBmp(baseDir, n, ScreenMask({{320, 140, 740, 290}})); break;
            case 19: ok &= WriteBmp(baseDir, n, ScreenMask({{200, 395, 740, 590}})); break;
            case 20: ok &= WriteBmp(baseDir, n, ScreenMask({{120, 200, 680, 500}})); break;
            case 21: ok &= WriteBmp(baseDir, n, Logo(font, false)); break;
            case 22: ok &= WriteBmp(baseDir, n, Logo(font, true)); break;
            case 23: ok &= WriteBmp(baseDir, n, WaypointGlow()); break;
            case 27: ok &= WriteBmp(baseDir, n, TurnArrow()); break;
            case 28: ok &= WriteBmp(baseDir, n, LampGlow(128)); break;
            case 29: ok &= WriteBmp(baseDir, n, StripLight()); break;
            case 30: ok &= WriteBmp(baseDir, n, StripMask()); break;
            case 33: ok &= WriteBmp(baseDir, n, StatBar()); break;
            case 40: ok &= WriteBmp(baseDir, n, Plain(64, {0.03f, 0.03f, 0.08f, 1}, {0.2f, 0.1f, 0.3f, 1}, 40)); break;
            case 41: ok &= WriteBmpImage(baseDir, n, DrawLoadingPicture(font, true)); break;
            case 42: ok &= WriteBmpImage(baseDir, n, DrawLoadingPicture(font, false)); break;
            case 43: ok &= WriteBmp(baseDir, n, CountImage(font, "GO!", 256, 128, {0.3f, 1.0f, 0.4f, 1})); break;
            case 44: ok &= WriteBmp(baseDir, n, CountImage(font, "1", 128, 128, ORANGE)); break;
            case 45: ok &= WriteBmp(baseDir, n, CountImage(font, "2", 128, 128, ORANGE)); break;
            case 46: ok &= WriteBmp(baseDir, n, CountImage(font, "3", 128, 128, ORANGE)); break;
            case 49: ok &= WriteBmp(baseDir, n, Environment()); break;
            default:
                // Glow-sprite pairs: odd numbers the multiplying mask, even numbers the added light.
                if (n % 2 == 1) ok &= WriteBmp(baseDir, n, GlowMask(64));
                else ok &= WriteBmp(baseDir, n, RadialGlow(64, glowColours[n % 3], 1.5f));
        }
    }
    for (int n = 0; n <= 10; ++n) {
        switch (n) {
            case 1: ok &= WriteTga(baseDir, n, DrawFontAtlas(font)); break;
            case 4: ok &= WriteTga(baseDir, n, SmokePuff(128).ToRgba()); break;
            case 5: ok &= WriteTga(baseDir, n, FlamePuff(128).ToRgba()); break;
            case 9: ok &= WriteTga(baseDir, n, NitroFrame(font).ToRgba()); break;
            case 10: ok &= WriteTga(baseDir, n, NitroFill().ToRgba()); break;
            default: ok &= WriteTga(baseDir, n, SoftDot(64, WHITE).ToRgba());
        }
    }
    return ok;
}
