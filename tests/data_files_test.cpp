// The settings and career files: byte-exact round trips, short and bad files, failed writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/data_files.h"
#include "platform/files.h"
#include "platform/win32.h"
#include "tests/renderer_test_context.h"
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
    struct Row {
        int stored, read;
    };
    const Row rows[] = {{-3, 0}, {-1, 0}, {0, 0}, {2, 2}, {4, 4}, {5, 4}, {1000, 4}, {INT32_MIN, 0}, {INT32_MAX, 4}};
    for (const Row& row : rows) {
        auto words = CareerFixture();
        words[120] = row.stored;
        WriteBytes(career, Words(words));
        gUnlockedCompetition = -99;
        LoadCareer(career.c_str());
        EXPECT_EQ(gUnlockedCompetition, row.read) << row.stored;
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

// Temporary files of saves beside the targets in folder.
int Leftovers(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".inf.") != std::string::npos) ++count;
    return count;
}

// Runs a save bound by file permissions as a player is; as root, in a child process that gives up
// root's right to write every file. Returns the save's result.
bool SaveWithoutPrivileges(const std::function<bool()>& save) {
    if (geteuid() != 0) return save();
    constexpr uid_t NOBODY = 65534;
    pid_t child = fork();
    if (child == 0) {
        if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(2);
        _exit(save() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the save could not give up root";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

mode_t Mode(const fs::path& path) {
    struct stat info = {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST_F(DataFilesTest, FailedWriteLeavesTheOldFile) {
    auto old = Words(CareerFixture());
    WriteBytes(career, old);
    LoadCareer(career.c_str());
    gMoney = 1;

    // The folder cannot take a new file: nothing is replaced, nothing is left behind.
    chmod((dir / "base").c_str(), 0555);
    EXPECT_FALSE(SaveWithoutPrivileges([&] { return SaveCareer(career.c_str()); }));
    chmod((dir / "base").c_str(), 0755);
    EXPECT_EQ(ReadBytes(career), old);

    // The target is a folder.
    fs::path folder = dir / "base" / "blocked.inf";
    fs::create_directories(folder / "inside");
    EXPECT_FALSE(SaveCareer(folder.c_str()));
    EXPECT_TRUE(fs::is_directory(folder / "inside"));

    EXPECT_EQ(Leftovers(dir / "base"), 0);
    EXPECT_EQ(ReadBytes(career), old);
}

// A file that cannot be opened for writing is skipped, as an ordinary open for writing would skip
// it; one that can is replaced and keeps its permissions.
TEST_F(DataFilesTest, ReadOnlyFileIsLeftAloneAndPermissionsStay) {
    const auto old = Words(CareerFixture());
    chmod((dir / "base").c_str(), 0777);  // the folder itself takes new files
    struct Row {
        const char* name;
        mode_t mode;
        bool saved;
    };
    const Row rows[] = {
        {"read-only for everyone", 0444, false},
        {"writable by everyone", 0666, true},
        {"private to its owner", 0600, false},  // the saving user is not the owner
        {"group may read", 0646, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(career);  // an earlier row's save may have left the file to the saving user
        WriteBytes(career, old);
        chmod(career.c_str(), row.mode);
        LoadCareer(career.c_str());
        gMoney = 77;
        EXPECT_EQ(SaveWithoutPrivileges([&] { return SaveCareer(career.c_str()); }), row.saved);
        EXPECT_EQ(ReadBytes(career) == old, !row.saved);
        EXPECT_EQ(Mode(career), row.mode);
        EXPECT_EQ(Leftovers(dir / "base"), 0);
    }
    // The owner's own private file is replaced and stays private.
    WriteBytes(career, old);
    chmod(career.c_str(), 0600);
    gMoney = 78;
    ASSERT_TRUE(SaveCareer(career.c_str()));
    EXPECT_NE(ReadBytes(career), old);
    EXPECT_EQ(Mode(career), 0600u);
}

// A link is written through: the file it leads to is replaced, beside itself, and the link stays.
TEST_F(DataFilesTest, LinkedFileIsReplacedWhereTheLinkLeads) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link (in base/) -> what it names
        bool targetExists;
    };
    const Row rows[] = {
        {"relative link", {{"career.inf", "../saves/career.inf"}}, true},
        {"absolute link", {{"career.inf", "ABSOLUTE"}}, true},
        {"link to a link", {{"career.inf", "middle.inf"}, {"middle.inf", "../saves/career.inf"}}, true},
        {"link to no file yet", {{"career.inf", "../saves/career.inf"}}, false},
    };
    const fs::path saves = dir / "saves";
    const fs::path real = saves / "career.inf";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(saves);
        fs::create_directories(saves);
        for (const auto& entry : fs::directory_iterator(dir / "base")) fs::remove(entry.path());
        if (row.targetExists) {
            WriteBytes(real, Words(CareerFixture()));
            chmod(real.c_str(), 0666);
        }
        for (const auto& [link, to] : row.links)
            fs::create_symlink(to == "ABSOLUTE" ? real.string() : to, dir / "base" / link);
        // Only the folder of the target takes new files, so the save works only from beside it.
        chmod((dir / "base").c_str(), 0555);
        chmod(saves.c_str(), 0777);
        gMoney = 4321;
        EXPECT_TRUE(SaveWithoutPrivileges([&] { return SaveCareer(career.c_str()); }));
        chmod((dir / "base").c_str(), 0755);
        EXPECT_TRUE(fs::is_symlink(career));
        gMoney = 0;
        LoadCareer(real.c_str());
        EXPECT_EQ(gMoney, 4321);
        EXPECT_EQ(Leftovers(saves), 0);
        EXPECT_EQ(Leftovers(dir / "base"), 0);
    }
}

// A save killed between its temporary file and the rename leaves one file behind, which the next
// save takes over: however often it happens, leftovers never pile up.
TEST_F(DataFilesTest, KilledSavesLeaveNoPileOfTemporaryFiles) {
    const auto old = Words(CareerFixture());
    WriteBytes(career, old);
    for (int kill = 0; kill < 3; ++kill) {
        pid_t child = fork();
        if (child == 0) {
            SafeFileWriter writer(career.c_str());
            if (writer.Stream()) {
                std::fputs("half a save", writer.Stream());
                std::fflush(writer.Stream());
            }
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(Leftovers(dir / "base"), 1);
        EXPECT_EQ(ReadBytes(career), old);
    }
    LoadCareer(career.c_str());
    gMoney = 99;
    ASSERT_TRUE(SaveCareer(career.c_str()));
    EXPECT_EQ(Leftovers(dir / "base"), 0);
    gMoney = 0;
    LoadCareer(career.c_str());
    EXPECT_EQ(gMoney, 99);
}

// Two copies of the game saving at the same time take turns: the file is always one whole save.
TEST_F(DataFilesTest, TwoRunningCopiesNeverMixTheirSaves) {
    constexpr int SAVES = 150;
    auto saveOf = [](int money) {
        SetNewCareerValues();
        gMoney = money;
        gCareerPoints = money * 3;
        gCarOwned[money % 17] = true;
        return money;
    };
    std::vector<std::vector<unsigned char>> whole;
    for (int money : {1111, 2222}) {
        saveOf(money);
        ASSERT_TRUE(SaveCareer(career.c_str()));
        whole.push_back(ReadBytes(career));
    }
    pid_t children[2];
    for (int copy = 0; copy < 2; ++copy) {
        children[copy] = fork();
        if (children[copy] == 0) {
            saveOf(copy == 0 ? 1111 : 2222);
            int failed = 0;
            for (int i = 0; i < SAVES; ++i) failed += SaveCareer(career.c_str()) ? 0 : 1;
            _exit(failed == 0 ? 0 : 1);
        }
    }
    int mixed = 0, reads = 0;
    int running = 2;
    int statuses[2] = {0, 0};
    bool done[2] = {false, false};
    while (running > 0) {
        const std::vector<unsigned char> now = ReadBytes(career);
        ++reads;
        if (now != whole[0] && now != whole[1]) ++mixed;
        for (int copy = 0; copy < 2; ++copy) {
            if (!done[copy] && waitpid(children[copy], &statuses[copy], WNOHANG) == children[copy]) {
                done[copy] = true;
                --running;
            }
        }
    }
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    EXPECT_EQ(Leftovers(dir / "base"), 0);
}

// Mouse steering, which no screen calls: the cursor's distance left of the centre turns the value,
// faster the farther it already is from 0, within -0.6..0.6; the cursor goes back to the centre.
TEST(MouseSteering, FollowsTheCursorAndPutsItBack) {
    test_gl::Context context;  // the cursor belongs to the display
    ASSERT_TRUE(context.Create(64, 64));
    test_support::KeepGlobals<float, int> keep(gMouseSteering, gMouseSensitivity);
    struct Row {
        int cursorX, cursorY;
        float before;
        int sensitivity;
        float after;
    };
    const Row rows[] = {
        {400, 300, 0.3f, 1, 0.3f},                            // at the centre: nothing
        {300, 300, 0.0f, 1, 0.1f * 100 * 0.0011f},            // left: positive
        {500, 250, 0.0f, 1, -0.1f * 100 * 0.0011f},           // right: negative; height is ignored
        {300, 300, 0.2f, 1, 0.2f + 0.3f * 100 * 0.0011f},     // faster away from 0
        {300, 300, -0.2f, 2, -0.2f + 0.3f * 100 * 0.0011f * 2},
        {0, 300, 0.59f, 5, 0.6f},                             // clamped
        {799, 300, -0.59f, 5, -0.6f},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(SetCursorPos(row.cursorX, row.cursorY));
        gMouseSteering = row.before;
        gMouseSensitivity = row.sensitivity;
        UpdateMouseSteering();
        EXPECT_NEAR(gMouseSteering, row.after, 1e-5f) << row.cursorX << " from " << row.before;
        POINT cursor = {};
        ASSERT_TRUE(GetCursorPos(&cursor));
        EXPECT_EQ(cursor.x, 400);
        EXPECT_EQ(cursor.y, 300);
    }
}

}  // namespace
