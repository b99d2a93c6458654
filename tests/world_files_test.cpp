// The world's file writers read back by the game: waypoint rings, and rewriting only what changed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "race/waypoints.h"
#include "tools/formats/output_file.h"
#include "tools/formats/waypoint_writer.h"

namespace {

namespace fs = std::filesystem;

// Checks the file writers by running them in a scratch folder and looking at what lands on disk.
// Each test starts in an empty folder named after the process id, made the current directory
// because the paths used are relative, the game's reader being given only the map number 4. Rings
// go out through the writer and come back in the reader's global table, while the rewrite test
// judges by file times and sizes.
class WorldFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        folder = fs::temp_directory_path() / ("vellrun-world-files-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override {
        // Step out of the folder first, so that the current directory is never one that has been
        // removed.
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    fs::path previous, folder;
};

TEST_F(WorldFilesTest, WaypointRingsReadBackThroughTheGamesReader) {
    const std::vector<WaypointRecord> ring = {{10, 0, 20, 7, 99}, {-30, -1, 40, 0, -1}, {50, 2, -60, 0, 0}};
    ASSERT_TRUE(WriteWaypointFile("base/maps/4/points/level.ai", ring));
    // A 4-byte head and 20 bytes a record: three records make 64 bytes.
    EXPECT_EQ(fs::file_size("base/maps/4/points/level.ai"), 4u + 20u * ring.size());
    ASSERT_TRUE(LoadWaypoints(4));
    ASSERT_EQ(gWaypointCount, 3);
    EXPECT_FLOAT_EQ(gWaypoints[1].x, -30.0f);
    EXPECT_FLOAT_EQ(gWaypoints[1].y, -1.0f);
    EXPECT_FLOAT_EQ(gWaypoints[1].z, 40.0f);
    // Negative coordinates and tags must come back with their sign.
    EXPECT_EQ(gWaypoints[1].tag, -1);
    EXPECT_FLOAT_EQ(gWaypoints[0].w, 7.0f);
    EXPECT_FLOAT_EQ(gWaypoints[2].z, -60.0f);
}

TEST_F(WorldFilesTest, RingsTheReaderWouldRefuseAreNotWritten) {
    // Both ends of the permitted range are tried with their neighbours outside it; a refused ring
    // must leave no file behind.
    struct Row {
        size_t count;
        bool written;
    } rows[] = {{0, false}, {1, true}, {MAX_WAYPOINTS, true}, {MAX_WAYPOINTS + 1, false}};
    for (const Row& row : rows) {
        const std::string path = "ring" + std::to_string(row.count) + ".ai";
        EXPECT_EQ(WriteWaypointFile(path, std::vector<WaypointRecord>(row.count)), row.written) << row.count;
        EXPECT_EQ(fs::exists(path), row.written) << row.count;
    }
}

TEST_F(WorldFilesTest, UnchangedFilesAreLeftAlone) {
    const std::vector<unsigned char> bytes = {1, 2, 3, 4};
    ASSERT_TRUE(WriteFileIfChanged("a/b/file.bin", bytes));
    const auto written = fs::last_write_time("a/b/file.bin");
    // Ageing the file by an hour makes a rewrite visible even where the file system keeps coarse
    // times.
    fs::last_write_time("a/b/file.bin", written - std::chrono::hours(1));
    const auto aged = fs::last_write_time("a/b/file.bin");
    ASSERT_TRUE(WriteFileIfChanged("a/b/file.bin", bytes));
    EXPECT_EQ(fs::last_write_time("a/b/file.bin"), aged);
    // The same size with other bytes, and another size, are both written.
    ASSERT_TRUE(WriteFileIfChanged("a/b/file.bin", std::vector<unsigned char>{1, 2, 3, 5}));
    EXPECT_NE(fs::last_write_time("a/b/file.bin"), aged);
    ASSERT_TRUE(WriteFileIfChanged("a/b/file.bin", std::vector<unsigned char>{9}));
    EXPECT_EQ(fs::file_size("a/b/file.bin"), 1u);
}

}  // namespace
