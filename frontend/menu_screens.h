// The menu screens: their clock so far; the screens themselves come with the menus.
#pragma once

constexpr float MENU_CLOCK_START = 40.0f;

// 40 after renderer start-up, + 0.2 x the frame step in every menu frame: drives the button and
// text pulses and the swing of the garage view.
extern float gMenuClock;
