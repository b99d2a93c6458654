// Pedestrian spawn points: their file read and written back, untrusted files, the order from the
// player's car and which pedestrian the respawn moves where.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/data_files.h"
#include "race/car.h"
#include "race/pedestrian_spawns.h"
#include "race/pedestrians.h"
#include "race/race_world.h"
#include "tests/race_fixture.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using race_test::ScratchWorkingDir;
using test_support::ReadBytes;

neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

struct Point {
    float x, y, z;
};

// Bytes go out lowest first, at shifts 0, 8, 16 and 24, so the word 3 becomes 3, 0, 0, 0 whatever
// the host's own byte order.
void PutWord(std::vector<unsigned char>& bytes, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(word >> shift));
}

// The count is given apart from the points, so a test can write a header that claims more or fewer
// than follow it. The layout is 4 bytes of count, then 12 bytes for each point.
std::vector<unsigned char> SpawnFile(int32_t count, const std::vector<Point>& points) {
    std::vector<unsigned char> bytes;
    PutWord(bytes, static_cast<uint32_t>(count));
    for (const Point& point : points)
        for (float value : {point.x, point.y, point.z}) {
            // The copy keeps the float's bit pattern, where a cast to an integer would convert its
            // value. The tests can then compare coordinates and whole files for exact equality.
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            PutWord(bytes, bits);
        }
    return bytes;
}

// The path is relative, so the scratch working directory has to be in place first. A failed ASSERT
// here leaves just this helper; the calling test records the failure and runs on.
void WriteSpawnFile(int track, const std::vector<unsigned char>& bytes) {
    ASSERT_TRUE(test_support::WriteBytes(fs::path("base/maps") / std::to_string(track) / "points/dudes.dat", bytes));
}

// Point k is (start + k, k / 2, -k / 4), so x tells a point's place in the file. Row(2, 1) gives
// (1, 0, 0) and (2, 0.5, -0.25), values a float holds exactly.
std::vector<Point> Row(int count, float start) {
    std::vector<Point> points;
    for (int k = 0; k < count; ++k) points.push_back({start + k, 0.5f * k, -0.25f * k});
    return points;
}

// The members are built before SetUp runs: the counts are handed to keep before they are zeroed,
// and the relative folder is made after the scratch directory exists.
class SpawnFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counts start at zero, but the table itself is not reset, so its entries may still
        // hold what an earlier test left.
        gSpawnPointCount = gSpawnPointCountLoaded = 0;
        fs::create_directories("base/maps/1/points");  // the save writes into track 1's folder
    }
    test_support::KeepGlobals<int, int> keep{gSpawnPointCount, gSpawnPointCountLoaded};
    ScratchWorkingDir folder{"spawn_points"};
};

TEST_F(SpawnFileTest, PointsReadInFileOrderAllFreeAndSavedToTrackOneWhateverTheTrack) {
    const std::vector<Point> points = {{10.5f, -7.25f, 125.125f}, {-3e7f, 0, 1e-20f}, {0, 0, 0}};
    const std::vector<unsigned char> file = SpawnFile(3, points);
    WriteSpawnFile(5, file);
    // A stale flag is planted on a place the file will fill. The check for free points below then
    // shows that the load clears flags, not that they happened to be clear.
    gSpawnPoints[1].used = true;
    ASSERT_TRUE(LoadSpawnPoints(5));
    ASSERT_EQ(gSpawnPointCount, 3);
    EXPECT_EQ(gSpawnPointCountLoaded, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(gSpawnPoints[k].x, points[k].x) << k;
        EXPECT_EQ(gSpawnPoints[k].y, points[k].y) << k;
        EXPECT_EQ(gSpawnPoints[k].z, points[k].z) << k;
        EXPECT_FALSE(gSpawnPoints[k].used) << k;
    }
    SaveSpawnPoints();
    // Comparing whole files covers the count and each coordinate's bits at once. The points came
    // from track 5, yet the copy is looked for under track 1.
    EXPECT_EQ(ReadBytes("base/maps/1/points/dudes.dat"), file);
    EXPECT_TRUE(fs::exists("base/maps/5/points/dudes.dat"));
}

struct CountRow {
    const char* what;
    std::vector<unsigned char> bytes;
    int points;  // read
};

