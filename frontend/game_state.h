// The current screen, the race choice made in the menus and the quit question's answer.
#pragma once

enum GameState {
    STATE_RACE = 0,
    STATE_MAIN_MENU = 1,
    STATE_GARAGE = 2,
    STATE_PAUSE = 4,
    STATE_OPTIONS = 5,
    STATE_CAREER_MENU = 20,
    STATE_CHOICE_OF_RACE = 21,
    STATE_TUNING = 29,
    STATE_INFORMATION = 50,
    STATE_QUIT_CONFIRM = 90,
};

extern GameState gGameState;  // the screen shown; STATE_RACE while a race runs

// Written by the menus before StartRace, read by the race set-up.
extern int gSelectedCar;            // car model 0..17 the player drives
extern int gSelectedCompetition;    // career competition 0..4
extern int gSelectedRace;           // race 1..3 within the competition
extern int gFastRaceTrack;          // track of a fast race
extern bool gCareerRace;            // the race counts for the career
extern bool gCareerScoringPending;  // the results screen still has to score the race

extern bool gQuitRequested;  // "Yes" on the quit question: the main loop ends
