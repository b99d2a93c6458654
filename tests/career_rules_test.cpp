// The career rules over sequences of finished races, the results screen's timing around them, and a
// new career with the file it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/frame.h"
#include "frontend/career_rules.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_input.h"
#include "frontend/menu_slide.h"
#include "frontend/results_screen.h"
#include "race/player_control.h"
#include "race/race_state.h"
#include "tests/race_fixture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

// Holds a copy of the career globals that these tests overwrite. Take and Put list the same fields
// by hand, so a field added here needs a line in both, or its global leaks from one test into the
// next.
struct CareerValues {
    bool owned[CAR_COUNT];
    int packages[CAR_COUNT][TUNING_PACKAGE_COUNT];
    RaceSlot slots[RACE_SLOT_COUNT];
    int unlocked, points, money, car, competition, race;
    bool newCar;
};

// Copies race slots as whole structs, so a slot's flag is kept along with its place.
CareerValues Take() {
    CareerValues values{};
    for (int car = 0; car < CAR_COUNT; ++car) {
        values.owned[car] = gCarOwned[car];
        for (int p = 0; p < TUNING_PACKAGE_COUNT; ++p) values.packages[car][p] = gTuningPackages[car][p];
    }
    for (int s = 0; s < RACE_SLOT_COUNT; ++s) values.slots[s] = gRaceSlots[s];
    values.unlocked = gUnlockedCompetition;
    values.points = gCareerPoints;
    values.money = gMoney;
    values.car = gSelectedCar;
    values.competition = gSelectedCompetition;
    values.race = gSelectedRace;
    values.newCar = gNewCarOpened;
    return values;
}

void Put(const CareerValues& values) {
    for (int car = 0; car < CAR_COUNT; ++car) {
        gCarOwned[car] = values.owned[car];
        for (int p = 0; p < TUNING_PACKAGE_COUNT; ++p) gTuningPackages[car][p] = values.packages[car][p];
    }
    for (int s = 0; s < RACE_SLOT_COUNT; ++s) gRaceSlots[s] = values.slots[s];
    gUnlockedCompetition = values.unlocked;
    gCareerPoints = values.points;
    gMoney = values.money;
    gSelectedCar = values.car;
    gSelectedCompetition = values.competition;
    gSelectedRace = values.race;
    gNewCarOpened = values.newCar;
}

// A count alone doesn't say which cars are owned; the career table pairs it with a check that they
// are consecutive.
int OwnedCars() {
    int owned = 0;
    for (bool car : gCarOwned) owned += car ? 1 : 0;
    return owned;
}

// The old career is saved before the reset and put back after each test, so the tests can change
// the globals freely and run in any order.
class CareerRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Take();
        NewCareerInMemory();
    }
    void TearDown() override { Put(saved); }

    // Runs before each test and again for each table row. The flags are cleared separately because
    // starting a career leaves them as they were, which NewGameWritesTheFreshCareer checks.
    static void NewCareerInMemory() {
        SetNewCareerValues();
        for (RaceSlot& slot : gRaceSlots) slot.flag = 0;
        gSelectedCompetition = 0;
        gSelectedRace = 1;
        gMoney = 0;  // money from the rules alone
        gNewCarOpened = false;
    }

    CareerValues saved{};
};

// Competitions count from 0 and races from 1, so a result belongs to slot 3 * competition + race -
// 1: {1, 1, 3} is third place in slot 3, and {4, 3, 1} is a win in slot 14.
struct Result {
    int competition, race, place;
};

// The before function runs on a fresh career, then the results are scored in order. The numbers
// are the state after the last result, and an empty slotPlaces skips the slot check.
struct CareerRow {
    const char* name;
    std::function<void()> before;
    std::vector<Result> results;
    int points, money, unlocked, selectedCompetition, ownedCars;
    bool newCar;
    std::vector<std::pair<int, int>> slotPlaces;  // slot, place
};

