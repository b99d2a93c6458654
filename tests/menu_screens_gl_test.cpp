// Every menu screen as DrawMenu prints it: each text with its place, glyph set, colour and alpha, the
// pulses of the race lists and of the options notice, the package buttons' labels; and, drawn for real
// and read back, the rating bars under the garage's mask and over the tuning screen's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/frame.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_input.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_slide.h"
#include "frontend/menu_widgets.h"
#include "graphics/renderer.h"
#include "graphics/text.h"
#include "graphics/texture.h"
#include "platform/gl.h"
#include "race/car_assets.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

using test_support::Printed;

// Every menu text is in glyph set 1, white and opaque unless said.
Printed Small(int x, int y, const char* text, int colour = 0, float alpha = 1.0f) {
    return {false, x, y, 1, colour, alpha, text};
}
Printed Large(int x, int y, const char* text, int colour = 0, float alpha = 1.0f) {
    return {true, x, y, 1, colour, alpha, text};
}

// sin(0.7 x clock) is 1 here: the selected list lines print at alpha 2.1, the options notice at 2.0.
constexpr float PULSE_PEAK_CLOCK = 2.2439948f;

class MenuScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(800, 600));
        gLightProgram = 0;  // no renderer: the garage scene stays out, the screens are drawn alone
        for (float* slides : {gTopButtonSlide, gBottomButtonSlide, gLeftButtonSlide, gRightButtonSlide})
            for (int i = 0; i < MENU_SLIDE_ENTRIES; ++i) slides[i] = 0.0f;
        for (bool& latch : gButtonHover) latch = false;
        gFrameStep = 0.0f;  // the clock and the slides stay put
        gMenuClock = PULSE_PEAK_CLOCK;
        gTextColor = 0;
        gTextAlpha = 1.0f;
        gSelectedCar = 3;
        for (int& package : gTuningPackages[3]) package = 0;
        gCarSpecs[3] = CarSpec{1.0f, 0.7f, 0.5f, 3.6f, 4.2f};
        gMoney = 1234;
        glViewport(0, 0, 800, 600);
        glEnable(GL_TEXTURE_2D);
    }

    std::vector<Printed> Prints(GameState state) {
        gGameState = state;
        printed.Clear();
        DrawMenu();
        return printed.Texts();
    }

    // The texts at one x, in order.
    static std::vector<Printed> AtX(const std::vector<Printed>& texts, int x) {
        std::vector<Printed> found;
        for (const Printed& p : texts)
            if (p.x == x) found.push_back(p);
        return found;
    }
    // The text printed at (x, y), or "-" for none.
    static std::string TextAt(const std::vector<Printed>& texts, int x, int y) {
        for (const Printed& p : texts)
            if (p.x == x && p.y == y) return p.text;
        return "-";
    }

    test_gl::Context context;
    test_support::PrintRecorder printed;
    test_support::KeepGlobals<GameState, float, float, GLhandleARB, int, int, int, int, int, bool, bool, bool, int, int,
                              int, float, float, float, int, float, GLuint, GLuint>
        keep{gGameState,    gMenuClock,     gFrameStep,   gLightProgram, gSelectedCar,     gSelectedCompetition,
             gSelectedRace, gUnlockedCompetition, gMoney, gSoundOn,      gMusicOn,         gSettingsApplied,
             gScreenWidth,  gColorBits,     gDepthBits,   gCarPower,     gCarSpeed,        gCarSuspension,
             gTextColor,    gTextAlpha,     gSceneTexture, gPostTexture};
    test_support::KeepGlobals<int, int> keepCursor{gMenuCursorX, gMenuCursorY};
    test_support::KeepTable<float, MENU_SLIDE_ENTRIES> keepTop{gTopButtonSlide}, keepBottom{gBottomButtonSlide},
        keepLeft{gLeftButtonSlide}, keepRight{gRightButtonSlide};
    test_support::KeepTable<bool, HOVER_LATCH_COUNT> keepHover{gButtonHover};
    test_support::KeepTable<RaceSlot, RACE_SLOT_COUNT> keepSlots{gRaceSlots};
    test_support::KeepTable<int[TUNING_PACKAGE_COUNT], CAR_COUNT> keepPackages{gTuningPackages};
    test_support::KeepTable<CarSpec, CAR_MODEL_COUNT> keepSpecs{gCarSpecs};
    test_support::KeepTable<GLuint, TEXTURE_COUNT> keepTextures{gTextures};
};

