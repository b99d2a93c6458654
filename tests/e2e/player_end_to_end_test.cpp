// A player's session with the real game under Xvfb: the mouse works the menus, a career race and a
// fast race are started, driven and paused, a tuning package is bought, an option changed, and the
// game is quit; every screen is looked at, kept as a picture, and
// both files are checked afterwards. Once full screen, once in a window moved away from the screen's
// origin, where the clicks must still land on their buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/game_process.h"
#include "tests/e2e/screen_capture.h"
#include "tests/test_support.h"
#include "tools/formats/bmp_writer.h"

namespace {

namespace fs = std::filesystem;

// Where the menu space lies on the screen: the window's origin and its size's share of 800x600.
struct View {
    int originX = 0, originY = 0;
    float scale = 1.0f;
    int ScreenX(float menuX) const { return originX + static_cast<int>(menuX * scale); }
    int ScreenY(float menuY) const { return originY + static_cast<int>(menuY * scale); }
};

// A rectangle of the menu space, y from the top, as the click boxes measure it.
struct Region {
    int x0, y0, x1, y1;
};

using PixelTest = bool (*)(const unsigned char*);
bool Text(const unsigned char* p) { return std::min({p[0], p[1], p[2]}) > 165; }                  // white letters
bool Red(const unsigned char* p) { return p[0] > 160 && p[1] < 70 && p[2] < 70; }                 // locked lines
bool Orange(const unsigned char* p) { return p[0] > 200 && p[1] > 60 && p[1] < 215 && p[2] < 130; }  // logo, pointer

int Count(const ScreenImage& shot, const View& view, Region r, PixelTest test) {
    int count = 0;
    for (int y = view.ScreenY(r.y0); y < view.ScreenY(r.y1); ++y)
        for (int x = view.ScreenX(r.x0); x < view.ScreenX(r.x1); ++x)
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height && test(shot.At(x, y))) ++count;
    return count;
}

// What must be on each screen, measured at the places the screens print their texts. Counts are in
// menu units, so they hold at every window size.
struct Screen {
    const char* name;
    std::function<bool(const ScreenImage&, const View&)> shown;
};

float Area(const View& view) { return view.scale * view.scale; }

bool Has(const ScreenImage& s, const View& v, Region r, PixelTest test, int atLeast) {
    return Count(s, v, r, test) >= atLeast * Area(v);
}
bool Lacks(const ScreenImage& s, const View& v, Region r, PixelTest test, int below) {
    return Count(s, v, r, test) < below * Area(v);
}

const Screen MAIN_MENU = {"main_menu", [](const ScreenImage& s, const View& v) {
                              return Has(s, v, {180, 25, 620, 150}, Orange, 2500) &&   // the logo
                                     Has(s, v, {330, 565, 470, 592}, Text, 60);        // " Information"
                          }};
const Screen CAREER_MENU = {"career_menu", [](const ScreenImage& s, const View& v) {
                                return Has(s, v, {265, 223, 434, 250}, Text, 150) &&  // "Dravik Career"
                                       Lacks(s, v, {180, 25, 620, 150}, Orange, 300);
                            }};
const Screen GARAGE = {"garage", [](const ScreenImage& s, const View& v) {
                           return Has(s, v, {355, 15, 433, 42}, Text, 60) &&    // "Garage"
                                  Has(s, v, {359, 71, 420, 91}, Text, 25);      // "Power"
                       }};
const Screen CHOICE_OF_RACE = {"choice_of_race", [](const ScreenImage& s, const View& v) {
                                   return Has(s, v, {300, 103, 482, 130}, Text, 150) &&  // "Choice of race"
                                          Has(s, v, {62, 223, 270, 250}, Red, 80);       // "2-nd Competition", locked
                               }};
const Screen TUNING = {"tuning", [](const ScreenImage& s, const View& v) {
                           return Has(s, v, {335, 553, 540, 580}, Text, 150) &&  // "Your money: 250"
                                  Lacks(s, v, {24, 10, 50, 30}, Text, 10);       // " Buy", not "Established"
                       }};
const Screen TUNING_BOUGHT = {"tuning_bought", [](const ScreenImage& s, const View& v) {
                                  return Has(s, v, {24, 10, 50, 30}, Text, 15);  // "Established" under package 1
                              }};
const Screen OPTIONS = {"options", [](const ScreenImage& s, const View& v) {
                            return Has(s, v, {455, 133, 530, 153}, Text, 30) &&  // "800x600"
                                   Has(s, v, {460, 183, 520, 203}, Text, 25);    // "32 bit"
                        }};
const Screen OPTIONS_APPLIED = {"options_applied", [](const ScreenImage& s, const View& v) {
                                    // "Changes will be applied after reload of game." pulses; caught bright.
                                    return Has(s, v, {170, 483, 620, 503}, Text, 150) &&
                                           Has(s, v, {460, 183, 520, 203}, Text, 25);  // "16 bit"
                                }};
