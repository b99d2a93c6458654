// The real game shows the title picture first, then the second picture with the loading notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/e2e/game_process.h"
#include "tests/e2e/screen_capture.h"

namespace {

double MeanBrightness(const ScreenImage& image) {
    double sum = 0.0;
    for (unsigned char c : image.rgb) sum += c;
    return image.rgb.empty() ? 0.0 : sum / image.rgb.size();
}

TEST(LoadingScreensEndToEnd, TitleFirstThenTheNotice) {
    GameProcess game("loading");
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=null"}));
    ASSERT_TRUE(game.WaitForWindow(60.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));

    ScreenImage first;
    ASSERT_TRUE(CaptureScreen(&first));
    ASSERT_EQ(first.width, 800);
    EXPECT_GT(MeanBrightness(first), 20.0) << "the first loading picture is not on screen";
    EXPECT_LT(LoadingNoticePixels(first), 20) << "the notice shows on the first picture";

    bool sawNotice = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!sawNotice && game.Running() && std::chrono::steady_clock::now() < end) {
        ScreenImage shot;
        if (CaptureScreen(&shot) && LoadingNoticePixels(shot) >= 100) sawNotice = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(sawNotice) << "the second loading picture with its notice never appeared";
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(60.0), 0);
}

}  // namespace
