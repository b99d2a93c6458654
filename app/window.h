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
// Viewport and projection for the current screen; leaves the modelview matrix the identity.
void ResizeView(int width, int height);
