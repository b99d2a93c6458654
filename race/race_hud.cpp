// The head-up display and the next-waypoint marker.
#include "race/race_hud.h"

#include <cmath>

#include "app/frame.h"
#include "graphics/billboards.h"
#include "graphics/math.h"
#include "graphics/post_process.h"
#include "graphics/renderer.h"
#include "graphics/text.h"
#include "graphics/texture.h"
#include "platform/gl.h"
#include "race/car.h"
#include "race/player_control.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "race/standings.h"
#include "race/waypoints.h"

// Draws the race display as flat 800 x 600 overlays on the finished frame, and the glow at the
// next waypoint inside the 3D scene. DrawRaceHud sets up the 2D projection, puts the picture down
// first, then lays the instruments over it, and prints the texts once the old projection is back.
// The instruments share one modelview matrix: each undoes its own translation and rotation, so the
// next starts from the identity. NeedleAngle, TurnArrowFor and NitroFill only calculate, apart
// from the drawing. DrawWaypointMarker alone advances gMarkerPulse, which also drives the throb of
// the turn arrow.
float gMarkerPulse = 0.0f;

namespace {

// Entries of gTextures and gTgaTextures.
constexpr int DIAL_MASK = 6, DIAL_LIGHT = 7;
constexpr int NEEDLE_MASK = 8, NEEDLE_LIGHT = 9;
constexpr int TURN_ARROW = 27;
constexpr int STRIP_MASK = 30, STRIP_LIGHT = 29;
constexpr int MARKER = 23;
// These two index gTgaTextures; the entries above index gTextures.
constexpr int NITRO_FRAME = 9, NITRO_FILL = 10;

// Overlay places, 800 x 600 with y up.
constexpr float DIAL_SHIFT_X = 6.0f, DIAL_SHIFT_Y = -6.0f;
// The dial's quad is centred on (700, 100), and its shift of (6, -6) moves that to (706, 94). A
// change to the shift must be made here too.
constexpr float NEEDLE_PIVOT_X = 706.0f, NEEDLE_PIVOT_Y = 94.0f;  // the dial's centre
constexpr float ARROW_X = 400.0f, ARROW_Y = 495.0f;
constexpr float STRIP_BOTTOM = 536.0f;
constexpr float NITRO_SHIFT_X = -30.0f, NITRO_SHIFT_Y = -5.0f, NITRO_SIZE = 200.0f;

// The index is not checked here; TurnArrowFor tests it against the ring before calling.
neV3 WaypointPoint(int index) {
    const Waypoint& w = gWaypoints[index];
    return neV3::Make(w.x, w.y, w.z);
}

// The kit's normalisation: a vector shorter than its smallest length becomes zero.
neV3 Unit(neV3 v) {
    v.Normalize();
    return v;
}

// topT is the texture height shown at the upper edge. Lowering it together with y1 crops the
// picture instead of squashing it.
void Quad(float x0, float y0, float x1, float y1, float topT = 1.0f) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.0f, topT);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, topT);
    glVertex2f(x0, y1);
    glEnd();
}

// The mask darkens the picture where it is bright; its light is added over the same quad.
void MaskedQuad(GLuint mask, GLuint light, float x0, float y0, float x1, float y1) {
    // The order matters: the mask scales what is already on the screen, so light added before it
    // would be darkened as well.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glBindTexture(GL_TEXTURE_2D, mask);
    Quad(x0, y0, x1, y1);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, light);
    Quad(x0, y0, x1, y1);
}

// Every element of the display is blended over the picture without depth; after it the depth test
// is on and blending off again.
void BeginElement() {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}

void EndElement() {
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// The processed 512 x 512 picture stretched over the scene copy, the way the post-processing's
// results are shown.
void DrawComposite() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, gSceneTexture);
    glDisable(GL_BLEND);
    // Where the passes left the scene in the back buffer, its copy drawn back would change no
    // pixel and cost a full-screen quad.
    if (!gBackBufferHoldsScene) Quad(0.0f, 0.0f, 800.0f, 600.0f);
    // The processed picture is added to the scene, so its black parts leave the scene unchanged.
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, gPostTexture);
    Quad(0.0f, 0.0f, 800.0f, 600.0f);
    glDisable(GL_BLEND);
}

