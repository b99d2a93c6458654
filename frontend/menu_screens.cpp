// The menu screens over the garage scene.
#include "frontend/menu_screens.h"

#include <cmath>

#include "app/frame.h"
#include "frontend/car_ratings.h"
#include "frontend/career_rules.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/garage_scene.h"
#include "frontend/menu_input.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_slide.h"
#include "frontend/menu_widgets.h"
#include "graphics/renderer.h"
#include "graphics/text.h"
#include "graphics/texture.h"
#include "platform/gl.h"

// Draws one menu frame: the garage scene, its captured and blurred copies as the backdrop, the
// current screen's buttons and text, and last the pointer. DrawMenu keeps that order and sets up
// an 800x600 projection with y pointing up, in which the screen functions place their items.
// DrawCurrentScreen picks the screen by gGameState; the screens show the career, the options and
// the hover latches but leave changing them to the click code. gMenuClock advances here and drives
// both the garage camera and the text pulses.
float gMenuClock = 0.0f;

namespace {

constexpr int TEXT_GLYPHS = 1;  // every menu text uses the second glyph set
constexpr float LIST_PULSE_RATE = 0.7f;

void OverlayQuad(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    // Texture origin and screen origin are both at the lower left, as in the screen copy, so the
    // picture stands upright. The corners assume the projection set by DrawMenu.
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(800.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(800.0f, 600.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 600.0f);
    glEnd();
}

// The 3D view copied from the screen, with its blurred copy added as a glow.
void DrawBackdrop() {
    glDisable(GL_BLEND);
    OverlayQuad(gSceneTexture);
    // Source and target are added at full weight: a scene value of 0.5 and a glow of 0.25 give
    // 0.75, and sums above 1 are clamped.
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    OverlayQuad(gPostTexture);
    glDisable(GL_BLEND);
    // The items that follow overlap in drawing order; DrawMenu turns the depth test on again at
    // the end of the frame.
    glDisable(GL_DEPTH_TEST);
}

// The text goes through "%s" so that a percent sign in it is not taken as a format.
void Label(int x, int y, const char* text) { PrintText(x, y, 1.0f, TEXT_GLYPHS, "%s", text); }

// Bottom-row button n (1..5) at its slide offset, with its label.
void BottomButton(int column, int labelX, const char* label) {
    // Only the picture and its label slide. The click box is built from the column alone, so a
    // button can be pressed at its fixed place while it is still moving.
    const float slide = gBottomButtonSlide[column - 1];
    glPushMatrix();
    glTranslatef(static_cast<float>(MENU_COLUMN_X[column - 1]), slide, 0.0f);
    DrawMenuButton(gButtonHover[column - 1]);
    glPopMatrix();
    Label(labelX, static_cast<int>(slide + 15.0f), label);
}

// A top-row button in a column, moved by one slide entry and pulsing with one latch.
void TopButton(int column, int slideEntry, int latch, int labelX, int labelRise, const char* label) {
    // The button stands at 600 plus the slide and the label at its own rise plus the same slide,
    // so the two move together: a slide of -50 puts a label of rise 569 at y 519.
    const float slide = gTopButtonSlide[slideEntry];
    glPushMatrix();
    glTranslatef(static_cast<float>(MENU_COLUMN_X[column - 1]), 600.0f + slide, 0.0f);
    DrawMenuButtonTop(gButtonHover[latch]);
    glPopMatrix();
    Label(labelX, static_cast<int>(slide + static_cast<float>(labelRise)), label);
}

void StatBarAt(float x, float y, float rating) {
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    DrawStatBar(rating);
    glPopMatrix();
}

void FlatWhite() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void DrawMainMenu() {
    DrawScreenMask(MENU_MASK_TEXTURE);
    DrawMaskedPicture(MENU_LOGO_MASK_TEXTURE, MENU_LOGO_FACE_TEXTURE, 175.0f, 390.0f, 625.0f, 615.0f);
    // Label positions are absolute, not relative to the column: column 1 begins at 10 and this
    // text at 15, with leading spaces as padding. Moving a column means moving its labels too.
    BottomButton(1, 15, "   Career");
    BottomButton(2, 173, " Fast Racing");
    BottomButton(3, 331, " Information");
    BottomButton(4, 487, "   Options");
    BottomButton(5, 645, "    Quit");
}

void DrawQuitConfirm() {
    DrawScreenMask(MENU_MASK_TEXTURE);
    PrintLargeText(224, 350, TEXT_GLYPHS, "Do you realy want to quit?");
    // The columns drawn on a screen must agree with those its click and hover code test; only the
    // numbers tie them together.
    BottomButton(1, 64, "Yes");
    BottomButton(5, 695, "No");
}

void DrawCareerMenu() {
    DrawScreenMask(MENU_MASK_TEXTURE);
    PrintLargeText(265, 350, TEXT_GLYPHS, "Dravik Career");
    BottomButton(2, 188, " New game");
    BottomButton(3, 328, "  Load game");
    BottomButton(4, 508, "  Back");
}

void DrawGarage() {
    FlatWhite();
    // The ratings are derived on each frame before the bars read them, so the car steppers need no
    // update of their own.
    DeriveEffectiveRatings();
    StatBarAt(364.0f, 492.0f, gCarPower);  // under the mask, which darkens them too
    StatBarAt(364.0f, 452.0f, gCarSpeed);
    StatBarAt(364.0f, 412.0f, gCarSuspension);
    DrawScreenMask(MENU_GARAGE_MASK_TEXTURE);
    PrintLargeText(355, 558, TEXT_GLYPHS, "Garage");
    Label(359, 512, "Power");
    Label(359, 472, "Speed");
    Label(359, 432, "Suspension");
    BottomButton(1, 35, "  Back");
    BottomButton(2, 187, " Prev car");
    BottomButton(3, 351, "Next car");
    BottomButton(4, 501, "  Tuning");
    BottomButton(5, 655, "   Race");
}

// Runs from 0.1 to 2.1 and never reaches zero, so the selected line does not vanish entirely.
float ListPulse() { return std::sin(gMenuClock * LIST_PULSE_RATE) + 1.1f; }

void DrawRaceLists() {
    static const char* const COMPETITIONS[COMPETITION_COUNT] = {"1-st Competition", "2-nd Competition",
                                                                "3-rd Competition", "4-th Competition",
                                                                "5-th Competition"};
    static const char* const RACES[RACES_PER_COMPETITION] = {"First race", "Second race", "Third race"};
    for (int competition = 0; competition < COMPETITION_COUNT; ++competition) {
        gTextColor = CompetitionColour(competition);
        gTextAlpha = competition == gSelectedCompetition ? ListPulse() : 1.0f;
        // Competitions 0..4 stand at y 400 down to 200. Races 1..3 stand at 350 down to 250,
        // centred beside them.
        PrintLargeText(62, 400 - 50 * competition, TEXT_GLYPHS, "%s", COMPETITIONS[competition]);
    }
    for (int race = 1; race <= RACES_PER_COMPETITION; ++race) {
        // The race colours belong to the selected competition, so stepping through competitions
        // recolours this list.
        gTextColor = RaceLineColour(race);
        gTextAlpha = race == gSelectedRace ? ListPulse() : 1.0f;
        PrintLargeText(544, 400 - 50 * race, TEXT_GLYPHS, "%s", RACES[race - 1]);
    }
    // Text colour and alpha are shared globals; left as they are, they would carry the last line's
    // colour and pulse into later text.
    gTextAlpha = 1.0f;
    gTextColor = 0;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void DrawChoiceOfRace() {
    FlatWhite();
    DrawScreenMask(MENU_CHOICE_MASK_TEXTURE);
    PrintLargeText(300, 470, TEXT_GLYPHS, "Choice of race");
    BottomButton(1, 35, "  Back");
    BottomButton(5, 660, "  Race");
    // Slide entries 0..3 and latches 5..8 run from left to right, skipping column 3, and must
    // match the latches RunMenuHover sets for this screen.
    TopButton(1, 0, 5, 12, 569, "< Competition");
    TopButton(2, 1, 6, 170, 569, "Competition >");
    TopButton(4, 2, 7, 517, 569, "< Race");
    TopButton(5, 3, 8, 675, 569, "Race >");
    DrawRaceLists();
}

void DrawTuning() {
    // Each string is one printed line across all three packages, with spaces as the column gaps. A
    // changed word in one package needs its padding adjusted to keep the next column in place.
    static const char* const PACKAGE_TEXT[] = {
        "Tuning Package 1.            Tuning Package 2.        Tuning Package 3.",
        "Sport air filter,            Sport cylinder heads,    Professional shocks and",
        "exhaust pipes,               exhaust header,          springs,",
        "sport shocks and             professional tires,      sport intake manifold,",
        "springs,                     sport fuel rail.         forced induction.",
        "oil cooler.",
        "Cost - 200.                  Cost - 400.              Cost - 800.",
    };
    struct PackageButton {
        // Two label positions per button, because "Established" is longer than "Buy" and starts 29
        // units further left: 24 against 53 in the first column.
        int column, boughtX, buyX;
    };
    static const PackageButton PACKAGES[TUNING_PACKAGE_COUNT] = {{1, 24, 53}, {3, 340, 369}, {5, 656, 685}};

    DrawScreenMask(MENU_TUNING_MASK_TEXTURE);
    DeriveEffectiveRatings();
    StatBarAt(352.0f, 244.0f, gCarPower);
    StatBarAt(352.0f, 204.0f, gCarSpeed);
    StatBarAt(352.0f, 164.0f, gCarSuspension);
    Label(346, 264, "Power");
    Label(346, 224, "Speed");
    Label(346, 184, "Suspension");
    BottomButton(1, 36, "  Back");
    for (int package = 0; package < TUNING_PACKAGE_COUNT; ++package) {
        const PackageButton& button = PACKAGES[package];
        // The range test protects the table lookup; a car number outside it shows all three
        // packages as not bought.
        const bool bought = gSelectedCar >= 0 && gSelectedCar < CAR_COUNT && PackageBought(gSelectedCar, package);
        TopButton(button.column, package, 5 + package, bought ? button.boughtX : button.buyX, 573,
                  bought ? "Established" : " Buy");
    }
    // The count is written out and must follow the table: seven lines from y 498 down to 378.
    for (int line = 0; line < 7; ++line) Label(4, 498 - 20 * line, PACKAGE_TEXT[line]);
    PrintLargeText(335, 20, TEXT_GLYPHS, "Your money: %2i", gMoney);
}

void DrawInformation() {
    static const char* const LINES[] = {
        "Full throttle racing is a major attraction in big cities around the world.",
        "The racers are legendary for their hunger for speed, while the cars they drive",
        "signify the perfect union of consumer-grade auto manufacturing and extreme",
        "vehicular tuning.  Between the chest-rattling roar of the cars and the tight",
        "streets on which the drivers compete, it's no wonder full throttle racing has",
        "become a top international racing attraction.",
        "Now YOU can become a full throttle racer in Vellrun!",
        "You'll take part in competitions, earning cash and winning new cars along the",
        "way.  Racing skills and smart vehicular modifications will determine the winner.",
        "Vellrun features two awesome game modes: Dravik Career and",
        "Fast Racing.",
        "In Dravik Career mode, you'll find your true calling as you set out",
        "to become the leading full throttle racer.  With a choice of three cars at",
        "the onset, there are no limits to how far - or fast - you can go!",
        "In Fast Racing mode, you're in the driver's seat as you select the tracks",
        "on which you'll race and the cars in which you'll compete.",
    };
    // Pairs with LINES entry by entry, 16 in each. Lines are 20 apart and paragraphs 40, as from
    // 390 to 350, so inserting a line means adding its height here and raising the loop count.
    static const int LINE_Y[] = {490, 470, 450, 430, 410, 390, 350, 330, 310, 270, 250, 210, 190, 170, 130, 110};
    DrawScreenMask(MENU_TEXT_MASK_TEXTURE);
    PrintLargeText(315, 530, TEXT_GLYPHS, "Information");
    for (int line = 0; line < 16; ++line) Label(-1, LINE_Y[line], LINES[line]);
    BottomButton(3, 373, "Back");
}

void DrawPause() {
    DrawScreenMask(MENU_MASK_TEXTURE);
    PrintLargeText(357, 350, TEXT_GLYPHS, "Pause");
    BottomButton(2, 187, " Continue");
    BottomButton(3, 347, " Restart");
    BottomButton(4, 509, " Finish");
}

const char* YesNo(bool on) { return on ? "Yes" : "No"; }

const char* BitsText(int bits, int low, int high, const char* lowText, const char* highText) {
    if (bits == low) return lowText;
    if (bits == high) return highText;
    return nullptr;  // a value the options do not offer prints nothing
}

// Takes the null that stands for a value not on offer, so that no null pointer reaches the text
// formatting.
void OptionValue(int x, int y, const char* value) {
    if (value) Label(x, y, value);
}

void DrawOptions() {
    DrawScreenMask(MENU_TEXT_MASK_TEXTURE);
    BottomButton(1, 34, "  Apply");
    BottomButton(5, 669, "  Back");
    PrintLargeText(320, 550, TEXT_GLYPHS, " Options");
    if (gSettingsApplied) {
        // Swings from 0 to 2, so unlike the list pulse the notice fades out completely. The alpha
        // must return to 1 before the option lines are printed.
        gTextAlpha = std::sin(gMenuClock * LIST_PULSE_RATE) + 1.0f;
        Label(140, 100, "   Changes will be applied after reload of game.");
        gTextAlpha = 1.0f;
    }
    // Taken from the edited width, not from gResolutionIndex, so the row shows the new choice
    // while the old mode is still running.
    const char* resolution = gScreenWidth == 640    ? "640x480"
                             : gScreenWidth == 800  ? "800x600"
                             : gScreenWidth == 1024 ? "1024x768"
                                                    : nullptr;
    // Text heights count from the bottom and the click rows from the top: y 450 is 150 from the
    // top, inside the first row's 131..159. Moving a line here means moving its row in the layout
    // as well.
    Label(250, 450, "Display resolution:");
    OptionValue(455, 450, resolution);
    Label(250, 400, "Color depth:");
    OptionValue(460, 400, BitsText(gColorBits, 16, 32, "16 bit", "32 bit"));
    Label(250, 350, "Depth buffer:");
    OptionValue(460, 350, BitsText(gDepthBits, 16, 24, "16 bit", "24 bit"));
    Label(250, 250, "Sound:");
    OptionValue(460, 250, YesNo(gSoundOn));
    Label(250, 200, "Music:");
    OptionValue(460, 200, YesNo(gMusicOn));
}

void DrawCurrentScreen() {
    switch (gGameState) {
        case STATE_MAIN_MENU: DrawMainMenu(); break;
        case STATE_QUIT_CONFIRM: DrawQuitConfirm(); break;
        case STATE_CAREER_MENU: DrawCareerMenu(); break;
        case STATE_GARAGE: DrawGarage(); break;
        case STATE_CHOICE_OF_RACE: DrawChoiceOfRace(); break;
        case STATE_TUNING: DrawTuning(); break;
        case STATE_INFORMATION: DrawInformation(); break;
        case STATE_PAUSE: DrawPause(); break;
        case STATE_OPTIONS: DrawOptions(); break;
        case STATE_RACE: break;
    }
}

// The pointer's tip is the corner (0, 20) of its triangle, placed on the tested point.
void DrawCursor() {
    // Read once per frame and kept, so clicks and hovers until the next frame test the very point
    // at which the pointer is shown.
    ReadMenuCursor();
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, gTextures[MENU_CURSOR_TEXTURE]);
    glPushMatrix();
    // Flips y and subtracts the tip's height of 20: a cursor at y 100 puts the triangle's base at
    // 480 and its tip at 500, which is 600 - 100.
    glTranslatef(static_cast<float>(gMenuCursorX), static_cast<float>(580 - gMenuCursorY), 0.0f);
    glBegin(GL_TRIANGLES);
    glTexCoord2f(0.5f, 1.0f);
    glVertex2f(0.0f, 20.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(15.0f, 5.0f);
    glEnd();
    glPopMatrix();
}

}  // namespace

int CompetitionColour(int competition) {
    // Tested first, so a locked competition takes colour 1 whatever its results; an open one takes
    // 2 when completed and 0 otherwise.
    if (competition > gUnlockedCompetition) return 1;
    return CompetitionCompleted(competition) ? 2 : 0;
}

int RaceLineColour(int race) {
    const int slot = RaceSlotIndex(gSelectedCompetition, race);
    // A negative slot gives colour 0 before the array is touched. A stored place of 4 also gives
    // 0, since only places 1..3 count as placed.
    return slot >= 0 && SlotPlaced(gRaceSlots[slot]) ? 2 : 0;
}

void DrawMenu() {
    AnimateMenuSlideOffsets();
    // Advanced before the scene is drawn, so the camera and the text pulses of one frame use the
    // same time.
    gMenuClock += MENU_CLOCK_RATE * gFrameStep;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // Must run before the projection is replaced, since the scene uses the one in force on entry,
    // and before DrawBackdrop, which paints the two textures it fills.
    DrawGarageScene();

    glMatrixMode(GL_PROJECTION);
    // The projection is saved and restored, but the modelview matrix is simply reset, so callers
    // must not expect it to survive this call.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 800.0, 0.0, 600.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    DrawBackdrop();
    DrawCurrentScreen();
    DrawCursor();

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // The garage camera multiplies onto the current modelview matrix, so the next frame has to
    // find the identity here.
    glLoadIdentity();
}