TEST_F(SpawnFileTest, TheCountIsClampedAndAShortFileGivesTheWholePointsItHolds) {
    // Two whole points make 4 + 24 = 28 bytes, and six more are half of a third point. The header
    // claims five.
    std::vector<unsigned char> halfPoint = SpawnFile(5, Row(2, 1));
    halfPoint.insert(halfPoint.end(), {1, 2, 3, 4, 5, 6});
    // The expected number is the smallest of the count (negative taken as 0), the whole points in
    // the file and MAX_SPAWN_POINTS. For halfPoint that is the smallest of 5, (34 - 4) / 12 = 2
    // and the table size, so 2.
    const CountRow rows[] = {
        {"count 0", SpawnFile(0, Row(2, 1)), 0},
        {"count -5", SpawnFile(-5, Row(3, 1)), 0},
        {"most negative count", SpawnFile(INT32_MIN, Row(1, 1)), 0},
        {"count 5, two and a half points", halfPoint, 2},
        {"count 2, no points", SpawnFile(2, {}), 0},
        {"count 1001, 1001 points", SpawnFile(1001, Row(1001, 1)), MAX_SPAWN_POINTS},
        {"largest count, one point", SpawnFile(INT32_MAX, Row(1, 1)), 1},
        {"points past the count", SpawnFile(2, Row(4, 1)), 2},
    };
    for (const CountRow& row : rows) {
        WriteSpawnFile(3, row.bytes);
        ASSERT_TRUE(LoadSpawnPoints(3)) << row.what;
        EXPECT_EQ(gSpawnPointCount, row.points) << row.what;
        EXPECT_EQ(gSpawnPointCountLoaded, row.points) << row.what;
        // The last point shows that the points were read, not just counted: Row starts at 1, so
        // entry n - 1 has x = n. With no points the index would be -1, hence the condition.
        if (row.points > 0) {
            EXPECT_EQ(gSpawnPoints[row.points - 1].x, 1.0f + static_cast<float>(row.points - 1)) << row.what;
        }
    }
    // The reader of the bytes themselves stops at the table's end too, however long the file.
    const std::vector<unsigned char> tooMany = SpawnFile(1200, Row(1200, 1));
    // This call skips the file and hands over 1200 points directly. Entry MAX_SPAWN_POINTS - 1
    // must still hold its own point, whose x equals MAX_SPAWN_POINTS.
    ASSERT_TRUE(ParseSpawnPoints(tooMany.data(), tooMany.size()));
    EXPECT_EQ(gSpawnPointCount, MAX_SPAWN_POINTS);
    EXPECT_EQ(gSpawnPoints[MAX_SPAWN_POINTS - 1].x, static_cast<float>(MAX_SPAWN_POINTS));

    // Saved, a short file's points come back with their true count.
    WriteSpawnFile(3, halfPoint);
    ASSERT_TRUE(LoadSpawnPoints(3));
    SaveSpawnPoints();
    // The loaded file claimed five points in 34 bytes; the saved one says two in 28, without the
    // six stray bytes.
    EXPECT_EQ(ReadBytes("base/maps/1/points/dudes.dat"), SpawnFile(2, Row(2, 1)));
}

TEST_F(SpawnFileTest, RefusedFilesAndTracksLeaveNoPoints) {
    struct Case {
        const char* what;
        int track;
        bool exists;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"missing file", 4, false, {}},
        {"empty file", 6, true, {}},
        {"half a count", 7, true, {3, 0}},
        {"track 0", 0, true, SpawnFile(1, Row(1, 1))},
        {"track 21", 21, true, SpawnFile(1, Row(1, 1))},
        {"track -1", -1, true, SpawnFile(1, Row(1, 1))},
    };
    // Track 2 holds a good file that is loaded again before each case, so the counts stand at 2
    // and their fall to 0 must come from the refused load.
    WriteSpawnFile(2, SpawnFile(2, Row(2, 1)));
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadSpawnPoints(2));
        ASSERT_EQ(gSpawnPointCount, 2);
        // Tracks 0 and 21 get a valid file on disk, so their refusal comes from the track number
        // and not from a missing file. Track -1 is marked as existing but gets no file because of
        // the second condition.
        if (c.exists && c.track >= 0) WriteSpawnFile(c.track, c.bytes);
        EXPECT_FALSE(LoadSpawnPoints(c.track)) << c.what;
        EXPECT_EQ(gSpawnPointCount, 0) << c.what;
        EXPECT_EQ(gSpawnPointCountLoaded, 0) << c.what;
    }
}

