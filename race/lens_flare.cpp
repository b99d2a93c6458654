// The sun's lens flare: the occlusion samples and the flare's parts, drawn in normalised device
// coordinates over the finished 3D scene.
#include "race/lens_flare.h"

#include <cmath>

#include "platform/gl.h"

float gSunPosition[4] = {50.0f, 320.0f, 0.0f, 1.0f};

namespace {

constexpr float PI_F = 3.14159265f;
constexpr int FLARE_SAMPLES_ACROSS = 2 * FLARE_SAMPLE_REACH + 1;
constexpr float FLARE_SAMPLE_SHARE = 1.0f / (FLARE_SAMPLES_ACROSS * FLARE_SAMPLES_ACROSS);

bool InsideView(double x, double y, int width, int height) {
    return x >= 0.0 && x < width && y >= 0.0 && y < height;
}

float DepthOfWindowPixel(int x, int y) {
    float depth = 1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

// Lighting, culling, the depth test and 2D texturing on, blending off: how the flare leaves the
// state whether it drew or not.
void RestoreSceneState() {
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

// A thin horizontal flash 5 strengths wide through the sun.
void DrawStreak(float x, float y, float strength) {
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(0.9f, 1.0f, 0.0f, 0.5f * strength);
    glVertex2f(x, y);
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    glVertex2f(x + 2.5f * strength, y);
    glVertex2f(x, y + 0.1f * strength);
    glVertex2f(x - 2.5f * strength, y);
    glVertex2f(x, y - 0.1f * strength);
    glVertex2f(x + 2.5f * strength, y);
    glEnd();
}

// A quad well past every edge of the view: the whole frame brightens by 0.3 strengths.
void DrawVeil(float x, float y, float strength) {
    glColor4f(1.0f, 1.0f, 1.0f, 0.3f * strength);
    glBegin(GL_QUADS);
    glVertex2f(x - 2.0f, y - 2.0f);
    glVertex2f(x + 2.0f, y - 2.0f);
    glVertex2f(x + 2.0f, y + 2.0f);
    glVertex2f(x - 2.0f, y + 2.0f);
    glEnd();
}

// A white centre with 64 rays, long and short by turns, fading to a yellow rim.
void DrawStar(float x, float y, float strength) {
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glVertex2f(x, y);
    glColor4f(1.0f, 1.0f, 0.5f, 0.0f);
    float angle = 0.0f;
    for (int point = 0; point < FLARE_STAR_POINTS; ++point) {
        const float radius = point % 2 == 0 ? FLARE_STAR_LONG_RAY * strength : strength;
        glVertex2f(x + radius * std::sin(angle), y + radius * std::cos(angle));
        angle += PI_F / 32.0f;
    }
    glEnd();
}

void DrawGhost(const FlareGhost& ghost, float x, float y, float strength) {
    const float centreX = ghost.k * x, centreY = ghost.k * y;
    const float radius = ghost.r * strength;
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(1.0f, 1.0f, 1.0f, strength);
    glVertex2f(centreX, centreY);
    glColor4f(ghost.edge[0], ghost.edge[1], ghost.edge[2], 0.0f);
    for (int point = 0; point < FLARE_GHOST_POINTS; ++point) {
        const float angle = static_cast<float>(point) * PI_F / 3.0f;
        glVertex2f(centreX + radius * std::sin(angle), centreY + radius * std::cos(angle));
    }
    glEnd();
}

}  // namespace

SunFlare MeasureSunFlare(double windowX, double windowY, double windowZ, int width, int height,
                         const DepthAt& depthAt) {
    float visible = 0.0f;
    for (int i = -FLARE_SAMPLE_REACH; i <= FLARE_SAMPLE_REACH; ++i)
        for (int j = -FLARE_SAMPLE_REACH; j <= FLARE_SAMPLE_REACH; ++j) {
            const double x = windowX + i * (width / FLARE_SAMPLE_DIVISOR);
            const double y = windowY + j * (height / FLARE_SAMPLE_DIVISOR);
            if (!InsideView(x, y, width, height)) continue;
            if (depthAt(static_cast<int>(x), static_cast<int>(y)) >= windowZ) visible += FLARE_SAMPLE_SHARE;
        }
    // Whatever the samples around it show, a hidden sun or one outside the view makes no flare.
    if (!InsideView(windowX, windowY, width, height) ||
        depthAt(static_cast<int>(windowX), static_cast<int>(windowY)) < windowZ)
        visible = 0.0f;

    SunFlare flare;
    flare.x = static_cast<float>(windowX / width * 2.0 - 1.0);
    flare.y = static_cast<float>(windowY / height * 2.0 - 1.0);
    flare.intensity = (FLARE_REACH - std::sqrt(flare.x * flare.x + flare.y * flare.y)) * visible * FLARE_SCALE;
    return flare;
}

void DrawLensFlare() {
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);

    double modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double windowX = 0.0, windowY = 0.0, windowZ = 0.0;
    const bool projected = gluProject(gSunPosition[0], gSunPosition[1], gSunPosition[2], modelview, projection,
                                      viewport, &windowX, &windowY, &windowZ) == GL_TRUE;
    SunFlare flare = MeasureSunFlare(windowX, windowY, windowZ, viewport[2], viewport[3], DepthOfWindowPixel);
    if (!projected) flare.intensity = 0.0f;  // a sun in the eye's own plane has no place on the screen

    // Near a corner the strength turns negative: every part would come out inside out or clamped
    // away, so nothing is drawn, and the state is left as after a drawn flare.
    if (flare.intensity < 0.0f) {
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);  // the colour the last ghost's rim leaves
        glMatrixMode(GL_MODELVIEW);
        RestoreSceneState();
        return;
    }

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);

    DrawStreak(flare.x, flare.y, flare.intensity);
    DrawVeil(flare.x, flare.y, flare.intensity);
    DrawStar(flare.x, flare.y, flare.intensity);
    for (const FlareGhost& ghost : FLARE_GHOSTS) DrawGhost(ghost, flare.x, flare.y, flare.intensity);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    RestoreSceneState();
}
