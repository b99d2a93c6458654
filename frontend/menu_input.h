// The menu logic of the window procedure: the click chain of every screen and the hover pass.
#pragma once

#include "race/car_assets.h"

constexpr int HOVER_LATCH_COUNT = 11;
constexpr int TUNING_PACKAGE_PRICES[3] = {200, 400, 800};
constexpr int gLastCarIndex = CAR_MODEL_COUNT - 1;  // the highest car number a stepper reaches
constexpr int FAST_RACE_CAR_CHOICES = 6;            // fast racing draws one of cars 0..5
constexpr int FAST_RACE_RESTART_TRACKS = 9;         // a restarted fast race draws one of tracks 1..9

// Hover latches: [0]..[4] the bottom-row columns, [5]..[8] the top-row buttons of the screen from left
// to right; [9] and [10] are cleared with the others and never set. A set latch draws its button pulsing.
extern bool gButtonHover[HOVER_LATCH_COUNT];

// What the menus ask of the sounds, the music, the races and the career file. Tests put recorders here.
struct MenuActions {
    void (*playClickSound)();  // each plays only while sound is on
    void (*playHoverSound)();
    bool (*startRace)(int track);  // false, after a message box, when the race cannot start
    void (*endRace)();
    void (*startNewCareer)();
    void (*continueRaceMusic)();
    void (*switchMusicOff)();
    void (*switchMusicOn)();
};
// The game's own actions.
MenuActions GameMenuActions();
// Replaces the actions; returns those it replaced.
MenuActions SetMenuActions(const MenuActions& actions);
const MenuActions& CurrentMenuActions();

enum MenuClick {
    MENU_CLICK_MISSED,    // no button under the cursor: the message is consumed
    MENU_CLICK_HIT,       // a button acted: the hover pass and default processing follow
    MENU_CLICK_CONSUMED,  // a button acted, but the message ends here (Fast Racing)
};

// One left-button press in the current screen, tested at the last drawn cursor position.
MenuClick RunMenuClick();
// Plays the hover sound once for each button the cursor has entered; nothing in a race.
void RunMenuHover();
// The screen a race leaves for: the garage after a career race; the main menu after a fast race, with
// car 0, competition 0 and race 1 selected again. The race's career flags are cleared.
void ReturnFromRace();
// Clears the hover latches and slides the buttons in again.
void ResetMenuAnimation();