TEST_F(SpawnFileTest, SavingWritesTheLoadedCountAndNothingWithoutTheFolder) {
    WriteSpawnFile(9, SpawnFile(3, Row(3, 7)));
    ASSERT_TRUE(LoadSpawnPoints(9));
    gSpawnPointCount = 1;  // changed since the load: the save writes what was loaded
    SaveSpawnPoints();
    // The save also puts the live count back to the loaded one, here from 1 to 3.
    EXPECT_EQ(gSpawnPointCount, 3);
    EXPECT_EQ(ReadBytes("base/maps/1/points/dudes.dat"), SpawnFile(3, Row(3, 7)));

    // This removes the folder SetUp made, together with the file just saved in it. The next save
    // must neither recreate the folder nor fail loudly.
    fs::remove_all("base/maps/1");
    SaveSpawnPoints();
    EXPECT_FALSE(fs::exists("base/maps/1"));
}

// The player's car stands at the origin; eight pedestrians are built in the race world.
class SpawnRespawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSoundOn = false;
        gTrackCollisionModel = nullptr;
        // The race has to be set up before the car's body can be placed. If it fails, the ASSERT
        // ends SetUp and the test body is not run.
        ASSERT_TRUE(SetUpRace(1));
        gCars[0].body->SetPos(V(0, 0, 0));
    }
    // The table is filled directly, without a file, and gSpawnPointCountLoaded stays as it was.
    // The -1 marks a distance not yet measured, since a squared distance cannot be negative.
    static void SetPoints(const std::vector<Point>& points) {
        gSpawnPointCount = static_cast<int>(points.size());
        for (size_t k = 0; k < points.size(); ++k) gSpawnPoints[k] = {false, points[k].x, points[k].y, points[k].z, -1.0f};
    }
    // Pedestrian k at distance from the player, each in a direction of its own (the first three
    // exactly, so that their distances can tie).
    static neV3 ZombiePlace(int k, float distance) {
        // The directions have length 1 (0.36 + 0.64 = 1), so the factor is the distance itself:
        // pedestrian 5 at 100 stands at (-60, 0, 80). None points along +x, where the respawn rows
        // lay their points.
        const neV3 directions[8] = {V(0, 0, 1),       V(0, 0, -1),       V(-1, 0, 0),       V(0.6f, 0, 0.8f),
                                    V(0.6f, 0, -0.8f), V(-0.6f, 0, 0.8f), V(-0.6f, 0, -0.8f), V(0.8f, 0, 0.6f)};
        return directions[k] * distance;
    }

    test_support::KeepGlobals<int, int, int> keepSpawns{gZombieCount, gSpawnPointCount, gSpawnPointCountLoaded};
    test_support::KeepRaceGlobals keepRace;  // the world goes with it, and the pedestrians' bodies
};

TEST_F(SpawnRespawnTest, PointsSortNearestFirstWithTheirWholeRecords) {
    // The nearest point is already first and the other two must change places. The fractions are
    // exact in binary, so a mixed-up record would show in y or z.
    SetPoints({{10, 0, 0}, {50, 0, 0}, {20.375f, 0.125f, -0.0625f}});
    gSpawnPoints[1].used = true;
    SortSpawnPoints();
    EXPECT_EQ(gSpawnPoints[0].x, 10);
    EXPECT_EQ(gSpawnPoints[1].x, 20.375f);
    EXPECT_EQ(gSpawnPoints[1].y, 0.125f);
    EXPECT_EQ(gSpawnPoints[1].z, -0.0625f);
    EXPECT_EQ(gSpawnPoints[2].x, 50);
    // The stored distance is squared, with no root taken: 10 away gives 100 and 50 away gives
    // 2500.
    EXPECT_FLOAT_EQ(gSpawnPoints[0].distanceSq, 100);
    EXPECT_FLOAT_EQ(gSpawnPoints[1].distanceSq, 20.375f * 20.375f + 0.125f * 0.125f + 0.0625f * 0.0625f);
    EXPECT_FLOAT_EQ(gSpawnPoints[2].distanceSq, 2500);
    // Place 1 held the used record before the sort, so a clear flag here shows that flags do not
    // stay with the place.
    EXPECT_FALSE(gSpawnPoints[1].used);
    EXPECT_TRUE(gSpawnPoints[2].used) << "the flag goes with its point";

    // Twelve points in reverse order, all used: only the eight nearest keep their flags.
    std::vector<Point> points;
    for (int k = 12; k >= 1; --k) points.push_back({0, static_cast<float>(k), 0});
    SetPoints(points);
    for (int k = 0; k < 12; ++k) gSpawnPoints[k].used = true;
    SortSpawnPoints();
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(gSpawnPoints[k].y, static_cast<float>(k + 1)) << k;
        EXPECT_EQ(gSpawnPoints[k].used, k < 8) << k;
    }
    // The distances are 3D, from wherever the player's car is.
    gCars[0].body->SetPos(V(0, 12, 0));
    // Moving the car reorders nothing until the next sort. The points lay in order from y = 1 to y
    // = 12; measured from y = 12, the last becomes the first, at distance 0.
    SortSpawnPoints();
    EXPECT_EQ(gSpawnPoints[0].y, 12);
    EXPECT_FLOAT_EQ(gSpawnPoints[0].distanceSq, 0);
}

