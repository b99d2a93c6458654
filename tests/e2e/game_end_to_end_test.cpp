// The real game under Xvfb: its window, the windowed-mode question, shutdown on SIGTERM with both files
// and the statistics page, and the end without an audio device.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/game_process.h"
#include "tests/e2e/screen_capture.h"
#include "tests/test_support.h"

namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;

// Settings: the resolution index given, 32-bit colour, 24-bit depth, sound stored as 7 (written back
// as 1), music off, sensitivity 5.
std::vector<unsigned char> Settings(unsigned char resolution) {
    return {resolution, 0, 0, 0, 32, 0, 0, 0, 24, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0};
}

// What shutdown asks the desktop to open: the statistics page, or nothing when the build has no host.
std::vector<std::string> StatisticsRequest() {
    const std::string host = VELLRUN_STATS_HOST;
    if (host.empty()) return {};
    return {host + "stats/vellrun.html"};
}

double MeanBrightness(const ScreenImage& image) {
    double sum = 0.0;
    for (unsigned char c : image.rgb) sum += c;
    return image.rgb.empty() ? 0.0 : sum / image.rgb.size();
}

// The geometry xdotool reports for a window: X, Y, WIDTH, HEIGHT.
std::map<std::string, int> Geometry(const std::string& window) {
    std::istringstream lines(CommandOutput("xdotool getwindowgeometry --shell " + window + " 2>/dev/null"));
    std::map<std::string, int> values;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
    return values;
}

TEST(GameEndToEnd, EndsCleanlyOnSigtermWithBothFilesAndTheStatisticsPage) {
    GameProcess game("sigterm");
    WriteBytes(game.Dir() / "base" / "menu.inf", Settings(1));
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=null"}));
    ASSERT_TRUE(game.WaitForWindow(60.0)) << "no window appeared";
    // In its frame loop once the first loading picture is on the screen.
    ASSERT_TRUE(WaitForScreen([](const ScreenImage& shot) { return MeanBrightness(shot) > 20.0; }, 60.0));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(60.0), 0);

    std::vector<unsigned char> expected = Settings(1);
    expected[12] = 1;
    EXPECT_EQ(ReadBytes(game.Dir() / "base" / "menu.inf"), expected);
    // A new career was created in memory and written: cars 0..2 owned, 250 money.
    std::vector<unsigned char> career = ReadBytes(game.Dir() / "base" / "career.inf");
    ASSERT_EQ(career.size(), 492u);
    EXPECT_EQ(career[0], 1);
    EXPECT_EQ(career[8], 1);
    EXPECT_EQ(career[12], 0);
    EXPECT_EQ(career[488], 250);
    EXPECT_EQ(game.WaitForOpenedAddresses(30.0), StatisticsRequest());
}

// 640x480 is no mode of the 800x600 screen: the game asks, and on Yes runs in a window at (0, 0).
TEST(GameEndToEnd, WindowedModeAnswerGivesAWindowAtTheTopLeft) {
    GameProcess game("windowed");
    WriteBytes(game.Dir() / "base" / "menu.inf", Settings(0));
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=null"}));
    std::string question;
    ASSERT_TRUE(PollUntil([&] { return !(question = WindowNamed("Zuda GL")).empty(); }, 60.0))
        << "the windowed-mode question never showed";
    ASSERT_TRUE(GameProcess::HoldKeyIn(question, "Return"));  // Yes is the Return key's button
    ASSERT_TRUE(game.WaitForWindow(60.0));
    std::map<std::string, int> geometry;
    EXPECT_TRUE(PollUntil(
        [&] {
            geometry = Geometry(game.Window());
            return geometry["WIDTH"] == 640 && geometry["HEIGHT"] == 480;
        },
        30.0));
    EXPECT_EQ(geometry["X"], 0);
    EXPECT_EQ(geometry["Y"], 0);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(60.0), 0);
    EXPECT_EQ(game.WaitForOpenedAddresses(30.0), StatisticsRequest());
}

// No to the question: "Program Will Now Close.", a failed start-up status, and nothing written or opened.
TEST(GameEndToEnd, RefusingWindowedModeEndsWithoutWritingOrOpeningAnything) {
    GameProcess game("refused");
    WriteBytes(game.Dir() / "base" / "menu.inf", Settings(0));
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=null"}));
    std::string box;
    ASSERT_TRUE(PollUntil([&] { return !(box = WindowNamed("Zuda GL")).empty(); }, 60.0));
    ASSERT_TRUE(GameProcess::HoldKeyIn(box, "Escape"));  // No is the Escape key's button
    ASSERT_TRUE(PollUntil([&] { return !(box = WindowNamed("ERROR")).empty(); }, 60.0))
        << "\"Program Will Now Close.\" never showed";
    ASSERT_TRUE(GameProcess::HoldKeyIn(box, "Return"));
    EXPECT_EQ(game.Wait(60.0), 1);
    EXPECT_EQ(ReadBytes(game.Dir() / "base" / "menu.inf"), Settings(0));
    EXPECT_FALSE(std::filesystem::exists(game.Dir() / "base" / "career.inf"));
    EXPECT_TRUE(game.OpenedAddresses().empty());
}

TEST(GameEndToEnd, WithoutAnAudioDeviceEndsBeforeAnyWindow) {
    GameProcess game("noaudio");
    WriteBytes(game.Dir() / "base" / "menu.inf", Settings(1));
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=no-such-backend"}));
    EXPECT_EQ(game.Wait(60.0), 255);
    EXPECT_EQ(ReadBytes(game.Dir() / "base" / "menu.inf"), Settings(1));
    EXPECT_FALSE(std::filesystem::exists(game.Dir() / "base" / "career.inf"));
    EXPECT_TRUE(game.OpenedAddresses().empty());
}

}  // namespace
