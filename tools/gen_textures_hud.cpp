// Pictures of the head-up display and the start countdown.
#include "tools/gen_textures_hud.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float PI = 3.14159265f;
const Colour BLACK = {0, 0, 0, 1}, WHITE = {1, 1, 1, 1};

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// --- Shapes --------------------------------------------------------------------------------------

// Coverage of a pixel by a rounded rectangle, one pixel of soft edge.
float RoundRectCoverage(int x, int y, float x0, float y0, float x1, float y1, float radius) {
    const float px = x + 0.5f, py = y + 0.5f;
    const float cx = std::clamp(px, x0 + radius, x1 - radius), cy = std::clamp(py, y0 + radius, y1 - radius);
    const float d = std::hypot(px - cx, py - cy) - radius;
    return Clamp01(0.5f - d);
}

void FillRoundRect(Canvas& c, float x0, float y0, float x1, float y1, float radius, Colour colour) {
    for (int y = static_cast<int>(y0) - 1; y <= static_cast<int>(y1) + 1; ++y)
        for (int x = static_cast<int>(x0) - 1; x <= static_cast<int>(x1) + 1; ++x)
            c.Blend(x, y, colour, RoundRectCoverage(x, y, x0, y0, x1, y1, radius));
}

// The outline of a rounded rectangle, width pixels wide inside its edge.
void RoundRectOutline(Canvas& c, float x0, float y0, float x1, float y1, float radius, float width, Colour colour) {
    for (int y = static_cast<int>(y0) - 1; y <= static_cast<int>(y1) + 1; ++y)
        for (int x = static_cast<int>(x0) - 1; x <= static_cast<int>(x1) + 1; ++x) {
            const float outer = RoundRectCoverage(x, y, x0, y0, x1, y1, radius);
            const float inner = RoundRectCoverage(x, y, x0 + width, y0 + width, x1 - width, y1 - width,
                                                  std::max(0.0f, radius - width));
            c.Blend(x, y, colour, Clamp01(outer - inner));
        }
}

// Light added inside a ring sector: radii r0..r1 about (cx, cy), angles a0..a1 in degrees counted
// counter-clockwise from straight up.
void AddRingSector(Canvas& c, float cx, float cy, float r0, float r1, float a0, float a1, Colour colour) {
    for (int y = static_cast<int>(cy - r1) - 1; y <= static_cast<int>(cy + r1) + 1; ++y)
        for (int x = static_cast<int>(cx - r1) - 1; x <= static_cast<int>(cx + r1) + 1; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float r = std::hypot(dx, dy);
            const float a = std::atan2(-dx, -dy) * 180.0f / PI;
            const float radial = Clamp01(std::min(r - r0, r1 - r) + 0.5f);
            const float angular = Clamp01((std::min(a - a0, a1 - a) * PI / 180.0f) * r + 0.5f);
            c.Add(x, y, colour, radial * angular);
        }
}

// A soft copy of a canvas's brightness: two box passes each way come close to a Gaussian.
Canvas Blurred(const Canvas& source, int radius) {
    Canvas a = source, b(source.Width(), source.Height());
    const int w = source.Width(), h = source.Height();
    const float scale = 1.0f / (2 * radius + 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum[3] = {0, 0, 0};
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = std::clamp(x + k, 0, w - 1);
                    for (int ch = 0; ch < 3; ++ch) sum[ch] += a.At(xx, y)[ch];
                }
                for (int ch = 0; ch < 3; ++ch) b.At(x, y)[ch] = sum[ch] * scale;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum[3] = {0, 0, 0};
                for (int k = -radius; k <= radius; ++k) {
                    const int yy = std::clamp(y + k, 0, h - 1);
                    for (int ch = 0; ch < 3; ++ch) sum[ch] += b.At(x, yy)[ch];
                }
                for (int ch = 0; ch < 3; ++ch) a.At(x, y)[ch] = sum[ch] * scale;
            }
    }
    return a;
}

// Adds the brightness of one canvas onto another.
void AddCanvas(Canvas& onto, const Canvas& light, float intensity) {
    for (int y = 0; y < onto.Height(); ++y)
        for (int x = 0; x < onto.Width(); ++x) {
            const float* p = light.At(x, y);
            onto.Add(x, y, {p[0], p[1], p[2], 0.0f}, intensity);
        }
}

