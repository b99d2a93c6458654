// The real game shows the title picture first, then the second picture with the loading notice.
#include <gtest/gtest.h>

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
    // The window shows before the renderer has loaded the pictures: wait for the first one.
    ScreenImage first;
    ASSERT_TRUE(WaitForScreen(
        [&first](const ScreenImage& shot) {
            first = shot;
            return MeanBrightness(shot) > 20.0;
        },
        60.0))
        << "the first loading picture never appeared";
    ASSERT_EQ(first.width, 800);
    EXPECT_LT(LoadingNoticePixels(first), 20) << "the notice shows on the first picture";

    EXPECT_TRUE(WaitForScreen([](const ScreenImage& shot) { return LoadingNoticePixels(shot) >= 100; }, 90.0))
        << "the second loading picture with its notice never appeared";
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(60.0), 0);
}

}  // namespace