TEST_F(CareerRulesTest, SequencesOfResults) {
    auto nothing = [] {};
    auto placed = [](std::vector<std::pair<int, int>> slots) {
        // The list is captured by value because the function runs long after placed has returned;
        // a reference to its parameter would dangle.
        return [slots] {
            for (const auto& slot : slots) gRaceSlots[slot.first].place = slot.second;
        };
    };
    // First, second and third place pay 750, 500 and 250 in money every time, but 100, 75 and 50
    // points only while the slot holds no place from 1 to 3. Third and then first in one race thus
    // gives 50 points and 250 + 750 = 1000 money.
    const std::vector<CareerRow> rows = {
        {"first place in a new race", nothing, {{0, 1, 1}}, 100, 750, 0, 0, 4, true, {{0, 1}}},
        {"second and third place", nothing, {{0, 2, 2}, {1, 1, 3}}, 125, 750, 0, 1, 4, true, {{1, 2}, {3, 3}}},
        {"winning the same race again pays only money", nothing, {{0, 1, 1}, {0, 1, 1}}, 100, 1500, 0, 0, 4, true,
         {{0, 1}}},
        {"third, then first in the same race: points once, the slot keeps 3", nothing, {{0, 2, 3}, {0, 2, 1}}, 50,
         1000, 0, 0, 3, false, {{1, 3}}},
        {"fourth place earns nothing", nothing, {{0, 1, 4}}, 0, 0, 0, 0, 3, false, {{0, 0}}},
        {"a slot holding 4 counts as never placed", placed({{0, 4}}), {{0, 1, 2}}, 75, 500, 0, 0, 3, false,
         {{0, 2}}},
        {"a slot holding 9 from a damaged file counts as never placed", placed({{2, 9}}), {{0, 3, 1}}, 100, 750, 0, 0,
         4, true, {{2, 1}}},
        {"a slot holding -1 counts as never placed", placed({{2, -1}}), {{0, 3, 3}}, 50, 250, 0, 0, 3, false,
         {{2, 3}}},
        {"completing the newest competition opens and selects the next", nothing,
         {{0, 1, 3}, {0, 2, 3}, {0, 3, 3}}, 150, 750, 1, 1, 4, true, {{0, 3}, {1, 3}, {2, 3}}},
        {"a fourth place does not complete it", placed({{0, 1}, {1, 2}}), {{0, 3, 4}}, 0, 0, 0, 0, 3, false,
         {{2, 0}}},
        {"a slot holding 4 keeps it incomplete", placed({{0, 1}, {1, 4}}), {{0, 3, 1}}, 100, 750, 0, 0, 4, true,
         {{1, 4}, {2, 1}}},
        {"a stored 7 keeps it incomplete", placed({{0, 1}, {1, 7}}), {{0, 3, 1}}, 100, 750, 0, 0, 4, true, {}},
        {"completing an older competition selects the newest, opening none",
         [] {
             // Slots 0 and 1 are already placed, so the one result fills slot 2 and completes
             // competition 0. The selection jumps to 2, the newest, and the unlocked number stays
             // at 2.
             gUnlockedCompetition = 2;
             gRaceSlots[0].place = 1;
             gRaceSlots[1].place = 1;
         },
         {{0, 3, 2}}, 75, 500, 2, 2, 3, false, {{2, 2}}},
        {"nothing opens beyond the last competition",
         [] {
             // Competition 4 owns slots 12 to 14. The win fills slot 14 and completes it, yet both
             // the unlocked and the selected number must stay at 4.
             gUnlockedCompetition = 4;
             gRaceSlots[12].place = 2;
             gRaceSlots[13].place = 3;
         },
         {{4, 3, 1}}, 100, 750, 4, 4, 4, true, {{14, 1}}},
        {"a repeat in a completed competition changes no competition",
         [] {
             // Slot 1 already has a place, so the repeat pays 750 and no points. The selection
             // stays at 0 although competition 1 is open, unlike a result that completes an older
             // competition.
             gUnlockedCompetition = 1;
             for (int s = 0; s < 3; ++s) gRaceSlots[s].place = 1;
         },
         {{0, 2, 1}}, 0, 750, 1, 0, 3, false, {}},
        {"150 to 225 points opens car 4, car 3 already open",
         [] {
             // Setting the points opens no car by itself, so car 3 is given here to match them.
             // The result brings 150 + 75 = 225 points and car 4 is the only new one.
             gCareerPoints = 150;
             gCarOwned[3] = true;
         },
         {{1, 1, 2}}, 225, 500, 0, 1, 5, true, {{3, 2}}},
        {"enough points for several cars opens them all at once", [] { gCareerPoints = 290; }, {{0, 1, 1}}, 390, 750,
         0, 0, 6, true, {}},
        {"exactly 1500 points opens the last car", [] { gCareerPoints = 1450; }, {{0, 1, 3}}, 1500, 250, 0, 0, 18,
         true, {}},
        {"points below a step open nothing", [] { gCareerPoints = 40; }, {{0, 1, 3}}, 90, 250, 0, 0, 3, false, {}},
    };
    for (const CareerRow& row : rows) {
        SCOPED_TRACE(row.name);
        NewCareerInMemory();
        row.before();
        for (const Result& result : row.results) {
            // ScoreCareerRace takes only the place and finds the race through these two globals.
            // They are set before every result because scoring can move the selection, as when
            // completing competition 0 selects 1.
            gSelectedCompetition = result.competition;
            gSelectedRace = result.race;
            ScoreCareerRace(result.place);
        }
        EXPECT_EQ(gCareerPoints, row.points);
        EXPECT_EQ(gMoney, row.money);
        EXPECT_EQ(gUnlockedCompetition, row.unlocked);
        EXPECT_EQ(gSelectedCompetition, row.selectedCompetition);
        EXPECT_EQ(OwnedCars(), row.ownedCars);
        EXPECT_EQ(gNewCarOpened, row.newCar);
        for (const auto& slot : row.slotPlaces) EXPECT_EQ(gRaceSlots[slot.first].place, slot.second) << slot.first;
        // Owned cars stay the cars 0..k.
        for (int car = 1; car < CAR_COUNT; ++car) EXPECT_TRUE(!gCarOwned[car] || gCarOwned[car - 1]) << car;
    }
}