void CentredText(Canvas& c, const FontFace& font, const std::string& text, float size, float cx, float baseline,
                 Colour top, Colour bottom, float shear = 0.0f, int glow = 0, Colour glowColour = BLACK) {
    TextMask mask = font.Render(text, size, shear);
    const float x = cx - mask.width * 0.5f + mask.left;
    if (glow > 0) PaintTextGlow(c, mask, x, baseline, glow, glowColour, 1.0f);
    PaintText(c, mask, x, baseline, top, bottom);
}

// --- Rev counter ---------------------------------------------------------------------------------

constexpr float DIAL_CENTRE = 128.0f;
constexpr float DIAL_FACE_RADIUS = 115.0f;
constexpr float DIAL_BEZEL_RADIUS = 123.0f;
constexpr float DIAL_SCALE_RADIUS = 111.0f;
// The speed readout sits in the dial's lower right, where the needle never goes: the display prints
// the speed at overlay (727, 37) and "Km/h" at (732, 17); the dial's quad starts at (606, -6).
constexpr float READOUT_X0 = 148, READOUT_Y0 = 160, READOUT_X1 = 236, READOUT_Y1 = 242;

// Angle of the needle at rpm (thousands), counter-clockwise from straight up.
float NeedleDegrees(float thousands) { return 152.5f - 35.0f * (thousands - 1.0f); }

void DialPoint(float angleDegrees, float radius, float* x, float* y) {
    const float a = angleDegrees * PI / 180.0f;
    *x = DIAL_CENTRE - std::sin(a) * radius;
    *y = DIAL_CENTRE - std::cos(a) * radius;
}

}  // namespace

Canvas DialMask() {
    Canvas c(256, 256, BLACK);
    c.FillCircle(DIAL_CENTRE, DIAL_CENTRE, DIAL_BEZEL_RADIUS, {0.84f, 0.84f, 0.84f, 1}, 1.5f);
    FillRoundRect(c, READOUT_X0, READOUT_Y0, READOUT_X1, READOUT_Y1, 14, {0.88f, 0.88f, 0.88f, 1});
    // The bezel hides the picture completely.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float r = std::hypot(x + 0.5f - DIAL_CENTRE, y + 0.5f - DIAL_CENTRE);
            const float ring = Clamp01(std::min(r - DIAL_FACE_RADIUS, DIAL_BEZEL_RADIUS - r) + 0.5f);
            c.Blend(x, y, WHITE, ring);
        }
    return c;
}

