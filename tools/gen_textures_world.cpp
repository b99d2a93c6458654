// Draws the world's pictures: asphalt with its markings, kerbs, walls, pavements, facades with lit
// windows, roofs, lamps, the start line; car paint and wheels; the garage's floor, walls and sign.
#include "tools/gen_textures_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/formats/output_file.h"
#include "tools/gen_textures_draw.h"
#include "tools/world/car_builder.h"
#include "tools/world/garage_builder.h"
#include "tools/world/track_builder.h"

namespace {

const Colour BLACK = {0, 0, 0, 1}, WHITE = {1, 1, 1, 1};

Colour Of(Rgb c, float a = 1.0f) { return {c.r, c.g, c.b, a}; }
Colour Scaled(Colour c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a}; }

// The materials name files from the game's folder ("base/..."); pictures are written under the base folder.
std::string InBase(const std::string& materialFile) {
    const std::string prefix = "base/";
    return materialFile.compare(0, prefix.size(), prefix) == 0 ? materialFile.substr(prefix.size()) : materialFile;
}

// Fine grain: every pixel a little lighter or darker.
void Grain(Canvas& c, Rng& rng, float amount) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            float* p = c.At(x, y);
            const float k = 1.0f + rng.Range(-amount, amount);
            for (int i = 0; i < 3; ++i) p[i] = std::min(1.0f, p[i] * k);
        }
}

// Soft blotches that wrap round the picture's edges, so the picture tiles.
void Blotches(Canvas& c, Rng& rng, int count, float radius, Colour colour, float strength) {
    for (int i = 0; i < count; ++i) {
        const float cx = rng.Range(0, static_cast<float>(c.Width())), cy = rng.Range(0, static_cast<float>(c.Height()));
        const float r = radius * rng.Range(0.5f, 1.5f);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                Colour tinted = colour;
                tinted.a = strength * rng.Range(0.5f, 1.0f);
                c.FillCircle(cx + dx * c.Width(), cy + dy * c.Height(), r, tinted, r * 0.8f);
            }
    }
}

// --- The street -------------------------------------------------------------------------------

// Across the road along x, along it down the picture (one picture per 24 units of road).
Canvas Asphalt(const TrackDesign& design, Rng& rng) {
    const TrackPalette& p = design.palette;
    Canvas c(256, 256, Of(p.asphalt));
    Blotches(c, rng, 40, 18, Scaled(Of(p.asphalt), 0.8f), 0.35f);
    Blotches(c, rng, 25, 12, Scaled(Of(p.asphalt), 1.2f), 0.25f);
    // Darker lines worn by the tyres, two per lane.
    const int lanes = design.laneLines + 1;
    for (int lane = 0; lane < lanes; ++lane)
        for (float f : {0.3f, 0.7f}) {
            const float x = 256.0f * (lane + f) / lanes;
            c.FillRect(x - 10, 0, x + 10, 256, Scaled(Of(p.asphalt, 0.25f), 0.6f));
        }
    Grain(c, rng, 0.12f);
    const Colour paint = Of(p.marking, 0.92f);
    c.FillRect(5, 0, 10, 256, paint);
    c.FillRect(246, 0, 251, 256, paint);
    for (int line = 1; line <= design.laneLines; ++line) {
        const float x = 256.0f * line / (design.laneLines + 1);
        c.FillRect(x - 2, 0, x + 2, 128, paint);
    }
    Grain(c, rng, 0.06f);
    return c;
}

Canvas Kerb(const TrackPalette& p, Rng& rng) {
    Canvas c(64, 64, Of(p.kerbA));
    c.FillRect(0, 32, 64, 64, Of(p.kerbB));
    // The kerb's rounded top: lighter along its middle, darker at the road's edge.
    for (int x = 0; x < 64; ++x) {
        const float shade = 0.8f + 0.3f * std::sin(WORLD_PI * x / 64.0f);
        for (int y = 0; y < 64; ++y) {
            float* px = c.At(x, y);
            for (int i = 0; i < 3; ++i) px[i] = std::min(1.0f, px[i] * shade);
        }
    }
    Grain(c, rng, 0.08f);
    return c;
}

