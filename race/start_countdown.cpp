// The start countdown: the count images, the start image, and the release of the cars.
#include "race/start_countdown.h"

#include "app/frame.h"
#include "graphics/texture.h"
#include "platform/gl.h"
#include "race/race_state.h"

namespace {

// Fades images in and out on one timer, gOverlayTimer, and ends the starting freeze. CountdownRuns
// tells whether the countdown is active. DrawStartCountdown draws the image for the current time
// and only then advances the timer, so a frame shows the time the previous one reached.
constexpr int FIRST_COUNT_TEXTURE = 46;  // "3"; then 45 "2" and 44 "1"
constexpr int START_TEXTURE = 43;
constexpr float COUNT_SIZE = 128.0f;
constexpr float START_WIDTH = 256.0f;

void DrawImage(const CountdownImage& image) {
    // Additive blending: alpha scales what is added, so black texels leave the scene unchanged.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, image.alpha);
    glTranslatef(image.x, image.y, 0.0f);
    glBindTexture(GL_TEXTURE_2D, gTextures[image.texture]);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(image.width, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(image.width, image.height);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, image.height);
    glEnd();
    glTranslatef(-image.x, -image.y, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
}

}  // namespace

CountdownImage CountdownImageAt(float t) {
    for (int count = 0; count < 3; ++count) {
        const float start = 3.0f + static_cast<float>(count);
        // Both ends are strict, so t = 4.0 shows nothing; t = 4.25 gives texture 45 at alpha 0.25.
        if (t > start && t < start + 1.0f)
            return {FIRST_COUNT_TEXTURE - count, t - start, 400.0f - COUNT_SIZE / 2, 300.0f - COUNT_SIZE / 2,
                    COUNT_SIZE, COUNT_SIZE};
    }
    if (t > 6.0f && t < 8.0f)
        return {START_TEXTURE, t < 7.0f ? t - 6.0f : 8.0f - t, 400.0f - START_WIDTH / 2, 300.0f - COUNT_SIZE / 2,
                START_WIDTH, COUNT_SIZE};
    return {COUNTDOWN_NO_IMAGE, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}

bool CountdownRuns() {
    // gRaceStarting lets the countdown begin at timer 0, which the range test alone would reject.
    return !gRaceFinished && (gRaceStarting || (gOverlayTimer > 0.0f && gOverlayTimer < COUNTDOWN_END_TIME));
}

void DrawStartCountdown() {
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 800.0, 0.0, 600.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    const CountdownImage image = CountdownImageAt(gOverlayTimer);
    if (image.texture != COUNTDOWN_NO_IMAGE) DrawImage(image);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    if (gFrameStep < COUNTDOWN_MAX_FRAME_STEP) gOverlayTimer += 0.01f * gFrameStep;
    if (gOverlayTimer > COUNTDOWN_RELEASE_TIME) gRaceStarting = false;
    // With gRaceStarting already cleared, a zero timer makes CountdownRuns false, so the countdown
    // does not start over.
    if (gOverlayTimer > COUNTDOWN_END_TIME) gOverlayTimer = 0.0f;
}