Canvas DialLight(const FontFace& font) {
    Canvas c(256, 256, BLACK);
    // A faintly lit face, brighter toward the hub.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float r = std::hypot(x + 0.5f - DIAL_CENTRE, y + 0.5f - DIAL_CENTRE) / DIAL_FACE_RADIUS;
            if (r < 1.0f) c.Add(x, y, Mix({0.07f, 0.09f, 0.17f, 0}, {0.015f, 0.02f, 0.045f, 0}, r), 1.0f);
        }
    // The readout plate under the speed.
    FillRoundRect(c, READOUT_X0, READOUT_Y0, READOUT_X1, READOUT_Y1, 14, {0.025f, 0.03f, 0.06f, 1});
    RoundRectOutline(c, READOUT_X0, READOUT_Y0, READOUT_X1, READOUT_Y1, 14, 2.0f, {0.35f, 0.45f, 0.65f, 1});
    // Brushed-metal bezel, lit from above.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float dx = x + 0.5f - DIAL_CENTRE, dy = y + 0.5f - DIAL_CENTRE;
            const float r = std::hypot(dx, dy);
            const float ring = Clamp01(std::min(r - DIAL_FACE_RADIUS, DIAL_BEZEL_RADIUS - r) + 0.5f);
            if (ring <= 0.0f) continue;
            const float up = 0.5f - 0.5f * dy / std::max(r, 1.0f);
            Colour metal = Mix({0.22f, 0.24f, 0.3f, 1}, {0.8f, 0.83f, 0.9f, 1}, up * up);
            metal = Mix(metal, {1, 1, 1, 1}, 0.25f * std::pow(Clamp01(1.0f - std::fabs(r - 119.0f) / 2.0f), 2.0f));
            float* p = c.At(x, y);
            for (int k = 0; k < 3; ++k) p[k] = p[k] * (1 - ring) + (&metal.r)[k] * ring;
        }

    // The scale: an arc from idle to 8000, the red zone from 6500, and ticks every 250 rpm.
    const float idle = NeedleDegrees(1.0f), top = NeedleDegrees(8.0f), red = NeedleDegrees(6.5f);
    AddRingSector(c, DIAL_CENTRE, DIAL_CENTRE, DIAL_SCALE_RADIUS - 1.2f, DIAL_SCALE_RADIUS + 0.3f, top, idle,
                  {0.35f, 0.45f, 0.7f, 1});
    AddRingSector(c, DIAL_CENTRE, DIAL_CENTRE, 99.0f, DIAL_SCALE_RADIUS - 1.5f, top, red, {0.6f, 0.06f, 0.03f, 1});
    for (int k = 0; k <= 28; ++k) {
        const float thousands = 1.0f + 0.25f * k;
        const float angle = NeedleDegrees(thousands);
        const bool major = k % 4 == 0, half = k % 2 == 0;
        const float inner = major ? 89.0f : (half ? 97.0f : 103.0f);
        const float width = major ? 4.5f : (half ? 2.6f : 1.6f);
        const Colour colour = thousands >= 6.5f ? Colour{1.0f, 0.25f, 0.12f, 1} : Colour{0.92f, 0.95f, 1.0f, 1};
        float x0, y0, x1, y1;
        DialPoint(angle, inner, &x0, &y0);
        DialPoint(angle, DIAL_SCALE_RADIUS - 1.0f, &x1, &y1);
        c.Line(x0, y0, x1, y1, width, colour, true);
        if (major) {
            float tx, ty;
            DialPoint(angle, 72.0f, &tx, &ty);
            const int figure = static_cast<int>(thousands + 0.5f);
            CentredText(c, font, std::to_string(figure), 23, tx, ty + 8.5f, colour, Mix(colour, BLACK, 0.25f));
        }
    }
    CentredText(c, font, "RPM x1000", 11, DIAL_CENTRE, 102, {0.55f, 0.65f, 0.85f, 1}, {0.45f, 0.55f, 0.75f, 1});
    // The hub the needle turns on.
    c.FillCircle(DIAL_CENTRE, DIAL_CENTRE, 11, {0.3f, 0.32f, 0.38f, 1});
    c.FillCircle(DIAL_CENTRE - 2, DIAL_CENTRE - 2, 6, {0.7f, 0.72f, 0.78f, 1}, 4.0f);
    return c;
}

namespace {

constexpr float NEEDLE_PIVOT_X = 16.0f;
constexpr float NEEDLE_PIVOT_Y = 128.0f - 6.0f * 128.0f / 110.0f;  // 6 quad units above the lower edge

std::vector<float> NeedleOutline(float grow) {
    return {NEEDLE_PIVOT_X - 4.0f - grow, NEEDLE_PIVOT_Y,       NEEDLE_PIVOT_X - 1.0f - grow, 5.0f - grow,
            NEEDLE_PIVOT_X + 1.0f + grow, 5.0f - grow,          NEEDLE_PIVOT_X + 4.0f + grow, NEEDLE_PIVOT_Y,
            NEEDLE_PIVOT_X + 2.5f + grow, 126.0f + grow * 0.5f, NEEDLE_PIVOT_X - 2.5f - grow, 126.0f + grow * 0.5f};
}

}  // namespace

Canvas NeedleMask() {
    Canvas c(32, 128, BLACK);
    c.FillPolygon(NeedleOutline(1.0f), WHITE);
    c.FillCircle(NEEDLE_PIVOT_X, NEEDLE_PIVOT_Y, 7.0f, WHITE);
    return c;
}