const Screen QUIT_QUESTION = {"quit_question", [](const ScreenImage& s, const View& v) {
                                  return Has(s, v, {224, 223, 262, 250}, Text, 20) &&  // "Do you realy want to quit?"
                                         Has(s, v, {440, 223, 560, 250}, Text, 50);
                              }};
const Screen PAUSE = {"pause", [](const ScreenImage& s, const View& v) {
                          return Has(s, v, {357, 225, 430, 250}, Text, 40) &&  // "Pause"
                                 Lacks(s, v, {180, 25, 620, 150}, Orange, 300);
                      }};
// The race's display: the top strip's clocks and the unit under the speed.
const Region RACE_CLOCKS = {582, 4, 700, 20};
const Region SPEED_UNIT = {730, 563, 790, 585};
const Region SPEED = {700, 535, 800, 565};
const Screen RACE = {"race", [](const ScreenImage& s, const View& v) {
                         return Has(s, v, RACE_CLOCKS, Text, 60) && Has(s, v, SPEED_UNIT, Text, 20);
                     }};
// One of the count images or the start image, bright in the middle of the race.
const Screen COUNTDOWN = {"countdown", [](const ScreenImage& s, const View& v) {
                              return RACE.shown(s, v) && Has(s, v, {336, 236, 464, 364}, Text, 150);
                          }};

// The menu units of a button's middle: bottom row columns 1..5, top row the same.
struct Point {
    int x, y;
};
Point Bottom(int column) { return {10 + 158 * (column - 1) + 74, 570}; }
Point Top(int column) { return {10 + 158 * (column - 1) + 74, 27}; }
const Point COLOUR_DEPTH_ROW = {400, 195};

class Player {
public:
    Player(GameProcess& game, View view, fs::path pictures) : mGame(game), mView(view), mPictures(pictures) {
        std::error_code error;
        fs::remove_all(mPictures, error);  // only this run's pictures
        fs::create_directories(mPictures);
    }

