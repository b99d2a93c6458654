// The real game under Xvfb: it opens its window, ends cleanly on SIGTERM, and needs an audio device.
#include <gtest/gtest.h>

#include <vector>

#include "tests/e2e/game_process.h"
#include "tests/test_support.h"

namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;

// Settings with sound stored as 7, which the game writes back as 1.
const std::vector<unsigned char> SETTINGS = {1, 0, 0, 0, 32, 0, 0, 0, 24, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0};

TEST(GameEndToEnd, OpensItsWindowAndEndsCleanlyOnSigterm) {
    GameProcess game("sigterm");
    WriteBytes(game.Dir() / "base" / "menu.inf", SETTINGS);
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=null"}));
    ASSERT_TRUE(game.WaitForWindow(60.0)) << "no window appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(60.0), 0);

    std::vector<unsigned char> expected = SETTINGS;
    expected[12] = 1;
    EXPECT_EQ(ReadBytes(game.Dir() / "base" / "menu.inf"), expected);
    // A new career was created in memory and written: cars 0..2 owned, 250 money.
    std::vector<unsigned char> career = ReadBytes(game.Dir() / "base" / "career.inf");
    ASSERT_EQ(career.size(), 492u);
    EXPECT_EQ(career[0], 1);
    EXPECT_EQ(career[8], 1);
    EXPECT_EQ(career[12], 0);
    EXPECT_EQ(career[488], 250);
}

TEST(GameEndToEnd, WithoutAnAudioDeviceEndsBeforeAnyWindow) {
    GameProcess game("noaudio");
    WriteBytes(game.Dir() / "base" / "menu.inf", SETTINGS);
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=no-such-backend"}));
    EXPECT_EQ(game.Wait(60.0), 255);
    EXPECT_EQ(ReadBytes(game.Dir() / "base" / "menu.inf"), SETTINGS);
    EXPECT_FALSE(std::filesystem::exists(game.Dir() / "base" / "career.inf"));
}

}  // namespace
