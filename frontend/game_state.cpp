// The current screen and the race choice.
#include "frontend/game_state.h"

GameState gGameState = STATE_MAIN_MENU;
int gSelectedCar = 0;
int gSelectedCompetition = 0;
int gSelectedRace = 1;
int gFastRaceTrack = 1;
bool gCareerRace = false;
bool gCareerScoringPending = false;
bool gQuitRequested = false;
