// Races started and ended on the generated world: the files a start reads, each track's lamps,
// terrain and grid, the start values, the garage lamps after the end, and twenty races in a row
// that leave no memory behind.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "audio/music.h"
#include "audio/music_rule.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "platform/files.h"
#include "race/car.h"
#include "race/race_start.h"
#include "race/race_world.h"
#include "race/waypoints.h"
#include "tests/race_session.h"
#include "tests/test_support.h"

namespace {

constexpr int WORLD_TRACKS = 15;

std::string TrackFile(int track, const char* file) { return race_test::TrackFolder(track) + file; }

int32_t Word(const std::vector<unsigned char>& bytes, size_t at) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return static_cast<int32_t>(word);
}

class GeneratedWorldRaceTest : public race_test::RaceSessionTest {
protected:
    GeneratedWorldRaceTest() : RaceSessionTest("race_world") {}
    void PrepareBase() override {
        scratch.LinkGenerated("maps");
        scratch.LinkGenerated("garage");
    }
};

class GeneratedTrackRaceTest : public GeneratedWorldRaceTest, public ::testing::WithParamInterface<int> {};

// The track's three models read through the game's own loader, apart from the race.
struct TrackModels {
    explicit TrackModels(int track) {
        collision.Load(TrackFile(track, "map.ms3d").c_str());
        drawn.Load(TrackFile(track, "mapvisual.ms3d").c_str());
        lamps.Load(TrackFile(track, "light.ms3d").c_str());
    }
    Ms3dModel collision, drawn, lamps;
};

// A start reads the waypoints and the three models, the pictures of the drawn model only, and one
// race music file; it lights the track with one lamp per lamp triangle, builds the terrain from
// every collision triangle and sets the grid and the race-wide values. The end gives the garage
// its lamps back.
TEST_P(GeneratedTrackRaceTest, StartReadsItsTrackAndEndRelightsTheGarage) {
    const int track = GetParam();
    const TrackModels models(track);
    ASSERT_GT(models.collision.numTriangles, 0);
    ASSERT_GT(models.drawn.numTriangles, 0);
    ASSERT_GT(models.lamps.numTriangles, 0);
    const std::vector<unsigned char> ring = test_support::ReadBytes(TrackFile(track, "points/level.ai"));
    ASSERT_GE(ring.size(), 24u);

    std::vector<std::string> expected = {TrackFile(track, "points/level.ai"), TrackFile(track, "map.ms3d"),
                                         TrackFile(track, "mapvisual.ms3d")};
    for (int m = 0; m < models.drawn.numMaterials; ++m) {
        const std::string picture = models.drawn.materials[m].textureFile;
        bool named = false;
        for (const std::string& path : expected) named = named || path == picture;
        if (!picture.empty() && !named) expected.push_back(picture);
    }
    expected.push_back(TrackFile(track, "light.ms3d"));

    ScrambleRaceValues();
    test_support::OpenedFiles opened;
    ASSERT_TRUE(StartRace(track));
    EXPECT_TRUE(boxes.Boxes().empty());

    // The music file is the race's own random choice; it is opened last.
    std::vector<std::string> paths = opened.Paths();
    ASSERT_EQ(paths.size(), expected.size() + 1);
    const std::string music = paths.back();
    paths.pop_back();
    EXPECT_EQ(paths, expected);
    bool raceMusic = false;
    for (int r = 0; r < RACE_MUSIC_COUNT; ++r) raceMusic = raceMusic || music == NativePath(RaceMusicFile(r));
    EXPECT_TRUE(raceMusic) << music;

    ASSERT_EQ(gWaypointCount, Word(ring, 0));
    EXPECT_FLOAT_EQ(gWaypoints[0].x, static_cast<float>(Word(ring, 4)));
    EXPECT_FLOAT_EQ(gWaypoints[0].z, static_cast<float>(Word(ring, 12)));

    ASSERT_NE(gTrackModel, nullptr);
    EXPECT_EQ(gTrackModel->numTriangles, models.drawn.numTriangles);
    for (int m = 0; m < gTrackModel->numMaterials; ++m) {
        const uint32_t texture = gTrackModel->materials[m].texture;
        EXPECT_TRUE(texture != 0 && glIsTexture(texture)) << gTrackModel->materials[m].textureFile;
    }
    for (const MeshModel* undrawn : {gTrackCollisionModel, static_cast<MeshModel*>(gTrackLampModel)})
        for (int m = 0; m < undrawn->numMaterials; ++m) EXPECT_EQ(undrawn->materials[m].texture, 0u);

    // Every lamp triangle is a lamp: the table holds them all, each with its material's colour.
    ASSERT_LE(models.lamps.numTriangles, MAX_LAMPS);
    ASSERT_EQ(gLampCount, models.lamps.numTriangles);
    const FlatTriangle& last = gTrackLampModel->flatTriangles[static_cast<size_t>(gLampCount - 1)];
    for (int k = 0; k < 3; ++k) {
        const float sum = last.corners[0].position[k] + last.corners[1].position[k] + last.corners[2].position[k];
        EXPECT_NEAR(gLamps[gLampCount - 1].position[k], sum * LAMP_CENTROID_SCALE, 1e-3f);
    }
    EXPECT_GT(gLamps[0].colour[0] + gLamps[0].colour[1] + gLamps[0].colour[2], 0.0f);

    // No collision triangle is dropped by the kit, and the count is what the cars' probes can afford.
    ASSERT_NE(gSimulator, nullptr);
    EXPECT_EQ(gSimulator->GetTerrainTriangleCount(), models.collision.numTriangles);
    EXPECT_GE(gSimulator->GetTerrainTriangleCount(), 20000);
    EXPECT_LE(gSimulator->GetTerrainTriangleCount(), 60000);

    ExpectRaceStartValues();
    EXPECT_EQ(gSimulator->GetRigidBodyCount(), RACE_CAR_COUNT);
    const neV3 grid = StartGridPosition(track);
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        ASSERT_NE(gCars[i].body, nullptr);
        EXPECT_FLOAT_EQ(gCars[i].body->GetPos().x, grid.x);
        EXPECT_FLOAT_EQ(gCars[i].body->GetPos().z, grid.z + START_GRID_SPACING * i);
    }
    // The cars come to rest on the road of their slots.
    gFrameStep = 1.0f;
    for (int step = 0; step < 60; ++step) UpdateRace();
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "slot " << i);
        const neV3 at = gCars[i].body->GetPos();
        EXPECT_NEAR(at.x, grid.x, 0.5f);
        EXPECT_NEAR(at.y, grid.y, 0.5f);
        EXPECT_NEAR(at.z, grid.z + START_GRID_SPACING * i, 0.5f);
        EXPECT_GT(gCars[i].body->GetRotationM3()[1][1], 0.99f) << "not upright";
    }

    gGameState = STATE_MAIN_MENU;
    EndRace();
    ExpectNoRace();
    EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Tracks, GeneratedTrackRaceTest, ::testing::Range(1, WORLD_TRACKS + 1),
                         [](const ::testing::TestParamInfo<int>& track) { return "Track" + std::to_string(track.param); });

