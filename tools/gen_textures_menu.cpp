// The menu pictures. The buttons are slanted glass plates with an orange rim; the screen masks keep the
// garage scene bright in the middle and darken panels behind the texts; the logo glows.
#include "tools/gen_textures_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

const Colour BLACK = {0, 0, 0, 1}, WHITE = {1, 1, 1, 1};
const Colour RIM = {1.0f, 0.55f, 0.18f, 1};
const Colour RIM_GLOW = {0.7f, 0.28f, 0.08f, 1};

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
float Smooth(float edge0, float edge1, float v) {
    const float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// A plate whose top edge is moved `slant` to the right of its bottom edge, with rounded corners.
struct Plate {
    float x0, y0, x1, y1, slant, radius;

    // Distance from the outline, negative inside.
    float Distance(float x, float y) const {
        const float t = (y - y0) / (y1 - y0);  // 0 at the top edge, 1 at the bottom
        const float sheared = x - slant * (1.0f - t);
        const float cx = (x0 + x1 - slant) * 0.5f, cy = (y0 + y1) * 0.5f;
        const float hx = (x1 - slant - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
        const float dx = std::fabs(sheared - cx) - hx, dy = std::fabs(y - cy) - hy;
        const float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
        const float inside = std::min(std::max(dx, dy), 0.0f);
        return outside + inside - radius;
    }
    // Share of the pixel at (x, y) inside the plate.
    float Coverage(int x, int y) const { return Clamp01(0.5f - Distance(x + 0.5f, y + 0.5f)); }
};

// The button's plate in its 256 x 128 picture; the game draws the picture over 148 x 74 units.
const Plate BUTTON_PLATE = {6.0f, 30.0f, 250.0f, 110.0f, 16.0f, 6.0f};

void SetRgb(Canvas& c, int x, int y, float r, float g, float b) {
    float* p = c.At(x, y);
    p[0] = Clamp01(r);
    p[1] = Clamp01(g);
    p[2] = Clamp01(b);
    p[3] = 1.0f;
}

// Multiplies a pixel of a mask by k (0 black .. 1 unchanged).
void Darken(Canvas& c, int x, int y, float k) {
    float* p = c.At(x, y);
    for (int i = 0; i < 3; ++i) p[i] *= k;
}

// Overlay units (800 x 600, y from the bottom) to picture pixels of a full-screen mask.
struct OverlayRect {
    float x0, y0, x1, y1;
    float darkening = 0.68f;  // share of the light the panel takes away
};

Plate PanelInPicture(const Canvas& c, const OverlayRect& r) {
    const float sx = c.Width() / 800.0f, sy = c.Height() / 600.0f;
    return {r.x0 * sx, (600.0f - r.y1) * sy, r.x1 * sx, (600.0f - r.y0) * sy, 10.0f, 5.0f};
}

// A full-screen mask: a vignette, darker strips where the button rows stand, and dark panels with a soft
// shadow behind the screen's texts.
Canvas ScreenMask(bool topRow, const std::vector<OverlayRect>& panels) {
    Canvas c(512, 512, WHITE);
    std::vector<Plate> plates;
    for (const OverlayRect& r : panels) plates.push_back(PanelInPicture(c, r));
    auto darkening = [&](size_t i) { return panels[i].darkening; };
    const float stripBottom = 512.0f - 95.0f * 512.0f / 600.0f;  // the bottom row of buttons
    const float stripTop = 80.0f * 512.0f / 600.0f;             // the top row
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const float dx = (x + 0.5f - 256.0f) / 256.0f, dy = (y + 0.5f - 256.0f) / 256.0f;
            float k = 1.0f - 0.4f * std::pow(std::min(1.0f, (dx * dx + dy * dy) * 0.55f), 1.3f);
            if (y >= stripBottom) k *= 0.85f - 0.35f * Smooth(stripBottom, 512.0f, y + 0.5f);
            if (topRow && y < stripTop) k *= 0.85f - 0.35f * Smooth(stripTop, 0.0f, y + 0.5f);
            for (size_t i = 0; i < plates.size(); ++i) {
                const float d = plates[i].Distance(x + 0.5f, y + 0.5f);
                const float inside = Clamp01(0.5f - d);
                const float shadow = 1.0f - 0.35f * Smooth(14.0f, 0.0f, d - 4.0f) * (1.0f - inside);
                const float edge = Clamp01(1.2f - std::fabs(d + 1.0f));  // a thin dark line just inside
                k *= shadow * (1.0f - inside * darkening(i)) * (1.0f - 0.4f * edge);
            }
            SetRgb(c, x, y, k, k, k * 1.02f);
        }
    }
    return c;
}

