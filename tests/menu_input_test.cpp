// The menus' click chain and hover pass: each row one press or one cursor position on one screen,
// with what it changes, the sound it makes, whether the buttons slide in again and what it asks of the
// race, the music and the career file; and the window procedure handing them its messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/music.h"
#include "frontend/car_ratings.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_input.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_slide.h"
#include "frontend/window_proc.h"
#include "race/car_assets.h"

namespace {

// What the menus asked for, in order; a sound counts only when it would be heard (sound on).
std::vector<std::string> gCalls;
// One letter per audible sound in order of playing: S for a click, H for a hover. Each recorder
// reads gSoundOn at the moment of the call, so it shows here whether a sound was played before or
// after the sound setting was switched.
std::string gSounds;
// What RecordStartRace reports back. False plays the case of a race that cannot start, in which
// the menus must not end in STATE_RACE.
bool gStartRaceResult = true;

void RecordClick() { gSounds += gSoundOn ? "S" : ""; }
// The option rows play this sound when clicked, so an H in the click table does not mean that a
// hover pass ran; that table calls RunMenuClick directly.
void RecordHover() { gSounds += gSoundOn ? "H" : ""; }
bool RecordStartRace(int track) {
    gCalls.push_back("StartRace(" + std::to_string(track) + ")");
    return gStartRaceResult;
}
void RecordEndRace() { gCalls.push_back("EndRace"); }
void RecordNewCareer() { gCalls.push_back("StartNewCareer"); }
void RecordContinue() { gCalls.push_back("ContinueRaceMusic"); }
void RecordMusicOff() { gCalls.push_back("MusicOff"); }
void RecordMusicOn() { gCalls.push_back("MusicOn"); }

// Filled by position, so the order must match the fields of MenuActions. Functions of the same
// signature can be swapped without a compile error, and the rows would then report the wrong call.
const MenuActions RECORDER = {RecordClick,    RecordHover,     RecordStartRace, RecordEndRace,
                              RecordNewCareer, RecordContinue, RecordMusicOff,  RecordMusicOn};

// Bottom and top rows by column, and the option rows, at a point well inside.
constexpr int ROW_Y_BOTTOM = 570, ROW_Y_TOP = 27;
// Columns are counted from 1, as in the row names. Column 1's box runs from x 11 to x 157, and 74
// is about half of that width, so a point moved by -40 or +20, as the hover rows do, is still on
// the button.
int ColumnX(int column) { return MENU_COLUMN_X[column - 1] + 74; }

// Globals the menus change, kept so that a test leaves no career or setting behind for the next.
// Another career or setting global added to Start needs a field here and a line in both SetUp and
// TearDown.
struct Saved {
    GameState state;
    int car, competition, race, fastTrack, unlocked, points, money;
    bool careerRace, scoringPending, quit, soundOn, musicOn, applied, restartPending;
    int width, height, colorBits, depthBits;
    bool owned[CAR_COUNT];
    int packages[CAR_COUNT][TUNING_PACKAGE_COUNT];
};

// Each test runs with the recorder table installed, so requests for a race, for music or for a new
// career end up in gCalls and sounds in gSounds. The menus work on their own globals, which Start
// puts into a known state as often as a test needs it.
class MenuInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved.state = gGameState;
        saved.car = gSelectedCar;
        saved.competition = gSelectedCompetition;
        saved.race = gSelectedRace;
        saved.fastTrack = gFastRaceTrack;
        saved.unlocked = gUnlockedCompetition;
        saved.points = gCareerPoints;
        saved.money = gMoney;
        saved.careerRace = gCareerRace;
        saved.scoringPending = gCareerScoringPending;
        saved.quit = gQuitRequested;
        saved.soundOn = gSoundOn;
        saved.musicOn = gMusicOn;
        saved.applied = gSettingsApplied;
        saved.restartPending = gMenuMusicRestartPending;
        saved.width = gScreenWidth;
        saved.height = gScreenHeight;
        saved.colorBits = gColorBits;
        saved.depthBits = gDepthBits;
        for (int car = 0; car < CAR_COUNT; ++car) {
            saved.owned[car] = gCarOwned[car];
            for (int p = 0; p < TUNING_PACKAGE_COUNT; ++p) saved.packages[car][p] = gTuningPackages[car][p];
        }
        // The previous table comes back from the call that replaces it, and TearDown must hand
        // that one back.
        previousActions = SetMenuActions(RECORDER);
        // The Fast Racing rows compare the chosen car's ratings with gCarSpecs, so the table has
        // to be set up before they run.
        InitCarSpecs();
        Start();
    }
    void TearDown() override {
        SetMenuActions(previousActions);
        gGameState = saved.state;
        gSelectedCar = saved.car;
        gSelectedCompetition = saved.competition;
        gSelectedRace = saved.race;
        gFastRaceTrack = saved.fastTrack;
        gUnlockedCompetition = saved.unlocked;
        gCareerPoints = saved.points;
        gMoney = saved.money;
        gCareerRace = saved.careerRace;
        gCareerScoringPending = saved.scoringPending;
        gQuitRequested = saved.quit;
        gSoundOn = saved.soundOn;
        gMusicOn = saved.musicOn;
        gSettingsApplied = saved.applied;
        gMenuMusicRestartPending = saved.restartPending;
        gScreenWidth = saved.width;
        gScreenHeight = saved.height;
        gColorBits = saved.colorBits;
        gDepthBits = saved.depthBits;
        for (int car = 0; car < CAR_COUNT; ++car) {
            gCarOwned[car] = saved.owned[car];
            for (int p = 0; p < TUNING_PACKAGE_COUNT; ++p) gTuningPackages[car][p] = saved.packages[car][p];
        }
        // The latches are cleared rather than restored: Saved has no copy of them, and Start
        // leaves them set.
        for (bool& latch : gButtonHover) latch = false;
    }

    // The same starting point for every row: a career with three cars, 1000 money, competition 2 the
    // newest open one, sound and music on, the buttons in place and every latch set.
    void Start() {
        gCalls.clear();
        gSounds.clear();
        gStartRaceResult = true;
        gGameState = STATE_MAIN_MENU;
        gSelectedCar = 0;
        // Competitions count from 0 and races from 1. The career track is 3 * competition + race,
        // so these choices give track 1, competition 1 with race 2 gives 5, and competition 2 with
        // race 3 gives 9.
        gSelectedCompetition = 0;
        gSelectedRace = 1;
        gFastRaceTrack = 1;
        gUnlockedCompetition = 2;
        gCareerPoints = 0;
        // Enough for any one of the packages at 200, 400 or 800, leaving 800, 600 or 200, so the
        // remaining money tells which price was taken.
        gMoney = 1000;
        gCareerRace = false;
        gCareerScoringPending = false;
        gQuitRequested = false;
        gSoundOn = true;
        gMusicOn = true;
        gSettingsApplied = false;
        gMenuMusicRestartPending = false;
        gScreenWidth = 800;
        gScreenHeight = 600;
        gColorBits = 32;
        gDepthBits = 24;
        for (int car = 0; car < CAR_COUNT; ++car) {
            // Cars 0, 1 and 2: car 2 is the highest one owned, where Next car stops, and cars from
            // 3 on serve the rows about a car not owned.
            gCarOwned[car] = car < 3;
            for (int p = 0; p < TUNING_PACKAGE_COUNT; ++p) gTuningPackages[car][p] = 0;
        }
        // The offsets and the latches start as the opposite of what a reset leaves, so SlidIn and
        // LatchesClear are false until a click resets them.
        for (float& offset : gBottomButtonSlide) offset = 0.0f;
        for (bool& latch : gButtonHover) latch = true;
    }

    // True when the first bottom button has been sent back to where its slide begins, 500 or more
    // to the negative side; it does not mean that the slide has finished. Only the first offset is
    // looked at.
    static bool SlidIn() { return gBottomButtonSlide[0] <= -500.0f; }
    static bool LatchesClear() {
        for (bool latch : gButtonHover)
            if (latch) return false;
        return true;
    }

    Saved saved{};
    MenuActions previousActions{};
};