// The zombies list needs eight entries, because the test indexes it from 0 to 7. When moved is -1
// no pedestrian is compared with at.
struct RespawnRow {
    const char* what;
    std::vector<float> zombies;  // distance of pedestrian k from the player; 0: not built
    std::vector<float> points;   // distance of each point along +x
    std::vector<int> used;       // points marked used before the sort, by their place in points
    int moved;                   // the pedestrian respawned, -1 for none
    float at;                    // the distance of the point it went to
};

TEST_F(SpawnRespawnTest, TheFarthestPedestrianGoesToTheFirstFreePointBeyondThirtyThatIsNearer) {
    const std::vector<float> near = {20, 20, 20, 20, 20, 20, 20, 20};
    // A point is taken when it is free, more than 30 away and nearer than the farthest pedestrian.
    // With a pedestrian at 45 and points at 50 and 40, the sort puts 40 first and 30 < 40 < 45
    // holds, so it moves there. With 25, 30 and 60, exactly 30 still counts as too near. Where 31
    // to 38 are used, 50 is free but ninth in order, so nobody moves.
    const RespawnRow rows[] = {
        {"everyone nearer than the nearest free point", near, {40, 50}, {}, -1, 0},
        {"one far away", {20, 20, 20, 100, 20, 20, 20, 20}, {35, 60}, {}, 3, 35},
        {"points within 30 are passed", {20, 20, 20, 20, 20, 100, 20, 20}, {25, 30, 60}, {}, 5, 60},
        {"a used point is passed", {20, 20, 20, 20, 20, 20, 100, 20}, {35, 60}, {0}, 6, 60},
        {"a tie goes to the first", {20, 90, 90, 20, 20, 20, 20, 20}, {40}, {}, 1, 40},
        {"only when it is farther than the point", {45, 20, 20, 20, 20, 20, 20, 20}, {50, 40}, {}, 0, 40},
        {"not when the point is farther", {45, 20, 20, 20, 20, 20, 20, 20}, {50}, {}, -1, 0},
        {"one respawn per call", {20, 100, 20, 20, 20, 20, 100, 20}, {40, 45}, {}, 1, 40},
        {"unbuilt pedestrians are passed over", {20, 20, 20, 20, 0, 20, 20, 100}, {35}, {}, 7, 35},
        {"only the eight nearest points",
         {20, 20, 20, 20, 20, 20, 20, 100}, {31, 32, 33, 34, 35, 36, 37, 38, 50}, {0, 1, 2, 3, 4, 5, 6, 7}, -1, 0},
        {"no points", {20, 20, 20, 100, 20, 20, 20, 20}, {}, {}, -1, 0},
    };
    for (const RespawnRow& row : rows) {
        for (int k = 0; k < 8; ++k) {
            if (row.zombies[k] <= 0) continue;
            ASSERT_TRUE(gZombies[k].Create(ZombiePlace(k, row.zombies[k]))) << row.what;
        }
        std::vector<Point> points;
        for (float distance : row.points) points.push_back({distance, 0, 0});
        SetPoints(points);
        // The flags go on after SetPoints, which clears them, and before the sort, because the row
        // names points by their unsorted places.
        for (int k : row.used) gSpawnPoints[k].used = true;
        std::vector<neV3> before;
        // An unbuilt pedestrian has no torso to ask, so it gets a filler position that keeps the
        // list in step with k.
        for (int k = 0; k < 8; ++k) before.push_back(gZombies[k].Built() ? gZombies[k].bodies[ZOMBIE_TORSO]->GetPos() : V(0, 0, 0));

        // The sort comes first because it fills in the distances and the nearest-first order in
        // which the points are then tried.
        SortSpawnPoints();
        RespawnFarthestZombie();

        for (int k = 0; k < 8; ++k) {
            if (!gZombies[k].Built()) continue;
            const neV3 torso = gZombies[k].bodies[ZOMBIE_TORSO]->GetPos();
            if (k == row.moved) {  // at the point, 1 above it
                EXPECT_FLOAT_EQ(torso.x, row.at) << row.what;
                EXPECT_FLOAT_EQ(torso.y, 1.0f) << row.what;
                EXPECT_FLOAT_EQ(torso.z, 0) << row.what;
                EXPECT_FLOAT_EQ(gZombies[k].spawnPosition.x, row.at) << row.what;
                EXPECT_FLOAT_EQ(gZombies[k].spawnPosition.y, 1.0f) << row.what;
            } else {
                // No simulation step has run since the positions were taken, so a pedestrian that
                // was not chosen must match exactly, without a tolerance.
                EXPECT_EQ(torso.x, before[static_cast<size_t>(k)].x) << row.what << ": pedestrian " << k;
                EXPECT_EQ(torso.z, before[static_cast<size_t>(k)].z) << row.what << ": pedestrian " << k;
            }
        }
        int usedNow = 0;
        for (int k = 0; k < gSpawnPointCount; ++k) {
            if (!gSpawnPoints[k].used) continue;
            ++usedNow;
            // The point just taken is known by its x, which is unique within a row. Any other used
            // point must lie among the first eight places.
            if (row.moved >= 0 && gSpawnPoints[k].x == row.at) continue;
            EXPECT_TRUE(k < 8) << row.what;
        }
        const int usedBefore = static_cast<int>(row.used.size());
        // A respawn marks exactly one more point as used: with one point used before and
        // pedestrian 6 sent to 60, two are used afterwards. When nobody moves the number stays the
        // same.
        EXPECT_EQ(usedNow, usedBefore + (row.moved >= 0 ? 1 : 0)) << row.what;
        // The next row builds its own pedestrians, so this row's must be gone, or a row that
        // leaves one out would still find it built.
        for (Zombie& zombie : gZombies) zombie.Destroy();
    }
}

