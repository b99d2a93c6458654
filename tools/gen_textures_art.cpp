// The two loading pictures: Vellrun's title over a city street at night.
#include <cmath>
#include <string>

#include "tools/gen_textures_draw.h"

namespace {

// Drawn in a 4:3 space at twice the 800x600 overlay, then squeezed into the power-of-two texture.
// 1024 x 512 holds half the texels of 1024 x 1024 and looks no worse: squeezed into 600 rows, the
// square picture was drawn from its 512 x 512 mipmap level.
constexpr int ART_WIDTH = 1600, ART_HEIGHT = 1200;
constexpr int PICTURE_WIDTH = 1024, PICTURE_HEIGHT = 512;

struct Scene {
    uint32_t seed;
    float vanishX, horizonY;
    float titleY, titleSize;
    float moonX, moonY;
    bool subtitle;
    bool noticeRoom;
};

void DrawSky(Canvas& c, const Scene& s, Rng& rng) {
    c.VerticalGradient(0, s.horizonY * 0.55f, {0.01f, 0.01f, 0.05f, 1}, {0.05f, 0.03f, 0.14f, 1});
    c.VerticalGradient(s.horizonY * 0.55f, s.horizonY + 10, {0.05f, 0.03f, 0.14f, 1}, {0.30f, 0.09f, 0.28f, 1});
    for (int i = 0; i < 420; ++i) {
        float x = rng.Range(0, ART_WIDTH), y = rng.Range(0, s.horizonY * 0.8f);
        float b = rng.Range(0.15f, 0.8f) * (1.0f - y / s.horizonY);
        c.Add(static_cast<int>(x), static_cast<int>(y), {0.8f, 0.85f, 1.0f, 1}, b);
        if (b > 0.55f) c.Glow(x, y, 4, {0.7f, 0.8f, 1.0f, 1}, 0.35f);
    }
    // The moon, low over the skyline, with a halo.
    const float mx = s.moonX, my = s.moonY;
    c.Glow(mx, my, 260, {0.35f, 0.3f, 0.6f, 1}, 0.35f);
    c.FillCircle(mx, my, 58, {0.93f, 0.92f, 0.85f, 1}, 1.5f);
    c.FillCircle(mx + 22, my - 14, 50, {0.04f, 0.03f, 0.12f, 1}, 2.0f);  // a crescent
}

void DrawBuilding(Canvas& c, Rng& rng, float x0, float x1, float top, float bottom, Colour body, float windowChance,
                  float windowScale) {
    c.FillRect(x0, top, x1, bottom, body);
    // Roof details: an antenna or a water tank on some.
    if (rng.Uniform() < 0.3f) {
        float ax = rng.Range(x0 + 10, x1 - 10);
        c.Line(ax, top, ax, top - 60 * windowScale, 3 * windowScale, body);
        c.Glow(ax, top - 60 * windowScale, 10 * windowScale, {1.0f, 0.15f, 0.1f, 1}, 0.9f);
    }
    const float w = 9 * windowScale, h = 13 * windowScale, gapX = 20 * windowScale, gapY = 28 * windowScale;
    for (float y = top + gapY * 0.6f; y + h < bottom - 4; y += gapY)
        for (float x = x0 + gapX * 0.5f; x + w < x1 - 4; x += gapX) {
            if (rng.Uniform() > windowChance) continue;
            Colour warm = {1.0f, 0.78f, 0.42f, 1}, cool = {0.55f, 0.8f, 1.0f, 1};
            Colour light = rng.Uniform() < 0.75f ? warm : cool;
            float b = rng.Range(0.35f, 1.0f);
            c.FillRect(x, y, x + w, y + h, {light.r * b, light.g * b, light.b * b, 1});
        }
}

void DrawSkyline(Canvas& c, const Scene& s, Rng& rng) {
    // Far towers, hazy; then a glow band where the city lights the air.
    for (float x = -40; x < ART_WIDTH + 40;) {
        float w = rng.Range(50, 130), hgt = rng.Range(80, 330);
        DrawBuilding(c, rng, x, x + w, s.horizonY - hgt, s.horizonY + 4, {0.08f, 0.05f, 0.15f, 1}, 0.22f, 0.6f);
        x += w + rng.Range(2, 14);
    }
    for (int y = static_cast<int>(s.horizonY - 120); y < s.horizonY + 8; ++y) {
        float t = 1.0f - (s.horizonY - y) / 120.0f;
        for (int x = 0; x < ART_WIDTH; ++x) c.Add(x, y, {0.6f, 0.2f, 0.45f, 1}, 0.12f * t * t);
    }
    // Near blocks on both sides of the street, darker and taller.
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? -60.0f : s.vanishX + 260;
        float end = side == 0 ? s.vanishX - 260 : ART_WIDTH + 60.0f;
        while (x < end) {
            float w = rng.Range(110, 230), hgt = rng.Range(260, 560);
            float near = side == 0 ? 1.0f - (x + w) / (s.vanishX + 1) : (x - s.vanishX) / (ART_WIDTH - s.vanishX);
            hgt *= 0.7f + 0.6f * std::fabs(near);
            DrawBuilding(c, rng, x, x + w, s.horizonY - hgt, s.horizonY + 6, {0.03f, 0.025f, 0.06f, 1}, 0.35f, 1.0f);
            x += w + rng.Range(0, 8);
        }
    }
}

