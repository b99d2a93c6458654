// The click chain and the hover pass of the menu screens.
#include "frontend/menu_input.h"

#include <cstdlib>

#include "audio/music.h"
#include "audio/music_rule.h"
#include "audio/sound_effect.h"
#include "frontend/car_ratings.h"
#include "frontend/career_rules.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_slide.h"
#include "race/race_start.h"

// Turns a left-button press into a screen change, a purchase, a race start or an option change,
// and cursor movement into hover sounds. RunMenuClick and RunMenuHover both branch on gGameState
// and test boxes against the cursor position stored by the last drawn menu frame, so neither reads
// the mouse itself. The handlers write the shared globals directly and reach the sounds, the races
// and the career start through sActions, which SetMenuActions can swap. The hover latches link
// this code to the drawing: the hover pass sets them, the screens pulse a button by them, and
// ResetMenuAnimation clears them.
bool gButtonHover[HOVER_LATCH_COUNT] = {};

namespace {

constexpr int LATCH_TOP_FIRST = 5;  // latch of the first top-row button

void PlayClick() { gMenuClickSound.Play(); }
void PlayHover() { gMenuHoverSound.Play(); }

// The initializer only gathers function addresses, so it does not depend on the sound objects or
// any other global being constructed first.
MenuActions sActions = GameMenuActions();

bool Bottom(int column) { return CursorIn(BottomButtonBox(column)); }
bool Top(int column) { return CursorIn(TopButtonBox(column)); }

bool ValidCar(int car) { return car >= 0 && car < CAR_COUNT; }
// The range test comes first, so a car number outside 0..17 counts as not owned and never indexes
// the array.
bool OwnedCar(int car) { return ValidCar(car) && gCarOwned[car]; }

// The common end of a click: the click sound and, for a new screen, the slide-in.
MenuClick Clicked(bool reset) {
    sActions.playClickSound();
    // Clearing the latches lets a button of the new screen sound at once if it lies under the
    // cursor: Information in column 3 of the main menu leads to a screen whose Back button is also
    // in column 3.
    if (reset) ResetMenuAnimation();
    return MENU_CLICK_HIT;
}

// The state changes before the hover pass that follows a hit, so that pass already tests the
// buttons of the new screen.
MenuClick GoTo(GameState state) {
    gGameState = state;
    return Clicked(true);
}

// Competitions count from 0 and races from 1, so with three races each, competition 2 and race 3
// give track 2 * 3 + 3 = 9.
int CareerTrack() { return gSelectedCompetition * RACES_PER_COMPETITION + gSelectedRace; }

MenuClick MainMenuClick() {
    if (Bottom(1)) return GoTo(STATE_CAREER_MENU);
    if (Bottom(2)) {
        // Kept because the random draw below overwrites the selection; a failed start puts it
        // back.
        const int previousCar = gSelectedCar;
        gGameState = STATE_RACE;
        gCareerScoringPending = false;
        // With the career flag off, ReturnFromRace later leads to the main menu instead of the
        // garage.
        gCareerRace = false;
        gFastRaceTrack = 1;
        // Gives 0..5 without asking whether the car is owned; ownership matters only in the career
        // screens.
        gSelectedCar = std::rand() % FAST_RACE_CAR_CHOICES;
        SetRatingsFromTable(gSelectedCar);
        if (!sActions.startRace(gFastRaceTrack)) {
            gGameState = STATE_MAIN_MENU;  // the race start has said why
            gSelectedCar = previousCar;
        }
        // Called for the sound and the slide-in, also after a failed start. Its own result is
        // dropped because this message must end without the hover pass.
        Clicked(true);
        return MENU_CLICK_CONSUMED;
    }
    if (Bottom(3)) return GoTo(STATE_INFORMATION);
    if (Bottom(4)) return GoTo(STATE_OPTIONS);
    if (Bottom(5)) return GoTo(STATE_QUIT_CONFIRM);
    return MENU_CLICK_MISSED;
}

MenuClick QuitConfirmClick() {
    if (Bottom(1)) {
        gQuitRequested = true;  // the question stays on screen until the main loop ends
        return Clicked(true);
    }
    if (Bottom(5)) return GoTo(STATE_MAIN_MENU);
    return MENU_CLICK_MISSED;
}

MenuClick TuningClick() {
    if (Bottom(1)) return GoTo(STATE_GARAGE);
    for (int package = 0; package < TUNING_PACKAGE_COUNT; ++package) {
        // Packages 0, 1 and 2 sit in columns 1, 3 and 5, the same columns DrawTuning draws them
        // in.
        if (!Top(1 + 2 * package)) continue;
        const int price = TUNING_PACKAGE_PRICES[package];
        // ValidCar must stand before PackageBought, which indexes the table unchecked. Money equal
        // to the price is enough: 200 buys package 0 and leaves 0. The packages do not depend on
        // each other, so the third can be bought first.
        if (ValidCar(gSelectedCar) && gMoney >= price && !PackageBought(gSelectedCar, package)) {
            gMoney -= price;
            gTuningPackages[gSelectedCar][package] = 1;
        }
        return Clicked(false);  // also when nothing was bought
    }
    return MENU_CLICK_MISSED;
}

MenuClick CareerMenuClick() {
    if (Bottom(2)) {
        gGameState = STATE_GARAGE;
        sActions.startNewCareer();
        return Clicked(true);
    }
    if (Bottom(3)) return GoTo(STATE_GARAGE);  // the career read at start-up
    if (Bottom(4)) return GoTo(STATE_MAIN_MENU);
    return MENU_CLICK_MISSED;
}

MenuClick InformationClick() { return Bottom(3) ? GoTo(STATE_MAIN_MENU) : MENU_CLICK_MISSED; }

MenuClick GarageClick() {
    if (Bottom(1)) {
        GoTo(STATE_MAIN_MENU);
        // Leaving with a car that is not owned falls back to car 0, so the main menu is not
        // entered from here with an unowned selection.
        if (!OwnedCar(gSelectedCar)) gSelectedCar = 0;
        return MENU_CLICK_HIT;
    }
    // Owned cars are always 0..k, so the steppers walk exactly the owned ones.
    if (Bottom(2)) {
        // A refused step still sounds and slides the buttons in. With cars 0..3 owned, Next on car
        // 3 stays on 3, and Prev on car 0 stays on 0.
        if (gSelectedCar > 0 && OwnedCar(gSelectedCar - 1)) gSelectedCar -= 1;
        return Clicked(true);
    }
    if (Bottom(3)) {
        if (gSelectedCar < gLastCarIndex && OwnedCar(gSelectedCar + 1)) gSelectedCar += 1;
        return Clicked(true);
    }
    if (Bottom(4)) return GoTo(STATE_TUNING);
    // With an unowned car the press falls through to a miss: no sound, no new screen.
    if (Bottom(5) && OwnedCar(gSelectedCar)) return GoTo(STATE_CHOICE_OF_RACE);
    return MENU_CLICK_MISSED;
}

MenuClick PauseClick() {
    if (Bottom(2)) {
        gGameState = STATE_RACE;
        // Continue does not go through Clicked, so there is no click sound, only the race music
        // and the cleared latches.
        sActions.continueRaceMusic();
        ResetMenuAnimation();
        return MENU_CLICK_HIT;
    }
    if (Bottom(3)) {
        // Taken before the old race is ended, and put back if the restart fails, because
        // ReturnFromRace picks its screen by gCareerRace.
        const bool career = gCareerRace;
        gGameState = STATE_RACE;  // before the race ends, so the menu music is not asked back
        sActions.endRace();
        // A career restart repeats the chosen race, so competition 1 and race 2 start track 5
        // again. A fast race draws a new track and a new car instead.
        int track = CareerTrack();
        if (!career) {
            gCareerScoringPending = false;
            gCareerRace = false;
            gFastRaceTrack = std::rand() % FAST_RACE_RESTART_TRACKS + 1;
            gSelectedCar = std::rand() % FAST_RACE_CAR_CHOICES;
            SetRatingsFromTable(gSelectedCar);
            track = gFastRaceTrack;
        }
        if (!sActions.startRace(track)) {
            // The old race is gone: back to where it would have ended, with the menu music.
            gCareerRace = career;
            ReturnFromRace();
            // Holding STATE_RACE while the old race ended kept the menu music from being asked
            // back, so a failed restart has to ask for it here.
            if (gMusicOn) gMenuMusicRestartPending = true;
        }
        return Clicked(true);
    }
    if (Bottom(4)) {
        // Here the menu state is set before endRace, the opposite of Restart. The career flags are
        // cleared as well, so an abandoned race is not left waiting to be scored.
        ReturnFromRace();
        sActions.endRace();
        return Clicked(true);
    }
    return MENU_CLICK_MISSED;
}

MenuClick ChoiceOfRaceClick() {
    if (Bottom(1)) return GoTo(STATE_GARAGE);
    if (Bottom(5)) {
        gGameState = STATE_RACE;
        // Both flags go on before the start is tried and must come off again on failure, together
        // with the state; otherwise a later return would be taken for that of a career race.
        gCareerScoringPending = true;
        gCareerRace = true;
        if (!sActions.startRace(CareerTrack())) {
            gGameState = STATE_CHOICE_OF_RACE;
            gCareerScoringPending = false;
            gCareerRace = false;
        }
        return Clicked(true);
    }
    if (Top(1)) {
        // Steps first and clamps afterwards. Only a real move selects race 1 again: at competition
        // 0 with race 3 chosen, the step to -1 is undone and race 3 stays.
        gSelectedCompetition -= 1;
        if (gSelectedCompetition < 0)
            gSelectedCompetition = 0;
        else
            gSelectedRace = 1;
        return Clicked(false);
    }
    if (Top(2)) {
        gSelectedCompetition += 1;
        // The newest open competition is the upper limit, so a locked one can be seen in the list
        // but not selected.
        if (gSelectedCompetition > gUnlockedCompetition)
            gSelectedCompetition = gUnlockedCompetition;
        else
            gSelectedRace = 1;
        return Clicked(false);
    }
    if (Top(4)) {
        if (gSelectedRace > 1) gSelectedRace -= 1;
        return Clicked(false);
    }
    if (Top(5)) {
        if (gSelectedRace < RACES_PER_COMPETITION) gSelectedRace += 1;
        return Clicked(false);
    }
    return MENU_CLICK_MISSED;
}

void CycleResolution() {
    // Only the width picks the next size. gResolutionIndex stays as it is, so the cursor scale and
    // the scene copy keep matching the mode that is running.
    switch (gScreenWidth) {
        case 640: gScreenWidth = 800, gScreenHeight = 600; break;
        case 800: gScreenWidth = 1024, gScreenHeight = 768; break;
        case 1024: gScreenWidth = 640, gScreenHeight = 480; break;
        default: break;  // a size from nowhere else stays
    }
}

// A value equal to neither bound comes back unchanged: 24 with bounds 16 and 32 stays 24.
int CycleBits(int bits, int low, int high) {
    if (bits == low) return high;
    if (bits == high) return low;
    return bits;
}

// An option row: the hover sound (while sound is still as it was), the slide-in, then the change.
MenuClick OptionRowClicked() {
    sActions.playHoverSound();
    ResetMenuAnimation();
    return MENU_CLICK_HIT;
}

MenuClick OptionsClick() {
    if (Bottom(1)) {
        Clicked(true);
        // Apply writes no file here; the flag makes the options screen show its reload notice.
        gSettingsApplied = true;  // the screen stays
        return MENU_CLICK_HIT;
    }
    if (Bottom(5)) return GoTo(STATE_MAIN_MENU);
    if (CursorIn(OptionRowBox(1))) {
        OptionRowClicked();
        CycleResolution();
        return MENU_CLICK_HIT;
    }
    if (CursorIn(OptionRowBox(2))) {
        OptionRowClicked();
        gColorBits = CycleBits(gColorBits, 16, 32);
        return MENU_CLICK_HIT;
    }
    if (CursorIn(OptionRowBox(3))) {
        OptionRowClicked();
        gDepthBits = CycleBits(gDepthBits, 16, 24);
        return MENU_CLICK_HIT;
    }
    if (CursorIn(OptionRowBox(4))) {
        OptionRowClicked();
        // The row has already sounded under the old setting, so switching sound off is heard and
        // switching it on is silent.
        gSoundOn = !gSoundOn;
        return MENU_CLICK_HIT;
    }
    if (CursorIn(OptionRowBox(5))) {
        OptionRowClicked();
        if (gMusicOn) {
            // The flag changes before the action runs, in both directions, so the music code is
            // called with the new setting in place.
            gMusicOn = false;
            sActions.switchMusicOff();
        } else {
            gMusicOn = true;
            sActions.switchMusicOn();
        }
        return MENU_CLICK_HIT;
    }
    return MENU_CLICK_MISSED;
}

// Sounds once when the cursor enters the box; the latch follows the cursor.
void HoverOver(const MenuBox& box, int latch) {
    if (CursorIn(box)) {
        if (!gButtonHover[latch]) sActions.playHoverSound();
        // Set even while sound is off, because the drawing also uses the latch.
        gButtonHover[latch] = true;
    } else {
        gButtonHover[latch] = false;
    }
}

void HoverBottom(int column) { HoverOver(BottomButtonBox(column), column - 1); }
// Bottom latches follow from the column, but top latches must be passed in: latch 6 belongs to
// column 3 on the tuning screen and to column 2 on the race choice.
void HoverTop(int column, int latch) { HoverOver(TopButtonBox(column), latch); }

}  // namespace