// One click on one screen. Start and the state come first, then before, then the click; after runs
// last, when the common checks are done.
struct ClickRow {
    const char* name;
    GameState state;
    int x, y;
    std::function<void()> before;  // preconditions beyond the common start
    GameState expectedState;
    const char* sounds;
    // Covers two effects that go together: the bottom buttons go back to the start of their slide
    // and the hover latches clear. A miss does neither, and neither do the top rows of tuning and
    // of the choice of race.
    bool reset;
    std::vector<std::string> calls;
    std::function<bool()> after;  // further checks; null when none
    // A hit lets the window procedure go on to the hover pass; a miss and the consumed result,
    // which the Fast Racing rows expect, end the message.
    MenuClick result;
};

const std::vector<std::string> NONE = {};

TEST_F(MenuInputTest, ClickChain) {
    const int B1 = ColumnX(1), B2 = ColumnX(2), B3 = ColumnX(3), B4 = ColumnX(4), B5 = ColumnX(5);
    const int YB = ROW_Y_BOTTOM, YT = ROW_Y_TOP;
    // For rows that need only what Start sets up. The loop below calls before without testing it
    // for empty, so it must hold something callable, unlike after.
    auto nothing = [] {};
    const std::vector<ClickRow> rows = {
        // The box edges of bottom column 1 on the main menu.
        {"x 10 is left of the box", STATE_MAIN_MENU, 10, YB, nothing, STATE_MAIN_MENU, "", false, NONE, nullptr,
         MENU_CLICK_MISSED},
        {"x 11 is its left edge", STATE_MAIN_MENU, 11, YB, nothing, STATE_CAREER_MENU, "S", true, NONE, nullptr,
         MENU_CLICK_HIT},
        {"x 157 is its right edge", STATE_MAIN_MENU, 157, YB, nothing, STATE_CAREER_MENU, "S", true, NONE, nullptr,
         MENU_CLICK_HIT},
        {"x 158 is right of it", STATE_MAIN_MENU, 158, YB, nothing, STATE_MAIN_MENU, "", false, NONE, nullptr,
         MENU_CLICK_MISSED},
        {"y 540 is above it", STATE_MAIN_MENU, B1, 540, nothing, STATE_MAIN_MENU, "", false, NONE, nullptr,
         MENU_CLICK_MISSED},
        {"y 541 is its top edge", STATE_MAIN_MENU, B1, 541, nothing, STATE_CAREER_MENU, "S", true, NONE, nullptr,
         MENU_CLICK_HIT},
        {"y 599 is its bottom edge", STATE_MAIN_MENU, B1, 599, nothing, STATE_CAREER_MENU, "S", true, NONE, nullptr,
         MENU_CLICK_HIT},
        {"y 600 is below it", STATE_MAIN_MENU, B1, 600, nothing, STATE_MAIN_MENU, "", false, NONE, nullptr,
         MENU_CLICK_MISSED},
        {"the gap between columns", STATE_MAIN_MENU, 163, YB, nothing, STATE_MAIN_MENU, "", false, NONE, nullptr,
         MENU_CLICK_MISSED},

        // Main menu.
        {"Fast Racing: track 1 with one of the first six cars and its table ratings", STATE_MAIN_MENU, B2, YB,
         [] {
             // The three values are the opposite of what Fast Racing must leave, so the check
             // afterwards shows that the click really wrote them: both career flags off and the
             // track 7 replaced by 1.
             gCareerRace = true;
             gCareerScoringPending = true;
             gFastRaceTrack = 7;
         },
         STATE_RACE, "S", true, {"StartRace(1)"},
         [] {
             // The car can be any of 0 to 5, so the check takes the range first and then compares
             // the ratings with that car's own table entry.
             return gSelectedCar >= 0 && gSelectedCar < 6 && gCarPower == gCarSpecs[gSelectedCar].power &&
                    gCarSpeed == gCarSpecs[gSelectedCar].speed &&
                    gCarSuspension == gCarSpecs[gSelectedCar].suspension && !gCareerRace && !gCareerScoringPending &&
                    gFastRaceTrack == 1;
         },
         MENU_CLICK_CONSUMED},
        {"Fast Racing that cannot start stays on the main menu with the car it had", STATE_MAIN_MENU, B2, YB,
         [] {
             // Car 2 differs from the car Start selects, so the check tells keeping the car from
             // falling back to 0. The result is the consumed one even though no race began.
             gStartRaceResult = false;
             gSelectedCar = 2;
         },
         STATE_MAIN_MENU, "S", true, {"StartRace(1)"}, [] { return gSelectedCar == 2; }, MENU_CLICK_CONSUMED},
        {"Information", STATE_MAIN_MENU, B3, YB, nothing, STATE_INFORMATION, "S", true, NONE, nullptr, MENU_CLICK_HIT},
        {"Options", STATE_MAIN_MENU, B4, YB, nothing, STATE_OPTIONS, "S", true, NONE, nullptr, MENU_CLICK_HIT},
        {"Quit asks first", STATE_MAIN_MENU, B5, YB, nothing, STATE_QUIT_CONFIRM, "S", true, NONE,
         [] { return !gQuitRequested; }, MENU_CLICK_HIT},
        {"the main menu has no top row", STATE_MAIN_MENU, B1, YT, nothing, STATE_MAIN_MENU, "", false, NONE, nullptr,
         MENU_CLICK_MISSED},
        {"sound off: the click changes the screen silently", STATE_MAIN_MENU, B3, YB, [] { gSoundOn = false; },
         STATE_INFORMATION, "", true, NONE, nullptr, MENU_CLICK_HIT},

        // Quit question.
        {"Yes ends the game and leaves the question on screen", STATE_QUIT_CONFIRM, B1, YB, nothing,
         STATE_QUIT_CONFIRM, "S", true, NONE, [] { return gQuitRequested; }, MENU_CLICK_HIT},
        {"No goes back", STATE_QUIT_CONFIRM, B5, YB, nothing, STATE_MAIN_MENU, "S", true, NONE,
         [] { return !gQuitRequested; }, MENU_CLICK_HIT},
        {"the question has no middle buttons", STATE_QUIT_CONFIRM, B3, YB, nothing, STATE_QUIT_CONFIRM, "", false,
         NONE, nullptr, MENU_CLICK_MISSED},

        // Tuning.
        {"tuning Back", STATE_TUNING, B1, YB, nothing, STATE_GARAGE, "S", true, NONE, nullptr, MENU_CLICK_HIT},
        {"199 money buys nothing, yet clicks", STATE_TUNING, B1, YT, [] { gMoney = 199; }, STATE_TUNING, "S", false,
         NONE, [] { return gMoney == 199 && gTuningPackages[0][0] == 0; }, MENU_CLICK_HIT},
        {"200 money buys package 1", STATE_TUNING, B1, YT, [] { gMoney = 200; }, STATE_TUNING, "S", false, NONE,
         [] { return gMoney == 0 && gTuningPackages[0][0] == 1; }, MENU_CLICK_HIT},
        {"a bought package is not bought again", STATE_TUNING, B1, YT, [] { gTuningPackages[0][0] = 1; },
         STATE_TUNING, "S", false, NONE, [] { return gMoney == 1000 && gTuningPackages[0][0] == 1; },
         MENU_CLICK_HIT},
        {"a package stored as 7 counts as bought", STATE_TUNING, B1, YT, [] { gTuningPackages[0][0] = 7; },
         STATE_TUNING, "S", false, NONE, [] { return gMoney == 1000 && gTuningPackages[0][0] == 7; },
         MENU_CLICK_HIT},
        {"package 2 costs 400", STATE_TUNING, B3, YT, [] { gSelectedCar = 2; }, STATE_TUNING, "S", false, NONE,
         [] { return gMoney == 600 && gTuningPackages[2][1] == 1 && gTuningPackages[0][1] == 0; }, MENU_CLICK_HIT},
        {"package 3 costs 800", STATE_TUNING, B5, YT, nothing, STATE_TUNING, "S", false, NONE,
         [] { return gMoney == 200 && gTuningPackages[0][2] == 1; }, MENU_CLICK_HIT},
        {"799 money does not buy package 3", STATE_TUNING, B5, YT, [] { gMoney = 799; }, STATE_TUNING, "S", false,
         NONE, [] { return gMoney == 799 && gTuningPackages[0][2] == 0; }, MENU_CLICK_HIT},
        {"the top row has no button in column 2", STATE_TUNING, B2, YT, nothing, STATE_TUNING, "", false, NONE,
         [] { return gMoney == 1000; }, MENU_CLICK_MISSED},

        // Career menu.
        {"New game starts a new career", STATE_CAREER_MENU, B2, YB, nothing, STATE_GARAGE, "S", true,
         {"StartNewCareer"}, nullptr, MENU_CLICK_HIT},
        {"Load game keeps the career read at start-up", STATE_CAREER_MENU, B3, YB, nothing, STATE_GARAGE, "S", true,
         NONE, nullptr, MENU_CLICK_HIT},
        {"career Back", STATE_CAREER_MENU, B4, YB, nothing, STATE_MAIN_MENU, "S", true, NONE, nullptr,
         MENU_CLICK_HIT},
        {"the career menu has no first column", STATE_CAREER_MENU, B1, YB, nothing, STATE_CAREER_MENU, "", false,
         NONE, nullptr, MENU_CLICK_MISSED},

        // Information.
        {"information Back", STATE_INFORMATION, B3, YB, nothing, STATE_MAIN_MENU, "S", true, NONE, nullptr,
         MENU_CLICK_HIT},
        {"information has only Back", STATE_INFORMATION, B1, YB, nothing, STATE_INFORMATION, "", false, NONE,
         nullptr, MENU_CLICK_MISSED},

        // Garage.
        {"garage Back keeps an owned car", STATE_GARAGE, B1, YB, [] { gSelectedCar = 2; }, STATE_MAIN_MENU, "S",
         true, NONE, [] { return gSelectedCar == 2; }, MENU_CLICK_HIT},
        {"garage Back leaves a car not owned for car 0", STATE_GARAGE, B1, YB, [] { gSelectedCar = 5; },
         STATE_MAIN_MENU, "S", true, NONE, [] { return gSelectedCar == 0; }, MENU_CLICK_HIT},
        {"Prev car on car 0 only clicks", STATE_GARAGE, B2, YB, nothing, STATE_GARAGE, "S", true, NONE,
         [] { return gSelectedCar == 0; }, MENU_CLICK_HIT},
        {"Prev car steps down", STATE_GARAGE, B2, YB, [] { gSelectedCar = 2; }, STATE_GARAGE, "S", true, NONE,
         [] { return gSelectedCar == 1; }, MENU_CLICK_HIT},
        {"Next car on the highest owned car only clicks", STATE_GARAGE, B3, YB, [] { gSelectedCar = 2; },
         STATE_GARAGE, "S", true, NONE, [] { return gSelectedCar == 2; }, MENU_CLICK_HIT},
        {"Next car steps up", STATE_GARAGE, B3, YB, [] { gSelectedCar = 1; }, STATE_GARAGE, "S", true, NONE,
         [] { return gSelectedCar == 2; }, MENU_CLICK_HIT},
        {"Next car stops at the last car", STATE_GARAGE, B3, YB,
         [] {
             // With every car owned, ownership no longer limits the step, so only the end of the
             // list can hold the selection at 17.
             for (bool& owned : gCarOwned) owned = true;
             gSelectedCar = 17;
         },
         STATE_GARAGE, "S", true, NONE, [] { return gSelectedCar == 17; }, MENU_CLICK_HIT},
        {"garage Tuning", STATE_GARAGE, B4, YB, nothing, STATE_TUNING, "S", true, NONE, nullptr, MENU_CLICK_HIT},
        {"garage Race with an owned car", STATE_GARAGE, B5, YB, nothing, STATE_CHOICE_OF_RACE, "S", true, NONE,
         nullptr, MENU_CLICK_HIT},
        {"garage Race with a car not owned is no hit", STATE_GARAGE, B5, YB, [] { gSelectedCar = 4; }, STATE_GARAGE,
         "", false, NONE, nullptr, MENU_CLICK_MISSED},

        // Pause.
        {"Continue brings the race music back without a click", STATE_PAUSE, B2, YB, nothing, STATE_RACE, "", true,
         {"ContinueRaceMusic"}, nullptr, MENU_CLICK_HIT},
        {"Restart of a career race: the same track, still scored", STATE_PAUSE, B3, YB,
         [] {
             // The track is 3 * 1 + 2 = 5. EndRace must come before StartRace, and both career
             // flags stay on, so the repeated race still counts. Car 2 shows that a career restart
             // keeps the car, where a fast one picks again.
             gCareerRace = true;
             gCareerScoringPending = true;
             gSelectedCompetition = 1;
             gSelectedRace = 2;
             gSelectedCar = 2;
         },
         STATE_RACE, "S", true, {"EndRace", "StartRace(5)"},
         [] { return gCareerRace && gCareerScoringPending && gSelectedCar == 2; }, MENU_CLICK_HIT},
        {"Restart of a fast race: a new track 1..9 and car 0..5 with its ratings", STATE_PAUSE, B3, YB,
         [] { gFastRaceTrack = 1; }, STATE_RACE, "S", true, {"EndRace", "StartRace(*)"},
         [] {
             // Track and car are not fixed, so the row lists StartRace(*) and the last line of
             // this check ties the recorded call to gFastRaceTrack: the track that was started
             // must be the one that was stored.
             return gFastRaceTrack >= 1 && gFastRaceTrack <= 9 && gSelectedCar >= 0 && gSelectedCar < 6 &&
                    gCarPower == gCarSpecs[gSelectedCar].power && !gCareerRace && !gCareerScoringPending &&
                    gCalls.back() == "StartRace(" + std::to_string(gFastRaceTrack) + ")";
         },
         MENU_CLICK_HIT},
        {"a career Restart that cannot start returns to the garage with the menu music", STATE_PAUSE, B3, YB,
         [] {
             // The old race has already ended when the start fails, so there is no race to go back
             // to. The menus take over: the career flags go off and the menu music is asked for.
             // Start's competition 0 and race 1 give track 1.
             gCareerRace = true;
             gCareerScoringPending = true;
             gStartRaceResult = false;
         },
         STATE_GARAGE, "S", true, {"EndRace", "StartRace(1)"},
         [] { return !gCareerRace && !gCareerScoringPending && gMenuMusicRestartPending; }, MENU_CLICK_HIT},
        {"a fast Restart that cannot start returns to the main menu", STATE_PAUSE, B3, YB,
         [] { gStartRaceResult = false; }, STATE_MAIN_MENU, "S", true, {"EndRace", "StartRace(*)"},
         [] { return gSelectedCar == 0 && gMenuMusicRestartPending; }, MENU_CLICK_HIT},
        {"Finish of a career race goes to the garage", STATE_PAUSE, B4, YB,
         [] {
             // Leaving a career race drops both flags but keeps the car and the competition, so
             // the garage opens on what was chosen before.
             gCareerRace = true;
             gCareerScoringPending = true;
             gSelectedCompetition = 1;
             gSelectedCar = 2;
         },
         STATE_GARAGE, "S", true, {"EndRace"},
         [] { return !gCareerRace && !gCareerScoringPending && gSelectedCar == 2 && gSelectedCompetition == 1; },
         MENU_CLICK_HIT},
        {"Finish of a fast race goes to the main menu with the first choices", STATE_PAUSE, B4, YB,
         [] {
             // The opposite of the career case: car 4, competition 2 and race 3 all differ from
             // the first choices, so the check sees each of them set back, to 0, 0 and 1.
             gSelectedCar = 4;
             gSelectedCompetition = 2;
             gSelectedRace = 3;
         },
         STATE_MAIN_MENU, "S", true, {"EndRace"},
         [] { return gSelectedCar == 0 && gSelectedCompetition == 0 && gSelectedRace == 1; }, MENU_CLICK_HIT},
        {"pause has no fifth button", STATE_PAUSE, B5, YB, nothing, STATE_PAUSE, "", false, NONE, nullptr,
         MENU_CLICK_MISSED},

        // Choice of race.
        {"choice Back", STATE_CHOICE_OF_RACE, B1, YB, nothing, STATE_GARAGE, "S", true, NONE, nullptr,
         MENU_CLICK_HIT},
        {"Race starts the chosen career track", STATE_CHOICE_OF_RACE, B5, YB,
         [] {
             // The track is 3 * 2 + 3 = 9. The career flags are on only after a start that works;
             // the next row expects them off when it fails.
             gSelectedCompetition = 2;
             gSelectedRace = 3;
         },
         STATE_RACE, "S", true, {"StartRace(9)"}, [] { return gCareerRace && gCareerScoringPending; },
         MENU_CLICK_HIT},
        {"a Race that cannot start stays on the choice, unscored", STATE_CHOICE_OF_RACE, B5, YB,
         [] { gStartRaceResult = false; }, STATE_CHOICE_OF_RACE, "S", true, {"StartRace(1)"},
         [] { return !gCareerRace && !gCareerScoringPending; }, MENU_CLICK_HIT},
        {"< Competition on competition 0 keeps the race", STATE_CHOICE_OF_RACE, B1, YT, [] { gSelectedRace = 3; },
         STATE_CHOICE_OF_RACE, "S", false, NONE, [] { return gSelectedCompetition == 0 && gSelectedRace == 3; },
         MENU_CLICK_HIT},
        {"< Competition steps down to race 1", STATE_CHOICE_OF_RACE, B1, YT,
         [] {
             // Both values must move: the competition goes from 2 to 1, and race 3 goes back to 1
             // because the competition changed. The row before, where the competition cannot
             // change, keeps race 3.
             gSelectedCompetition = 2;
             gSelectedRace = 3;
         },
         STATE_CHOICE_OF_RACE, "S", false, NONE, [] { return gSelectedCompetition == 1 && gSelectedRace == 1; },
         MENU_CLICK_HIT},
        {"Competition > on the newest open one keeps it and the race", STATE_CHOICE_OF_RACE, B2, YT,
         [] {
             // Race 2 matters here, because 1 is also what a change of competition sets; with 1
             // the row could not tell a kept race from a reset one.
             gSelectedCompetition = 2;
             gSelectedRace = 2;
         },
         STATE_CHOICE_OF_RACE, "S", false, NONE, [] { return gSelectedCompetition == 2 && gSelectedRace == 2; },
         MENU_CLICK_HIT},
        {"Competition > steps up to race 1", STATE_CHOICE_OF_RACE, B2, YT, [] { gSelectedRace = 2; },
         STATE_CHOICE_OF_RACE, "S", false, NONE, [] { return gSelectedCompetition == 1 && gSelectedRace == 1; },
         MENU_CLICK_HIT},
        {"< Race on race 1 changes nothing", STATE_CHOICE_OF_RACE, B4, YT, nothing, STATE_CHOICE_OF_RACE, "S",
         false, NONE, [] { return gSelectedRace == 1; }, MENU_CLICK_HIT},
        {"< Race steps down", STATE_CHOICE_OF_RACE, B4, YT, [] { gSelectedRace = 3; }, STATE_CHOICE_OF_RACE, "S",
         false, NONE, [] { return gSelectedRace == 2; }, MENU_CLICK_HIT},
        {"Race > on race 3 changes nothing", STATE_CHOICE_OF_RACE, B5, YT, [] { gSelectedRace = 3; },
         STATE_CHOICE_OF_RACE, "S", false, NONE, [] { return gSelectedRace == 3; }, MENU_CLICK_HIT},
        {"Race > steps up", STATE_CHOICE_OF_RACE, B5, YT, nothing, STATE_CHOICE_OF_RACE, "S", false, NONE,
         [] { return gSelectedRace == 2; }, MENU_CLICK_HIT},
        {"the choice's top row has no middle button", STATE_CHOICE_OF_RACE, B3, YT, nothing, STATE_CHOICE_OF_RACE,
         "", false, NONE, nullptr, MENU_CLICK_MISSED},

        // Options.
        {"Apply stays and marks the settings", STATE_OPTIONS, B1, YB, nothing, STATE_OPTIONS, "S", true, NONE,
         [] { return gSettingsApplied; }, MENU_CLICK_HIT},
        {"options Back", STATE_OPTIONS, B5, YB, nothing, STATE_MAIN_MENU, "S", true, NONE,
         [] { return !gSettingsApplied; }, MENU_CLICK_HIT},
        {"resolution 640 -> 800", STATE_OPTIONS, 400, 145, [] { gScreenWidth = 640, gScreenHeight = 480; },
         STATE_OPTIONS, "H", true, NONE, [] { return gScreenWidth == 800 && gScreenHeight == 600; }, MENU_CLICK_HIT},
        {"resolution 800 -> 1024", STATE_OPTIONS, 231, 131, nothing, STATE_OPTIONS, "H", true, NONE,
         [] { return gScreenWidth == 1024 && gScreenHeight == 768; }, MENU_CLICK_HIT},
        {"resolution 1024 -> 640", STATE_OPTIONS, 549, 159, [] { gScreenWidth = 1024, gScreenHeight = 768; },
         STATE_OPTIONS, "H", true, NONE, [] { return gScreenWidth == 640 && gScreenHeight == 480; }, MENU_CLICK_HIT},
        {"another width stays", STATE_OPTIONS, 400, 145, [] { gScreenWidth = 700, gScreenHeight = 500; },
         STATE_OPTIONS, "H", true, NONE, [] { return gScreenWidth == 700 && gScreenHeight == 500; }, MENU_CLICK_HIT},
        {"x 230 is left of the option rows", STATE_OPTIONS, 230, 145, nothing, STATE_OPTIONS, "", false, NONE,
         [] { return gScreenWidth == 800; }, MENU_CLICK_MISSED},
        {"y 160 is below the first row", STATE_OPTIONS, 400, 160, nothing, STATE_OPTIONS, "", false, NONE,
         [] { return gScreenWidth == 800; }, MENU_CLICK_MISSED},
        {"colour depth 32 -> 16", STATE_OPTIONS, 400, 195, nothing, STATE_OPTIONS, "H", true, NONE,
         [] { return gColorBits == 16; }, MENU_CLICK_HIT},
        {"colour depth 16 -> 32", STATE_OPTIONS, 400, 195, [] { gColorBits = 16; }, STATE_OPTIONS, "H", true, NONE,
         [] { return gColorBits == 32; }, MENU_CLICK_HIT},
        {"colour depth 24 stays", STATE_OPTIONS, 400, 195, [] { gColorBits = 24; }, STATE_OPTIONS, "H", true, NONE,
         [] { return gColorBits == 24; }, MENU_CLICK_HIT},
        {"depth buffer 24 -> 16", STATE_OPTIONS, 400, 245, nothing, STATE_OPTIONS, "H", true, NONE,
         [] { return gDepthBits == 16; }, MENU_CLICK_HIT},
        {"depth buffer 16 -> 24", STATE_OPTIONS, 400, 245, [] { gDepthBits = 16; }, STATE_OPTIONS, "H", true, NONE,
         [] { return gDepthBits == 24; }, MENU_CLICK_HIT},
        {"depth buffer 32 stays", STATE_OPTIONS, 400, 245, [] { gDepthBits = 32; }, STATE_OPTIONS, "H", true, NONE,
         [] { return gDepthBits == 32; }, MENU_CLICK_HIT},
        {"the gap between rows 3 and 4 is no row", STATE_OPTIONS, 400, 300, nothing, STATE_OPTIONS, "", false, NONE,
         nullptr, MENU_CLICK_MISSED},
        {"sound turned off sounds on that click", STATE_OPTIONS, 400, 345, nothing, STATE_OPTIONS, "H", true, NONE,
         [] { return !gSoundOn; }, MENU_CLICK_HIT},
        {"sound turned on is silent on that click", STATE_OPTIONS, 400, 345, [] { gSoundOn = false; }, STATE_OPTIONS,
         "", true, NONE, [] { return gSoundOn; }, MENU_CLICK_HIT},
        {"music turned off", STATE_OPTIONS, 400, 395, nothing, STATE_OPTIONS, "H", true, {"MusicOff"},
         [] { return !gMusicOn; }, MENU_CLICK_HIT},
        {"music turned on", STATE_OPTIONS, 400, 395, [] { gMusicOn = false; }, STATE_OPTIONS, "H", true, {"MusicOn"},
         [] { return gMusicOn; }, MENU_CLICK_HIT},

        // A race.
        {"nothing is hit in a race", STATE_RACE, B1, YB, nothing, STATE_RACE, "", false, NONE, nullptr,
         MENU_CLICK_MISSED},
        {"nor in a race where a pause button would be", STATE_RACE, B2, YB, nothing, STATE_RACE, "", false, NONE,
         nullptr, MENU_CLICK_MISSED},
    };

    for (const ClickRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row begins from the same globals, so rows can be added, removed or moved without
        // affecting others. The row's own preparation has to come after this call, or it would be
        // overwritten.
        Start();
        gGameState = row.state;
        row.before();
        gMenuCursorX = row.x;
        gMenuCursorY = row.y;
        EXPECT_EQ(RunMenuClick(), row.result);
        EXPECT_EQ(gGameState, row.expectedState);
        EXPECT_EQ(gSounds, row.sounds);
        // Compared with the expected value in both directions: a reset that is missing and one
        // that should not have happened both fail.
        EXPECT_EQ(SlidIn(), row.reset);
        EXPECT_EQ(LatchesClear(), row.reset);
        // Fatal, because the loop below indexes both lists with one counter and could run past the
        // end of the shorter one.
        ASSERT_EQ(gCalls.size(), row.calls.size());
        for (size_t i = 0; i < gCalls.size(); ++i) {
            // The track after the bracket is not fixed here. rfind with start 0 can only match at
            // the beginning, so a result of 0 means that the call starts with this text.
            if (row.calls[i] == "StartRace(*)") {
                EXPECT_EQ(gCalls[i].rfind("StartRace(", 0), 0u) << gCalls[i];
            } else {
                EXPECT_EQ(gCalls[i], row.calls[i]);
            }
        }
        // A std::function made from nullptr is empty and tests false; calling it would throw
        // std::bad_function_call.
        if (row.after) {
            EXPECT_TRUE(row.after());
        }
    }
}