// Screen point of a street position: lateral offset and depth (1 at the bottom of the picture).
void Project(const Scene& s, float lateral, float depth, float* x, float* y) {
    *x = s.vanishX + lateral / depth;
    *y = s.horizonY + 620.0f / depth;
}

void DrawRoad(Canvas& c, const Scene& s, Rng& rng) {
    float x0, y0, x1, y1, x2, y2, x3, y3;
    Project(s, -1500, 0.9f, &x0, &y0);
    Project(s, 1500, 0.9f, &x1, &y1);
    Project(s, 40, 60, &x2, &y2);
    Project(s, -40, 60, &x3, &y3);
    c.FillPolygon({0, s.horizonY + 6, ART_WIDTH, s.horizonY + 6, ART_WIDTH, ART_HEIGHT, 0, ART_HEIGHT},
                  {0.035f, 0.03f, 0.05f, 1});  // pavements
    c.FillPolygon({x0, y0, x1, y1, x2, y2, x3, y3}, {0.06f, 0.06f, 0.075f, 1});
    // Kerb lines and the dashed centre line, narrowing toward the horizon.
    for (int side = -1; side <= 1; side += 2) {
        float ax, ay, bx, by;
        Project(s, side * 1500, 0.9f, &ax, &ay);
        Project(s, side * 40, 60, &bx, &by);
        c.Line(ax, ay, bx, by, 5, {0.65f, 0.6f, 0.5f, 0.8f});
    }
    for (float d = 1.0f; d < 40; d *= 1.35f) {
        float ax, ay, bx, by, cx, cy, dx, dy;
        Project(s, -22, d, &ax, &ay);
        Project(s, 22, d, &bx, &by);
        Project(s, 22, d * 1.15f, &cx, &cy);
        Project(s, -22, d * 1.15f, &dx, &dy);
        c.FillPolygon({ax, ay, bx, by, cx, cy, dx, dy}, {0.85f, 0.75f, 0.35f, 0.85f});
    }
    // Tail-light streaks of cars racing away, and head-light streaks coming on.
    for (int trail = 0; trail < 6; ++trail) {
        float lateral = trail < 3 ? rng.Range(250, 900) : -rng.Range(250, 900);
        Colour colour = trail < 3 ? Colour{1.0f, 0.12f, 0.08f, 1} : Colour{1.0f, 0.9f, 0.7f, 1};
        float px = 0, py = 0;
        for (float d = 1.1f; d < 30; d *= 1.03f) {
            float x, y;
            Project(s, lateral + 80 * std::sin(d * 0.4f + trail), d, &x, &y);
            if (d > 1.1f) {
                float width = 14.0f / d + 1.0f;
                c.Line(px, py, x, y, width, {colour.r, colour.g, colour.b, 0.55f}, true);
                c.Line(px, py, x, y, width * 3, {colour.r, colour.g * 0.5f, colour.b * 0.5f, 0.12f}, true);
            }
            px = x;
            py = y;
        }
    }
}