MenuActions GameMenuActions() {
    // The order must match the members of MenuActions. Most of them share one function type, so
    // two swapped entries would still compile.
    return MenuActions{PlayClick,         PlayHover,        StartRace,      EndRace, StartNewCareer,
                       ContinueRaceMusic, MusicSwitchedOff, MusicSwitchedOn};
}

MenuActions SetMenuActions(const MenuActions& actions) {
    const MenuActions previous = sActions;
    sActions = actions;
    return previous;
}

const MenuActions& CurrentMenuActions() { return sActions; }

MenuClick RunMenuClick() {
    switch (gGameState) {
        case STATE_MAIN_MENU: return MainMenuClick();
        case STATE_QUIT_CONFIRM: return QuitConfirmClick();
        case STATE_TUNING: return TuningClick();
        case STATE_CAREER_MENU: return CareerMenuClick();
        case STATE_INFORMATION: return InformationClick();
        case STATE_GARAGE: return GarageClick();
        case STATE_PAUSE: return PauseClick();
        case STATE_CHOICE_OF_RACE: return ChoiceOfRaceClick();
        case STATE_OPTIONS: return OptionsClick();
        case STATE_RACE: return MENU_CLICK_MISSED;
    }
    // Reached only when gGameState holds a value that is not a named state.
    return MENU_CLICK_MISSED;
}