    // Waits for a screen, keeps its picture, and says which one failed.
    ::testing::AssertionResult Sees(const Screen& screen, double seconds = 60.0) {
        ScreenImage last;
        const bool seen = WaitForScreen(
            [&](const ScreenImage& shot) {
                last = shot;
                return screen.shown(shot, mView);
            },
            seconds);
        Keep(last, screen.name);
        if (seen) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the " << screen.name << " screen never showed (last picture kept in "
                                             << mPictures.string() << ")";
    }

    // Moves the mouse onto a point of the menus, waits until the game has drawn its pointer there (clicks
    // count where the pointer was last drawn), then presses and releases the left button.
    ::testing::AssertionResult Clicks(Point at) {
        const int x = static_cast<int>(at.x * mView.scale), y = static_cast<int>(at.y * mView.scale);
        if (!mGame.MovePointer(x, y)) return ::testing::AssertionFailure() << "the mouse did not move";
        const Region tip = {at.x + 2, at.y + 8, at.x + 8, at.y + 14};  // inside the pointer's triangle
        if (!WaitForScreen([&](const ScreenImage& s) { return Has(s, mView, tip, Orange, 12); }, 30.0))
            return ::testing::AssertionFailure() << "the pointer never showed at " << at.x << ", " << at.y;
        if (!mGame.HoldButtonInPlace(1)) return ::testing::AssertionFailure() << "no click";
        return ::testing::AssertionSuccess();
    }

    // Holds Up until the speed shown differs from the speed at the start, then lets go: the car moves.
    ::testing::AssertionResult DrivesOff(const ScreenImage& standing, double seconds = 120.0) {
        if (!mGame.KeyDown("Up")) return ::testing::AssertionFailure() << "Up was not pressed";
        ScreenImage last;
        const bool moved = WaitForScreen(
            [&](const ScreenImage& shot) {
                last = shot;
                return RACE.shown(shot, mView) && Differs(standing, shot, SPEED, 25);
            },
            seconds);
        mGame.KeyUp("Up");
        Keep(last, "driving");
        if (moved) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the speed never changed with Up held";
    }

    // Esc pauses only once the countdown is over: the player presses it until the pause menu shows.
    ::testing::AssertionResult Pauses(double seconds = 120.0) {
        ScreenImage last;
        const bool paused = PollUntil(
            [&] {
                if (!mGame.HoldKey("Escape")) return false;
                return WaitForScreen(
                    [&](const ScreenImage& shot) {
                        last = shot;
                        return PAUSE.shown(shot, mView);
                    },
                    5.0);
            },
            seconds);
        Keep(last, PAUSE.name);
        if (paused) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Esc never paused the race";
    }

    // The text pixels of a region that are set in one picture and not in the other.
    bool Differs(const ScreenImage& a, const ScreenImage& b, Region r, int atLeast) const {
        int count = 0;
        for (int y = mView.ScreenY(r.y0); y < mView.ScreenY(r.y1); ++y)
            for (int x = mView.ScreenX(r.x0); x < mView.ScreenX(r.x1); ++x)
                if (x >= 0 && y >= 0 && x < a.width && y < a.height && x < b.width && y < b.height &&
                    Text(a.At(x, y)) != Text(b.At(x, y)))
                    ++count;
        return count >= atLeast * Area(mView);
    }

    // Waits for a screen and gives its picture.
    ::testing::AssertionResult SeesAndKeeps(const Screen& screen, ScreenImage* shot, double seconds = 120.0) {
        const bool seen = WaitForScreen(
            [&](const ScreenImage& s) {
                *shot = s;
                return screen.shown(s, mView);
            },
            seconds);
        Keep(*shot, screen.name);
        if (seen) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the " << screen.name << " screen never showed";
    }

    void Keep(const ScreenImage& shot, const std::string& name) {
        if (shot.width == 0) return;
        RgbImage picture(shot.width, shot.height);
        picture.rgb = shot.rgb;
        test_support::WriteBytes(mPictures / (std::to_string(++mKept) + "_" + name + ".bmp"), EncodeBmp24(picture));
    }

private:
    GameProcess& mGame;
    View mView;
    fs::path mPictures;
    int mKept = 0;
};

// Settings: a resolution index, 32-bit colour, 24-bit depth, sound and music on, sensitivity 3.
std::vector<unsigned char> Settings(unsigned char resolution, unsigned char colourBits) {
    return {resolution, 0, 0, 0, colourBits, 0, 0, 0, 24, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
}

int32_t Word(const std::vector<unsigned char>& bytes, size_t index) {
    uint32_t value = 0;
    for (int b = 3; b >= 0; --b) value = value << 8 | bytes[4 * index + static_cast<size_t>(b)];
    return static_cast<int32_t>(value);
}

// The career after this session: a new career, one package bought for car 0, no race scored.
void ExpectCareerAfterSession(const fs::path& file, int money, bool packageBought) {
    const std::vector<unsigned char> career = test_support::ReadBytes(file);
    ASSERT_EQ(career.size(), 492u);
    for (size_t car = 0; car < 18; ++car) EXPECT_EQ(Word(career, car), car < 3 ? 1 : 0) << "car " << car;
    for (size_t p = 18; p < 72; ++p) EXPECT_EQ(Word(career, p), p == 18 && packageBought ? 1 : 0) << "package " << p;
    for (size_t slot = 0; slot < 24; ++slot) EXPECT_EQ(Word(career, 73 + 2 * slot), 0) << "slot " << slot;
    EXPECT_EQ(Word(career, 120), 0);
    EXPECT_EQ(Word(career, 121), 0);
    EXPECT_EQ(Word(career, 122), money);
}

fs::path PicturesFolder(const std::string& name) {
    return fs::temp_directory_path() / ("vellrun_e2e_" + name + "_screens");
}

// From the main menu: Career, New game, the garage, Race, the choice of race, and Back to the garage.
void ToTheChoiceOfRaceAndBack(Player& player) {
    ASSERT_TRUE(player.Clicks(Bottom(1)));
    ASSERT_TRUE(player.Sees(CAREER_MENU));
    ASSERT_TRUE(player.Clicks(Bottom(2)));
    ASSERT_TRUE(player.Sees(GARAGE));
    ASSERT_TRUE(player.Clicks(Bottom(5)));
    ASSERT_TRUE(player.Sees(CHOICE_OF_RACE));
    ASSERT_TRUE(player.Clicks(Bottom(1)));
    ASSERT_TRUE(player.Sees(GARAGE));
}

TEST(PlayerEndToEnd, FullScreenSession) {
    GameProcess game("player", VELLRUN_RACE_BINARY);
    test_support::WriteBytes(game.Dir() / "base" / "menu.inf", Settings(1, 32));
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=null"}));
    ASSERT_TRUE(game.WaitForWindow(60.0));
    ASSERT_TRUE(WaitUntilLoaded(180.0));
    Player player(game, View{}, PicturesFolder("player"));
    ASSERT_TRUE(player.Sees(MAIN_MENU));

    ASSERT_NO_FATAL_FAILURE(ToTheChoiceOfRaceAndBack(player));

    // The first race of the first competition: the countdown, Up held until the car moves, Esc, and
    // Finish back to the garage.
    ASSERT_TRUE(player.Clicks(Bottom(5)));
    ASSERT_TRUE(player.Sees(CHOICE_OF_RACE));
    ASSERT_TRUE(player.Clicks(Bottom(5)));
    ScreenImage start;
    ASSERT_TRUE(player.SeesAndKeeps(RACE, &start));
    ASSERT_TRUE(player.Sees(COUNTDOWN));
    ASSERT_TRUE(player.DrivesOff(start));
    ASSERT_TRUE(player.Pauses());
    ASSERT_TRUE(player.Clicks(Bottom(4)));
    ASSERT_TRUE(player.Sees(GARAGE));

    // Tuning: package 1 for 200 of the 250.
    ASSERT_TRUE(player.Clicks(Bottom(4)));
    ASSERT_TRUE(player.Sees(TUNING));
    ASSERT_TRUE(player.Clicks(Top(1)));
    ASSERT_TRUE(player.Sees(TUNING_BOUGHT));
    ASSERT_TRUE(player.Clicks(Bottom(1)));
    ASSERT_TRUE(player.Sees(GARAGE));
    ASSERT_TRUE(player.Clicks(Bottom(1)));
    ASSERT_TRUE(player.Sees(MAIN_MENU));

    // Options: the colour depth to 16 bits, Apply, Back.
    ASSERT_TRUE(player.Clicks(Bottom(4)));
    ASSERT_TRUE(player.Sees(OPTIONS));
    ASSERT_TRUE(player.Clicks(COLOUR_DEPTH_ROW));
    ASSERT_TRUE(player.Clicks(Bottom(1)));
    ASSERT_TRUE(player.Sees(OPTIONS_APPLIED));
    ASSERT_TRUE(player.Clicks(Bottom(5)));
    ASSERT_TRUE(player.Sees(MAIN_MENU));

    // A fast race, paused once it runs, and Finish back to the main menu.
    ASSERT_TRUE(player.Clicks(Bottom(2)));
    ASSERT_TRUE(player.Sees(RACE));
    ASSERT_TRUE(player.Sees(COUNTDOWN));
    ASSERT_TRUE(player.Pauses());
    ASSERT_TRUE(player.Clicks(Bottom(4)));
    ASSERT_TRUE(player.Sees(MAIN_MENU));

    // Quit, Yes: the game ends by itself, with both files written.
    ASSERT_TRUE(player.Clicks(Bottom(5)));
    ASSERT_TRUE(player.Sees(QUIT_QUESTION));
    ASSERT_TRUE(player.Clicks(Bottom(1)));
    EXPECT_EQ(game.Wait(60.0), 0);

    EXPECT_EQ(test_support::ReadBytes(game.Dir() / "base" / "menu.inf"), Settings(1, 16));
    ExpectCareerAfterSession(game.Dir() / "base" / "career.inf", 50, true);
}

// 640x480 is no mode of the 800x600 screen: Yes to the question gives a window, which the desktop then
// moves away from the origin. Every click still lands on its button.
TEST(PlayerEndToEnd, WindowedSessionAwayFromTheOrigin) {
    GameProcess game("player_windowed", VELLRUN_RACE_BINARY);
    test_support::WriteBytes(game.Dir() / "base" / "menu.inf", Settings(0, 32));
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=null"}));
    std::string question;
    ASSERT_TRUE(PollUntil([&] { return !(question = WindowNamed("Zuda GL")).empty(); }, 60.0));
    ASSERT_TRUE(GameProcess::HoldKeyIn(question, "Return"));  // Yes
    ASSERT_TRUE(game.WaitForWindow(60.0));
    // The loading pictures and then the main menu fill the window at the top left.
    Player atOrigin(game, View{0, 0, 0.8f}, PicturesFolder("player_windowed_start"));
    ASSERT_TRUE(atOrigin.Sees(MAIN_MENU, 180.0));
    ASSERT_EQ(std::system(("xdotool windowmove --sync " + game.Window() + " 100 60").c_str()), 0);
    Player player(game, View{100, 60, 0.8f}, PicturesFolder("player_windowed"));
    ASSERT_TRUE(player.Sees(MAIN_MENU));

    ASSERT_NO_FATAL_FAILURE(ToTheChoiceOfRaceAndBack(player));

    ASSERT_TRUE(player.Clicks(Bottom(1)));
    ASSERT_TRUE(player.Sees(MAIN_MENU));
    ASSERT_TRUE(player.Clicks(Bottom(5)));
    ASSERT_TRUE(player.Sees(QUIT_QUESTION));
    ASSERT_TRUE(player.Clicks(Bottom(1)));
    EXPECT_EQ(game.Wait(60.0), 0);

    EXPECT_EQ(test_support::ReadBytes(game.Dir() / "base" / "menu.inf"), Settings(0, 32));
    ExpectCareerAfterSession(game.Dir() / "base" / "career.inf", 250, false);
}

}  // namespace
