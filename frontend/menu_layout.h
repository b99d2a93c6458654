// The 800x600 menu space: the boxes every screen's buttons are clicked and hovered in, and the cursor in it.
#pragma once

#include "platform/win32.h"

constexpr int MENU_WIDTH = 800;
constexpr int MENU_HEIGHT = 600;
constexpr int MENU_COLUMN_COUNT = 5;
constexpr int MENU_COLUMN_X[MENU_COLUMN_COUNT] = {10, 168, 326, 484, 642};  // left edge of each button
constexpr int MENU_BUTTON_WIDTH = 148;
constexpr int OPTION_ROW_COUNT = 5;  // resolution, colour depth, depth buffer, sound, music

// A box of the menu space, all four bounds inside it, y from the top.
struct MenuBox {
    int left, top, right, bottom;
};

// Column 1..5 of the bottom row; each box keeps a one-unit margin inside its button.
MenuBox BottomButtonBox(int column);
// Column 1..5 of the top row.
MenuBox TopButtonBox(int column);
// Row 1..5 of the options screen.
MenuBox OptionRowBox(int row);

// The cursor in the menu space as the last drawn menu frame read it: x from the left, y from the top.
extern int gMenuCursorX;
extern int gMenuCursorY;

bool CursorIn(const MenuBox& box);

// Menu units per window pixel at a resolution index: 1.25 at 640x480, 1.0 at 800x600, 0.78125 at 1024x768.
float MenuCursorScale(int resolutionIndex);
// A point of the window's client area in menu units, truncated toward zero.
POINT ClientToMenu(POINT client, int resolutionIndex);
// Reads the mouse into gMenuCursorX/gMenuCursorY. The pointer is taken relative to the game window's
// client area, so a window away from the screen's origin gives the same menu point as full screen.
void ReadMenuCursor();
