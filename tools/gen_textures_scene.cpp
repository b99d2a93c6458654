// Pictures of the race scene: the night sky box, the lamp glow and the exhaust and dust sprites.
#include "tools/gen_textures_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr float PI = 3.14159265f;

// The game's sky box: x and z from -4000 to 4000, y from -1000 to 2000, seen from near the origin.
constexpr float BOX_HALF = 4000.0f, BOX_BOTTOM = -1000.0f, BOX_TOP = 2000.0f;
constexpr float EYE_HEIGHT = 5.0f;

struct Vec {
    float x, y, z;
};

Vec Normalised(Vec v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

float SmoothStep(float edge0, float edge1, float v) {
    const float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

Colour Plus(Colour a, Colour b, float k) { return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k, 1.0f}; }

uint32_t Hash(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float Hash01(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    return static_cast<float>(Hash(x, y, z, seed) >> 8) / 16777216.0f;
}

// Smooth value noise in 3D, 0..1: a function of the direction alone keeps the faces seamless.
float ValueNoise(float x, float y, float z, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy), iz = static_cast<int32_t>(fz);
    auto fade = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float u = fade(x - fx), v = fade(y - fy), w = fade(z - fz);
    float corners[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c) corners[a][b][c] = Hash01(ix + a, iy + b, iz + c, seed);
    auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
    const float x00 = lerp(corners[0][0][0], corners[1][0][0], u), x10 = lerp(corners[0][1][0], corners[1][1][0], u);
    const float x01 = lerp(corners[0][0][1], corners[1][0][1], u), x11 = lerp(corners[0][1][1], corners[1][1][1], u);
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

float Fbm(float x, float y, float z, uint32_t seed, int octaves) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x, y, z, seed + static_cast<uint32_t>(i) * 101u);
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2.03f;
        y *= 2.03f;
        z *= 2.03f;
    }
    return sum / total;
}

// --- The night sky -------------------------------------------------------------------------

const Vec MOON = Normalised({std::sin(0.6f) * std::cos(0.28f), std::sin(0.28f), -std::cos(0.6f) * std::cos(0.28f)});
constexpr float MOON_RADIUS = 0.032f;  // radians, drawn larger than life

float Elevation(Vec d) { return std::asin(std::max(-1.0f, std::min(1.0f, d.y))); }

// Heading 0..2 pi, starting toward -z.
float Azimuth(Vec d) {
    float a = std::atan2(d.x, -d.z);
    return a < 0.0f ? a + 2.0f * PI : a;
}

// Height of the distant skyline, in radians above the horizon, at a heading.
constexpr int SKYLINE_BINS = 540;
float SkylineHeight(float azimuth, int* binOut) {
    const float position = azimuth / (2.0f * PI) * SKYLINE_BINS;
    int bin = static_cast<int>(std::floor(position)) % SKYLINE_BINS;
    if (bin < 0) bin += SKYLINE_BINS;
    *binOut = bin;
    // Low blocks everywhere, a rolling roof line, and towers in some bins.
    const float across = position - std::floor(position);
    float height = 0.007f + 0.012f * Hash01(bin / 3, 0, 0, 71);
    const float tower = Hash01(bin, 1, 0, 72);
    const float width = 0.55f + 0.4f * Hash01(bin, 2, 0, 73);
    if (tower < 0.3f && std::fabs(across - 0.5f) < width * 0.5f)
        height = std::max(height, 0.018f + 0.055f * Hash01(bin, 3, 0, 74) * Hash01(bin, 4, 0, 75));
    return height;
}

// The game's fog colour: the far track fades into it, so the city below the horizon does too.
const Colour FOG = {0.07f, 0.07f, 0.07f, 1};