// Across the wall's profile along x: the face toward the road (0..0.75), the top, the back; along
// the road down the picture, one picture per 12 units.
Canvas Wall(const TrackPalette& p, Rng& rng) {
    Canvas c(128, 128, Of(p.wall));
    Blotches(c, rng, 20, 10, Scaled(Of(p.wall), 0.85f), 0.4f);
    Grain(c, rng, 0.1f);
    c.FillRect(0, 0, 8, 128, Scaled(Of(p.wall), 0.45f));      // grime at the foot
    c.FillRect(40, 0, 62, 128, Of(p.wallBand));               // the track's colour band
    c.FillRect(64, 0, 68, 128, Scaled(Of(p.wallBand), 1.3f));
    c.FillRect(93, 0, 96, 128, Scaled(Of(p.wall), 1.25f));    // the top's edge
    for (float y : {0.0f, 42.7f, 85.3f}) c.FillRect(0, y, 96, y + 1.5f, Scaled(Of(p.wall), 0.5f));  // joints
    return c;
}

Canvas Pavement(const TrackPalette& p, Rng& rng) {
    Canvas c(128, 128, Of(p.pavement));
    // Slabs one unit square: five across the pavement, five along.
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            const float x0 = i * 23.0f, y0 = j * 25.6f;
            c.FillRect(x0 + 1, y0 + 1, x0 + 22, y0 + 24.6f, Scaled(Of(p.pavement), rng.Range(0.85f, 1.1f)));
        }
    c.FillRect(0, 0, 6, 128, Scaled(Of(p.pavement), 1.2f));  // the granite edge by the wall
    c.FillRect(115, 0, 128, 128, Scaled(Of(p.pavement), 0.7f));  // the kerb face down to the ground
    Grain(c, rng, 0.1f);
    return c;
}

Canvas Ground(const TrackPalette& p, Rng& rng) {
    Canvas c(128, 128, Of(p.ground));
    Blotches(c, rng, 50, 10, Scaled(Of(p.ground), 1.4f), 0.3f);
    Blotches(c, rng, 40, 8, Scaled(Of(p.ground), 0.6f), 0.3f);
    Grain(c, rng, 0.2f);
    return c;
}

Canvas Roof(const TrackPalette& p, Rng& rng) {
    Canvas c(128, 128, Of(p.roof));
    Grain(c, rng, 0.25f);
    for (int i = 0; i < 3; ++i) {
        const float x = rng.Range(10, 100), y = rng.Range(10, 100);
        c.FillRect(x, y, x + rng.Range(8, 20), y + rng.Range(8, 14), Scaled(Of(p.roof), 1.6f));
    }
    return c;
}

// One picture holds four storeys of four bays (16 x 16 units); some windows are lit.
Canvas Facade(const TrackPalette& p, int style, Rng& rng) {
    const Colour wall = Of(p.facades[style]);
    Canvas c(256, 256, wall);
    const Colour lit = Of(p.window), dark = {0.08f, 0.1f, 0.16f, 1};
    if (style == 0) {  // brick courses
        for (int row = 0; row < 64; ++row) {
            const float y = row * 4.0f, shift = (row % 2) * 8.0f;
            c.FillRect(0, y, 256, y + 0.8f, Scaled(wall, 0.65f));
            for (float x = shift; x < 256; x += 16) c.FillRect(x, y, x + 0.8f, y + 4, Scaled(wall, 0.7f));
        }
    } else if (style == 3) {  // concrete with upright fins between the bays
        for (int bay = 0; bay <= 4; ++bay) c.FillRect(bay * 64.0f - 4, 0, bay * 64.0f + 4, 256, Scaled(wall, 1.2f));
    }
    Grain(c, rng, 0.08f);
    for (int floor = 0; floor < 4; ++floor) {
        const float y1 = 256.0f - floor * 64.0f;  // picture rows run down; the ground floor is at the bottom
        c.FillRect(0, y1 - 64, 256, y1 - 60, Scaled(wall, 0.75f));  // floor slab
        for (int bay = 0; bay < 4; ++bay) {
            const float x0 = bay * 64.0f;
            const bool glass = style == 2;
            const float wx0 = x0 + (glass ? 3 : 12), wx1 = x0 + (glass ? 61 : 52);
            const float wy0 = y1 - (glass ? 58 : 50), wy1 = y1 - (glass ? 4 : 14);
            const bool on = rng.Uniform() < (glass ? 0.45f : 0.38f);
            const float warmth = rng.Range(0.75f, 1.0f);
            Colour pane = on ? Scaled(lit, warmth) : dark;
            c.FillRect(wx0 - 2, wy0 - 2, wx1 + 2, wy1 + 2, Scaled(wall, 0.5f));  // frame
            c.FillRect(wx0, wy0, wx1, wy1, pane);
            if (on) {  // a room's light is brighter near the ceiling
                c.FillRect(wx0, wy0, wx1, wy0 + (wy1 - wy0) * 0.4f, Scaled(pane, 1.15f));
                if (rng.Uniform() < 0.4f) {  // a curtain or blind
                    c.FillRect(wx0, wy0, wx0 + (wx1 - wx0) * rng.Range(0.2f, 0.5f), wy1, Scaled(pane, 0.7f));
                }
            } else {
                c.Line(wx0 + 4, wy1 - 4, wx1 - 6, wy0 + 6, 3, {0.3f, 0.35f, 0.45f, 0.5f});  // a reflection
            }
            if (!glass) c.FillRect(x0 + 30, wy0, x0 + 34, wy1, Scaled(wall, 0.5f));  // mullion
        }
    }
    return c;
}

