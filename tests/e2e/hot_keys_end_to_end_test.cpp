// Real key presses reach the game: F shows and hides the frame rate after loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/game_process.h"
#include "tests/e2e/screen_capture.h"

namespace {

// Light pixels where the frame-rate text is printed, at the top right of an 800x600 screen.
int FrameRatePixels(const ScreenImage& image) {
    int count = 0;
    for (int y = 70; y < 110; ++y)
        for (int x = 660; x < 790; ++x) {
            const unsigned char* p = image.At(x, y);
            if (std::min({p[0], p[1], p[2]}) > 160) ++count;
        }
    return count;
}

// Polls the screen until the frame-rate text is shown (or hidden), within the time given.
bool WaitForFrameRate(GameProcess& game, bool shown, double seconds) {
    return PollUntil(
        [&] {
            ScreenImage shot;
            return !game.Running() || (CaptureScreen(&shot) && (FrameRatePixels(shot) >= 30) == shown);
        },
        seconds) &&
           game.Running();
}

// Holds the key as a player does and waits for the text to be shown (or hidden); like a player who
// sees nothing happen, presses again. On a loaded machine one frame can outlast the hold, and a key
// that is down in no idle pass of the loop does not count: that is the game's rule.
bool PressUntilFrameRate(GameProcess& game, const std::string& key, bool shown) {
    for (int press = 0; press < 3; ++press) {
        if (!game.HoldKey(key)) return false;
        if (WaitForFrameRate(game, shown, 15.0)) return true;
    }
    return false;
}

TEST(HotKeysEndToEnd, FTogglesTheFrameRateText) {
    GameProcess game("hotkeys");
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=null"}));
    ASSERT_TRUE(game.WaitForWindow(60.0));
    ASSERT_TRUE(WaitUntilLoaded(120.0));
    ASSERT_TRUE(WaitForFrameRate(game, false, 30.0));

    EXPECT_TRUE(PressUntilFrameRate(game, "f", true)) << "F did not show the frame rate";
    EXPECT_TRUE(PressUntilFrameRate(game, "f", false)) << "F again did not hide it";

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(60.0), 0);
}

}  // namespace
