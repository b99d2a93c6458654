// Starting and ending races on small tracks written for the test: the files a start reads, the
// lamps, the terrain and the cars, the race-wide values, the music, refused races, and repeated
// starts and ends that leave nothing behind.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/frame.h"
#include "audio/music.h"
#include "audio/music_rule.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/results_screen.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "race/car.h"
#include "race/chase_camera.h"
#include "race/player_control.h"
#include "race/race_start.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "race/waypoints.h"
#include "tests/audio_loopback.h"
#include "tests/race_fixture.h"
#include "tests/race_session.h"
#include "tests/test_support.h"

namespace {

using audio_test::SourceState;
using race_test::FixtureTrack;

class RaceStartTest : public race_test::RaceSessionTest {
protected:
    RaceStartTest() : RaceSessionTest("race_start") {}
    void PrepareBase() override { race_test::WriteGarage(); }
    void SetUp() override {
        RaceSessionTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(gLampCount, race_test::GARAGE_LAMPS);
        const std::vector<float> garage = race_test::GarageLampCentres();
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(gLamps[0].position[k], garage[k] * 3 * LAMP_CENTROID_SCALE, 1e-3f);
    }
    // A refused start: one message box with the text, nothing of a race, no waypoints, and the menu
    // music playing on at the fade 0.6 it had.
    void ExpectRefusal(const std::string& text) {
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const test_support::Box& box = boxes.Boxes()[0];
        EXPECT_EQ(box.caption, "ERROR");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(box.text, text);
        ExpectNoRace();
        EXPECT_EQ(gWaypointCount, 0);
        EXPECT_EQ(SourceState(gMenuMusic.source), AL_PLAYING);
        EXPECT_FLOAT_EQ(gMusicFade, 0.6f);
    }
};

TEST_F(RaceStartTest, TrackSevenIsRaceOnItsOwnFilesAndOnlyItsDrawnModelGetsTextures) {
    const FixtureTrack seven = race_test::WriteFixtureTrack(7);
    race_test::WriteFixtureTrack(8);  // a neighbour with other counts
    ASSERT_TRUE(StartRace(7));
    EXPECT_TRUE(gRaceRunning);
    EXPECT_TRUE(boxes.Boxes().empty());

    ASSERT_EQ(gWaypointCount, seven.waypoints);
    EXPECT_FLOAT_EQ(gWaypoints[0].x, seven.firstWaypoint[0]);
    EXPECT_FLOAT_EQ(gWaypoints[0].y, seven.firstWaypoint[1]);
    EXPECT_FLOAT_EQ(gWaypoints[0].z, seven.firstWaypoint[2]);

    ASSERT_NE(gTrackCollisionModel, nullptr);
    ASSERT_NE(gTrackModel, nullptr);
    ASSERT_NE(gTrackLampModel, nullptr);
    EXPECT_EQ(gTrackCollisionModel->numTriangles, seven.terrainTriangles);
    EXPECT_EQ(gTrackModel->numTriangles, seven.visualTriangles);
    EXPECT_EQ(gTrackLampModel->numTriangles, seven.lamps);
    // All three name the same picture; only the drawn track makes a texture of it.
    EXPECT_NE(gTrackModel->materials[0].texture, 0u);
    EXPECT_EQ(gTrackCollisionModel->materials[0].texture, 0u);
    EXPECT_EQ(gTrackLampModel->materials[0].texture, 0u);

    ASSERT_EQ(gLampCount, seven.lamps);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(gLamps[0].position[k], seven.firstLamp[k] * 3 * LAMP_CENTROID_SCALE, 1e-3f);
    EXPECT_FLOAT_EQ(gLamps[0].colour[2], 0.07f);

    ASSERT_NE(gSimulator, nullptr);
    EXPECT_EQ(gSimulator->GetTerrainTriangleCount(), seven.terrainTriangles);
    EXPECT_EQ(gSimulator->GetRigidBodyCount(), RACE_CAR_COUNT);
    const neV3 grid = StartGridPosition(7);
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        ASSERT_NE(gCars[i].body, nullptr);
        EXPECT_FLOAT_EQ(gCars[i].body->GetPos().x, grid.x);
        EXPECT_FLOAT_EQ(gCars[i].body->GetPos().z, grid.z + START_GRID_SPACING * i);
    }
    EXPECT_TRUE(gRaceMusic.IsOpen());
}

TEST_F(RaceStartTest, StartSetsEveryRaceWideValue) {
    race_test::WriteFixtureTrack(3);
    ScrambleRaceValues();
    ASSERT_TRUE(StartRace(3));
    ExpectRaceStartValues();
}