Canvas Plain(int size, Colour top, Colour bottom, Rng& rng, float grain) {
    Canvas c(size, size, top);
    c.VerticalGradient(0, static_cast<float>(size), top, bottom);
    Grain(c, rng, grain);
    return c;
}

// The lamp's glowing head: bright in its middle, its colour toward the edges.
Canvas LampHead(Rgb colour) {
    Canvas c(32, 32, Scaled(Of(colour), 0.9f));
    c.Glow(16, 16, 18, WHITE, 0.9f);
    return c;
}

// Top half: two rows of sixteen checks for the start line; bottom quarter plain white.
Canvas StartLine() {
    Canvas c(128, 128, {0.85f, 0.85f, 0.85f, 1});
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 16; ++i)
            if ((i + row) % 2 == 0) c.FillRect(i * 8.0f, row * 32.0f, i * 8.0f + 8, row * 32.0f + 32, {0.05f, 0.05f, 0.05f, 1});
    c.FillRect(0, 96, 128, 128, {0.95f, 0.95f, 0.95f, 1});
    return c;
}

// --- Cars ------------------------------------------------------------------------------------

// Texture rectangle to picture pixels: x right, y down from the picture's top.
struct PixelRect {
    float x0, y0, x1, y1;
};
PixelRect Pixels(const UvRect& r, int size) {
    return {r.u0 * size, (1.0f - r.v1) * size, r.u1 * size, (1.0f - r.v0) * size};
}

void Fill(Canvas& c, const PixelRect& r, Colour colour) { c.FillRect(r.x0, r.y0, r.x1, r.y1, colour); }

// The right side, rear on the left, front on the right, from the bottom (sill) to the waist.
void DrawSide(Canvas& c, const PixelRect& r, const CarLook& look) {
    const Colour paint = Of(look.paint), second = Of(look.second);
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    // Paint, lighter toward the shoulder; the picture's rows run from the waist (top) to the sill.
    for (int y = static_cast<int>(r.y0); y < static_cast<int>(r.y1); ++y) {
        const float t = (y - r.y0) / h;
        c.FillRect(r.x0, static_cast<float>(y), r.x1, y + 1.0f, Scaled(paint, 1.15f - 0.35f * t));
    }
    if (look.trim == 1) {  // two-tone: the second colour below a chrome line
        c.FillRect(r.x0, r.y0 + 0.62f * h, r.x1, r.y1, Scaled(second, 0.95f));
        c.FillRect(r.x0, r.y0 + 0.58f * h, r.x1, r.y0 + 0.63f * h, {0.85f, 0.87f, 0.9f, 1});
    } else if (look.trim == 2) {  // livery: a broad band and a thin one
        c.FillRect(r.x0, r.y0 + 0.45f * h, r.x1, r.y0 + 0.62f * h, second);
        c.FillRect(r.x0, r.y0 + 0.66f * h, r.x1, r.y0 + 0.7f * h, second);
    }
    c.FillRect(r.x0, r.y1 - 0.09f * h, r.x1, r.y1, {0.06f, 0.06f, 0.07f, 1});  // sill
    for (float f : {0.36f, 0.6f}) c.FillRect(r.x0 + f * w, r.y0 + 0.1f * h, r.x0 + f * w + 1.2f, r.y1 - 0.1f * h, Scaled(paint, 0.45f));
    c.FillRect(r.x0 + 0.5f * w, r.y0 + 0.3f * h, r.x0 + 0.5f * w + 7, r.y0 + 0.35f * h, {0.8f, 0.8f, 0.82f, 1});  // handle
}

