// The window procedure: key states, activation and the display mode, closing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/window.h"
#include "audio/music.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/window_proc.h"
#include "platform/platform_hooks.h"

namespace {

std::vector<std::string> gCalls;
// Leaves out the default processing, which messages can reach at any time and which would upset
// the exact list compared in the full-screen test. The std::string makes == compare text and not
// pointers.
void RecordCall(const char* call) {
    if (std::string(call) != "DefWindowProcA") gCalls.push_back(call);
}
int gDefaultCalls = 0;
// The opposite filter to RecordCall: it counts the default processing alone, for the
// system-command test.
void CountDefault(const char* call) {
    if (std::string(call) == "DefWindowProcA") ++gDefaultCalls;
}

// The window procedure works on globals, so the keys, activation and mode are reset on both sides
// of a test. The game state, screen size, music switches and mouse buttons are not covered; a test
// that changes those puts them back itself.
class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlatformMessages();
        std::memset(gKeys, 0, sizeof gKeys);
        gWindowActive = true;
        gFullscreen = false;
        gCalls.clear();
        oldTrace = SetPlatformTrace(RecordCall);
    }
    void TearDown() override {
        // The trace goes back first, so the clean-up calls below are not recorded.
        SetPlatformTrace(oldTrace);
        // A null mode returns to the desktop's own, in case a full-screen test left the game's
        // mode set.
        ChangeDisplaySettingsA(nullptr, 0);
        ResetPlatformMessages();
        gFullscreen = false;
        gWindowActive = true;
        std::memset(gKeys, 0, sizeof gKeys);
    }
    PlatformTrace oldTrace = nullptr;
};

TEST_F(WindowProcTest, KeyMessages) {
    struct Row {
        UINT message;
        WPARAM key;
        int index;
        unsigned char expected;
    };
    // The rows run in order on one key table without a reset between them, so the third row clears
    // what the first two set. The last two would hit real entries if cut to a byte: 256 becomes 0
    // and 0x10041 becomes 0x41, the 'A' released earlier, so both must still read 0.
    const Row rows[] = {
        {WM_KEYDOWN, 'A', 'A', 1},
        {WM_KEYDOWN, 'A', 'A', 1},  // auto-repeat writes 1 again
        {WM_KEYUP, 'A', 'A', 0},
        {WM_KEYDOWN, VK_LEFT, VK_LEFT, 1},
        {WM_SYSKEYDOWN, 'B', 'B', 0},  // Alt combinations are not recorded
        {WM_KEYDOWN, 255, 255, 1},
        {WM_KEYDOWN, 256, 0, 0},  // past the table: ignored
        {WM_KEYDOWN, 0x10041, 0x41, 0},
    };
    for (const Row& row : rows) {
        MainWindowProc(nullptr, row.message, row.key, 0);
        EXPECT_EQ(gKeys[row.index], row.expected) << row.message << " " << row.key;
    }
}

TEST_F(WindowProcTest, ActivationVariants) {
    struct Row {
        WPARAM wParam;
        bool active;
    };
    // The low word of wParam says how the window was activated and the high word is nonzero when
    // it is minimised, which wins over the activation.
    const Row rows[] = {
        {MAKEWPARAM(WA_ACTIVE, 0), true},
        {MAKEWPARAM(WA_INACTIVE, 0), false},
        {MAKEWPARAM(WA_CLICKACTIVE, 0), true},
        {MAKEWPARAM(WA_ACTIVE, 1), false},  // activated while minimised
    };
    for (GameState state : {STATE_RACE, STATE_PAUSE, STATE_MAIN_MENU}) {
        for (const Row& row : rows) {
            gGameState = state;
            // Starts from the opposite value, so the expected one can come only from the message.
            gWindowActive = !row.active;
            EXPECT_EQ(MainWindowProc(nullptr, WM_ACTIVATE, row.wParam, 0), 0);
            EXPECT_EQ(gWindowActive, row.active);
        }
    }
    gGameState = STATE_MAIN_MENU;
}