// The logo: the name in a slanted face with a warm glow, an underline and the tag line. The game draws
// the picture over 450 x 225 units reaching 15 above the screen, so nothing stands in its top rows.
TextMask LogoWord(const FontFace& font) {
    TextMask mask = font.Render("Vellrun", 128, 0.2f, 3);
    if (mask.width > 460) mask = font.Render("Vellrun", 128.0f * 460 / mask.width, 0.2f, 3);
    return mask;
}

constexpr float LOGO_BASELINE = 158;

// A diamond pointing at its row, 28 units square in the game.
float DiamondDistance(float x, float y, float size) {
    const float c = size * 0.5f;
    return (std::fabs(x - c) + std::fabs(y - c)) * 0.7071f - c * 0.55f;
}


}  // namespace

Canvas MenuButtonMask() {
    Canvas c(256, 128, WHITE);
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            const float d = BUTTON_PLATE.Distance(x + 0.5f, y + 0.5f);
            const float inside = Clamp01(0.5f - d);
            const float shadow = 1.0f - 0.45f * Smooth(10.0f, 0.0f, d - 2.0f);  // a soft dark halo below the glass
            const float k = (1.0f - inside) * shadow + inside * 0.18f;
            SetRgb(c, x, y, k, k, k);
        }
    }
    return c;
}

Canvas MenuButtonFace() {
    Canvas c(256, 128, BLACK);
    const float top = BUTTON_PLATE.y0, bottom = BUTTON_PLATE.y1;
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            const float d = BUTTON_PLATE.Distance(x + 0.5f, y + 0.5f);
            const float inside = Clamp01(0.5f - d);
            const float t = Clamp01((y + 0.5f - top) / (bottom - top));  // 0 at the top edge
            // Glass: blue-black, lighter toward the top, with a gloss over the upper third.
            float r = 0.03f + 0.09f * (1.0f - t), g = 0.04f + 0.11f * (1.0f - t), b = 0.10f + 0.22f * (1.0f - t);
            const float gloss = t < 0.38f ? 0.09f * Smooth(0.38f, 0.05f, t) : 0.0f;
            r = (r + gloss) * inside;
            g = (g + gloss) * inside;
            b = (b + gloss * 1.2f) * inside;
            // The orange rim and its glow outside the plate; brighter along the bottom edge.
            const float rim = Clamp01(1.6f - std::fabs(d + 1.2f));
            const float glow = d > 0.0f ? std::exp(-d / 3.5f) * 0.45f : 0.0f;
            const float lift = 0.75f + 0.35f * t;
            r += (RIM.r * rim + RIM_GLOW.r * glow) * lift;
            g += (RIM.g * rim + RIM_GLOW.g * glow) * lift;
            b += (RIM.b * rim + RIM_GLOW.b * glow) * lift;
            SetRgb(c, x, y, r, g, b);
        }
    }
    // A fine light line under the top edge, where the glass catches the garage lamps.
    for (int x = 0; x < c.Width(); ++x) {
        const int y = static_cast<int>(top) + 3;
        if (BUTTON_PLATE.Distance(x + 0.5f, y + 0.5f) < -3.0f) c.Add(x, y, {0.35f, 0.4f, 0.55f, 0}, 0.6f);
    }
    return c;
}

Canvas MenuCursor() {
    // The game maps the top centre to the pointer's tip and the bottom corners to its tail.
    Canvas c(64, 64, BLACK);
    const std::vector<float> outer = {32, 0, 64, 64, 0, 64};
    const std::vector<float> inner = {32, 9, 57, 60, 7, 60};
    c.FillPolygon(outer, {0.08f, 0.03f, 0.0f, 1});
    c.FillPolygon(inner, {1.0f, 0.55f, 0.12f, 1});
    for (int y = 9; y < 60; ++y) {  // lighter toward the tip
        for (int x = 0; x < 64; ++x) {
            float* p = c.At(x, y);
            if (p[0] < 0.5f) continue;
            const float t = (y - 9) / 51.0f;
            p[1] = std::min(1.0f, p[1] + 0.35f * (1.0f - t));
            p[2] = std::min(1.0f, p[2] + 0.45f * (1.0f - t) * (1.0f - t));
        }
    }
    c.FillPolygon({32, 16, 38, 40, 26, 40}, {1.0f, 0.95f, 0.8f, 0.8f});
    return c;
}

Canvas MainMenuMask() { return ScreenMask(false, {{196, 318, 604, 398}}); }

Canvas TextScreenMask() { return ScreenMask(false, {{14, 92, 786, 520}, {290, 526, 510, 584}}); }

Canvas TuningMask() {
    return ScreenMask(true, {{0, 370, 800, 522}, {330, 150, 740, 284}, {318, 12, 640, 52}});
}

// The rating bars lie under this mask, so their panel keeps more light.
Canvas GarageMask() { return ScreenMask(false, {{338, 400, 746, 530, 0.4f}, {340, 548, 480, 592}}); }