TEST_F(CareerRulesTest, CompetitionCompletedCountsOnlyPlacesOneToThree) {
    struct Row {
        int places[3];
        bool completed;
    };
    const Row rows[] = {
        {{1, 2, 3}, true}, {{3, 3, 3}, true}, {{1, 2, 0}, false}, {{4, 1, 1}, false}, {{1, 5, 1}, false},
        {{-2, 1, 1}, false},
    };
    for (const Row& row : rows) {
        // Competition 1 owns slots 3 to 5. All three places are written for each row, so nothing
        // carries over from the row before.
        for (int race = 0; race < 3; ++race) gRaceSlots[3 + race].place = row.places[race];
        EXPECT_EQ(CompetitionCompleted(1), row.completed) << row.places[0] << row.places[1] << row.places[2];
    }
    // Competitions run from 0 to 4; a number just outside on either side must give false.
    EXPECT_FALSE(CompetitionCompleted(5));
    EXPECT_FALSE(CompetitionCompleted(-1));
}

TEST_F(CareerRulesTest, NewGameWritesTheFreshCareer) {
    // StartNewCareer writes to a relative path, so the scratch directory has to be in place before
    // the call.
    race_test::ScratchWorkingDir scratch("new_career");
    gUnlockedCompetition = 3;
    gCareerPoints = 900;
    gMoney = 12345;
    gSelectedCar = 7;
    gSelectedCompetition = 3;
    gSelectedRace = 2;
    for (bool& owned : gCarOwned) owned = true;
    gTuningPackages[4][2] = 1;
    // Every slot gets place 2, so the reset shows, while the flags alternate between 0 and 1, so a
    // flag that was cleared or moved to another slot shows too.
    for (int s = 0; s < RACE_SLOT_COUNT; ++s) gRaceSlots[s] = RaceSlot{s % 2, 2};

    StartNewCareer();

    EXPECT_EQ(gSelectedCar, 0);
    EXPECT_EQ(gSelectedCompetition, 0);
    EXPECT_EQ(gSelectedRace, 1);
    std::ifstream in("base/career.inf", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // This must be an ASSERT because word() reads without a bounds check. 492 bytes are 123 words
    // of four bytes, which makes 122 the last valid index.
    ASSERT_EQ(bytes.size(), 492u);
    auto word = [&](int i) {
        uint32_t value = 0;
        // Builds the number from its highest byte down, so the file is read as little-endian on
        // any machine: the bytes 250, 0, 0, 0 give 250.
        for (int b = 3; b >= 0; --b) value = value << 8 | bytes[4 * i + b];
        return static_cast<int32_t>(value);
    };
    // A new career owns the first three cars, stored as one word per car.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(word(i), i < 3 ? 1 : 0) << i;
    for (int i = 18; i < 72; ++i) EXPECT_EQ(word(i), 0) << i;
    for (int s = 0; s < RACE_SLOT_COUNT; ++s) {
        EXPECT_EQ(word(72 + 2 * s), s % 2) << "flag " << s;  // the flags stay as they were
        EXPECT_EQ(word(73 + 2 * s), 0) << "place " << s;
    }
    EXPECT_EQ(word(120), 0);
    EXPECT_EQ(word(121), 0);
    EXPECT_EQ(word(122), 250);
}

// The results screen's frames: what they score and when they lead back to the menus.
std::vector<std::string> gResultCalls;
void RecordClick() { gResultCalls.push_back("S"); }
void RecordEndRace() { gResultCalls.push_back("EndRace"); }
void Ignore() {}
bool IgnoreStart(int) { return true; }

// Builds on the career reset and swaps the menu actions for recorders. The base SetUp must run
// first, since it selects competition 0 and race 1, which this one then replaces.
class ResultsScreenTest : public CareerRulesTest {
protected:
    void SetUp() override {
        CareerRulesTest::SetUp();
        ASSERT_TRUE(context.Create(800, 600));
        // The values follow the member order of keep. Two neighbours are bools and two are floats,
        // so a swapped pair would still compile and restore the wrong globals.
        keep = {gGameState, gCareerRace, gCareerScoringPending, gOverlayTimer, gFrameStep, gPlayerPlace};
        previous = SetMenuActions(
            MenuActions{RecordClick, Ignore, IgnoreStart, RecordEndRace, Ignore, Ignore, Ignore, Ignore});
        gResultCalls.clear();
        gGameState = STATE_RACE;
        gCareerRace = true;
        gCareerScoringPending = true;
        // With second place, this race is worth 75 points and 500 money on a fresh career, which
        // the timing tests expect.
        gSelectedCompetition = 1;
        gSelectedRace = 2;
        gPlayerPlace = 2;
        gOverlayTimer = 0.0f;
        gFrameStep = 0.0f;  // the tests step the timer themselves
    }
    void TearDown() override {
        SetMenuActions(previous);
        gGameState = keep.state;
        gCareerRace = keep.careerRace;
        gCareerScoringPending = keep.pending;
        gOverlayTimer = keep.timer;
        gFrameStep = keep.step;
        gPlayerPlace = keep.place;
        CareerRulesTest::TearDown();
    }
    // Sets the timer outright and runs one frame. With a frame step of 0 the screen sees exactly
    // this value, so the tests can probe both sides of a limit.
    void FrameAt(float timer) {
        gOverlayTimer = timer;
        ShowResultsScreen();
    }

    test_gl::Context context;
    struct {
        GameState state;
        bool careerRace, pending;
        float timer, step;
        int place;
    } keep{};
    MenuActions previous{};
};

TEST_F(ResultsScreenTest, ScoresOnceAfterOneSecondAndLeavesAfterTen) {
    // Both limits are strict: a timer of exactly 1 or 10 does nothing yet, and the next value
    // above it acts.
    FrameAt(1.0f);
    EXPECT_EQ(gCareerPoints, 0) << "not at one second exactly";
    EXPECT_TRUE(gCareerScoringPending);
    FrameAt(1.0001f);
    EXPECT_EQ(gCareerPoints, 75);
    EXPECT_EQ(gMoney, 500);
    EXPECT_FALSE(gCareerScoringPending);
    // The pending flag was cleared by the scoring frame, and that keeps later frames from paying
    // again.
    FrameAt(5.0f);
    EXPECT_EQ(gCareerPoints, 75) << "scored once";
    EXPECT_EQ(gMoney, 500);
    FrameAt(10.0f);
    EXPECT_EQ(gGameState, STATE_RACE) << "not at ten seconds exactly";
    EXPECT_TRUE(gResultCalls.empty());
    // Zeroed so that the -500 checked below can only come from the frame that leaves the screen.
    for (float& offset : gBottomButtonSlide) offset = 0.0f;
    FrameAt(10.0001f);
    EXPECT_EQ(gGameState, STATE_GARAGE);
    EXPECT_FALSE(gCareerRace);
    EXPECT_EQ(gResultCalls, (std::vector<std::string>{"EndRace", "S"}));
    EXPECT_LE(gBottomButtonSlide[0], -500.0f) << "the buttons slide in";
    EXPECT_EQ(gSelectedCompetition, 1);
}

// From one second after the finish: the place, the word after it, and the new-car notice in the first
// glyph set from the very frame whose scoring opened a car.
TEST_F(ResultsScreenTest, PrintsThePlaceAndTheNewCarNotice) {
    using test_support::Printed;
    const Printed place = {true, 280, 290, 1, 0, 1.0f, "                place."};
    const Printed notice = {true, 235, 250, 0, 0, 1.0f, " The new car is opened."};
    struct Row {
        int pointsBefore, place;
        std::vector<Printed> texts;
    };
    // Fourth place still gets the "You have won" text. Only the middle row crosses the 100 points
    // that open car 3, so only it expects the notice.
    const Row rows[] = {
        {0, 2, {{true, 280, 290, 1, 0, 1.0f, "You have won  2"}, place}},
        {60, 2, {{true, 280, 290, 1, 0, 1.0f, "You have won  2"}, place, notice}},  // 135 points open car 3
        {0, 4, {{true, 280, 290, 1, 0, 1.0f, "You have won  4"}, place}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pointsBefore);
        // Without a new career the race would already be placed and give the second row no points,
        // and the third row would still see the car opened by the second. The reset also selects
        // competition 0, race 1.
        NewCareerInMemory();
        gCareerPoints = row.pointsBefore;
        gPlayerPlace = row.place;
        gCareerScoringPending = true;
        test_support::PrintRecorder printed;
        FrameAt(1.0f);
        EXPECT_TRUE(printed.Texts().empty()) << "nothing until one second has passed";
        FrameAt(1.0001f);
        EXPECT_EQ(printed.Texts(), row.texts);
        // Cleared so that the later frame is compared alone. It scores nothing, yet the notice
        // must still be printed.
        printed.Clear();
        FrameAt(9.0f);
        EXPECT_EQ(printed.Texts(), row.texts) << "until the race ends";
    }
}

TEST_F(ResultsScreenTest, TheTimerCountsSecondsOfFrameSteps) {
    // A frame step is a hundredth of a second here: a step of 2 moves the timer from 3 to 3.02.
    gFrameStep = 2.0f;
    gOverlayTimer = 3.0f;
    ShowResultsScreen();
    EXPECT_FLOAT_EQ(gOverlayTimer, 3.02f);
}

TEST_F(ResultsScreenTest, AFastRaceScoresNothingAndReturnsToTheMainMenu) {
    // A fast race has both career flags off. The selections are set away from their defaults so
    // that the reset on leaving can be seen.
    gCareerRace = false;
    gCareerScoringPending = false;
    gSelectedCar = 4;
    gSelectedCompetition = 2;
    gSelectedRace = 3;
    const CareerValues before = Take();
    // The first frame is past the scoring limit and the second past the leaving limit, so each
    // gets its chance to change the career.
    FrameAt(2.0f);
    FrameAt(10.5f);
    EXPECT_EQ(gCareerPoints, before.points);
    EXPECT_EQ(gMoney, before.money);
    EXPECT_EQ(gRaceSlots[7].place, 0);
    EXPECT_EQ(gGameState, STATE_MAIN_MENU);
    EXPECT_EQ(gSelectedCar, 0);
    EXPECT_EQ(gSelectedCompetition, 0);
    EXPECT_EQ(gSelectedRace, 1);
    EXPECT_EQ(gResultCalls, (std::vector<std::string>{"EndRace", "S"}));
}

TEST_F(ResultsScreenTest, AFrameThatWaitsLongScoresAndLeavesAtOnce) {
    // A single frame beyond both limits must do both jobs; leaving must not skip the scoring still
    // pending.
    FrameAt(10.5f);
    EXPECT_EQ(gCareerPoints, 75);
    EXPECT_EQ(gGameState, STATE_GARAGE);
}

}  // namespace
