// Real key presses reach the game: F shows and hides the frame rate after loading.
#include <gtest/gtest.h>

#include <algorithm>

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

TEST(HotKeysEndToEnd, FTogglesTheFrameRateText) {
    GameProcess game("hotkeys");
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=null"}));
    ASSERT_TRUE(game.WaitForWindow(60.0));
    ASSERT_TRUE(WaitUntilLoaded(120.0));
    ASSERT_TRUE(WaitForFrameRate(game, false, 30.0));

    ASSERT_TRUE(game.HoldKey("f"));
    EXPECT_TRUE(WaitForFrameRate(game, true, 30.0)) << "F did not show the frame rate";
    ASSERT_TRUE(game.HoldKey("f"));
    EXPECT_TRUE(WaitForFrameRate(game, false, 30.0)) << "F again did not hide it";

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(60.0), 0);
}

}  // namespace