// Twenty races in a row, no two alike in turn, each driven a little with sound and music on and
// ended: the sanitizers see any leak or use of a freed object, and the memory in use after the
// fifth race is what it is after the twentieth.
TEST_F(GeneratedWorldRaceTest, TwentyRacesInARowLeaveNoMemoryBehind) {
    // The five largest tracks come first, so that by the fifth race the allocators have met the
    // largest blocks a race asks for; then the other ten, then the five again.
    std::vector<std::pair<int, int>> bySize;  // drawn triangles, track
    for (int track = 1; track <= WORLD_TRACKS; ++track) {
        Ms3dModel drawn;
        ASSERT_TRUE(drawn.Load(TrackFile(track, "mapvisual.ms3d").c_str()));
        bySize.push_back({drawn.numTriangles, track});
    }
    std::sort(bySize.rbegin(), bySize.rend());
    std::vector<int> order;
    for (const auto& track : bySize) order.push_back(track.second);
    order.insert(order.end(), order.begin(), order.begin() + 5);
    gMusicOn = true;
    gSoundOn = true;
    OpenMenuMusic();
    gFrameStep = 1.0f;
    long afterFifth = 0;
    size_t cachedAfterFifth = 0;
    for (int race = 0; race < static_cast<int>(order.size()); ++race) {
        const int track = order[race];
        SCOPED_TRACE(testing::Message() << "race " << race + 1 << " on track " << track);
        gGameState = STATE_RACE;
        ASSERT_TRUE(StartRace(track));
        ASSERT_NE(gSimulator, nullptr);
        EXPECT_GT(gLampCount, 0);
        for (int step = 0; step < 20; ++step) {
            device.Render(441);
            UpdateRaceMusic();
            UpdateRace();
        }
        gGameState = race % 2 ? STATE_MAIN_MENU : STATE_GARAGE;
        EndRace();
        ExpectNoRace();
        if (race == 4) {
            afterFifth = test_support::SettledResidentKilobytes();
            cachedAfterFifth = gAudioBufferCache.size();
        }
    }
    const long afterTwentieth = test_support::SettledResidentKilobytes();
    // Each race start leaves its two music stream buffers in the buffer cache by design; they go
    // when the audio device closes.
    const long cacheGrowth =
        static_cast<long>(gAudioBufferCache.size() - cachedAfterFifth) * MUSIC_STREAM_BUFFER_BYTES / 1024;
    // Beyond that, the allocators keep pages of their own that grow with those buffers (the address
    // sanitizer's size-class regions and their shadow), about a hundred kilobytes a race here. A
    // race that left its models, textures or world behind would add several megabytes each time.
    const long TOLERANCE_KB = 8192;
    EXPECT_LE(afterTwentieth - afterFifth, cacheGrowth + TOLERANCE_KB)
        << "after the fifth race " << afterFifth << " kB, after the twentieth " << afterTwentieth << " kB";
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