Colour CityLights(float azimuth, float elevation, float skyline, int bin) {
    Colour colour = {0.016f, 0.014f, 0.024f, 1};
    // Lit windows on a fine grid of headings and heights, a few of them on, thinning out below
    // the horizon where the track's own buildings stand in front.
    const float cellA = azimuth / 0.0045f, cellE = (elevation + 1.0f) / 0.0045f;
    const int32_t ca = static_cast<int32_t>(std::floor(cellA)), ce = static_cast<int32_t>(std::floor(cellE));
    const float inA = cellA - ca, inE = cellE - ce;
    const float lit = Hash01(ca, ce, 0, 81);
    const float share = 0.16f * std::exp(std::min(0.0f, elevation) / 0.035f);
    if (lit < share && inA > 0.2f && inA < 0.8f && inE > 0.25f && inE < 0.75f) {
        const bool warm = Hash01(ca, ce, 1, 82) < 0.75f;
        const float level = 0.25f + 0.35f * Hash01(ca, ce, 2, 83);
        colour = Plus(colour, warm ? Colour{1.0f, 0.72f, 0.38f, 1} : Colour{0.55f, 0.7f, 1.0f, 1}, level);
    }
    // A red warning light on top of the tall towers.
    if (skyline > 0.045f && elevation > skyline - 0.004f) {
        const float across = azimuth / (2.0f * PI) * SKYLINE_BINS - bin;
        if (std::fabs(across - 0.5f) < 0.12f) colour = Plus(colour, {1.0f, 0.12f, 0.08f, 1}, 0.8f);
    }
    // The city's own haze lies over its lower part, and further down it meets the fog.
    const float haze = std::exp(-std::fabs(elevation) / 0.03f);
    colour = Plus(colour, {0.20f, 0.09f, 0.09f, 1}, 0.35f * haze);
    return Mix(colour, FOG, SmoothStep(0.0f, -0.12f, elevation));
}

float CloudDensity(Vec d) {
    const float elevation = Elevation(d);
    const float n = Fbm(d.x * 2.6f + 11.0f, d.y * 5.5f + 3.0f, d.z * 2.6f - 7.0f, 91, 5);
    const float band = SmoothStep(0.01f, 0.10f, elevation) * (1.0f - 0.6f * SmoothStep(0.5f, 1.3f, elevation));
    return SmoothStep(0.52f, 0.70f, n) * band * 0.8f;
}

Colour SkyColour(Vec d) {
    const float elevation = Elevation(d);
    const float up = std::max(elevation, 0.0f);
    Colour colour = {0.010f, 0.013f, 0.040f, 1};
    colour = Plus(colour, {0.030f, 0.026f, 0.060f, 1}, std::exp(-up / 0.35f));
    colour = Plus(colour, {0.26f, 0.115f, 0.105f, 1}, std::exp(-up / 0.09f));  // the city's sodium glow
    colour = Plus(colour, {0.08f, 0.02f, 0.07f, 1}, std::exp(-up / 0.25f));

    // The moon: a pale disc with soft darker seas, its halo spilling over the sky around it.
    const float angle = std::acos(std::max(-1.0f, std::min(1.0f, Dot(d, MOON))));
    const float halo = std::exp(-std::max(0.0f, angle - MOON_RADIUS) / 0.09f);
    colour = Plus(colour, {0.30f, 0.32f, 0.40f, 1}, 0.30f * halo);
    colour = Plus(colour, {0.5f, 0.5f, 0.55f, 1}, 0.25f * std::exp(-std::max(0.0f, angle - MOON_RADIUS) / 0.012f));

    // Clouds, lit from below by the city and beside the moon by the moon.
    const float density = CloudDensity(d);
    Colour cloud = Mix({0.060f, 0.052f, 0.080f, 1}, {0.36f, 0.19f, 0.15f, 1}, std::exp(-up / 0.20f));
    cloud = Plus(cloud, {0.35f, 0.36f, 0.42f, 1}, 0.5f * halo);
    colour = Mix(colour, cloud, density);

    if (angle < MOON_RADIUS + 0.004f) {
        const float edge = Clamp01((MOON_RADIUS + 0.002f - angle) / 0.004f);
        const float r = std::min(1.0f, angle / MOON_RADIUS);
        const float limb = 0.72f + 0.28f * std::sqrt(std::max(0.0f, 1.0f - r * r));
        const float seas = 0.82f + 0.18f * Fbm(d.x * 90.0f, d.y * 90.0f, d.z * 90.0f, 95, 3);
        const Colour disc = {0.96f * limb * seas, 0.95f * limb * seas, 0.88f * limb * seas, 1};
        colour = Mix(colour, disc, edge * (1.0f - 0.7f * density));
    }

    // The distant skyline in front of it all.
    int bin = 0;
    const float skyline = SkylineHeight(Azimuth(d), &bin);
    if (elevation < skyline) colour = CityLights(Azimuth(d), elevation, skyline, bin);
    return colour;
}

