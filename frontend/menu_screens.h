// The menu screens: every screen but the race drawn over the garage scene, with its buttons, texts and
// bars, and the menus' own cursor.
#pragma once

constexpr float MENU_CLOCK_START = 40.0f;
constexpr float MENU_CLOCK_RATE = 0.2f;  // per unit of the frame step: 20 per second

// 40 after renderer start-up, + 0.2 x the frame step in every menu frame: drives the button and
// text pulses and the swing of the garage view.
extern float gMenuClock;

// One menu frame of the current screen: the slide-in and the clock move on, the garage scene is drawn
// as the backdrop, then the screen and the cursor over it; the cursor read here is what the next
// clicks test.
void DrawMenu();

// Text colour of a competition on the choice of race: 1 red while locked, 2 green when its three races
// all hold a top-three place, else 0 white.
int CompetitionColour(int competition);
// Text colour of race 1..3 of the selected competition: 2 green when it holds a top-three place, else 0.
int RaceLineColour(int race);
