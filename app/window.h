// The game window, its OpenGL context, the display mode and the view for the current screen.
#pragma once

#include "platform/win32.h"

extern HINSTANCE gInstance;
extern HWND gWindow;
extern HDC gDeviceContext;       // target of SwapBuffers
extern HGLRC gRenderContext;
extern bool gFullscreen;         // cleared when the player chose windowed mode
extern PIXELFORMATDESCRIPTOR gPixelFormat;
extern int gStartupWidth;        // the display mode set at start-up, set again on activation
extern int gStartupHeight;
extern int gStartupColorBits;

// Creates the window and context and runs InitRenderer; false after a failure was shown.
bool CreateRenderWindow(const char* title, int width, int height, int colourBits, bool fullscreen);
// Restores the desktop and releases context, window and class, reporting each failed release.
void DestroyRenderWindow();
// The race view widens with the player's speed, up to just short of a half turn, where the
// projection would break down.
constexpr double RACE_FIELD_OF_VIEW = 80.0;           // degrees, vertical, at a standstill
constexpr double RACE_FIELD_OF_VIEW_PER_SPEED = 0.5;  // degrees per unit of speed
constexpr double RACE_FIELD_OF_VIEW_MAX = 179.0;
constexpr double MENU_FIELD_OF_VIEW = 35.0;

// The race's vertical field of view in degrees at a speed of the player's car.
double RaceFieldOfView(float playerSpeed);
// Viewport and projection for the current screen; leaves the modelview matrix the identity.
void ResizeView(int width, int height);