TEST_F(RaceStartTest, EndReleasesTheRaceAndGivesTheGarageItsLampsBack) {
    race_test::WriteFixtureTrack(5);
    ASSERT_TRUE(StartRace(5));
    ASSERT_NE(gLampCount, race_test::GARAGE_LAMPS);
    gRaceStarting = false;
    gRaceFinished = true;
    gOverlayTimer = 10.5f;
    gGameState = STATE_MAIN_MENU;
    EndRace();
    ExpectNoRace();
    EXPECT_TRUE(gRaceStarting);
    EXPECT_FALSE(gRaceFinished);
    EXPECT_FLOAT_EQ(gOverlayTimer, 0.0f);
}

// The music rows of the race start and end: with music on the menu music is rewound and the race
// music plays; with it off the race stream is still opened, silent; the end asks for the menu music
// only when it leaves the race state with music on.
TEST_F(RaceStartTest, MusicFollowsTheRaceStartAndEnd) {
    race_test::WriteFixtureTrack(2);
    struct Row {
        bool musicOn;
        GameState endState;
        bool pendingBefore, pendingAfter;
    };
    const Row rows[] = {
        {true, STATE_MAIN_MENU, false, true},
        {true, STATE_GARAGE, false, true},
        {true, STATE_RACE, false, false},  // pause Restart: the next race follows at once
        {true, STATE_RACE, true, true},
        {false, STATE_MAIN_MENU, false, false},
    };
    OpenMenuMusic();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "music " << row.musicOn << ", end in state " << row.endState);
        gMusicOn = row.musicOn;
        gGameState = STATE_RACE;
        gMenuMusic.Play();
        const size_t cache = gAudioBufferCache.size();
        ASSERT_TRUE(StartRace(2));
        EXPECT_EQ(SourceState(gMenuMusic.source), row.musicOn ? AL_INITIAL : AL_PLAYING);
        ASSERT_TRUE(gRaceMusic.IsOpen());
        EXPECT_EQ(SourceState(gRaceMusic.source), row.musicOn ? AL_PLAYING : AL_INITIAL);
        EXPECT_EQ(gAudioBufferCache.size(), cache + 2);
        const ALuint raceSource = gRaceMusic.source;

        gGameState = row.endState;
        gMenuMusicRestartPending = row.pendingBefore;
        EndRace();
        EXPECT_FALSE(gRaceMusic.IsOpen());
        EXPECT_FALSE(alIsSource(raceSource));
        EXPECT_EQ(gMenuMusicRestartPending, row.pendingAfter);
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A race whose waypoints cannot be read would index an empty ring: it is refused with a message,
// nothing of it is made, and the menu music plays on.
TEST_F(RaceStartTest, UnreadableWaypointsRefuseTheRace) {
    struct Row {
        const char* name;
        int track;
        bool file;
        std::vector<int32_t> words;
    };
    const Row rows[] = {
        {"missing file", 4, false, {}},
        {"empty file", 4, true, {}},
        {"count 0", 4, true, {0}},
        {"count -1", 4, true, {-1, 1, 2, 3, 4, 5}},
        {"count 151", 4, true, {151, 1, 2, 3, 4, 5}},
        {"count 200", 4, true, {200, 1, 2, 3, 4, 5}},
        {"track 0", 0, false, {}},
        {"track 21", 21, false, {}},
    };
    gMusicOn = true;
    OpenMenuMusic();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all("base/maps");
        if (row.track >= 1 && row.track <= TRACK_COUNT) {
            race_test::WriteFixtureTrack(row.track);
            const std::string file = race_test::TrackFolder(row.track) + "points/level.ai";
            std::filesystem::remove(file);
            if (row.file) WriteFileIfChanged(file, race_test::Words(row.words));
        }
        gMenuMusic.Play();
        gMusicFade = 0.6f;
        boxes.Clear();
        gGameState = STATE_RACE;

        EXPECT_FALSE(StartRace(row.track));
        const std::string path = "base/maps/" + std::to_string(row.track) + "/points/level.ai";
        ExpectRefusal("Can't Read The Waypoints Of Track " + std::to_string(row.track) + " (" + path +
                      ").\nThe Race Cannot Start.");

        gGameState = STATE_MAIN_MENU;
        gMenuMusicRestartPending = false;
        EndRace();  // no race: nothing to end
        EXPECT_FALSE(gMenuMusicRestartPending);
    }
}

