// The main loop and its hot keys, with a scripted message queue and a counting frame function.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/winmain.h"
#include "frontend/game_state.h"
#include "frontend/window_proc.h"
#include "platform/platform_hooks.h"
#include "race/race_state.h"

namespace {

int gFrames = 0;
int gQuitInFrame = -1;     // the frame that answers the quit question with Yes
int gQuitAfterSwaps = -1;  // the swap after which the window is closed
int gSwaps = 0;
size_t gDispatchedBeforeFirstFrame = 0;
std::vector<UINT> gDispatched;

bool CountingFrame() {
    if (++gFrames == 1) gDispatchedBeforeFirstFrame = gDispatched.size();
    if (gFrames == gQuitInFrame) gQuitRequested = true;
    return true;
}

void CountSwaps(const char* call) {
    if (std::string(call) != "SwapBuffers") return;
    // The quit message goes through the queue like a real one, so the loop can end with code 0
    // after this many presents. A value of -1 never matches, because the count starts at 0 and
    // rises.
    if (++gSwaps == gQuitAfterSwaps) PostQuitMessage(0);
}

// Records messages in the order of their dispatch and acts on none of them, so the posted keys and
// moves change no game state.
LRESULT RecordingProc(HWND, UINT message, WPARAM, LPARAM) {
    gDispatched.push_back(message);
    return 0;
}

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlatformMessages();
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = "LoopTest";
        ASSERT_TRUE(RegisterClassA(&windowClass));
        window = CreateWindowExA(0, "LoopTest", "", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        gDispatched.clear();
        gFrames = gSwaps = 0;
        gQuitInFrame = gQuitAfterSwaps = -1;
        gQuitRequested = false;
        gWindowActive = true;
        gGameState = STATE_MAIN_MENU;
        std::memset(gKeys, 0, sizeof gKeys);
        // Installed after the counters are zeroed; the old trace is kept because TearDown has to
        // hand it back.
        oldTrace = SetPlatformTrace(CountSwaps);
    }
    void TearDown() override {
        SetPlatformTrace(oldTrace);
        DestroyWindow(window);
        // A window class can be unregistered only after its last window is gone, so this follows
        // DestroyWindow.
        UnregisterClassA("LoopTest", nullptr);
        ResetPlatformMessages();
        gQuitRequested = false;
        gWindowActive = true;
    }
    HWND window = nullptr;
    PlatformTrace oldTrace = nullptr;
};

TEST_F(MainLoopTest, WaitingMessagesAreHandledBeforeTheFrame) {
    PostMessageA(window, WM_MOUSEMOVE, 0, 0);
    PostMessageA(window, WM_KEYDOWN, 'A', 0);
    PostMessageA(window, WM_KEYUP, 'A', 0);
    // Nothing else in this test ends the loop: the first present posts the quit message, so one
    // frame runs after the three waiting messages.
    gQuitAfterSwaps = 1;
    EXPECT_EQ(RunMainLoop(CountingFrame), 0);
    EXPECT_EQ(gDispatchedBeforeFirstFrame, 3u);
    EXPECT_EQ(gFrames, 1);
}

TEST_F(MainLoopTest, QuitMessageEndsTheLoopWithItsCode) {
    // Already waiting when the loop starts, so it is found before a frame is run and its 42
    // becomes the return value.
    PostQuitMessage(42);
    EXPECT_EQ(RunMainLoop(CountingFrame), 42);
    EXPECT_EQ(gFrames, 0);
}

TEST_F(MainLoopTest, InactiveWindowPresentsWithoutRendering) {
    gWindowActive = false;
    // With no frame run, presents are the only count that moves, so the end is tied to the fifth
    // swap.
    gQuitAfterSwaps = 5;
    EXPECT_EQ(RunMainLoop(CountingFrame), 0);
    EXPECT_EQ(gFrames, 0);
    EXPECT_EQ(gSwaps, 5);
}

TEST_F(MainLoopTest, QuitQuestionRendersTheLastFrameWithoutPresentingIt) {
    PostMessageA(window, WM_MOUSEMOVE, 9, 0);  // the last message taken carries a non-zero wParam
    // Frames 1 and 2 are presented; frame 3 sets gQuitRequested and the loop leaves before its
    // swap, hence 3 frames but 2 swaps. The result is 0 and not the 9 from the last message.
    gQuitInFrame = 3;
    EXPECT_EQ(RunMainLoop(CountingFrame), 0);
    EXPECT_EQ(gFrames, 3);
    EXPECT_EQ(gSwaps, 2);
}

