// The frame driver: frame timing, the loading phase, and the race and menu frames.
#pragma once

#include <cstdint>

class Ms3dModel;

struct FrameTimer {
    int64_t frequency;        // counts per second
    float secondsPerCount;
    uint32_t multimediaStart; // timeGetTime at start, without a performance counter
    bool performanceCounter;
    int64_t counterStart;
};

constexpr int FPS_GROUP_FRAMES = 10;
constexpr float FRAME_STEP_RATE = 0.1f;
constexpr float LOADING_TEXT_SECONDS = 7.0f;
constexpr float LOADING_START_SECONDS = 8.0f;
constexpr float RACE_UPDATE_MAX_STEP = 6.5f;
constexpr float MUSIC_RESTART_FPS = 15.0f;

extern float gFrameStep;        // this frame's time in hundredths of a second, smoothed
extern float gFrameClock;       // tenths of a second since the timer started
extern float gFrameClockPrev;
extern float gFrameClockDelta;
extern float gFramesPerSecond;  // average over the last group of ten frames
extern int gFpsFrameCount;
extern bool gLoadingPhase;      // the loading pictures are shown; the assets not yet loaded
extern float gLoadingProgress;  // seconds of the loading phase
extern FrameTimer gFrameTimer;
extern float gRaceLightPosition[4];
extern float gMenuLightPosition[4];
// Made at the end of the loading phase and kept for the whole run; null before.
extern Ms3dModel* gGarageModel;      // the garage behind the menus, with its material textures
extern Ms3dModel* gGarageLampModel;  // its triangles are the garage lamps

// Told each part of the race frame once it has been handed to OpenGL; null in the game, set by the
// benchmark that finds where a frame's time goes.
using FramePartObserver = void (*)(const char* part);
extern FramePartObserver gRaceFramePartObserver;

bool RunFrame();
void StartFrameTimer();
float FrameTimerMilliseconds();
double FrameTimerMillisecondsPrecise();

// ResizeView with the size of the display mode set at start-up, not the window's current client size.
void ResizeViewToDisplayMode();
// Moves the frame step toward a measured frame time (in hundredths of a second).
float SmoothFrameStep(float step, float measured);
// Restarts the frame driver's state as at program start (tests).
void ResetFrameDriver();