void DrawLamps(Canvas& c, const Scene& s) {
    for (int side = -1; side <= 1; side += 2)
        for (float d = 1.9f; d < 26; d *= 1.4f) {
            float bx, by, tx, ty;
            Project(s, side * 1650, d, &bx, &by);
            const float height = 560.0f / d, arm = 170.0f / d, width = std::max(2.0f, 14.0f / d);
            tx = bx;
            ty = by - height;
            const Colour pole = {0.16f, 0.13f, 0.15f, 1};  // lit a little by its own lamp
            c.Line(bx, by, tx, ty, width, pole);
            c.Line(tx, ty, tx - side * arm, ty + 10 / d, width * 0.8f, pole);
            const float hx = tx - side * arm, hy = ty + 14 / d;
            c.Glow(hx, hy, 260 / d + 20, {1.0f, 0.55f, 0.18f, 1}, 0.45f);
            c.Glow(hx, hy, 60 / d + 6, {1.0f, 0.85f, 0.55f, 1}, 1.0f);
            // The pool of light on the road under the lamp.
            float px, py;
            Project(s, side * 1650 - side * 170, d, &px, &py);
            for (int k = 0; k < 3; ++k) c.Glow(px - side * (90.0f / d) * k, py, 300 / d, {1.0f, 0.6f, 0.25f, 1}, 0.08f);
        }
}

void DrawTitle(Canvas& c, const FontFace& font, const Scene& s) {
    TextMask title = font.Render("VELLRUN", s.titleSize, 0.18f, s.titleSize * 0.04f);
    float x = (ART_WIDTH - title.width) * 0.5f + title.left;
    TextMask shadow = title;
    PaintTextGlow(c, title, x, s.titleY, static_cast<int>(s.titleSize * 0.09f), {1.0f, 0.25f, 0.45f, 1}, 1.2f);
    PaintText(c, shadow, x + s.titleSize * 0.03f, s.titleY + s.titleSize * 0.04f, {0, 0, 0, 0.8f}, {0, 0, 0, 0.8f});
    PaintText(c, title, x, s.titleY, {1.0f, 0.93f, 0.55f, 1}, {1.0f, 0.42f, 0.12f, 1});
    // A chrome line under the title, like light on a bonnet.
    float lineY = s.titleY + s.titleSize * 0.12f;
    c.Line(x - 40, lineY, x + title.width - title.left + 20, lineY, 4, {1.0f, 0.7f, 0.4f, 0.9f}, true);
    c.Glow(x + (title.width - title.left) * 0.5f, lineY, s.titleSize * 0.9f, {1.0f, 0.4f, 0.3f, 1}, 0.25f);
    if (s.subtitle) {
        TextMask sub = font.Render("NIGHT CITY RACING", s.titleSize * 0.2f, 0.0f, s.titleSize * 0.06f);
        float sx = (ART_WIDTH - sub.width) * 0.5f + sub.left;
        float sy = lineY + s.titleSize * 0.32f;
        PaintTextGlow(c, sub, sx, sy, 6, {0.2f, 0.7f, 1.0f, 1}, 0.9f);
        PaintText(c, sub, sx, sy, {0.75f, 0.95f, 1.0f, 1}, {0.45f, 0.8f, 1.0f, 1});
    }
}

// Darkens the bottom of the picture, where the loading notice is printed in white.
void DarkenBottom(Canvas& c, float from, float strength) {
    for (int y = static_cast<int>(from); y < ART_HEIGHT; ++y) {
        float t = (y - from) / (ART_HEIGHT - from);
        float keep = 1.0f - strength * std::min(1.0f, t * 1.6f);
        for (int x = 0; x < ART_WIDTH; ++x) {
            float* p = c.At(x, y);
            p[0] *= keep;
            p[1] *= keep;
            p[2] *= keep;
        }
    }
}

}  // namespace

RgbImage DrawLoadingPicture(const FontFace& font, bool withNoticeRoom) {
    Scene s = withNoticeRoom ? Scene{41, 960, 690, 300, 230, 1450, 100, false, true}
                              : Scene{42, 800, 640, 360, 250, 1400, 110, true, false};
    Canvas c(ART_WIDTH, ART_HEIGHT, {0, 0, 0, 1});
    Rng rng(s.seed);
    DrawSky(c, s, rng);
    DrawSkyline(c, s, rng);
    DrawRoad(c, s, rng);
    DrawLamps(c, s);
    DrawTitle(c, font, s);
    DarkenBottom(c, ART_HEIGHT - 260, 0.92f);
    if (s.noticeRoom) {
        // A dark band with a thin rule, the frame of "Loading, please wait...".
        c.FillRect(0, ART_HEIGHT - 96, ART_WIDTH, ART_HEIGHT, {0.0f, 0.0f, 0.02f, 0.85f});
        c.Line(360, ART_HEIGHT - 96, ART_WIDTH - 360, ART_HEIGHT - 96, 2, {1.0f, 0.5f, 0.25f, 0.6f}, true);
    }
    return c.Resampled(PICTURE_WIDTH, PICTURE_HEIGHT).ToRgb();
}