Canvas NeedleLight() {
    Canvas c(32, 128, BLACK);
    Canvas shape(32, 128, BLACK);
    shape.FillPolygon(NeedleOutline(0.0f), WHITE);
    // Hot orange toward the tip, deeper red toward the pivot, a white-hot line along the middle.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 32; ++x) {
            const float cover = shape.At(x, y)[0];
            if (cover <= 0.0f) continue;
            const float along = Clamp01(y / NEEDLE_PIVOT_Y);
            Colour colour = Mix({1.0f, 0.55f, 0.15f, 1}, {0.85f, 0.12f, 0.05f, 1}, along);
            const float core = Clamp01(1.0f - std::fabs(x + 0.5f - NEEDLE_PIVOT_X) / 1.2f) * (1.0f - along * 0.6f);
            colour = Mix(colour, {1, 0.95f, 0.85f, 1}, core);
            c.Blend(x, y, colour, cover);
        }
    c.FillCircle(NEEDLE_PIVOT_X, NEEDLE_PIVOT_Y, 6.0f, {0.35f, 0.36f, 0.42f, 1});
    c.FillCircle(NEEDLE_PIVOT_X - 1.5f, NEEDLE_PIVOT_Y - 1.5f, 2.5f, {0.85f, 0.86f, 0.9f, 1}, 2.0f);
    return c;
}

Canvas TurnArrow() {
    Canvas shape(128, 128, BLACK);
    shape.FillPolygon({64, 12, 108, 58, 80, 58, 80, 114, 48, 114, 48, 58, 20, 58}, WHITE);
    Canvas c = shape;
    // A soft halo and a darker inside, so the tinted arrow reads as lit glass.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float* p = c.At(x, y);
            const float shade = 0.75f + 0.25f * (1.0f - y / 128.0f);
            for (int k = 0; k < 3; ++k) p[k] *= shade;
        }
    AddCanvas(c, Blurred(shape, 5), 0.55f);
    return c;
}

Canvas WaypointGlow() {
    const int size = 128;
    Canvas c(size, size, BLACK);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            if (d >= 0.95f) continue;
            const float edge = Clamp01((0.95f - d) / 0.25f);  // nothing left before the border
            const float core = std::pow(Clamp01(1.0f - d / 0.45f), 2.0f) * 0.55f;
            const float ring = std::exp(-std::pow((d - 0.55f) / 0.06f, 2.0f));
            const float halo = std::pow(Clamp01(1.0f - d), 1.5f) * 0.35f;
            const float k = Clamp01(core + ring + halo) * edge;
            float* p = c.At(x, y);
            p[0] = p[1] = p[2] = k;
        }
    return c;
}

namespace {

// Panels of the top strip, in texture pixels (the strip is 1.5625 overlay units per pixel across
// and one unit per row): the lap and place on the left reach overlay x 185, the clocks start at 582.
const std::vector<float> LEFT_PANEL = {0, 0, 132, 0, 117, 60, 0, 60};
const std::vector<float> RIGHT_PANEL = {354, 0, 512, 0, 512, 60, 367, 60};
constexpr float STRIP_EDGE_ROW = 60.0f;

}  // namespace

Canvas StripMask() {
    Canvas c(512, 64, BLACK);
    c.VerticalGradient(0, STRIP_EDGE_ROW, {0.5f, 0.5f, 0.5f, 1}, {0.25f, 0.25f, 0.25f, 1});
    c.FillPolygon(LEFT_PANEL, {0.82f, 0.82f, 0.82f, 1});
    c.FillPolygon(RIGHT_PANEL, {0.82f, 0.82f, 0.82f, 1});
    c.FillRect(0, STRIP_EDGE_ROW, 512, 64, {0.92f, 0.92f, 0.92f, 1});
    return c;
}

