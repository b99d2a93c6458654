// The results screen after the finish.
#include "frontend/results_screen.h"

#include "app/frame.h"
#include "frontend/career_rules.h"
#include "frontend/game_state.h"
#include "frontend/menu_input.h"
#include "graphics/text.h"
#include "platform/gl.h"
#include "race/player_control.h"
#include "race/race_state.h"

// Draws the finish texts over the race picture and times the way out, one call per frame. The
// shared overlay timer splits the calls into phases: nothing at first, then scoring once and the
// place text, and finally leaving the race.
bool gNewCarOpened = false;

namespace {

void DrawResultsTexts() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    PrintLargeText(280, 290, 1, "You have won %2i", gPlayerPlace);
    PrintLargeText(280, 290, 1, "                place.");  // the blanks put the word after the number
    if (gNewCarOpened) PrintLargeText(235, 250, 0, " The new car is opened.");
}

void LeaveResults() {
    ReturnFromRace();
    CurrentMenuActions().endRace();
    CurrentMenuActions().playClickSound();
    ResetMenuAnimation();
}

}  // namespace

void ShowResultsScreen() {
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    // The race's projection is saved while the texts use 800x600 units; the pop below must match
    // this push, or the stack fills up over the frames.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 800, 0, 600, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    if (gOverlayTimer > RESULTS_SCORING_DELAY) {
        if (gCareerScoringPending) ScoreCareerRace(gPlayerPlace);
        gCareerScoringPending = false;  // the rules run once per race
        DrawResultsTexts();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The frame step grows by about 100 per second, so 0.01 turns it into seconds. The timer moves
    // after drawing, so the frame that leaves still shows its texts.
    gOverlayTimer += 0.01f * gFrameStep;
    if (gOverlayTimer > RESULTS_RETURN_DELAY) LeaveResults();
}