void DrawDial() {
    BeginElement();
    glLoadIdentity();
    glTranslatef(DIAL_SHIFT_X, DIAL_SHIFT_Y, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    MaskedQuad(gTextures[DIAL_MASK], gTextures[DIAL_LIGHT], 600.0f, 0.0f, 800.0f, 200.0f);
    glTranslatef(-DIAL_SHIFT_X, -DIAL_SHIFT_Y, 0.0f);
    EndElement();
}

// Sets neither colour nor identity matrix, so it relies on DrawDial having run just before and
// left white and an untranslated modelview.
void DrawNeedle(float rpm) {
    BeginElement();
    // A positive turn is counter-clockwise, so rising revs swing the needle clockwise: 152.5
    // degrees at idle, 12.5 at 5000 rpm, -90.5 at the stop.
    const float turn = NEEDLE_IDLE_TURN - NeedleAngle(rpm);
    glTranslatef(NEEDLE_PIVOT_X, NEEDLE_PIVOT_Y, 0.0f);
    glRotatef(turn, 0.0f, 0.0f, 1.0f);
    MaskedQuad(gTextures[NEEDLE_MASK], gTextures[NEEDLE_LIGHT], -11.0f, -6.0f, 11.0f, 104.0f);
    // Undone in reverse order, rotation first; otherwise the modelview would not return to the
    // identity for the next element.
    glRotatef(-turn, 0.0f, 0.0f, 1.0f);
    glTranslatef(-NEEDLE_PIVOT_X, -NEEDLE_PIVOT_Y, 0.0f);
    EndElement();
}

void DrawTurnArrow(const TurnArrow& arrow) {
    BeginElement();
    if (arrow.visible) {
        glTranslatef(ARROW_X, ARROW_Y, 0.0f);
        glColor4f(arrow.colour[0], arrow.colour[1], arrow.colour[2], arrow.colour[3]);
        // Alpha scales the light that is added, so a fade of zero or below, clamped to 0, leaves
        // no arrow on the picture.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBindTexture(GL_TEXTURE_2D, gTextures[TURN_ARROW]);
        glRotatef(arrow.rotation, 0.0f, 0.0f, 1.0f);
        Quad(-arrow.halfSize, -arrow.halfSize, arrow.halfSize, arrow.halfSize);
        glRotatef(-arrow.rotation, 0.0f, 0.0f, 1.0f);
        glTranslatef(-ARROW_X, -ARROW_Y, 0.0f);
    }
    EndElement();
}

void DrawTopStrip() {
    BeginElement();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    MaskedQuad(gTextures[STRIP_MASK], gTextures[STRIP_LIGHT], 0.0f, STRIP_BOTTOM, 800.0f, 600.0f);
    EndElement();
}

// The fill shows the lower part of its picture, unstretched, up to the reserve's height.
void DrawNitroGauge(float nitro) {
    BeginElement();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTranslatef(NITRO_SHIFT_X, NITRO_SHIFT_Y, 0.0f);
    const float fill = NitroFill(nitro);
    gTgaTextures[NITRO_FILL].Bind();
    // Height and texture share the same factor: a reserve of 50 draws a quad 200 wide and 100 high
    // with the lower half of the picture.
    Quad(0.0f, 0.0f, NITRO_SIZE, NITRO_SIZE * fill, fill);
    gTgaTextures[NITRO_FRAME].Bind();
    Quad(0.0f, 0.0f, NITRO_SIZE, NITRO_SIZE);
    glTranslatef(-NITRO_SHIFT_X, -NITRO_SHIFT_Y, 0.0f);
    EndElement();
}

// The three parts are printed at one position, and leading spaces move each past the one before.
// The label must therefore fill 12 characters before its two-digit minutes, as the seconds begin
// after 14.
void PrintClock(int y, const char* label, const RaceClock& clock) {
    PrintText(582, y, 1.0f, 1, label, clock.minutes);
    PrintText(582, y, 1.0f, 1, "              :%2i", clock.seconds);
    PrintText(582, y, 1.0f, 1, "                 .%2i", FloatToInt(clock.hundredths));
}

void PrintDrift() {
    if (!(gDriftScore > DRIFT_TEXT_MIN_SCORE)) return;
    // Fades in with the score: 2 points give an alpha of 0.4, and 5 or more are opaque.
    gTextAlpha = gDriftScore / 5.0f;
    if (gTextAlpha > 1.0f) gTextAlpha = 1.0f;
    gTextColor = 0;
    if (gDriftScore > DRIFT_GREEN_SCORE) gTextColor = 2;
    if (gDriftScore > DRIFT_RED_SCORE) gTextColor = 1;
    PrintLargeText(330, 380, 1, "Drift: +%2i", FloatToInt(gDriftScore));
    // Alpha and colour are globals, so they are put back lest later texts inherit them.
    gTextAlpha = 1.0f;
    gTextColor = 0;
}

}  // namespace

float NeedleAngle(float rpm) {
    // 5000 rpm gives 4000 x 0.035 = 140 degrees; the upper limit is reached at about 7943 rpm.
    float angle = (rpm - NEEDLE_IDLE_RPM) * NEEDLE_DEGREES_PER_RPM;
    if (angle < 0.0f) angle = 0.0f;
    if (angle > NEEDLE_MAX_ANGLE) angle = NEEDLE_MAX_ANGLE;
    return angle;
}

