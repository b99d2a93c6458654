// The settings and career files: byte-exact round trips, short and bad files, failed writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> Words(const std::vector<int32_t>& words) {
    std::vector<unsigned char> bytes;
    for (int32_t w : words) {
        uint32_t u = static_cast<uint32_t>(w);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(u >> (8 * i)));
    }
    return bytes;
}

using test_support::ReadBytes;
using test_support::WriteBytes;

class DataFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "base");
        settings = (dir / "base" / "menu.inf").string();
        career = (dir / "base" / "career.inf").string();
        gSettingsApplied = false;
    }
    void TearDown() override { chmod((dir / "base").c_str(), 0755); }
    test_support::ScratchDir scratch{std::string("files_") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    fs::path dir = scratch.Path();
    std::string settings, career;
};

TEST_F(DataFilesTest, SettingsRoundTripIsByteExact) {
    auto bytes = Words({2, 16, 16, 1, 0, -7});
    WriteBytes(settings, bytes);
    LoadSettings(settings.c_str());
    EXPECT_EQ(gResolutionIndex, 2);
    EXPECT_EQ(gScreenWidth, 1024);
    EXPECT_EQ(gScreenHeight, 768);
    EXPECT_EQ(gColorBits, 16);
    EXPECT_EQ(gDepthBits, 16);
    EXPECT_TRUE(gSoundOn);
    EXPECT_FALSE(gMusicOn);
    EXPECT_EQ(gMouseSensitivity, -7);
    ASSERT_TRUE(SaveSettings(settings.c_str()));
    EXPECT_EQ(ReadBytes(settings), bytes);
}

TEST_F(DataFilesTest, SettingsValuesOutsideTheirRangesTakeDefaults) {
    struct Row {
        std::vector<int32_t> words;
        int index, colour, depth;
        bool sound, music;
    };
    const Row rows[] = {
        {{}, 1, 32, 24, true, true},                          // missing file content
        {{0}, 0, 32, 24, true, true},                         // short file keeps what is there
        {{3, 32, 24, 1, 1, 0}, 1, 32, 24, true, true},        // index past the table
        {{-1, 15, 32, 0, 7, 0}, 1, 32, 24, false, true},      // bad depths, sound 0, music 7 is on
        {{0, 16, 24, 7, 0, 0}, 0, 16, 24, true, false},
    };
    for (const Row& row : rows) {
        WriteBytes(settings, Words(row.words));
        LoadSettings(settings.c_str());
        EXPECT_EQ(gResolutionIndex, row.index);
        EXPECT_EQ(gColorBits, row.colour);
        EXPECT_EQ(gDepthBits, row.depth);
        EXPECT_EQ(gSoundOn, row.sound);
        EXPECT_EQ(gMusicOn, row.music);
        int w, h;
        ASSERT_TRUE(ResolutionSize(gResolutionIndex, &w, &h));
        EXPECT_EQ(gScreenWidth, w);
        EXPECT_EQ(gScreenHeight, h);
    }
}

TEST_F(DataFilesTest, SoundValueSevenIsWrittenBackAsOne) {
    WriteBytes(settings, Words({1, 32, 24, 7, 1, 3}));
    LoadSettings(settings.c_str());
    ASSERT_TRUE(SaveSettings(settings.c_str()));
    EXPECT_EQ(ReadBytes(settings), Words({1, 32, 24, 1, 1, 3}));
}

TEST_F(DataFilesTest, ResolutionIsDerivedFromTheWidthOnlyAfterApply) {
    WriteBytes(settings, Words({1, 32, 24, 1, 1, 0}));
    LoadSettings(settings.c_str());
    gScreenWidth = 1024;
    gScreenHeight = 768;
    gColorBits = 16;
    ASSERT_TRUE(SaveSettings(settings.c_str()));
    EXPECT_EQ(ReadBytes(settings), Words({1, 16, 24, 1, 1, 0}));

    gSettingsApplied = true;
    ASSERT_TRUE(SaveSettings(settings.c_str()));
    EXPECT_EQ(ReadBytes(settings), Words({2, 16, 24, 1, 1, 0}));
}

TEST_F(DataFilesTest, BackslashPathsNameFilesInTheFolder) {
    {
        test_support::WorkingDirectory inScratch(dir);
        LoadSettings(SETTINGS_FILE);
        EXPECT_TRUE(SaveSettings(SETTINGS_FILE));
        EXPECT_TRUE(SaveCareer(CAREER_FILE));
    }
    EXPECT_TRUE(fs::exists(dir / "base" / "menu.inf"));
    EXPECT_TRUE(fs::exists(dir / "base" / "career.inf"));
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
}

