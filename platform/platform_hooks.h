// Points where tests replace what the platform layer would otherwise ask of the desktop:
// message boxes, the clock, GL entry-point lookup and failures of window-system calls.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// Shows a message box and returns the button pressed (IDOK, IDYES, IDNO).
typedef int (*MessageBoxHandler)(const char* text, const char* caption, UINT type);
// Monotonic nanoseconds from an arbitrary origin.
typedef uint64_t (*ClockSource)();
// Looks up an OpenGL entry point by name; null when it is missing.
typedef void* (*GlProcLookup)(const char* name);
// Opens an address in the desktop's browser.
typedef void (*UrlOpener)(const char* address);
// Receives the name of each traced call as it is made, for tests that check order: the window-system
// calls, DefWindowProcA, ShowCursor, message boxes and ShellExecuteA by name, and the game's data files
// as "OpenGameFile <path> <mode>" and "SafeFileWriter::Commit <path>" (a file replaced).
typedef void (*PlatformTrace)(const char* call);

// The pointer's place on the screen; a test pins it so that a pointer moved by another program
// sharing the display cannot show in its pictures.
typedef POINT (*CursorSource)();

// Each returns the handler it replaced; null restores the real one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
ClockSource SetClockSource(ClockSource source);
GlProcLookup SetGlProcLookup(GlProcLookup lookup);
UrlOpener SetUrlOpener(UrlOpener opener);
PlatformTrace SetPlatformTrace(PlatformTrace trace);
CursorSource SetCursorSource(CursorSource source);

// Window-system calls that tests can make fail.
struct PlatformFaults {
    bool registerClass;
    bool createWindow;
    bool getDC;
    bool choosePixelFormat;
    bool setPixelFormat;
    bool createContext;
    bool makeCurrent;
    bool displayMode;  // every full-screen mode is refused
    bool releaseCurrent;
    bool deleteContext;
    bool releaseDC;
    bool destroyWindow;
    bool unregisterClass;
};
extern PlatformFaults gPlatformFaults;  // all false in normal runs

extern int gPlatformSwapCount;  // presented frames, counted for tests

// Drops every queued message and forgets the window's active state.
void ResetPlatformMessages();
// True while the game's full-screen mode is set (not the desktop mode).
bool PlatformDisplayModeIsGameMode();
