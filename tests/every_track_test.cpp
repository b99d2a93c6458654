// Every generated track raced to the finish without a window on the real kit and drivers: four cars
// driven by the computer driver (the player's slot too) for four laps at frame steps 1 and 3, and a
// scripted player finishing a lap; the same races on the plain test track check the harness itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "race/computer_driver.h"
#include "tests/headless_race.h"

namespace {

using headless_race::CarRecord;
using headless_race::Clock;
using headless_race::OnTestTrackRoad;
using headless_race::PlayerSlot;
using headless_race::RaceRecord;
using headless_race::RaceWorld;
using headless_race::TEST_TRACK_FILE;
using headless_race::TEST_TRACK_GRID;
using headless_race::TestTrackRing;

constexpr double MAX_RACE_SECONDS = 600.0;  // four laps within ten minutes of race time
constexpr double MAX_GAP = 1.5;             // no car later than this times the winner's time
constexpr double MAX_PLAYER_LAP_SECONDS = 300.0;
// Half the widest road (24) plus the most a centre-line curve lies off the chord between two
// waypoints at the tightest radius the world allows (15 + spacing, spacing up to 40).
constexpr float GENERATED_ROAD_REACH = 12.0f + 4.0f;

bool OnGeneratedRoad(float x, float z) { return headless_race::DistanceToRing(x, z) <= GENERATED_ROAD_REACH; }


// The player's slot keeps the player's tyres: only slot 0's tyre forces lose grip with speed and
// steering, which the computer driver was not made for. Driven by it, slot 0 keeps up with the
// others on most generated tracks, yet is a lap behind on some and on the plain test track. So the
// finish, the time and the gap rules are the three computer cars'; slot 0 keeps the rules of where
// a car may be.
constexpr int FIRST_COMPUTER_SLOT = 1;

double ComputerWinner(const RaceRecord& record) {
    double best = 1e30;
    for (int i = FIRST_COMPUTER_SLOT; i < RACE_CAR_COUNT; ++i)
        if (record.cars[i].finished) best = std::min(best, record.cars[i].finishSeconds);
    return best;
}

// The checks of a computer-driven race.
void ExpectRaceRules(const RaceRecord& record, float groundY, int laps) {
    const double winner = ComputerWinner(record);
    const float frameStep = gFrameStep;
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        const CarRecord& car = record.cars[i];
        // Car::Unstick acts once the stuck timer passes its time: nobody stays still longer.
        EXPECT_LE(car.longestStill, AI_STUCK_SECONDS + 0.011 * frameStep);
        EXPECT_FALSE(car.leftTheRoad) << "at " << car.whereItLeft.x << ", " << car.whereItLeft.z;
        EXPECT_GE(car.lowest, groundY);
        if (i < FIRST_COMPUTER_SLOT) continue;
        EXPECT_TRUE(car.finished) << "no finish in " << Clock(record.seconds) << ", lap " << gCars[i].lap
                                  << ", next waypoint " << gCars[i].nextWaypoint;
        if (!car.finished) continue;
        EXPECT_LE(car.finishSeconds, MAX_RACE_SECONDS);
        EXPECT_LE(car.finishSeconds, MAX_GAP * winner) << Clock(car.finishSeconds) << " against " << Clock(winner);
        // The lap counter counted each lap, every waypoint passed in turn.
        EXPECT_EQ(car.lapsAtFinish, laps + 1);
        EXPECT_EQ(car.progressAtFinish, laps * gWaypointCount + 1);
    }
}

std::string Summary(const RaceRecord& record) {
    std::string text;
    const double winner = ComputerWinner(record);
    double last = 0;
    for (int i = FIRST_COMPUTER_SLOT; i < RACE_CAR_COUNT; ++i) {
        const CarRecord& car = record.cars[i];
        text += car.finished ? Clock(car.finishSeconds) : std::string("DNF");
        text += " ";
        if (car.finished) last = std::max(last, car.finishSeconds);
    }
    int unsticks = 0;
    double still = 0;
    float off = 0;
    for (const CarRecord& car : record.cars) {
        unsticks += car.unsticks;
        still = std::max(still, car.longestStill);
        off = std::max(off, car.farthestOffRing);
    }
    const CarRecord& player = record.cars[0];
    char tail[200];
    std::snprintf(tail, sizeof tail,
                  "gap x%.3f; slot 0 %s (%d laps counted); unsticks %d, longest still %.2f s, farthest off the "
                  "line %.1f",
                  winner < 1e29 ? last / winner : 0.0, player.finished ? Clock(player.finishSeconds).c_str() : "DNF",
                  std::max(player.laps - 1, 0), unsticks, still, off);
    return text + tail;
}

class TestTrackRace : public ::testing::TestWithParam<float> {};