std::vector<int32_t> CareerFixture() {
    std::vector<int32_t> words;
    for (int car = 0; car < 18; ++car) words.push_back(car % 4 == 0 ? 1 : 0);
    for (int i = 0; i < 54; ++i) words.push_back(i % 5 == 0 ? 1 : 0);
    for (int slot = 0; slot < 24; ++slot) {
        words.push_back(slot % 3 == 0 ? 1 : 0);
        words.push_back(slot % 5);
    }
    words.push_back(3);
    words.push_back(275);
    words.push_back(12345);
    return words;
}

TEST_F(DataFilesTest, CareerRoundTripIsByteExact) {
    auto words = CareerFixture();
    ASSERT_EQ(words.size(), 123u);
    WriteBytes(career, Words(words));
    LoadCareer(career.c_str());
    EXPECT_TRUE(gCarOwned[0]);
    EXPECT_FALSE(gCarOwned[1]);
    EXPECT_EQ(gTuningPackages[1][2], 1);  // integer 18 + 5
    EXPECT_EQ(gRaceSlots[4].place, 4);
    EXPECT_FALSE(SlotPlaced(gRaceSlots[4]));
    EXPECT_EQ(gUnlockedCompetition, 3);
    EXPECT_EQ(gCareerPoints, 275);
    EXPECT_EQ(gMoney, 12345);
    ASSERT_TRUE(SaveCareer(career.c_str()));
    EXPECT_EQ(ReadBytes(career), Words(words));
}

TEST_F(DataFilesTest, CareerFlagsAreWrittenAsOneAndRawValuesKept) {
    auto words = CareerFixture();
    words[5] = 9;          // car owned flag
    words[72 + 2 * 7] = 5; // slot flag
    words[20] = 3;         // package raw value
    words[73] = -2;        // place raw value
    WriteBytes(career, Words(words));
    LoadCareer(career.c_str());
    EXPECT_TRUE(PackageBought(0, 2));
    EXPECT_FALSE(SlotPlaced(gRaceSlots[0]));
    ASSERT_TRUE(SaveCareer(career.c_str()));
    words[5] = 1;
    words[72 + 2 * 7] = 1;
    EXPECT_EQ(ReadBytes(career), Words(words));
}

TEST_F(DataFilesTest, NewestCompetitionIsClamped) {
    for (int stored : {-3, 0, 4, 5, 1000}) {
        auto words = CareerFixture();
        words[120] = stored;
        WriteBytes(career, Words(words));
        LoadCareer(career.c_str());
        EXPECT_GE(gUnlockedCompetition, 0);
        EXPECT_LE(gUnlockedCompetition, 4);
    }
}

TEST_F(DataFilesTest, MissingShortOrEmptyCareerStartsANewOne) {
    for (size_t size : {size_t(0), size_t(4), size_t(491), size_t(1000)}) {
        auto bytes = Words(CareerFixture());
        bytes.resize(size, 0);
        if (size == 1000) fs::remove(career); else WriteBytes(career, bytes);
        gMoney = 1;
        gCarOwned[5] = true;
        LoadCareer(career.c_str());
        EXPECT_EQ(gMoney, NEW_CAREER_MONEY) << size;
        EXPECT_TRUE(gCarOwned[0] && gCarOwned[1] && gCarOwned[2]);
        EXPECT_FALSE(gCarOwned[5]);
        EXPECT_EQ(gUnlockedCompetition, 0);
        EXPECT_EQ(gCareerPoints, 0);
    }
}

TEST_F(DataFilesTest, FailedWriteLeavesTheOldFile) {
    auto old = Words(CareerFixture());
    WriteBytes(career, old);
    LoadCareer(career.c_str());
    gMoney = 1;

    // The folder cannot take a new file: nothing is replaced, nothing is left behind.
    if (geteuid() != 0) {
        chmod((dir / "base").c_str(), 0555);
        EXPECT_FALSE(SaveCareer(career.c_str()));
        chmod((dir / "base").c_str(), 0755);
        EXPECT_EQ(ReadBytes(career), old);
    }

    // The target is a folder.
    fs::path folder = dir / "base" / "blocked.inf";
    fs::create_directories(folder / "inside");
    EXPECT_FALSE(SaveCareer(folder.c_str()));
    EXPECT_TRUE(fs::is_directory(folder / "inside"));

    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(dir / "base"))
        if (entry.path().filename().string().find(".inf.") != std::string::npos) ++leftovers;
    EXPECT_EQ(leftovers, 0);
    EXPECT_EQ(ReadBytes(career), old);
}

}  // namespace
