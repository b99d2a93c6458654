// Program entry: start-up, the message loop with its hot keys, and shutdown.
#include "app/winmain.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <string>

#include "app/frame.h"
#include "app/window.h"
#include "audio/music_rule.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/window_proc.h"
#include "race/race_state.h"

// Starts the program, runs it and shuts it down. WinMain opens the audio device before the window,
// hands RunFrame to RunMainLoop, then releases sounds, device and window and saves settings and
// career. The loop handles waiting messages first and uses idle passes to draw a frame and test
// the hot keys, which share one latch so that a held key acts once.
bool gHotkeyLatch = false;
bool gShowFps = false;
int gCameraMode = 0;
int gPostTextureWidth = 0;
int gPostTextureHeight = 0;

namespace {

// The keys that hold the hot-key latch while any of them is down.
constexpr unsigned KEY_CAMERA = 'C';
constexpr unsigned KEY_FRAME_RATE = 'F';
// Keys without an action here count too: while R is held, for example, a latch set by C stays set
// and F does nothing.
constexpr unsigned char LATCH_KEYS[] = {VK_SPACE, 'Y', 'R', 'F', 'L', 'K', 'C', 'X', 'Z', 'O', 'P', 'I', 'U'};

constexpr const char* STATS_HOST = VELLRUN_STATS_HOST;
constexpr const char* STATS_PAGE = "stats/vellrun.html";

// OpenAL Soft has no device by the old Windows name; the system's default device stands in for it.
ALCdevice* OpenAudioDevice() {
    ALCdevice* device = alcOpenDevice("DirectSound3D");
    if (!device) device = alcOpenDevice(nullptr);
    return device;
}

// The sounds, the menu music and the device, in that order: at the end of every run that opened the
// device, or OpenAL reports the device left open at exit.
void CloseAudio() {
    ReleaseSoundEffects();
    ReleaseMenuMusic();
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
}

}  // namespace

void OpenStatisticsPage(const char* host) {
    if (!host || !host[0]) return;
    // Joined without a separator, so the host must end with its own slash.
    std::string address = std::string(host) + STATS_PAGE;
    ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void HandleHotKeys() {
    // Escape needs no latch: the change to STATE_PAUSE makes this test false while the key is
    // still down.
    if (gKeys[VK_ESCAPE] && gGameState == STATE_RACE && !gRaceStarting && !gRaceFinished) {
        PauseRaceMusic();
        gGameState = STATE_PAUSE;
    }
    if (gKeys[KEY_CAMERA] && !gHotkeyLatch && gGameState == STATE_RACE) {
        gHotkeyLatch = true;
        gCameraMode = gCameraMode + 1 > 1 ? 0 : gCameraMode + 1;
    }
    if (gKeys[KEY_FRAME_RATE] && !gHotkeyLatch) {
        gShowFps = !gShowFps;
        gHotkeyLatch = true;
    }
    bool anyLatchKey = false;
    for (unsigned char key : LATCH_KEYS) anyLatchKey = anyLatchKey || gKeys[key];
    if (!anyLatchKey) gHotkeyLatch = false;
}

int RunMainLoop(bool (*frame)()) {
    MSG msg = {};
    bool done = false;
    bool quitQuestion = false;
    while (!done) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                done = true;
            } else {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            continue;
        }
        // An inactive window draws no new frame, yet quit requests and hot keys are still handled.
        // The quit flag is read after the frame, so a request made during it ends the loop without
        // another swap.
        if ((gWindowActive && !frame()) || gQuitRequested) {
            done = true;
            quitQuestion = gQuitRequested;
        } else {
            SwapBuffers(gDeviceContext);
        }
        HandleHotKeys();
    }
    return quitQuestion ? 0 : static_cast<int>(msg.wParam);
}

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    LoadSettings();
    gPostTextureWidth = POST_TEXTURE_SIZE;
    gPostTextureHeight = POST_TEXTURE_SIZE;
    LoadCareer();

    ALCdevice* device = OpenAudioDevice();
    if (!device) std::exit(-1);
    ALCcontext* context = alcCreateContext(device, nullptr);
    alcMakeContextCurrent(context);
    alGetError();

    LoadSoundEffects();
    OpenMenuMusic();  // started at the end of the loading phase
    alDistanceModel(AL_INVERSE_DISTANCE);

    // No window (or no windowed mode for the player): nothing is saved, but the audio is closed.
    if (!CreateRenderWindow("Vellrun", gScreenWidth, gScreenHeight, gColorBits, gFullscreen)) {
        CloseAudio();
        return 1;
    }

    int result = RunMainLoop(RunFrame);

    CloseAudio();
    SaveSettings();
    SaveCareer();
    DestroyRenderWindow();
    OpenStatisticsPage(STATS_HOST);
    return result;
}
