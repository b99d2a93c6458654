// The window procedure: key states, activation, size changes, closing, and the menus' clicks and hover.
#pragma once

#include "platform/win32.h"

extern unsigned char gKeys[256];  // 1 while the virtual key is down
extern bool gWindowActive;        // RunFrame runs only while set
extern bool gLeftButtonDown;      // mouse buttons, tracked in a race
extern bool gRightButtonDown;

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