void RunMenuHover() {
    switch (gGameState) {
        case STATE_MAIN_MENU:
        case STATE_GARAGE:  // the Race button sounds also for a car not owned
            for (int column = 1; column <= MENU_COLUMN_COUNT; ++column) HoverBottom(column);
            break;
        case STATE_QUIT_CONFIRM:
        case STATE_OPTIONS:  // the option rows have no hover
            HoverBottom(1);
            HoverBottom(5);
            break;
        case STATE_TUNING:
            HoverBottom(1);
            for (int package = 0; package < TUNING_PACKAGE_COUNT; ++package) {
                const int latch = LATCH_TOP_FIRST + package;
                if (ValidCar(gSelectedCar) && PackageBought(gSelectedCar, package))
                    gButtonHover[latch] = false;  // a bought package no longer answers the cursor
                else
                    HoverTop(1 + 2 * package, latch);
            }
            break;
        case STATE_CAREER_MENU:
        case STATE_PAUSE:
            HoverBottom(2);
            HoverBottom(3);
            HoverBottom(4);
            break;
        case STATE_INFORMATION: HoverBottom(3); break;
        case STATE_CHOICE_OF_RACE:
            HoverBottom(1);
            HoverBottom(5);
            HoverTop(1, LATCH_TOP_FIRST);
            HoverTop(2, LATCH_TOP_FIRST + 1);
            HoverTop(4, LATCH_TOP_FIRST + 2);
            HoverTop(5, LATCH_TOP_FIRST + 3);
            break;
        case STATE_RACE: break;
    }
}

void ReturnFromRace() {
    // The flag chooses the screen, so it has to be read before it is cleared at the end.
    if (gCareerRace) {
        gGameState = STATE_GARAGE;
    } else {
        gGameState = STATE_MAIN_MENU;
        gSelectedCar = 0;
        gSelectedCompetition = 0;
        gSelectedRace = 1;
    }
    gCareerScoringPending = false;
    gCareerRace = false;
}

void ResetMenuAnimation() {
    for (bool& latch : gButtonHover) latch = false;
    RandomizeMenuSlideOffsets();
}