TEST_P(TestTrackRace, FourComputerCarsRaceFourLapsOnTheTestTrack) {
    RaceWorld world;
    ASSERT_TRUE(world.LoadModelAndRing(TEST_TRACK_FILE, TestTrackRing(), TEST_TRACK_GRID));
    const RaceRecord record =
        headless_race::RunRace(GetParam(), PlayerSlot::COMPUTER, RACE_LAPS, MAX_RACE_SECONDS, OnTestTrackRoad,
                               FIRST_COMPUTER_SLOT);
    std::printf("test track, frame step %.0f: %s\n", GetParam(), Summary(record).c_str());
    ExpectRaceRules(record, world.GroundY(), RACE_LAPS);
}

TEST(TestTrackPlayer, AScriptedPlayerFinishesALapOnTheTestTrack) {
    RaceWorld world;
    ASSERT_TRUE(world.LoadModelAndRing(TEST_TRACK_FILE, TestTrackRing(), TEST_TRACK_GRID));
    const RaceRecord record =
        headless_race::RunRace(1.0f, PlayerSlot::SCRIPTED, 1, MAX_PLAYER_LAP_SECONDS, OnTestTrackRoad);
    std::printf("test track, scripted player: lap done at %s\n",
                record.cars[0].finished ? Clock(record.cars[0].finishSeconds).c_str() : "never");
    EXPECT_TRUE(record.cars[0].finished);
    EXPECT_EQ(gCars[0].lap, 2);
    EXPECT_FALSE(record.cars[0].leftTheRoad);
    EXPECT_GE(record.cars[0].lowest, world.GroundY());
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, TestTrackRace, ::testing::Values(1.0f, 3.0f));

// The generated world: each track at both frame steps. No track at all skips (a build without the
// world); a missing one among others fails.
struct TrackRow {
    int track;
    float frameStep;
};

void PrintTo(const TrackRow& row, std::ostream* out) { *out << "track " << row.track << " at step " << row.frameStep; }

class GeneratedTrackRace : public ::testing::TestWithParam<TrackRow> {};

bool LoadGeneratedTrack(RaceWorld& world, int track) {
    if (headless_race::GeneratedTracks().empty()) return false;
    EXPECT_TRUE(world.LoadTrack(track)) << "track " << track << " has no collision model or waypoints that load";
    return true;
}

TEST_P(GeneratedTrackRace, FourComputerCarsFinishFourLaps) {
    const TrackRow row = GetParam();
    RaceWorld world;
    if (!LoadGeneratedTrack(world, row.track)) GTEST_SKIP() << "no generated tracks";
    if (HasFailure()) return;
    const RaceRecord record =
        headless_race::RunRace(row.frameStep, PlayerSlot::COMPUTER, RACE_LAPS, MAX_RACE_SECONDS, OnGeneratedRoad,
                               FIRST_COMPUTER_SLOT);
    std::printf("track %d, frame step %.0f: %s\n", row.track, row.frameStep, Summary(record).c_str());
    ExpectRaceRules(record, world.GroundY(), RACE_LAPS);
}

std::vector<TrackRow> AllTracksAtBothSteps() {
    std::vector<TrackRow> rows;
    for (int track = headless_race::FIRST_TRACK; track <= headless_race::LAST_TRACK; ++track)
        for (float step : {1.0f, 3.0f}) rows.push_back({track, step});
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<TrackRow>& info) {
    return "Track" + std::to_string(info.param.track) + "Step" + std::to_string(static_cast<int>(info.param.frameStep));
}

INSTANTIATE_TEST_SUITE_P(Tracks, GeneratedTrackRace, ::testing::ValuesIn(AllTracksAtBothSteps()), RowName);

class GeneratedTrackPlayer : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedTrackPlayer, AScriptedPlayerFinishesALap) {
    RaceWorld world;
    if (!LoadGeneratedTrack(world, GetParam())) GTEST_SKIP() << "no generated tracks";
    if (HasFailure()) return;
    const RaceRecord record =
        headless_race::RunRace(1.0f, PlayerSlot::SCRIPTED, 1, MAX_PLAYER_LAP_SECONDS, OnGeneratedRoad);
    std::printf("track %d, scripted player: lap done at %s\n", GetParam(),
                record.cars[0].finished ? Clock(record.cars[0].finishSeconds).c_str() : "never");
    EXPECT_TRUE(record.cars[0].finished) << "lap " << gCars[0].lap << ", next waypoint " << gCars[0].nextWaypoint;
    EXPECT_FALSE(record.cars[0].leftTheRoad) << "at " << record.cars[0].whereItLeft.x << ", "
                                             << record.cars[0].whereItLeft.z;
    EXPECT_GE(record.cars[0].lowest, world.GroundY());
}

INSTANTIATE_TEST_SUITE_P(Tracks, GeneratedTrackPlayer,
                         ::testing::Range(headless_race::FIRST_TRACK, headless_race::LAST_TRACK + 1));

}  // namespace