// A track without a collision model has no ground: the cars would fall for ever. The race is
// refused as one without waypoints is, whether the file is missing, unreadable or holds nothing.
TEST_F(RaceStartTest, ATrackWithoutGroundRefusesTheRace) {
    struct Row {
        const char* name;
        bool file;
        std::vector<unsigned char> bytes;
    };
    const Row rows[] = {
        {"missing file", false, {}},
        {"empty file", true, {}},
        {"not a model", true, {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0', 4, 0, 0, 0, 9}},
        {"no triangles", true, WriteMs3d(Ms3dModelData{})},
    };
    gMusicOn = true;
    OpenMenuMusic();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        race_test::WriteFixtureTrack(9);
        const std::string file = race_test::TrackFolder(9) + "map.ms3d";
        std::filesystem::remove(file);
        if (row.file) WriteFileIfChanged(file, row.bytes);
        gMenuMusic.Play();
        gMusicFade = 0.6f;
        boxes.Clear();
        gGameState = STATE_RACE;

        EXPECT_FALSE(StartRace(9));
        ExpectRefusal("Can't Read The Collision Model Of Track 9 (base/maps/9/map.ms3d).\nThe Race Cannot Start.");
    }
    // The same track with its ground back starts.
    race_test::WriteFixtureTrack(9);
    boxes.Clear();
    ASSERT_TRUE(StartRace(9));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A second start without an end is refused and leaves the running race alone; an end without a
// start does nothing.
TEST_F(RaceStartTest, StartAndEndAlternateStrictly) {
    const FixtureTrack one = race_test::WriteFixtureTrack(1);
    race_test::WriteFixtureTrack(6);
    gMusicOn = true;
    ASSERT_TRUE(StartRace(1));
    neSimulator* world = gSimulator;
    const Ms3dModel* drawn = gTrackModel;
    EXPECT_FALSE(StartRace(6));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(gSimulator, world);
    EXPECT_EQ(gTrackModel, drawn);
    EXPECT_EQ(gLampCount, one.lamps);
    EXPECT_EQ(gWaypointCount, one.waypoints);

    gGameState = STATE_MAIN_MENU;
    EndRace();
    ExpectNoRace();
    gMenuMusicRestartPending = false;
    EndRace();
    EXPECT_FALSE(gMenuMusicRestartPending);
    ExpectNoRace();

    gGameState = STATE_RACE;
    ASSERT_TRUE(StartRace(6));
    EXPECT_EQ(gLampCount, 8);
}

// Twenty races on twenty different tracks, each driven a little and ended: every race's world,
// models, textures and stream go with it (the sanitizers see any leak or use of a freed object).
TEST_F(RaceStartTest, TwentyRacesOnDifferentTracksLeaveNothingBehind) {
    gMusicOn = true;
    gSoundOn = true;
    OpenMenuMusic();
    gFrameStep = 1.0f;
    for (int track = 1; track <= 20; ++track) {
        SCOPED_TRACE(track);
        const FixtureTrack fixture = race_test::WriteFixtureTrack(track);
        gGameState = STATE_RACE;
        const size_t cache = gAudioBufferCache.size();
        ASSERT_TRUE(StartRace(track));
        EXPECT_EQ(gLampCount, fixture.lamps);
        EXPECT_EQ(gSimulator->GetTerrainTriangleCount(), fixture.terrainTriangles);
        EXPECT_EQ(SourceState(gEngineSounds[3].source), AL_PLAYING);
        for (int step = 0; step < 20; ++step) {
            device.Render(441);
            UpdateRaceMusic();
            UpdateRace();
        }
        gGameState = track % 2 ? STATE_MAIN_MENU : STATE_GARAGE;
        EndRace();
        ExpectNoRace();
        // The car loops stop with the race; the stream's buffers stay cached, two per race.
        EXPECT_EQ(SourceState(gEngineSounds[0].source), AL_STOPPED);
        EXPECT_EQ(SourceState(gSkidSound.source), AL_STOPPED);
        EXPECT_EQ(SourceState(gWindSound.source), AL_STOPPED);
        EXPECT_EQ(gAudioBufferCache.size(), cache + 2);
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The race music is the random number drawn right after the grid's: file r + 1 for r = rand() % 4.
TEST_F(RaceStartTest, TheRaceMusicIsChosenByTheDrawAfterTheOpponentsModels) {
    race_test::WriteFixtureTrack(2);
    test_support::OpenedFiles opened;
    bool chosen[4] = {false, false, false, false};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        ASSERT_TRUE(SetUpRace(2));
        const int r = std::rand() % 4;
        StopRaceSounds();
        DestroyRaceWorld();

        std::srand(seed);
        opened.Clear();
        ASSERT_TRUE(StartRace(2));
        std::vector<std::string> music;
        for (const std::string& path : opened.Paths())
            if (path.find("/music/") != std::string::npos) music.push_back(path);
        EXPECT_EQ(music, std::vector<std::string>{"./base/music/" + std::to_string(r + 1) + ".ogg"});
        EndRace();
        chosen[r] = true;
    }
    EXPECT_TRUE(chosen[0] && chosen[1] && chosen[2] && chosen[3]);  // the seeds reach every file
}

}  // namespace