TEST_F(WindowProcTest, KeysHeldWhenTheWindowLosesFocusAreReleased) {
    MainWindowProc(nullptr, WM_KEYDOWN, VK_UP, 0);
    MainWindowProc(nullptr, WM_KEYDOWN, VK_SPACE, 0);
    // The key-up messages go to another window once the focus is lost, so without this clearing
    // the keys would stay down in the table on return.
    MainWindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_EQ(gKeys[VK_UP], 0);
    EXPECT_EQ(gKeys[VK_SPACE], 0);
}

TEST_F(WindowProcTest, WindowedModeLeavesTheDisplayAlone) {
    gFullscreen = false;
    MainWindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    MainWindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    // Only the display calls are forbidden; other platform calls may appear in the trace.
    for (const std::string& call : gCalls) EXPECT_EQ(call.find("ChangeDisplaySettings"), std::string::npos) << call;
}

TEST_F(WindowProcTest, FullScreenSetsTheStartUpModeAgain) {
    // The options screen edited the settings; the mode set again is still the start-up one (the screen's size).
    gFullscreen = true;
    // The start-up size and the current settings differ on purpose, to tell which of them the
    // procedure uses when it sets the mode.
    gStartupWidth = 800;
    gStartupHeight = 600;
    gStartupColorBits = 32;
    gScreenWidth = 1024;
    gScreenHeight = 768;
    MainWindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_FALSE(PlatformDisplayModeIsGameMode());
    MainWindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    EXPECT_TRUE(PlatformDisplayModeIsGameMode());
    // Losing the focus makes the first call, which gives the desktop its mode back; regaining it
    // makes the other two, the mode first and then the window's place.
    std::vector<std::string> expected = {"ChangeDisplaySettingsA(NULL)", "ChangeDisplaySettingsA", "SetWindowPos"};
    EXPECT_EQ(gCalls, expected);
    gScreenWidth = 800;
    gScreenHeight = 600;
}

TEST_F(WindowProcTest, MusicFollowsActivationByStateSwitchAndLoading) {
    struct Row {
        const char* name;
        WPARAM wParam;
        GameState state;
        bool musicOn, loading;
        bool fadeRestarted, restartPending;
    };
    const WPARAM ACTIVE = MAKEWPARAM(WA_ACTIVE, 0), INACTIVE = MAKEWPARAM(WA_INACTIVE, 0);
    // Music off blocks both directions, but loading blocks only the return: leaving must silence
    // the music even then. A race restarts the fade alone, while the other states also mark the
    // menu music as pending.
    const Row rows[] = {
        {"back in a race restarts the race music", ACTIVE, STATE_RACE, true, false, true, false},
        {"back in the pause menu asks for the menu music", ACTIVE, STATE_PAUSE, true, false, true, true},
        {"back in a menu asks for the menu music", ACTIVE, STATE_MAIN_MENU, true, false, true, true},
        {"back while loading starts nothing", ACTIVE, STATE_MAIN_MENU, true, true, false, false},
        {"back with music off starts nothing", ACTIVE, STATE_RACE, false, false, false, false},
        {"away from a race silences the race music", INACTIVE, STATE_RACE, true, false, true, false},
        {"away from a menu asks for the menu music later", INACTIVE, STATE_GARAGE, true, false, true, true},
        {"away while loading still silences", INACTIVE, STATE_MAIN_MENU, true, true, true, true},
        {"away with music off changes nothing", INACTIVE, STATE_MAIN_MENU, false, false, false, false},
    };
    const bool savedMusic = gMusicOn, savedLoading = gLoadingPhase;
    for (const Row& row : rows) {
        gGameState = row.state;
        gMusicOn = row.musicOn;
        gLoadingPhase = row.loading;
        // A marker value that must differ from MUSIC_FADE_START, so equality after the message
        // means that the fade was restarted. The pending flag is cleared for the same reason,
        // since the rows share both globals.
        gMusicFade = 0.5f;
        gMenuMusicRestartPending = false;
        MainWindowProc(nullptr, WM_ACTIVATE, row.wParam, 0);
        EXPECT_EQ(gMusicFade == MUSIC_FADE_START, row.fadeRestarted) << row.name;
        EXPECT_EQ(gMenuMusicRestartPending, row.restartPending) << row.name;
    }
    gMusicOn = savedMusic;
    gLoadingPhase = savedLoading;
    gGameState = STATE_MAIN_MENU;
}