struct Star {
    Vec direction;
    Colour colour;
};

std::vector<Star> MakeStars() {
    std::vector<Star> stars;
    Rng rng(2024);
    while (stars.size() < 2600) {
        // Uniform over the sphere, kept above the skyline's haze.
        const float y = rng.Range(-1.0f, 1.0f), a = rng.Range(0.0f, 2.0f * PI);
        const float ring = std::sqrt(std::max(0.0f, 1.0f - y * y));
        const Vec d = {ring * std::cos(a), y, ring * std::sin(a)};
        const float elevation = Elevation(d);
        if (elevation < 0.05f) continue;
        // Most stars faint, a few bright; fainter in the glow over the city and behind clouds.
        const float magnitude = std::pow(rng.Uniform(), 3.0f);
        const float visible = SmoothStep(0.05f, 0.35f, elevation) * (1.0f - CloudDensity(d));
        const float level = (0.12f + 0.95f * magnitude) * visible;
        const float tint = rng.Uniform();
        const Colour colour = tint < 0.2f ? Colour{1.0f, 0.85f, 0.7f, 1}
                                          : (tint < 0.45f ? Colour{0.75f, 0.85f, 1.0f, 1} : Colour{0.95f, 0.95f, 1.0f, 1});
        stars.push_back({d, {colour.r * level, colour.g * level, colour.b * level, 1}});
    }
    return stars;
}

// Where the ray from the eye along d meets the face, as texture coordinates; false when it does not.
bool FaceCoordinates(int face, Vec d, float* s, float* t) {
    const float W = 2.0f * BOX_HALF, H = BOX_TOP - BOX_BOTTOM;
    float k = 0.0f;
    switch (face) {
        case 1: if (d.z >= 0) return false; k = -BOX_HALF / d.z; break;
        case 2: if (d.z <= 0) return false; k = BOX_HALF / d.z; break;
        case 3: if (d.y <= 0) return false; k = (BOX_TOP - EYE_HEIGHT) / d.y; break;
        case 4: if (d.x >= 0) return false; k = -BOX_HALF / d.x; break;
        case 5: if (d.x <= 0) return false; k = BOX_HALF / d.x; break;
        default: return false;
    }
    const float x = d.x * k, y = EYE_HEIGHT + d.y * k, z = d.z * k;
    switch (face) {
        case 1: *s = (x + BOX_HALF) / W; *t = (y - BOX_BOTTOM) / H; break;
        case 2: *s = (BOX_HALF - x) / W; *t = (y - BOX_BOTTOM) / H; break;
        case 3: *s = (BOX_HALF - x) / W; *t = (BOX_HALF - z) / W; break;
        case 4: *s = (BOX_HALF - z) / W; *t = (y - BOX_BOTTOM) / H; break;
        case 5: *s = (z + BOX_HALF) / W; *t = (y - BOX_BOTTOM) / H; break;
    }
    return true;
}

}  // namespace

void SkyBoxPoint(int face, float s, float t, float* x, float* y, float* z) {
    const float W = 2.0f * BOX_HALF, H = BOX_TOP - BOX_BOTTOM;
    switch (face) {
        case 1: *x = -BOX_HALF + s * W; *y = BOX_BOTTOM + t * H; *z = -BOX_HALF; break;
        case 2: *x = BOX_HALF - s * W; *y = BOX_BOTTOM + t * H; *z = BOX_HALF; break;
        case 3: *x = BOX_HALF - s * W; *y = BOX_TOP; *z = BOX_HALF - t * W; break;
        case 4: *x = -BOX_HALF; *y = BOX_BOTTOM + t * H; *z = BOX_HALF - s * W; break;
        default: *x = BOX_HALF; *y = BOX_BOTTOM + t * H; *z = -BOX_HALF + s * W; break;
    }
}