Canvas ChoiceOfRaceMask() {
    return ScreenMask(true, {{40, 190, 300, 440}, {522, 240, 712, 390}, {284, 460, 516, 506}});
}

Canvas LogoMask(const FontFace& font) {
    Canvas c(512, 256, WHITE);
    const TextMask mask = LogoWord(font);
    const float x = (512 - mask.width) * 0.5f + mask.left;
    PaintTextGlow(c, mask, x, LOGO_BASELINE, 9, {-0.7f, -0.7f, -0.7f, 0}, 1.0f);  // a dark halo behind the letters
    PaintText(c, mask, x, LOGO_BASELINE, {0.04f, 0.04f, 0.05f, 1}, {0.04f, 0.04f, 0.05f, 1});
    for (int y = static_cast<int>(LOGO_BASELINE) + 12; y < static_cast<int>(LOGO_BASELINE) + 62; ++y)
        for (int column = 40; column < 472; ++column)  // a dark band behind the tag line, fading at its ends
            Darken(c, column, y, 0.55f + 0.45f * Smooth(0.0f, 60.0f, std::fabs(column - 256.0f) - 150.0f));
    return c;
}

Canvas LogoFace(const FontFace& font) {
    Canvas c(512, 256, BLACK);
    const TextMask mask = LogoWord(font);
    const float x = (512 - mask.width) * 0.5f + mask.left;
    PaintTextGlow(c, mask, x, LOGO_BASELINE, 12, {0.95f, 0.25f, 0.3f, 1}, 0.85f);
    PaintText(c, mask, x, LOGO_BASELINE, {1.0f, 0.95f, 0.6f, 1}, {1.0f, 0.38f, 0.1f, 1});
    // A swoosh under the name, thin at its ends.
    const float left = x - 24, right = x + mask.width - mask.left + 8;
    for (float px = left; px < right; px += 0.5f) {
        const float t = (px - left) / (right - left);
        const float width = 0.6f + 3.4f * std::sin(t * 3.14159f);
        c.Line(px, LOGO_BASELINE + 16 - 4 * t, px + 0.5f, LOGO_BASELINE + 16 - 4 * t, width, {1.0f, 0.7f, 0.3f, 1},
               true);
    }
    TextMask tag = font.Render("NIGHT CITY RACING", 22, 0.0f, 4);
    PaintTextGlow(c, tag, 256 - tag.width * 0.5f + tag.left, LOGO_BASELINE + 50, 4, {0.1f, 0.5f, 0.8f, 1}, 0.6f);
    PaintText(c, tag, 256 - tag.width * 0.5f + tag.left, LOGO_BASELINE + 50, {0.75f, 0.97f, 1, 1},
              {0.3f, 0.8f, 1.0f, 1});
    return c;
}


Canvas RowMarkerMask() {
    Canvas c(64, 64, WHITE);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float inside = Clamp01(0.5f - DiamondDistance(x + 0.5f, y + 0.5f, 64));
            const float k = 1.0f - 0.8f * inside;
            SetRgb(c, x, y, k, k, k);
        }
    return c;
}

Canvas RowMarkerFace() {
    Canvas c(64, 64, BLACK);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = DiamondDistance(x + 0.5f, y + 0.5f, 64);
            const float fill = Clamp01(0.5f - (d + 6.0f)) * 0.8f;
            const float rim = Clamp01(1.8f - std::fabs(d + 1.5f));
            const float glow = d > 0 ? std::exp(-d / 4.0f) * 0.4f : 0.0f;
            SetRgb(c, x, y, RIM.r * (fill + rim + glow), RIM.g * (fill + rim) + RIM_GLOW.g * glow,
                   RIM.b * (fill + rim) + RIM_GLOW.b * glow);
        }
    return c;
}

// Lit segments from deep orange at rating 0.4 through amber to a hot yellow at 1.0, with dark gaps
// between them and a gloss along the top.
Canvas StatBarPicture() {
    Canvas c(256, 16, BLACK);
    constexpr float SEGMENT = 256.0f / 24.0f;
    for (int x = 0; x < 256; ++x) {
        const float t = x / 255.0f;
        const float r = 1.0f, g = 0.3f + 0.62f * t, b = 0.05f + 0.35f * t * t;
        const float within = std::fmod(x + 0.5f, SEGMENT);
        const float lit = Smooth(0.0f, 1.2f, within) * Smooth(SEGMENT, SEGMENT - 2.2f, within);
        for (int y = 0; y < 16; ++y) {
            const float v = (y + 0.5f) / 16.0f;  // 0 at the top row
            const float gloss = v < 0.35f ? 0.25f * (0.35f - v) / 0.35f : 0.0f;
            const float shade = 0.45f + 0.55f * std::sin(v * 3.14159f) + gloss;
            const float k = lit * shade;
            SetRgb(c, x, y, 0.06f + r * k, 0.04f + g * k, 0.03f + b * k);
        }
    }
    return c;
}