TEST_F(WindowProcTest, CloseBecomesTheQuitMessage) {
    EXPECT_EQ(MainWindowProc(nullptr, WM_CLOSE, 0, 0), 0);
    MSG msg;
    // PM_REMOVE takes the message out of the queue. The exit code travels in its wParam, hence the
    // check for 0.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
}

// The screen saver and monitor power-off never reach the default processing; other commands do.
TEST_F(WindowProcTest, ScreenSaverAndMonitorPowerAreRefused) {
    constexpr WPARAM SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_CLOSE = 0xF060;
    struct Row {
        WPARAM command;
        int defaultCalls;
    };
    const Row rows[] = {{SC_SCREENSAVE, 0}, {SC_MONITORPOWER, 0}, {SC_MOVE, 1}, {SC_MINIMIZE, 1}, {SC_CLOSE, 1}};
    // Takes the place of RecordCall for the rest of this test. TearDown puts back the trace from
    // before SetUp, so nothing has to be undone here.
    SetPlatformTrace(CountDefault);
    for (GameState state : {STATE_RACE, STATE_MAIN_MENU}) {
        gGameState = state;
        for (const Row& row : rows) {
            gDefaultCalls = 0;
            // The result is 0 whether the command is refused or passed on, so only the count of
            // default calls tells the two apart.
            EXPECT_EQ(MainWindowProc(nullptr, WM_SYSCOMMAND, row.command, 0), 0);
            EXPECT_EQ(gDefaultCalls, row.defaultCalls) << std::hex << row.command;
        }
    }
    gGameState = STATE_MAIN_MENU;
}

// The mouse buttons are kept only in a race; the messages are consumed in every state.
TEST_F(WindowProcTest, MouseButtonsAreKeptOnlyInARace) {
    struct Row {
        GameState state;
        UINT message;
        bool leftBefore, rightBefore;
        bool leftAfter, rightAfter;
    };
    // The release rows start with both buttons down, which shows that the other button is left
    // alone. Outside a race the flags keep their old value in both directions: a release in the
    // main menu leaves a held button marked as down.
    const Row rows[] = {
        {STATE_RACE, WM_LBUTTONDOWN, false, false, true, false},
        {STATE_RACE, WM_LBUTTONUP, true, true, false, true},
        {STATE_RACE, WM_RBUTTONDOWN, false, false, false, true},
        {STATE_RACE, WM_RBUTTONUP, true, true, true, false},
        {STATE_PAUSE, WM_LBUTTONDOWN, false, false, false, false},
        {STATE_MAIN_MENU, WM_LBUTTONUP, true, true, true, true},
        {STATE_GARAGE, WM_RBUTTONDOWN, false, false, false, false},
        {STATE_OPTIONS, WM_RBUTTONUP, true, true, true, true},
    };
    for (const Row& row : rows) {
        gGameState = row.state;
        gLeftButtonDown = row.leftBefore;
        gRightButtonDown = row.rightBefore;
        EXPECT_EQ(MainWindowProc(nullptr, row.message, 0, MAKELPARAM(10, 10)), 0);
        EXPECT_EQ(gLeftButtonDown, row.leftAfter) << row.state << " " << row.message;
        EXPECT_EQ(gRightButtonDown, row.rightAfter) << row.state << " " << row.message;
    }
    gLeftButtonDown = gRightButtonDown = false;
    gGameState = STATE_MAIN_MENU;
}

}  // namespace