Canvas SkyBoxFace(int face, int size) {
    Canvas c(size, size, {0, 0, 0, 1});
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column) {
            // Rows of the picture run from its top (t = 1) down.
            const float s = (column + 0.5f) / size, t = 1.0f - (row + 0.5f) / size;
            float x, y, z;
            SkyBoxPoint(face, s, t, &x, &y, &z);
            const Colour colour = SkyColour(Normalised({x, y - EYE_HEIGHT, z}));
            float* p = c.At(column, row);
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    // Stars as small points, splatted wherever their direction meets this face, also just past its
    // edges so that a star on a seam appears on both faces.
    static const std::vector<Star> stars = MakeStars();
    for (const Star& star : stars) {
        float s, t;
        if (!FaceCoordinates(face, star.direction, &s, &t)) continue;
        const float px = s * size - 0.5f, py = (1.0f - t) * size - 0.5f;
        if (px < -3 || py < -3 || px > size + 2 || py > size + 2) continue;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = static_cast<int>(std::floor(px)) + dx, y = static_cast<int>(std::floor(py)) + dy;
                const float distance2 = (x - px) * (x - px) + (y - py) * (y - py);
                const float weight = std::exp(-distance2 / 0.45f);
                if (weight > 0.01f) c.Add(x, y, star.colour, weight);
            }
    }
    return c;
}

Canvas LampGlow(int size) {
    Canvas c(size, size, {0, 0, 0, 1});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            // A bright core, a wide soft halo, and nothing at the border so the quad never shows.
            float k = 0.85f * std::exp(-d * d / 0.035f) + 0.32f * std::pow(std::max(0.0f, 1.0f - d), 2.2f);
            k *= 1.0f - SmoothStep(0.82f, 1.0f, d);
            float* p = c.At(x, y);
            p[0] = std::min(1.0f, k);
            p[1] = std::min(1.0f, k * 0.97f);
            p[2] = std::min(1.0f, k * 0.92f);
        }
    return c;
}

Canvas SmokePuff(int size) {
    Canvas c(size, size, {0, 0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size - 0.5f, v = (y + 0.5f) / size - 0.5f;
            const float d = std::sqrt(u * u + v * v) * 2.0f;
            const float billow = Fbm(u * 5.0f + 3.0f, v * 5.0f + 9.0f, 0.5f, 41, 5);
            // The outline pushed in and out by larger lumps, so the puff is not a disc.
            const float lumps = Fbm(u * 3.0f - 4.0f, v * 3.0f + 2.0f, 1.5f, 43, 3);
            const float reach = d * (0.7f + 0.7f * (1.0f - lumps));
            const float body = std::pow(std::max(0.0f, 1.0f - reach * reach), 1.2f);
            const float alpha = Clamp01(body * (0.2f + 1.1f * billow) - 0.04f) * 0.62f * (1.0f - SmoothStep(0.88f, 1.0f, d));
            // Lighter where it is thick, a little darker and warmer at the fringes.
            const float shade = 0.66f + 0.28f * billow;
            float* p = c.At(x, y);
            p[0] = shade * 1.0f;
            p[1] = shade * 0.97f;
            p[2] = shade * 0.92f;
            p[3] = alpha;
        }
    return c;
}

Canvas FlamePuff(int size) {
    Canvas c(size, size, {0, 0, 0, 0});
    const Colour core = {1.0f, 0.96f, 0.78f, 1}, middle = {1.0f, 0.58f, 0.14f, 1}, rim = {0.85f, 0.16f, 0.03f, 1};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size - 0.5f, v = (y + 0.5f) / size - 0.5f;
            const float flicker = Fbm(u * 6.0f + 1.0f, v * 6.0f + 5.0f, 2.5f, 57, 4);
            const float d = std::sqrt(u * u + v * v) * 2.0f * (0.85f + 0.35f * flicker);
            const float heat = Clamp01(1.0f - d);
            const Colour colour = heat > 0.5f ? Mix(middle, core, (heat - 0.5f) * 2.0f) : Mix(rim, middle, heat * 2.0f);
            float* p = c.At(x, y);
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = Clamp01(std::pow(heat, 1.3f) * 1.25f) * (1.0f - SmoothStep(0.92f, 1.0f, std::sqrt(u * u + v * v) * 2.0f));
        }
    return c;
}