struct HotKeyRow {
    const char* name;
    GameState state;
    bool starting, finished;
    std::vector<unsigned char> held;
    // The latch stops a held key from acting again. C and F set it when they act, and it clears in
    // a call that finds no latch key held, such as with only the up arrow down. Esc acts without
    // setting it.
    bool latchBefore;
    GameState stateAfter;
    int cameraAfter;  // from 0
    bool fpsToggled;
    bool latchAfter;
};

TEST(HotKeysTest, Table) {
    const HotKeyRow rows[] = {
        {"Esc while driving pauses", STATE_RACE, false, false, {VK_ESCAPE}, false, STATE_PAUSE, 0, false, false},
        {"Esc in the countdown does nothing", STATE_RACE, true, false, {VK_ESCAPE}, false, STATE_RACE, 0, false, false},
        {"Esc after the finish does nothing", STATE_RACE, false, true, {VK_ESCAPE}, false, STATE_RACE, 0, false, false},
        {"Esc in a menu does nothing", STATE_MAIN_MENU, false, false, {VK_ESCAPE}, false, STATE_MAIN_MENU, 0, false, false},
        {"C in a race switches the camera", STATE_RACE, false, false, {'C'}, false, STATE_RACE, 1, false, true},
        {"C held switches once", STATE_RACE, false, false, {'C'}, true, STATE_RACE, 0, false, true},
        {"C in a menu does nothing", STATE_GARAGE, false, false, {'C'}, false, STATE_GARAGE, 0, false, false},
        {"F toggles in a menu", STATE_OPTIONS, false, false, {'F'}, false, STATE_OPTIONS, 0, true, true},
        {"F toggles in a race", STATE_RACE, false, false, {'F'}, false, STATE_RACE, 0, true, true},
        {"C and F together switch the camera only", STATE_RACE, false, false, {'C', 'F'}, false, STATE_RACE, 1, false, true},
        {"Space held keeps the latch", STATE_RACE, false, false, {VK_SPACE, 'C', 'F'}, true, STATE_RACE, 0, false, true},
        {"no latch key down re-arms", STATE_RACE, false, false, {VK_UP}, true, STATE_RACE, 0, false, false},
    };
    // HandleHotKeys takes no arguments and works on globals, so each row sets the ones it depends
    // on or checks, and the rows can stand in any order.
    for (const HotKeyRow& row : rows) {
        std::memset(gKeys, 0, sizeof gKeys);
        for (unsigned char key : row.held) gKeys[key] = 1;
        gGameState = row.state;
        gRaceStarting = row.starting;
        gRaceFinished = row.finished;
        gHotkeyLatch = row.latchBefore;
        gCameraMode = 0;
        gShowFps = false;
        HandleHotKeys();
        EXPECT_EQ(gGameState, row.stateAfter) << row.name;
        EXPECT_EQ(gCameraMode, row.cameraAfter) << row.name;
        EXPECT_EQ(gShowFps, row.fpsToggled) << row.name;
        EXPECT_EQ(gHotkeyLatch, row.latchAfter) << row.name;
    }
    // The camera alternates between its two modes, once per press.
    std::memset(gKeys, 0, sizeof gKeys);
    gGameState = STATE_RACE;
    gRaceStarting = gRaceFinished = false;
    gHotkeyLatch = false;
    gCameraMode = 0;
    for (int press = 0; press < 3; ++press) {
        gKeys['C'] = 1;
        HandleHotKeys();
        // The second call sees C still down and must do nothing; the call after the release
        // re-arms the latch. Three presses therefore take the camera 0 -> 1 -> 0 -> 1, while a
        // switch on each held call would make six and end at 0.
        HandleHotKeys();
        gKeys['C'] = 0;
        HandleHotKeys();
    }
    EXPECT_EQ(gCameraMode, 1);
    std::memset(gKeys, 0, sizeof gKeys);
    gGameState = STATE_MAIN_MENU;
}

}  // namespace
