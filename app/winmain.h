// Program entry: start-up, the message loop with its hot keys, and shutdown.
#pragma once

#include "platform/win32.h"

constexpr int POST_TEXTURE_SIZE = 512;

extern bool gHotkeyLatch;  // C or F acted; cleared when no latch key is down
extern bool gShowFps;      // the frame-rate text is drawn
extern int gCameraMode;    // chase-camera mode 0 or 1
extern int gPostTextureWidth;
extern int gPostTextureHeight;

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
// Runs the loop until the quit message or the quit question; returns the last message's wParam.
int RunMainLoop(bool (*frame)());
// The Esc, C and F keys, tested in every idle pass.
void HandleHotKeys();
// Opens host + "stats/vellrun.html" in the browser; nothing for an empty host. Shutdown's last step.
void OpenStatisticsPage(const char* host);