TEST_F(MenuScreensTest, TheScreensWithButtonsAndATitle) {
    struct Screen {
        GameState state;
        std::vector<Printed> texts;
    };
    const Screen screens[] = {
        {STATE_MAIN_MENU,
         {Small(15, 15, "   Career"), Small(173, 15, " Fast Racing"), Small(331, 15, " Information"),
          Small(487, 15, "   Options"), Small(645, 15, "    Quit")}},
        {STATE_QUIT_CONFIRM,
         {Large(224, 350, "Do you realy want to quit?"), Small(64, 15, "Yes"), Small(695, 15, "No")}},
        {STATE_CAREER_MENU,
         {Large(265, 350, "Dravik Career"), Small(188, 15, " New game"), Small(328, 15, "  Load game"),
          Small(508, 15, "  Back")}},
        {STATE_PAUSE,
         {Large(357, 350, "Pause"), Small(187, 15, " Continue"), Small(347, 15, " Restart"),
          Small(509, 15, " Finish")}},
        {STATE_GARAGE,
         {Large(355, 558, "Garage"), Small(359, 512, "Power"), Small(359, 472, "Speed"), Small(359, 432, "Suspension"),
          Small(35, 15, "  Back"), Small(187, 15, " Prev car"), Small(351, 15, "Next car"), Small(501, 15, "  Tuning"),
          Small(655, 15, "   Race")}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.state);
        EXPECT_EQ(Prints(screen.state), screen.texts);
    }
}

// Competition 0 completed (green), 1 open with a race missing (white), 2..4 locked (red); in the
// selected competition 1 the first race is placed (green). The selected lines pulse.
TEST_F(MenuScreensTest, TheChoiceOfRaceColoursAndPulsesItsLists) {
    for (RaceSlot& slot : gRaceSlots) slot.place = 0;
    gRaceSlots[0].place = 1;
    gRaceSlots[1].place = 2;
    gRaceSlots[2].place = 3;
    gRaceSlots[3].place = 2;
    gRaceSlots[5].place = 4;  // counts as never placed
    gUnlockedCompetition = 1;
    gSelectedCompetition = 1;
    gSelectedRace = 2;
    const std::vector<Printed> expected = {
        Large(300, 470, "Choice of race"),
        Small(35, 15, "  Back"),
        Small(660, 15, "  Race"),
        Small(12, 569, "< Competition"),
        Small(170, 569, "Competition >"),
        Small(517, 569, "< Race"),
        Small(675, 569, "Race >"),
        Large(62, 400, "1-st Competition", 2),
        Large(62, 350, "2-nd Competition", 0, 2.1f),
        Large(62, 300, "3-rd Competition", 1),
        Large(62, 250, "4-th Competition", 1),
        Large(62, 200, "5-th Competition", 1),
        Large(544, 350, "First race", 2),
        Large(544, 300, "Second race", 0, 2.1f),
        Large(544, 250, "Third race"),
    };
    EXPECT_EQ(Prints(STATE_CHOICE_OF_RACE), expected);
    EXPECT_EQ(gTextColor, 0);
    EXPECT_EQ(gTextAlpha, 1.0f);
}

TEST_F(MenuScreensTest, TheTuningScreenLabelsBoughtPackagesEstablished) {
    gTuningPackages[3][0] = 1;
    gTuningPackages[3][2] = 1;
    std::vector<Printed> texts = Prints(STATE_TUNING);
    const std::vector<Printed> packageText = AtX(texts, 4);
    ASSERT_EQ(packageText.size(), 7u);
    EXPECT_EQ(packageText[0],
              Small(4, 498, "Tuning Package 1.            Tuning Package 2.        Tuning Package 3."));
    EXPECT_EQ(packageText[6], Small(4, 378, "Cost - 200.                  Cost - 400.              Cost - 800."));
    texts.erase(texts.end() - 8, texts.end() - 1);
    const std::vector<Printed> expected = {
        Small(346, 264, "Power"),       Small(346, 224, "Speed"),  Small(346, 184, "Suspension"),
        Small(36, 15, "  Back"),        Small(24, 573, "Established"), Small(369, 573, " Buy"),
        Small(656, 573, "Established"), Large(335, 20, "Your money: 1234"),
    };
    EXPECT_EQ(texts, expected);

    gTuningPackages[3][0] = gTuningPackages[3][2] = 0;
    gTuningPackages[3][1] = 7;  // any stored value but 0 is bought
    texts = Prints(STATE_TUNING);
    EXPECT_EQ(TextAt(texts, 53, 573), " Buy");
    EXPECT_EQ(TextAt(texts, 340, 573), "Established");
    EXPECT_EQ(TextAt(texts, 685, 573), " Buy");
}

TEST_F(MenuScreensTest, TheInformationScreen) {
    const std::vector<Printed> texts = Prints(STATE_INFORMATION);
    const std::vector<Printed> lines = AtX(texts, -1);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], Small(-1, 490, "Full throttle racing is a major attraction in big cities around the world."));
    EXPECT_EQ(lines[5].y, 390);
    EXPECT_EQ(lines[6], Small(-1, 350, "Now YOU can become a full throttle racer in Vellrun!"));
    EXPECT_EQ(lines[15], Small(-1, 110, "on which you'll race and the cars in which you'll compete."));
    EXPECT_EQ(texts.front(), Large(315, 530, "Information"));
    EXPECT_EQ(texts.back(), Small(373, 15, "Back"));
    EXPECT_EQ(texts.size(), 18u);
}