// The last drawn cursor is what counts, not the point a message carries.
TEST_F(MenuInputTest, ClicksTestTheLastDrawnCursor) {
    gMenuCursorX = ColumnX(3);
    gMenuCursorY = ROW_Y_BOTTOM;
    // The message points at column 1, which leads to the career menu, and the globals at column 3,
    // which leads to the information screen. The state afterwards tells which of them was used.
    MainWindowProc(nullptr, WM_LBUTTONDOWN, 0, MAKELPARAM(ColumnX(1), ROW_Y_BOTTOM));
    EXPECT_EQ(gGameState, STATE_INFORMATION);
}

// One path of the cursor over one screen. The latches carry over from point to point, so a sound
// depends on where the cursor was before.
struct HoverRow {
    const char* name;
    GameState state;
    std::function<void()> before;
    std::vector<std::pair<int, int>> cursor;  // positions in turn, one hover pass each
    const char* sounds;
    // Latches 0 to 4 belong to the bottom columns and those from 5 on to the top row, numbered by
    // button and not by column: the choice's column 4 is latch 7, and tuning's column 3 is latch
    // 6. The list names the latches that must be set; each other one must be clear.
    std::vector<int> setLatches;  // latches set after the last pass
};

// A button sounds when its latch goes from clear to set, so resting on it or moving within it is
// silent. Leaving clears the latch, also when the cursor goes straight to a neighbour, which is
// why a path over five main menu buttons gives five sounds but ends with one latch.
TEST_F(MenuInputTest, HoverPass) {
    const int B1 = ColumnX(1), B2 = ColumnX(2), B3 = ColumnX(3), B4 = ColumnX(4), B5 = ColumnX(5);
    // The point (300, 300) lies between the top and bottom rows, so it is on no button.
    const int YB = ROW_Y_BOTTOM, YT = ROW_Y_TOP, AWAY = 300;
    auto nothing = [] {};
    const std::vector<HoverRow> rows = {
        {"entering Back of the information screen sounds once", STATE_INFORMATION, nothing,
         {{AWAY, AWAY}, {B3, YB}, {B3 + 20, YB - 10}, {B3 - 40, YB + 20}}, "H", {2}},
        {"leaving and entering again sounds again", STATE_INFORMATION, nothing,
         {{B3, YB}, {AWAY, AWAY}, {B3, YB}}, "HH", {2}},
        {"the information screen has only Back", STATE_INFORMATION, nothing, {{B1, YB}, {B5, YB}}, "", {}},
        {"moving along the main menu sounds at each button", STATE_MAIN_MENU, nothing,
         {{B1, YB}, {B2, YB}, {163, YB}, {B3, YB}, {B4, YB}, {B5, YB}}, "HHHHH", {4}},
        {"x 158 leaves column 1, x 157 is still in it", STATE_MAIN_MENU, nothing, {{157, 541}, {158, 541}}, "H", {}},
        {"y 600 is outside the bottom row", STATE_MAIN_MENU, nothing, {{B1, 600}, {B1, 599}}, "H", {0}},
        {"the quit question: Yes and No only", STATE_QUIT_CONFIRM, nothing, {{B3, YB}, {B1, YB}, {B5, YB}}, "HH", {4}},
        {"the career menu's three buttons", STATE_CAREER_MENU, nothing, {{B1, YB}, {B2, YB}, {B4, YB}}, "HH", {3}},
        {"the pause menu's three buttons", STATE_PAUSE, nothing, {{B5, YB}, {B3, YB}}, "H", {2}},
        {"the garage's Race sounds for a car not owned too", STATE_GARAGE, [] { gSelectedCar = 5; }, {{B5, YB}}, "H",
         {4}},
        {"the choice's top buttons take latches 5 to 8", STATE_CHOICE_OF_RACE, nothing,
         {{B1, YT}, {B2, YT}, {B3, YT}, {B4, YT}, {B5, YT}}, "HHHH", {8}},
        {"the choice's bottom Race", STATE_CHOICE_OF_RACE, nothing, {{B5, YB}}, "H", {4}},
        {"tuning: the three packages take latches 5 to 7", STATE_TUNING, nothing, {{B1, YT}, {B3, YT}, {B5, YT}},
         "HHH", {7}},
        {"tuning: a bought package is silent and its latch stays clear", STATE_TUNING,
         [] { gTuningPackages[0][1] = 1; }, {{B3, YT}}, "", {}},
        {"tuning: Back", STATE_TUNING, nothing, {{B1, YB}}, "H", {0}},
        {"options: the rows have no hover", STATE_OPTIONS, nothing, {{400, 145}, {400, 345}, {B1, YB}}, "H", {0}},
        {"a race has no hover", STATE_RACE, nothing, {{B2, YB}}, "", {}},
        {"sound off: the latch follows without a sound", STATE_MAIN_MENU, [] { gSoundOn = false; }, {{B2, YB}}, "",
         {1}},
    };
    for (const HoverRow& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        // Start sets the latches, and a set latch makes no sound, so they are cleared here or the
        // first button entered would stay silent.
        for (bool& latch : gButtonHover) latch = false;
        gGameState = row.state;
        row.before();
        for (const auto& point : row.cursor) {
            gMenuCursorX = point.first;
            gMenuCursorY = point.second;
            RunMenuHover();
        }
        EXPECT_EQ(gSounds, row.sounds);
        for (int latch = 0; latch < HOVER_LATCH_COUNT; ++latch) {
            bool expected = false;
            for (int set : row.setLatches) expected = expected || set == latch;
            EXPECT_EQ(gButtonHover[latch], expected) << "latch " << latch;
        }
    }
}