Canvas StripLight() {
    Canvas c(512, 64, BLACK);
    Canvas panels(512, 64, BLACK);
    panels.FillPolygon(LEFT_PANEL, WHITE);
    panels.FillPolygon(RIGHT_PANEL, WHITE);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 512; ++x) {
            const float cover = panels.At(x, y)[0];
            const Colour glass = Mix({0.07f, 0.08f, 0.14f, 1}, {0.02f, 0.02f, 0.04f, 1}, y / STRIP_EDGE_ROW);
            c.Add(x, y, glass, cover);
        }
    // A thin highlight along the top of each panel and an orange line along their slanted ends.
    c.Line(0, 1, 131, 1, 1.0f, {0.3f, 0.36f, 0.5f, 1}, true);
    c.Line(355, 1, 512, 1, 1.0f, {0.3f, 0.36f, 0.5f, 1}, true);
    c.Line(132, 0, 117, 60, 1.6f, {0.9f, 0.45f, 0.12f, 1}, true);
    c.Line(354, 0, 367, 60, 1.6f, {0.9f, 0.45f, 0.12f, 1}, true);
    // The glowing edge below the strip, brightest under the panels.
    for (int x = 0; x < 512; ++x) {
        const float centre = std::fabs(x - 246.0f) / 246.0f;
        const float k = 0.55f + 0.45f * centre * centre;
        c.Add(x, 61, {1.0f, 0.5f, 0.15f, 1}, k);
        c.Add(x, 62, {1.0f, 0.5f, 0.15f, 1}, k * 0.8f);
        c.Add(x, 60, {0.6f, 0.25f, 0.06f, 1}, k * 0.5f);
        c.Add(x, 63, {0.6f, 0.25f, 0.06f, 1}, k * 0.4f);
    }
    return c;
}

Canvas CountImage(const FontFace& font, const std::string& text, int width, int height, Colour colour) {
    Canvas c(width, height, BLACK);
    CentredText(c, font, text, height * 0.8f, width / 2.0f, height * 0.82f, WHITE, colour, 0.1f, 8, colour);
    return c;
}

Canvas NitroFrame(const FontFace& font) {
    Canvas c(256, 256, {0, 0, 0, 0});
    const float x0 = NITRO_TUBE_X0, x1 = NITRO_TUBE_X1, y0 = NITRO_TUBE_TOP, y1 = NITRO_TUBE_BOTTOM;
    // Dark glass inside the tube: the empty part reads, the fill still shows through.
    FillRoundRect(c, x0, y0, x1, y1, 8, {0.0f, 0.02f, 0.06f, 0.3f});
    // Light along the tube's left side and shade along its right.
    c.FillRect(x0 + 5, y0 + 6, x0 + 10, y1 - 6, {1, 1, 1, 0.2f});
    c.FillRect(x1 - 7, y0 + 6, x1 - 3, y1 - 6, {0, 0, 0, 0.25f});
    RoundRectOutline(c, x0 - 4, y0 - 4, x1 + 4, y1 + 4, 11, 2.0f, {0.05f, 0.05f, 0.1f, 0.9f});
    RoundRectOutline(c, x0 - 2, y0 - 2, x1 + 2, y1 + 2, 10, 2.5f, {0.82f, 0.9f, 1.0f, 1});
    const Colour tick = {0.82f, 0.9f, 1.0f, 1};
    for (int k = 1; k < 4; ++k) {
        const float y = y1 + (y0 - y1) * k / 4.0f;
        c.Line(x1 + 3, y, x1 + (k == 2 ? 14 : 10), y, 2.0f, tick);
    }
    TextMask label = font.Render("N2O", 17);
    PaintText(c, label, (x0 + x1) / 2 - label.width * 0.5f + label.left, y0 - 8, tick, {0.55f, 0.75f, 1.0f, 1});
    return c;
}

Canvas NitroFill() {
    Canvas c(256, 256, {0.3f, 0.7f, 1.0f, 0});
    const float x0 = NITRO_TUBE_X0 + 2, x1 = NITRO_TUBE_X1 - 2, y0 = NITRO_TUBE_TOP + 2, y1 = NITRO_TUBE_BOTTOM - 2;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float cover = RoundRectCoverage(x, y, x0, y0, x1, y1, 6);
            if (cover <= 0.0f) continue;
            const float height = Clamp01((y1 - (y + 0.5f)) / (y1 - y0));  // 0 at the bottom
            Colour colour = Mix({0.1f, 0.3f, 1.0f, 1}, {0.55f, 0.95f, 1.0f, 1}, height);
            const float across = (x + 0.5f - x0) / (x1 - x0);
            const float tube = 0.75f + 0.35f * std::sin(across * PI) - 0.1f * across;
            // Segments of eight rows with a dark seam between them.
            const float seam = (static_cast<int>(y1 - y) % 8 == 0) ? 0.6f : 1.0f;
            colour = {colour.r * tube * seam, colour.g * tube * seam, colour.b * tube * seam, 0.95f};
            c.Blend(x, y, colour, cover);
        }
    return c;
}
