// The waypoint file: reading its records, the refused files, writing it back, and the pass rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "race/waypoints.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder that is the working directory for the test's lifetime; the ring is put back after.
class WaypointFileTest : public ::testing::Test {
protected:
    // The path is relative, so the file lands in the scratch folder only while that is the working
    // directory. Mode "wb" replaces an earlier file, which lets two cases share track 7, and an
    // empty vector still leaves a file of zero bytes.
    static void WriteBytes(int track, const std::vector<unsigned char>& bytes) {
        fs::path folder = fs::path("base/maps") / std::to_string(track) / "points";
        fs::create_directories(folder);
        FILE* file = std::fopen((folder / "level.ai").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // Lays each word out lowest byte first: 150 becomes 96 00 00 00 in hex and -1 becomes FF FF FF
    // FF. The shift is done on the unsigned value so that negative words split into plain bytes.
    static std::vector<unsigned char> Words(const std::vector<int32_t>& words) {
        std::vector<unsigned char> bytes;
        for (int32_t word : words)
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(word) >> shift));
        return bytes;
    }
    // The reverse of Words. A file that cannot be opened gives an empty vector, and a tail shorter
    // than four bytes is dropped. The top byte is widened to unsigned before its shift, since 0x80
    // or more shifted by 24 does not fit a signed int.
    static std::vector<int32_t> ReadWords(const fs::path& path) {
        std::vector<int32_t> words;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return words;
        unsigned char b[4];
        while (std::fread(b, 1, 4, file) == 4)
            words.push_back(static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24)));
        std::fclose(file);
        return words;
    }

    // Members are built from top to bottom and destroyed in reverse, so scratch must stand before
    // inScratch, which uses its path, and the working directory is left before the folder goes.
    test_support::KeepTable<Waypoint, MAX_WAYPOINTS> keepRing{gWaypoints};
    test_support::KeepGlobals<int> keepCount{gWaypointCount};
    test_support::ScratchDir scratch{"waypoints"};
    test_support::WorkingDirectory inScratch{scratch.Path()};
    const fs::path& folder_ = scratch.Path();
};

TEST_F(WaypointFileTest, RecordsReadInFileOrderWithTheirStoredValues) {
    // The first word is the count, then come five words a record in the order x, y, z, w, tag: 10,
    // 0, 20, 7, 99 is record 0 and 30, 1, 40, 0, -1 is record 1.
    WriteBytes(1, Words({3, 10, 0, 20, 7, 99, 30, 1, 40, 0, -1, 50, 2, 60, 0, 0}));
    ASSERT_TRUE(LoadWaypoints(1));
    EXPECT_EQ(gWaypointCount, 3);
    EXPECT_FLOAT_EQ(gWaypoints[0].w, 7.0f);
    EXPECT_EQ(gWaypoints[0].tag, 99);
    EXPECT_FLOAT_EQ(gWaypoints[1].x, 30.0f);
    EXPECT_FLOAT_EQ(gWaypoints[1].y, 1.0f);
    EXPECT_FLOAT_EQ(gWaypoints[1].z, 40.0f);
    EXPECT_FLOAT_EQ(gWaypoints[1].w, 0.0f);
    EXPECT_EQ(gWaypoints[1].tag, -1);
    EXPECT_FLOAT_EQ(gWaypoints[2].z, 60.0f);
}

// A full table: the last of the 150 records is read like the first.
TEST_F(WaypointFileTest, ARingOfOneHundredAndFiftyRecordsIsReadWhole) {
    std::vector<int32_t> words = {150};
    // Each field follows its own rule, so a swapped or shifted read shows: record 149 holds 149,
    // 298, -447, 7 and 1149.
    for (int i = 0; i < 150; ++i) words.insert(words.end(), {i, 2 * i, -3 * i, 7, 1000 + i});
    WriteBytes(9, Words(words));
    ASSERT_TRUE(LoadWaypoints(9));
    EXPECT_EQ(gWaypointCount, 150);
    const Waypoint& last = gWaypoints[149];
    EXPECT_FLOAT_EQ(last.x, 149.0f);
    EXPECT_FLOAT_EQ(last.y, 298.0f);
    EXPECT_FLOAT_EQ(last.z, -447.0f);
    EXPECT_FLOAT_EQ(last.w, 7.0f);
    EXPECT_EQ(last.tag, 1149);
    EXPECT_EQ(NextWaypointIndex(149), 0);
}

TEST_F(WaypointFileTest, AShortFileGivesMinusOneForEveryMissingValue) {
    // Two records need 11 words but only 6 are there, so the whole second record is missing. The
    // load still succeeds and keeps the count of 2.
    WriteBytes(2, Words({2, 10, 0, 20, 7, 99}));
    ASSERT_TRUE(LoadWaypoints(2));
    EXPECT_EQ(gWaypointCount, 2);
    EXPECT_FLOAT_EQ(gWaypoints[1].x, -1.0f);
    EXPECT_FLOAT_EQ(gWaypoints[1].y, -1.0f);
    EXPECT_FLOAT_EQ(gWaypoints[1].z, -1.0f);
    EXPECT_FLOAT_EQ(gWaypoints[1].w, -1.0f);
    EXPECT_EQ(gWaypoints[1].tag, -1);
}

