// Writes base/video/intro.avi: a short seamless loop of a night drive under road lamps with the
// title over it, uncompressed 24-bit at 15 frames a second.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/datagen.h"
#include "tools/formats/avi_writer.h"
#include "tools/gen_textures_draw.h"

#ifndef VELLRUN_FONT_FILE
#define VELLRUN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace {

constexpr float PI = 3.14159265f;
// 16:10, the shape of the quad the player draws, so the picture is not distorted on screen.
constexpr int VIDEO_WIDTH = 128;
constexpr int VIDEO_HEIGHT = 80;
constexpr int VIDEO_FRAMES = 48;  // 3.2 s at 15 frames a second
constexpr uint32_t VIDEO_RATE = 15;
constexpr float HORIZON_Y = 38.0f;
constexpr float FOCAL = 60.0f;           // pixels per unit at distance 1
constexpr float CAMERA_HEIGHT = 1.2f;
constexpr float ROAD_HALF_WIDTH = 4.0f;
constexpr float LAMP_SPACING = 12.0f;
constexpr float LAMP_HEIGHT = 5.0f;
constexpr float NEAREST = 1.5f;
constexpr float NEAREST_DASH = 2.5f;  // nearer dashes would fill the bottom of the picture
constexpr float FARTHEST = 1.5f + 6 * LAMP_SPACING;

struct ScreenPoint {
    float x, y;
};

ScreenPoint Project(float side, float height, float distance) {
    return {VIDEO_WIDTH * 0.5f + side * FOCAL / distance, HORIZON_Y + (CAMERA_HEIGHT - height) * FOCAL / distance};
}

void Skyline(Canvas& c) {
    c.VerticalGradient(0, HORIZON_Y, {0.01f, 0.01f, 0.06f, 1}, {0.25f, 0.09f, 0.2f, 1});
    Rng rng(77);
    for (float x = 0; x < VIDEO_WIDTH;) {
        const float w = rng.Range(5, 13), h = rng.Range(6, 22);
        c.FillRect(x, HORIZON_Y - h, x + w, HORIZON_Y, {0.05f, 0.03f, 0.08f, 1});
        for (int i = 0; i < static_cast<int>(w * h / 18); ++i)
            c.Add(static_cast<int>(rng.Range(x + 1, x + w - 1)), static_cast<int>(rng.Range(HORIZON_Y - h + 1, HORIZON_Y - 1)),
                  {1.0f, 0.8f, 0.45f, 1}, rng.Range(0.2f, 0.7f));
        x += w + rng.Range(0, 3);
    }
}

void Road(Canvas& c, float travelled) {
    c.FillRect(0, HORIZON_Y, VIDEO_WIDTH, VIDEO_HEIGHT, {0.03f, 0.03f, 0.04f, 1});
    const ScreenPoint nearLeft = Project(-ROAD_HALF_WIDTH, 0, NEAREST), nearRight = Project(ROAD_HALF_WIDTH, 0, NEAREST);
    const ScreenPoint farLeft = Project(-ROAD_HALF_WIDTH, 0, FARTHEST), farRight = Project(ROAD_HALF_WIDTH, 0, FARTHEST);
    c.FillPolygon({nearLeft.x, nearLeft.y, farLeft.x, farLeft.y, farRight.x, farRight.y, nearRight.x, nearRight.y},
                  {0.1f, 0.1f, 0.12f, 1});
    // Centre dashes, half a lamp spacing long, moving with the lamps.
    for (float start = NEAREST - std::fmod(travelled, LAMP_SPACING / 2); start < FARTHEST; start += LAMP_SPACING / 2) {
        const float end = start + LAMP_SPACING / 4;
        if (start < NEAREST_DASH) continue;
        const ScreenPoint a = Project(0, 0, start), b = Project(0, 0, end);
        c.Line(a.x, a.y, b.x, b.y, std::fmax(0.4f, 0.1f * FOCAL / start), {0.85f, 0.8f, 0.6f, 1});
    }
}

void Lamps(Canvas& c, float travelled) {
    const Colour post = {0.14f, 0.12f, 0.13f, 1}, light = {1.0f, 0.72f, 0.35f, 1};
    // Farthest first, so the near posts stand in front.
    for (float distance = FARTHEST - std::fmod(travelled, LAMP_SPACING); distance > NEAREST; distance -= LAMP_SPACING) {
        for (float side : {-ROAD_HALF_WIDTH - 1.0f, ROAD_HALF_WIDTH + 1.0f}) {
            const ScreenPoint foot = Project(side, 0, distance), head = Project(side, LAMP_HEIGHT, distance);
            const float scale = FOCAL / distance;
            c.Line(foot.x, foot.y, head.x, head.y, std::fmax(0.5f, 0.15f * scale), post);
            c.Glow(head.x, head.y, 1.2f + 0.5f * scale, light, 0.9f);
            // The pool of light on the road below the lamp.
            const ScreenPoint pool = Project(side * 0.7f, 0, distance);
            c.Glow(pool.x, pool.y, 0.8f + 0.9f * scale, {0.6f, 0.4f, 0.2f, 1}, 0.25f);
        }
    }
}

Canvas Frame(const FontFace& font, int frame) {
    const float phase = static_cast<float>(frame) / VIDEO_FRAMES;  // 0..1 over the loop
    // Two lamp spacings per loop, so the last frame leads straight into the first.
    const float travelled = phase * 2 * LAMP_SPACING;
    Canvas c(VIDEO_WIDTH, VIDEO_HEIGHT, {0, 0, 0, 1});
    Skyline(c);
    Road(c, travelled);
    Lamps(c, travelled);
    const TextMask title = font.Render("VELLRUN", 18, 0.18f, 1);
    const float x = (VIDEO_WIDTH - title.width) * 0.5f + title.left;
    const float pulse = 0.6f + 0.3f * std::sin(2 * PI * phase);
    PaintTextGlow(c, title, x, 20, 3, {0.9f, 0.2f, 0.35f, 1}, pulse);
    PaintText(c, title, x, 20, {1.0f, 0.93f, 0.55f, 1}, {1.0f, 0.42f, 0.12f, 1});
    return c;
}

}  // namespace

bool GenerateVideo(const std::string& baseDir) {
    FontFace font;
    if (!font.Open(VELLRUN_FONT_FILE)) {
        std::fprintf(stderr, "vellrun_datagen: cannot open the font %s\n", VELLRUN_FONT_FILE);
        return false;
    }
    AviVideoData video;
    video.width = VIDEO_WIDTH;
    video.height = VIDEO_HEIGHT;
    video.rate = VIDEO_RATE;
    for (int i = 0; i < VIDEO_FRAMES; ++i) video.frames.push_back(Frame(font, i).ToRgb());
    return WriteAviFile(baseDir + "/video/intro.avi", video);
}