TurnArrow TurnArrowFor(const neV3& position, const neV3& velocity, int next, float pulse) {
    // Zeroed, so the early return hands back an invisible arrow.
    TurnArrow arrow = {};
    // Without a ring, or heading for a waypoint outside it, there is no path to point along.
    if (next < 0 || next >= gWaypointCount) return arrow;
    const neV3 target = WaypointPoint(next);
    const neV3 after = WaypointPoint(NextWaypointIndex(next));
    const neV3 before = WaypointPoint(PreviousWaypointIndex(next));
    const neV3 into = Unit(target - before);
    const neV3 onward = Unit(after - target);
    arrow.turn = static_cast<float>(SignedYawAngle(into, onward));
    const neV3 gap = position - target;
    const float distanceSq = gap.x * gap.x + gap.y * gap.y + gap.z * gap.z;
    // At the waypoint this is 0.999, at 100 units (30000 - 10000) x 0.0000333 = 0.666.
    arrow.fade = (ARROW_FADE_DISTANCE_SQ - distanceSq) * ARROW_FADE_RATE;
    // Heading means the direction of travel, not where the nose points: a car rolling backwards
    // along the path is about 180 degrees off and gets no arrow.
    arrow.offDegrees = RADIANS_TO_DEGREES_HUD * static_cast<float>(SignedYawAngle(into, Unit(velocity)));
    arrow.visible = AbsF(arrow.offDegrees) < ARROW_MAX_OFF_DEGREES && !gRaceStarting && !gRaceFinished;

    // Sharper turns shift the colour from green to red: near the waypoint a turn of 0.785 radians
    // gives about half of each, and 1.57 gives full red with no green.
    const float red = AbsF(ARROW_RED_PER_RADIAN * arrow.turn);
    arrow.colour[0] = red;
    arrow.colour[1] = arrow.fade - red;
    arrow.colour[2] = 0.0f;
    arrow.colour[3] = arrow.fade;
    float rotation = RADIANS_TO_DEGREES_HUD * arrow.turn;
    if (rotation > ARROW_MAX_ROTATION) rotation = ARROW_MAX_ROTATION;
    if (rotation < -ARROW_MAX_ROTATION) rotation = -ARROW_MAX_ROTATION;
    arrow.rotation = rotation;
    // A sharp turn swings the half size between 32 and 48; a gentler one keeps a steady 41.
    const float throb = AbsF(arrow.turn) > ARROW_SHARP_TURN ? 8.0f * std::sin(0.05f * pulse) : 1.0f;
    arrow.halfSize = ARROW_HALF_SIZE + throb;
    return arrow;
}

float NitroFill(float nitro) {
    const float fill = nitro * 0.01f;
    return fill > 1.0f ? 1.0f : fill;
}

void DrawWaypointMarker() {
    // Advanced before the race flags are tested, so the pulse runs on even while no marker is
    // drawn.
    gMarkerPulse += MARKER_PULSE_RATE * gFrameStep;
    // The glow is still tested against the scene's depth but writes none, so it cannot hide what
    // is drawn after it.
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    const int next = gCars[0].nextWaypoint;
    if (!gRaceStarting && !gRaceFinished && next >= 0 && next < gWaypointCount) {
        glColor4f(0.8f, 0.8f, 0.0f, 1.0f);
        glBindTexture(GL_TEXTURE_2D, gTextures[MARKER]);
        const Waypoint& w = gWaypoints[next];
        DrawBillboard(gCameraEye.x, gCameraEye.y, gCameraEye.z, w.x, w.y - MARKER_DEPTH, w.z, 22.0f, 18.0f, 22.0f);
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void PrintRaceTexts() {
    PrintLargeText(727, 37, 1, "%2i", FloatToInt(gSpeedometer * SPEEDOMETER_KMH));
    PrintText(732, 17, 1.0f, 1, "Km/h");
    PrintDrift();
    PrintLargeText(16, 570, 1, " Lap: /");
    // A lap count below 2 is shown as lap 1.
    PrintLargeText(16, 570, 0, "    %2i", gCars[0].lap < 2 ? 1 : gCars[0].lap);
    PrintLargeText(16, 570, 0, "      %2i", gRaceLaps);
    PrintClock(580, "Race Time   %2i", gRaceTime);
    PrintClock(562, "Current Lap %2i", gLapTime);
    PrintClock(544, "Best Lap    %2i", gBestLapTime);
}

void PrintPlaceText() {
    PrintLargeText(7, 543, 1, "Place: /");
    PrintLargeText(7, 543, 0, "     %2i", gPlayerPlace);
    PrintLargeText(7, 543, 0, "       %2i", RACE_CAR_COUNT);
}

void DrawRaceHud() {
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    // The caller's projection is saved here and restored before the texts.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 800.0, 0.0, 600.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);

    DrawComposite();
    const Car& player = gCars[0];
    DrawDial();
    DrawNeedle(player.rpm);
    // Without a physics body there is no position or velocity to read, so just the arrow is left
    // out.
    if (player.body)
        DrawTurnArrow(TurnArrowFor(player.body->GetPos(), player.body->GetVelocity(), player.nextWaypoint, gMarkerPulse));
    DrawTopStrip();
    DrawNitroGauge(player.nitro);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);

    PrintRaceTexts();
    // Ranked after the texts and before the race step, which gives the player's car its place.
    RankStandings();
    PrintPlaceText();
    glDisable(GL_BLEND);
}
