// Resident and peak memory of the game through a race, as the game meets it: the 800x600 window
// with its renderer, the loading frame, menu frames, a race start, race frames and the end.
//   ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 800x600x24" build/bench/vellrun_race_memory [track]
// The track with the most drawn triangles is the default; "plain" measures a bare 800x600 GL
// window instead, the floor under everything the game adds. Prints VmRSS and VmHWM after each
// stage, and what the C library's heap holds.
#include <AL/al.h>
#include <AL/alc.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/frame.h"
#include "app/window.h"
#include "audio/music_rule.h"
#include "audio/sound_effect.h"
#include "bench/largest_track.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "race/race_start.h"
#include "race/race_state.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

constexpr int RACE_FRAMES = 300;
constexpr int MENU_FRAMES = 30;

void Report(const char* stage) {
    const struct mallinfo2 heap = mallinfo2();
    std::printf("%-28s VmRSS %6.1f MB  VmHWM %6.1f MB  (heap in use %5.1f MB, mapped %5.1f MB)\n", stage,
                test_support::ProcessStatusKilobytes("VmRSS") / 1024.0,
                test_support::ProcessStatusKilobytes("VmHWM") / 1024.0, heap.uordblks / 1048576.0,
                heap.hblkhd / 1048576.0);
    std::fflush(stdout);
}

// No one answers a box here: it is printed, and the run says it failed.
bool gBoxShown = false;
int PrintBox(const char* text, const char* caption, UINT) {
    std::fprintf(stderr, "message box \"%s\": %s\n", caption ? caption : "", text ? text : "");
    gBoxShown = true;
    return IDOK;
}

// One pass of the main loop: the waiting messages, a frame, the swap.
void Frame() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    RunFrame();
    SwapBuffers(gDeviceContext);
}

// A window and context as the tests make them, a few frames of one triangle, nothing of the game.
int PlainWindow() {
    test_gl::Context context;
    if (!context.Create(800, 600)) return 1;
    for (int i = 0; i < MENU_FRAMES; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBegin(GL_TRIANGLES);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(1.0f, 0.0f);
        glVertex2f(0.0f, 1.0f);
        glEnd();
        glFinish();
    }
    Report("plain 800x600 GL window");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "plain") == 0) return PlainWindow();
    const int track = argc > 1 ? std::atoi(argv[1]) : LargestTrack();
    std::filesystem::current_path(std::filesystem::path(VELLRUN_BASE_DIR).parent_path());
    SetMessageBoxHandler(PrintBox);
    Report("start");

    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        std::fprintf(stderr, "no audio device (try ALSOFT_DRIVERS=null)\n");
        return 1;
    }
    ALCcontext* audio = alcCreateContext(device, nullptr);
    alcMakeContextCurrent(audio);
    LoadSoundEffects();
    OpenMenuMusic();
    alDistanceModel(AL_INVERSE_DISTANCE);
    gSoundOn = true;
    gMusicOn = true;
    gResolutionIndex = 1;
    gDepthBits = 24;
    Report("audio and sound effects");

    if (!CreateRenderWindow("Vellrun", 800, 600, 32, false)) return 1;
    Report("window and renderer");

    gLoadingProgress = LOADING_START_SECONDS + 1.0f;  // the next frame is the one that loads
    Frame();
    Report("loading frame");
    for (int i = 0; i < MENU_FRAMES; ++i) Frame();
    Report("menu frames");

    gGameState = STATE_RACE;
    gSelectedCar = 0;
    if (!StartRace(track)) return 1;
    std::printf("track %d\n", track);
    Report("race start");
    gRaceStarting = false;
    for (int i = 0; i < RACE_FRAMES; ++i) Frame();
    Report("race frames");

    gGameState = STATE_MAIN_MENU;
    EndRace();
    for (int i = 0; i < MENU_FRAMES; ++i) Frame();
    Report("race end, menu frames");

    ReleaseSoundEffects();
    ReleaseMenuMusic();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(audio);
    alcCloseDevice(device);
    DestroyRenderWindow();
    return gBoxShown ? 1 : 0;
}