// The rows' values by the settings, and the notice only once "Apply" has been pressed.
TEST_F(MenuScreensTest, TheOptionsScreenShowsTheSettings) {
    struct Row {
        bool applied;
        int width, colourBits, depthBits;
        bool sound, music;
        const char *resolution, *colour, *depth, *soundText, *musicText;
    };
    const Row rows[] = {
        {false, 800, 32, 24, true, false, "800x600", "32 bit", "24 bit", "Yes", "No"},
        {true, 640, 16, 16, false, true, "640x480", "16 bit", "16 bit", "No", "Yes"},
        {false, 1024, 32, 16, true, true, "1024x768", "32 bit", "16 bit", "Yes", "Yes"},
        {true, 720, 24, 32, false, false, "-", "-", "-", "No", "No"},  // values the screen does not offer
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        gSettingsApplied = row.applied;
        gScreenWidth = row.width;
        gColorBits = row.colourBits;
        gDepthBits = row.depthBits;
        gSoundOn = row.sound;
        gMusicOn = row.music;
        const std::vector<Printed> texts = Prints(STATE_OPTIONS);
        const std::vector<Printed> head = {Small(34, 15, "  Apply"), Small(669, 15, "  Back"),
                                           Large(320, 550, " Options")};
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(std::vector<Printed>(texts.begin(), texts.begin() + 3), head);
        const std::vector<Printed> notice = AtX(texts, 140);
        if (row.applied) {
            const Printed pulsing = Small(140, 100, "   Changes will be applied after reload of game.", 0, 2.0f);
            EXPECT_EQ(notice, std::vector<Printed>{pulsing});
        } else {
            EXPECT_TRUE(notice.empty());
        }
        EXPECT_EQ(TextAt(texts, 250, 450), "Display resolution:");
        EXPECT_EQ(TextAt(texts, 455, 450), row.resolution);
        EXPECT_EQ(TextAt(texts, 250, 400), "Color depth:");
        EXPECT_EQ(TextAt(texts, 460, 400), row.colour);
        EXPECT_EQ(TextAt(texts, 250, 350), "Depth buffer:");
        EXPECT_EQ(TextAt(texts, 460, 350), row.depth);
        EXPECT_EQ(TextAt(texts, 250, 250), "Sound:");
        EXPECT_EQ(TextAt(texts, 460, 250), row.soundText);
        EXPECT_EQ(TextAt(texts, 250, 200), "Music:");
        EXPECT_EQ(TextAt(texts, 460, 200), row.musicText);
        EXPECT_EQ(gTextAlpha, 1.0f);
    }
}

// A label rides with its button's slide, truncated toward zero: -100.7 moves to -100.65 in the frame
// and its label to -85; a top button at 200 moves to 199.95 and its label to 768.
TEST_F(MenuScreensTest, LabelsRideWithTheirButtons) {
    gBottomButtonSlide[0] = -100.7f;
    gTopButtonSlide[1] = 200.0f;
    const std::vector<Printed> texts = Prints(STATE_CHOICE_OF_RACE);
    EXPECT_EQ(TextAt(texts, 35, -85), "  Back");
    EXPECT_EQ(TextAt(texts, 170, 768), "Competition >");
}

// Drawn for real over a black backdrop with grey masks and a white bar picture: on the garage the
// mask halves the bars, on the tuning screen they stand over it at full strength.
TEST_F(MenuScreensTest, RatingBarsLieUnderTheGarageMaskAndOverTheTuningOne) {
    auto solid = [](unsigned char value) { return test_gl::SolidTexture(value, value, value); };
    const GLuint black = solid(0), grey = solid(128), white = solid(255);
    for (GLuint& name : gTextures) name = white;
    gTextures[MENU_GARAGE_MASK_TEXTURE] = gTextures[MENU_TUNING_MASK_TEXTURE] = grey;
    gSceneTexture = gPostTexture = black;
    struct Row {
        GameState state;
        int x, y;  // inside the power bar, which the rating 1.0 makes 360 long
        int red;
    };
    for (const Row& row : {Row{STATE_GARAGE, 364 + 300, 492 + 5, 128}, Row{STATE_TUNING, 352 + 300, 244 + 5, 255}}) {
        SCOPED_TRACE(row.state);
        glClear(GL_COLOR_BUFFER_BIT);
        Prints(row.state);
        EXPECT_NEAR(test_gl::ReadPixels(row.x, row.y, 1, 1)[0], row.red, 3);
        EXPECT_NEAR(test_gl::ReadPixels(row.x, row.y + 20, 1, 1)[0], 0, 3) << "the mask over the black backdrop";
    }
    const GLuint names[3] = {black, grey, white};
    glDeleteTextures(3, names);
}

}  // namespace