// The race number in a white roundel, readable from outside.
void DrawNumber(Canvas& c, const FontFace& font, float cx, float cy, float size, int number, Colour ink) {
    c.FillCircle(cx, cy, size * 0.55f, {0.95f, 0.95f, 0.95f, 1}, 1.0f);
    const TextMask mask = font.Render(std::to_string(number), size * 0.75f);
    const float x = cx - mask.width * 0.5f + mask.left;
    PaintText(c, mask, x, cy + size * 0.27f, ink, ink);
}

Canvas CarPaint(const CarLook& look, const FontFace& font) {
    const int size = 256;
    const Colour paint = Of(look.paint), second = Of(look.second);
    Canvas c(size, size, paint);
    // Right side, then the left as its mirror.
    const PixelRect right = Pixels(CAR_UV_RIGHT, size), left = Pixels(CAR_UV_LEFT, size);
    DrawSide(c, right, look);
    for (int y = 0; y < static_cast<int>(right.y1 - right.y0); ++y)
        for (int x = 0; x < size; ++x) {
            const float* from = c.At(size - 1 - x, static_cast<int>(right.y0) + y);
            float* to = c.At(x, static_cast<int>(left.y0) + y);
            for (int i = 0; i < 4; ++i) to[i] = from[i];
        }
    if (look.trim == 2) {
        const float cy = right.y0 + 0.32f * (right.y1 - right.y0);
        DrawNumber(c, font, 0.5f * size, cy, 30, look.number, BLACK);
        DrawNumber(c, font, 0.5f * size, left.y0 + (cy - right.y0), 30, look.number, BLACK);
    }
    // Top: along x to the right, across z down; racing stripes for the livery.
    const PixelRect top = Pixels(CAR_UV_TOP, size);
    Fill(c, top, Scaled(paint, 1.1f));
    if (look.trim == 2) {
        const float mid = 0.5f * (top.y0 + top.y1), h = top.y1 - top.y0;
        c.FillRect(top.x0, mid - 0.16f * h, top.x1, mid - 0.04f * h, second);
        c.FillRect(top.x0, mid + 0.04f * h, top.x1, mid + 0.16f * h, second);
    }
    // Glass: the windscreen, then the side window with its pillar, each in a painted frame.
    const PixelRect glass = Pixels(CAR_UV_GLASS, size);
    Fill(c, glass, Scaled(paint, 0.8f));
    const float split = glass.x0 + 0.25f * (glass.x1 - glass.x0);
    const Colour tint = {0.06f, 0.09f, 0.14f, 1}, sheen = {0.35f, 0.42f, 0.55f, 0.5f};
    c.FillRect(glass.x0 + 2, glass.y0 + 3, split - 2, glass.y1 - 3, tint);
    c.FillRect(split + 3, glass.y0 + 3, glass.x1 - 3, glass.y1 - 3, tint);
    c.Line(glass.x0 + 6, glass.y1 - 8, split - 8, glass.y0 + 10, 4, sheen);
    c.Line(split + 12, glass.y1 - 6, split + 50, glass.y0 + 6, 6, sheen);
    const float pillar = split + 0.45f * (glass.x1 - split);
    c.FillRect(pillar - 3, glass.y0, pillar + 3, glass.y1, {0.05f, 0.05f, 0.05f, 1});
    // Front: bumper below, grille in the middle, lamps at the sides.
    const PixelRect front = Pixels(CAR_UV_FRONT, size);
    Fill(c, front, paint);
    const float fw = front.x1 - front.x0, fh = front.y1 - front.y0;
    c.FillRect(front.x0, front.y0 + 0.72f * fh, front.x1, front.y1, {0.07f, 0.07f, 0.08f, 1});
    c.FillRect(front.x0 + 0.3f * fw, front.y0 + 0.42f * fh, front.x0 + 0.7f * fw, front.y0 + 0.7f * fh, {0.04f, 0.04f, 0.05f, 1});
    for (float x : {0.14f, 0.86f}) {
        c.FillCircle(front.x0 + x * fw, front.y0 + 0.42f * fh, 0.09f * fw, {1.0f, 0.97f, 0.85f, 1}, 1.0f);
    }
    // Rear: tail lights at the sides, a plate in the middle, bumper below.
    const PixelRect rear = Pixels(CAR_UV_REAR, size);
    Fill(c, rear, paint);
    const float rw = rear.x1 - rear.x0, rh = rear.y1 - rear.y0;
    c.FillRect(rear.x0, rear.y0 + 0.72f * rh, rear.x1, rear.y1, {0.07f, 0.07f, 0.08f, 1});
    for (float x : {0.04f, 0.72f}) c.FillRect(rear.x0 + x * rw, rear.y0 + 0.3f * rh, rear.x0 + (x + 0.24f) * rw, rear.y0 + 0.5f * rh, {0.85f, 0.06f, 0.04f, 1});
    c.FillRect(rear.x0 + 0.36f * rw, rear.y0 + 0.5f * rh, rear.x0 + 0.64f * rw, rear.y0 + 0.68f * rh, {0.92f, 0.92f, 0.85f, 1});
    Fill(c, Pixels(CAR_UV_DARK, size), {0.04f, 0.04f, 0.045f, 1});
    const Colour trimColour = look.trim == 0 ? Colour{0.08f, 0.08f, 0.09f, 1} : (look.trim == 1 ? Colour{0.8f, 0.82f, 0.86f, 1} : second);
    Fill(c, Pixels(CAR_UV_TRIM, size), trimColour);
    return c;
}