// A latch set before a package was bought under the cursor goes out, so the button stops pulsing.
TEST_F(MenuInputTest, BuyingUnderTheCursorClearsThePackageLatch) {
    for (bool& latch : gButtonHover) latch = false;
    gGameState = STATE_TUNING;
    gMenuCursorX = ColumnX(1);
    gMenuCursorY = ROW_Y_TOP;
    RunMenuHover();
    // Must hold first: if the latch had never been set, finding it clear after the purchase would
    // prove nothing.
    ASSERT_TRUE(gButtonHover[5]);
    // The purchase itself leaves the latches alone, since top row clicks in tuning reset nothing.
    // The hit then runs the hover pass, and that finds the package bought and clears latch 5.
    MainWindowProc(nullptr, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(gTuningPackages[0][0], 1);
    EXPECT_FALSE(gButtonHover[5]);
    EXPECT_EQ(gSounds, "HS");
}

// The window procedure: a hit runs the hover pass, so the button under the cursor in the new screen
// sounds at once; a miss and Fast Racing end the message; other messages hover outside a race.
TEST_F(MenuInputTest, WindowProcedureRunsTheChainAndTheHoverPass) {
    struct Row {
        const char* name;
        GameState state;
        UINT message;
        int x;
        const char* sounds;
        GameState expectedState;
    };
    // The first row works because Information and that screen's Back share column 3: S comes from
    // the click, and H from the hover pass that then finds the cursor on Back. Fast Racing gives S
    // alone, as its message ends with the click.
    const Row rows[] = {
        {"Information, then its Back under the cursor sounds", STATE_MAIN_MENU, WM_LBUTTONDOWN, ColumnX(3), "SH",
         STATE_INFORMATION},
        {"a miss ends the message", STATE_MAIN_MENU, WM_LBUTTONDOWN, 5, "", STATE_MAIN_MENU},
        {"Fast Racing ends the message", STATE_MAIN_MENU, WM_LBUTTONDOWN, ColumnX(2), "S", STATE_RACE},
        {"a move over a button sounds", STATE_MAIN_MENU, WM_MOUSEMOVE, ColumnX(2), "H", STATE_MAIN_MENU},
        {"any other message hovers too", STATE_GARAGE, WM_PAINT, ColumnX(2), "H", STATE_GARAGE},
        {"a key press hovers nothing", STATE_GARAGE, WM_KEYDOWN, ColumnX(2), "", STATE_GARAGE},
        {"a button release hovers nothing", STATE_GARAGE, WM_LBUTTONUP, ColumnX(2), "", STATE_GARAGE},
        {"a move in a race hovers nothing", STATE_RACE, WM_MOUSEMOVE, ColumnX(2), "", STATE_RACE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        for (bool& latch : gButtonHover) latch = false;
        gGameState = row.state;
        gMenuCursorX = row.x;
        gMenuCursorY = ROW_Y_BOTTOM;
        // 'Q' is the key code for the key press row and has no part in what the mouse rows check.
        MainWindowProc(nullptr, row.message, 'Q', 0);
        EXPECT_EQ(gSounds, row.sounds);
        EXPECT_EQ(gGameState, row.expectedState);
    }
    // The key press row can leave Q marked as held in gKeys, which is shared with other tests.
    gKeys['Q'] = 0;
}

TEST(MenuLayout, CursorScalePerResolution) {
    struct Row {
        int index;
        POINT client;
        POINT menu;
    };
    const Row rows[] = {
        {0, {640, 480}, {800, 600}},   {0, {0, 0}, {0, 0}},      {0, {9, 433}, {11, 541}},
        {0, {125, 479}, {156, 598}},   {1, {800, 600}, {800, 600}}, {1, {157, 541}, {157, 541}},
        {2, {1024, 768}, {800, 600}},  {2, {1023, 767}, {799, 599}}, {2, {14, 693}, {10, 541}},
        {2, {-3, -3}, {-2, -2}},  // truncated toward zero, not down
        {7, {300, 200}, {300, 200}},  // an index the settings never give keeps the menu's own size
    };
    for (const Row& row : rows) {
        // Both axes use one factor, since 800 / 640 = 600 / 480. At index 0, (9, 433) becomes
        // (11.25, 541.25), cut to (11, 541), the top left corner of column 1's box; at index 2, x
        // 14 becomes 10.94 and is cut to 10, one short of it. Cutting the fraction instead of
        // rounding decides these edges.
        const POINT menu = ClientToMenu(row.client, row.index);
        EXPECT_EQ(menu.x, row.menu.x) << row.index << " " << row.client.x;
        EXPECT_EQ(menu.y, row.menu.y) << row.index << " " << row.client.y;
    }
    EXPECT_FLOAT_EQ(MenuCursorScale(0), 1.25f);
    EXPECT_FLOAT_EQ(MenuCursorScale(1), 1.0f);
    EXPECT_FLOAT_EQ(MenuCursorScale(2), 0.78125f);
}

}  // namespace