TEST_F(SpawnRespawnTest, FewerPedestriansHandledOrNoPlayerCarChangeNothingUnsafe) {
    // The places are (0, 0, 20), (0, 0, -20) and (-100, 0, 0), so the third pedestrian is the far
    // one and its x shows whether it has moved.
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(gZombies[k].Create(ZombiePlace(k, k == 2 ? 100.0f : 20.0f)));
    SetPoints({{40, 0, 0}, {50, 0, 0}, {60, 0, 0}});
    gSpawnPoints[2].used = true;
    // The count limits both sides: pedestrian 2 is not considered, and points from place 2 on lose
    // their flags.
    gZombieCount = 2;  // the far one is not handled
    SortSpawnPoints();
    RespawnFarthestZombie();
    EXPECT_FLOAT_EQ(gZombies[2].bodies[ZOMBIE_TORSO]->GetPos().x, -100);
    // The two handled pedestrians stand at 20, nearer than the point at 40, so nobody takes it and
    // it is still free for the second half of the test.
    EXPECT_FALSE(gSpawnPoints[0].used);
    EXPECT_FALSE(gSpawnPoints[2].used) << "flags beyond the handled points are cleared";
    gZombieCount = 1000;  // more than there are: the table's ten
    SortSpawnPoints();
    RespawnFarthestZombie();
    // With the far pedestrian now included, its 100 beats the point at 40 and it moves there, from
    // x = -100.
    EXPECT_FLOAT_EQ(gZombies[2].bodies[ZOMBIE_TORSO]->GetPos().x, 40);

    for (Zombie& zombie : gZombies) zombie.Destroy();
    DestroyRaceWorld();
    SetPoints({{40, 0, 0}});
    SortSpawnPoints();
    RespawnFarthestZombie();
    // Without a car there is nothing to measure from, so the sort leaves the -1 that SetPoints
    // wrote.
    EXPECT_EQ(gSpawnPoints[0].distanceSq, -1.0f);
}

}  // namespace