// Every refused file leaves no waypoints, even after a good ring was loaded before it.
TEST_F(WaypointFileTest, RefusedFilesLeaveNoWaypoints) {
    struct Case {
        const char* what;
        int track;
        bool exists;
        std::vector<unsigned char> bytes;
    };
    // Read as a little-endian word, the first four letters give a count of about 1.8 billion, far
    // above the 150 allowed.
    std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'a', 'y', '\n'};
    // Both files carry all the records they announce, so only the count can be the reason to
    // refuse them; 151 is the first value past the limit.
    std::vector<int32_t> tooMany = {200}, oneTooMany = {151};
    for (int i = 0; i < 5 * 200; ++i) tooMany.push_back(1);
    for (int i = 0; i < 5 * 151; ++i) oneTooMany.push_back(1);
    const Case cases[] = {
        {"missing file", 3, false, {}},
        {"empty file", 4, true, {}},
        {"count 0", 5, true, Words({0})},
        {"count -1", 6, true, Words({-1, 1, 2, 3, 4, 5})},
        {"count 151", 7, true, Words(oneTooMany)},
        {"count 200", 7, true, Words(tooMany)},
        {"not a number", 8, true, text},
        {"track 0", 0, true, Words({1, 5, 5, 5, 0, 0})},
        {"track 21", 21, true, Words({1, 5, 5, 5, 0, 0})},
    };
    // Track 1 is loaded again before each case, so a count of 0 afterwards shows that the refused
    // load cleared the ring. For tracks 0 and 21 the contents are this same good ring, and only
    // the track number is out of range.
    WriteBytes(1, Words({1, 5, 5, 5, 0, 0}));
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadWaypoints(1));
        if (c.exists) WriteBytes(c.track, c.bytes);
        EXPECT_FALSE(LoadWaypoints(c.track)) << c.what;
        EXPECT_EQ(gWaypointCount, 0) << c.what;
        // The position is exactly the point of the ring loaded just before, so a true result would
        // mean the old waypoint is still in use.
        EXPECT_FALSE(WaypointReached(neV3{5, 5, 5, 0}, 0)) << c.what;
        EXPECT_EQ(NextWaypointIndex(0), 0) << c.what;
    }
}

TEST_F(WaypointFileTest, SavingTruncatesTowardZeroIntoTrackFiveWhateverIsLoaded) {
    // SaveWaypoints does not create the folder, so the test has to make it first.
    fs::create_directories("base/maps/5/points");
    gWaypointCount = 2;
    // The negative values tell truncation from rounding down: -12.7 is written as -12, not -13,
    // and -0.9 as 0.
    gWaypoints[0] = Waypoint{12.7f, -12.7f, 0.5f, 3.9f, 42};
    gWaypoints[1] = Waypoint{-0.9f, 100.0f, -7.0f, 0.0f, -1};
    SaveWaypoints();
    EXPECT_EQ(ReadWords("base/maps/5/points/level.ai"),
              (std::vector<int32_t>{2, 12, -12, 0, 3, 42, 0, 100, -7, 0, -1}));
    ASSERT_TRUE(LoadWaypoints(5));
    EXPECT_EQ(gWaypointCount, 2);
    EXPECT_EQ(gWaypoints[0].tag, 42);
}

TEST_F(WaypointFileTest, SavingWithoutTheFolderWritesNothing) {
    gWaypointCount = 1;
    gWaypoints[0] = Waypoint{1, 2, 3, 4, 5};
    SaveWaypoints();
    EXPECT_FALSE(fs::exists("base/maps/5/points/level.ai"));
    // The scratch folder being empty shows that not even a part of the path was created.
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST(WaypointPassRule, StrictlyInsideTheReachDistance) {
    gWaypointCount = 2;
    gWaypoints[0] = Waypoint{0, 0, 0, 0, 0};
    // The height of 2 keeps the vertical cases from starting at zero: y = 16.99 is 14.99 away and
    // counts as reached, while y = 17 is exactly 15 away and does not.
    gWaypoints[1] = Waypoint{100, 2, 0, 0, 0};
    const struct {
        neV3 position;
        int index;
        bool reached;
    } cases[] = {
        {{14.9f, 0, 0, 0}, 0, true},
        {{15.0f, 0, 0, 0}, 0, false},
        {{0, 0, -14.9f, 0}, 0, true},
        {{100, 2 + 14.99f, 0, 0}, 1, true},  // the height counts: the distance is 3D
        {{100, 2 + 15.0f, 0, 0}, 1, false},
        {{0, 0, 0, 0}, 2, false},  // outside the ring
        {{0, 0, 0, 0}, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaypointReached(c.position, c.index), c.reached)
            << c.position.x << "," << c.position.y << "," << c.position.z << " to " << c.index;
}

TEST(WaypointPassRule, IndicesWrapAroundTheRing) {
    // Only the count matters here, as no waypoint is read. Index 7 tells a reset from a plain
    // remainder: (7 + 1) % 3 would give 2, but the expected answer is 0. Going back from beyond
    // the ring lands on the last index, 2.
    gWaypointCount = 3;
    EXPECT_EQ(NextWaypointIndex(0), 1);
    EXPECT_EQ(NextWaypointIndex(2), 0);
    EXPECT_EQ(NextWaypointIndex(7), 0);  // an index beyond the ring comes back to its start
    EXPECT_EQ(PreviousWaypointIndex(0), 2);
    EXPECT_EQ(PreviousWaypointIndex(1), 0);
    EXPECT_EQ(PreviousWaypointIndex(9), 2);
}

}  // namespace
