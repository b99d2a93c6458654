// Buttons, rating bars, row markers and masks of the menu screens.
#include "frontend/menu_widgets.h"

#include <cmath>
#include <initializer_list>

#include "frontend/menu_screens.h"
#include "graphics/texture.h"
#include "platform/gl.h"

namespace {

constexpr float BUTTON_HALF_WIDTH = 74.0f;
constexpr float BUTTON_HEIGHT = 74.0f;
constexpr float BUTTON_BASE_OFFSET = 15.0f;  // the quad starts this far below (bottom row) or above (top) the origin
constexpr float HOVER_PULSE_X = 0.02f, HOVER_PULSE_Y = 0.08f;

void Quad(float x0, float y0, float x1, float y1, float s1 = 1.0f) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(s1, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(s1, 1.0f);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y1);
    glEnd();
}

// The mask darkens what lies under the picture, the face then adds its light.
void MaskAndFace(int mask, int face, float x0, float y0, float x1, float y1) {
    glBindTexture(GL_TEXTURE_2D, gTextures[mask]);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    Quad(x0, y0, x1, y1);
    glBindTexture(GL_TEXTURE_2D, gTextures[face]);
    glBlendFunc(GL_ONE, GL_ONE);
    Quad(x0, y0, x1, y1);
}

void Pulse(bool hover) {
    if (!hover) return;
    const float phase = std::sin(gMenuClock);
    glScalef(1.0f + HOVER_PULSE_X * phase, 1.0f + HOVER_PULSE_Y * phase, 1.0f);
}

void BeginButton() {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// y0..y1 is the quad's height from the pulse's centre line.
void Button(bool hover, float offsetY, float y0, float y1) {
    glPushMatrix();
    glTranslatef(BUTTON_HALF_WIDTH, offsetY, 0.0f);
    Pulse(hover);
    BeginButton();
    MaskAndFace(MENU_BUTTON_MASK_TEXTURE, MENU_BUTTON_FACE_TEXTURE, -BUTTON_HALF_WIDTH, y0, BUTTON_HALF_WIDTH, y1);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

}  // namespace

void DrawMenuButton(bool hover) { Button(hover, -BUTTON_BASE_OFFSET, 0.0f, BUTTON_HEIGHT); }

// The quad hangs down from the pulse's centre line, its picture upright.
void DrawMenuButtonTop(bool hover) { Button(hover, BUTTON_BASE_OFFSET, -BUTTON_HEIGHT, 0.0f); }

void DrawMenuButtonSmall(bool hover) {
    glPushMatrix();
    Pulse(hover);
    BeginButton();
    MaskAndFace(MENU_BUTTON_MASK_TEXTURE, MENU_BUTTON_FACE_TEXTURE, -50.0f, -10.0f, 50.0f, 10.0f);
    glDisable(GL_BLEND);
    glPopMatrix();
}

void DrawRowMarkers(int row) {
    const float y = 295.0f - 31.0f * static_cast<float>(row);
    for (float x : {520.0f, 675.0f}) {
        glEnable(GL_BLEND);
        MaskAndFace(MENU_ROW_MARKER_MASK_TEXTURE, MENU_ROW_MARKER_FACE_TEXTURE, x, y, x + 28.0f, y + 28.0f);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
}

float StatBarLength(float rating) {
    // Below 0.4 the formula would give a bar of negative length drawn to the left of its label.
    if (!(rating > STAT_BAR_ZERO_RATING)) return 0.0f;
    return (rating - STAT_BAR_ZERO_RATING) * STAT_BAR_LENGTH_PER_RATING;
}

void DrawStatBar(float rating) {
    const float length = StatBarLength(rating);
    const float textureEnd = length / STAT_BAR_LENGTH_PER_RATING * STAT_BAR_TEXTURE_PER_RATING;
    glBindTexture(GL_TEXTURE_2D, gTextures[MENU_STAT_BAR_TEXTURE]);
    Quad(0.0f, 0.0f, length, STAT_BAR_HEIGHT, textureEnd);
}

void DrawMaskedPicture(int mask, int face, float x0, float y0, float x1, float y1) {
    glEnable(GL_BLEND);
    MaskAndFace(mask, face, x0, y0, x1, y1);
    glDisable(GL_BLEND);
}

void DrawScreenMask(int texture) {
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, gTextures[texture]);
    Quad(0.0f, 0.0f, 800.0f, 600.0f);
    glDisable(GL_BLEND);
}