Canvas CarWheel(const CarLook& look) {
    const int size = 128;
    Canvas c(size, size, {0.05f, 0.05f, 0.05f, 1});
    // Tread: across x, round the wheel down the picture; grooves across and one along.
    const PixelRect tread = Pixels(WHEEL_UV_TREAD, size);
    for (int k = 0; k < 24; ++k) {
        const float y = tread.y0 + (tread.y1 - tread.y0) * k / 24.0f;
        c.FillRect(tread.x0 + 6, y, tread.x1 - 6, y + 1.5f, {0.015f, 0.015f, 0.015f, 1});
    }
    c.FillRect(tread.x0 + 30, tread.y0, tread.x0 + 34, tread.y1, {0.015f, 0.015f, 0.015f, 1});
    // The tyre's wall: a grey ring of lettering-like marks.
    const PixelRect wall = Pixels(WHEEL_UV_SIDE, size);
    const float wcx = 0.5f * (wall.x0 + wall.x1), wcy = 0.5f * (wall.y0 + wall.y1), wr = 0.5f * (wall.x1 - wall.x0);
    c.FillCircle(wcx, wcy, wr * 0.82f, {0.12f, 0.12f, 0.12f, 1}, 1.0f);
    c.FillCircle(wcx, wcy, wr * 0.74f, {0.05f, 0.05f, 0.05f, 1}, 1.0f);
    // The rim: a disc in the rim colour with five spokes, dark between them, and a hub.
    const PixelRect rim = Pixels(WHEEL_UV_RIM, size);
    const float cx = 0.5f * (rim.x0 + rim.x1), cy = 0.5f * (rim.y0 + rim.y1), r = 0.5f * (rim.x1 - rim.x0);
    const Colour metal = Of(look.rim);
    const float rimEdge = r * 0.29f / CAR_WHEEL_RADIUS;  // the rim's disc in the model covers this much
    c.FillCircle(cx, cy, rimEdge, Scaled(metal, 0.85f), 1.0f);
    c.FillCircle(cx, cy, rimEdge * 0.88f, {0.03f, 0.03f, 0.03f, 1}, 1.0f);
    const int spokes = 5 + look.trim;
    for (int i = 0; i < spokes; ++i) {
        const float a = 2.0f * WORLD_PI * i / spokes;
        c.Line(cx, cy, cx + rimEdge * 0.9f * std::cos(a), cy + rimEdge * 0.9f * std::sin(a), rimEdge * 0.28f, metal);
    }
    c.FillCircle(cx, cy, rimEdge * 0.25f, Scaled(metal, 1.2f), 1.0f);
    c.FillCircle(cx, cy, rimEdge * 0.08f, {0.2f, 0.2f, 0.2f, 1}, 1.0f);
    return c;
}

// --- The garage ------------------------------------------------------------------------------

// Dark concrete: the car's paint mirrors the floor, and a light floor washes the bonnet out.
Canvas GarageFloor(Rng& rng) {
    Canvas c(256, 256, {0.34f, 0.35f, 0.37f, 1});
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            c.FillRect(i * 128.0f + 2, j * 128.0f + 2, i * 128.0f + 126, j * 128.0f + 126, {0.44f, 0.45f, 0.47f, 1});
    Blotches(c, rng, 12, 14, {0.3f, 0.3f, 0.32f, 1}, 0.15f);
    Grain(c, rng, 0.08f);
    return c;
}

// One bay 8 wide from floor to ceiling: painted panels below a red band, block wall above.
Canvas GarageWall(Rng& rng) {
    Canvas c(256, 256, {0.55f, 0.56f, 0.58f, 1});
    for (int row = 0; row < 18; ++row) {
        const float y = row * 9.0f, shift = (row % 2) * 16.0f;
        c.FillRect(0, y, 256, y + 1, {0.42f, 0.43f, 0.45f, 1});
        for (float x = shift; x < 256; x += 32) c.FillRect(x, y, x + 1, y + 9, {0.42f, 0.43f, 0.45f, 1});
    }
    c.FillRect(0, 162, 256, 256, {0.18f, 0.24f, 0.34f, 1});
    c.FillRect(0, 156, 256, 164, {0.75f, 0.12f, 0.1f, 1});
    c.FillRect(126, 164, 130, 256, {0.1f, 0.14f, 0.2f, 1});
    c.FillRect(0, 246, 256, 256, {0.08f, 0.08f, 0.09f, 1});
    Grain(c, rng, 0.06f);
    return c;
}

Canvas GarageSign(const FontFace& font) {
    Canvas c(512, 128, {0.06f, 0.06f, 0.08f, 1});
    c.FillRect(6, 6, 506, 122, {0.1f, 0.1f, 0.14f, 1});
    const TextMask mask = font.Render("VELLRUN MOTORS", 64.0f, 0.12f, 4.0f);
    const float x = 256 - mask.width * 0.5f + mask.left;
    PaintTextGlow(c, mask, x, 88, 6, {1.0f, 0.5f, 0.15f, 1}, 0.8f);
    PaintText(c, mask, x, 88, {1.0f, 0.9f, 0.6f, 1}, {1.0f, 0.55f, 0.2f, 1});
    return c;
}

Canvas Turntable(Rng& rng) {
    Canvas c(256, 256, {0.3f, 0.31f, 0.33f, 1});
    c.FillCircle(128, 128, 127, {0.42f, 0.43f, 0.46f, 1}, 1.0f);
    c.FillCircle(128, 128, 118, {0.2f, 0.2f, 0.22f, 1}, 1.0f);
    c.FillCircle(128, 128, 112, {0.46f, 0.47f, 0.5f, 1}, 1.0f);
    for (int i = 0; i < 24; ++i) {
        const float a = 2.0f * WORLD_PI * i / 24;
        c.Line(128 + 20 * std::cos(a), 128 + 20 * std::sin(a), 128 + 110 * std::cos(a), 128 + 110 * std::sin(a), 1.5f,
               {0.32f, 0.33f, 0.35f, 1});
    }
    Grain(c, rng, 0.05f);
    return c;
}

Canvas GarageProps(Rng& rng) {
    Canvas c(256, 256, BLACK);
    c.FillRect(0, 0, 128, 128, {0.55f, 0.38f, 0.22f, 1});      // wood
    for (int i = 0; i < 12; ++i) c.FillRect(0, i * 10.7f, 128, i * 10.7f + 1, {0.42f, 0.28f, 0.16f, 1});
    c.FillRect(128, 0, 256, 128, {0.5f, 0.52f, 0.55f, 1});     // metal
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) c.FillCircle(136 + i * 16.0f, 8 + j * 16.0f, 1.5f, {0.35f, 0.36f, 0.38f, 1});
    c.FillRect(0, 128, 128, 256, {0.75f, 0.1f, 0.08f, 1});     // red paint
    for (int i = 0; i < 5; ++i) c.FillRect(4, 136 + i * 24.0f, 124, 138 + i * 24.0f, {0.25f, 0.04f, 0.03f, 1});
    c.FillRect(128, 128, 256, 256, {0.06f, 0.06f, 0.06f, 1});  // rubber
    for (int i = 0; i < 16; ++i) c.FillRect(128 + i * 8.0f, 128, 130 + i * 8.0f, 256, {0.02f, 0.02f, 0.02f, 1});
    Grain(c, rng, 0.08f);
    return c;
}

}  // namespace

std::vector<NamedPicture> DrawTrackPictures(const TrackDesign& design) {
    const TrackTextureFiles files = TrackTextures(design.number);
    const TrackPalette& p = design.palette;
    Rng rng(design.seed);
    std::vector<NamedPicture> pictures;
    pictures.emplace_back(InBase(files.road), Asphalt(design, rng).ToRgb());
    pictures.emplace_back(InBase(files.kerb), Kerb(p, rng).ToRgb());
    pictures.emplace_back(InBase(files.wall), Wall(p, rng).ToRgb());
    pictures.emplace_back(InBase(files.pavement), Pavement(p, rng).ToRgb());
    pictures.emplace_back(InBase(files.ground), Ground(p, rng).ToRgb());
    pictures.emplace_back(InBase(files.roof), Roof(p, rng).ToRgb());
    for (int i = 0; i < 4; ++i) pictures.emplace_back(InBase(files.facades[i]), Facade(p, i, rng).ToRgb());
    pictures.emplace_back(InBase(files.post), Plain(32, {0.35f, 0.36f, 0.38f, 1}, {0.2f, 0.2f, 0.22f, 1}, rng, 0.05f).ToRgb());
    for (int i = 0; i < 2; ++i) pictures.emplace_back(InBase(files.lampHeads[i]), LampHead(design.lampColours[i]).ToRgb());
    pictures.emplace_back(InBase(files.startLine), StartLine().ToRgb());
    return pictures;
}

std::vector<NamedPicture> DrawCarPictures(int model, const FontFace& font) {
    const CarLook look = CarLookOf(model);
    std::vector<NamedPicture> pictures;
    pictures.emplace_back(InBase(CarPaintTexture(model)), CarPaint(look, font).ToRgb());
    pictures.emplace_back(InBase(CarWheelTexture(model)), CarWheel(look).ToRgb());
    return pictures;
}

std::vector<NamedPicture> DrawGaragePictures(const FontFace& font) {
    Rng rng(4242);
    std::vector<NamedPicture> pictures;
    pictures.emplace_back(InBase(GarageTexture("floor")), GarageFloor(rng).ToRgb());
    pictures.emplace_back(InBase(GarageTexture("wall")), GarageWall(rng).ToRgb());
    pictures.emplace_back(InBase(GarageTexture("ceiling")), Plain(64, {0.2f, 0.2f, 0.22f, 1}, {0.16f, 0.16f, 0.18f, 1}, rng, 0.1f).ToRgb());
    pictures.emplace_back(InBase(GarageTexture("turntable")), Turntable(rng).ToRgb());
    pictures.emplace_back(InBase(GarageTexture("sign")), GarageSign(font).ToRgb());
    pictures.emplace_back(InBase(GarageTexture("light")), Plain(32, {1.0f, 0.98f, 0.92f, 1}, {0.95f, 0.92f, 0.85f, 1}, rng, 0.0f).ToRgb());
    pictures.emplace_back(InBase(GarageTexture("props")), GarageProps(rng).ToRgb());
    return pictures;
}

bool WritePictures(const std::string& baseDir, const std::vector<NamedPicture>& pictures) {
    bool ok = true;
    for (const NamedPicture& picture : pictures) {
        if (!WriteFileIfChanged(baseDir + "/" + picture.first, EncodeBmp24(picture.second))) {
            std::fprintf(stderr, "vellrun_datagen: cannot write %s\n", picture.first.c_str());
            ok = false;
        }
    }
    return ok;
}
