// The real game reaches the end of its loading phase and loads what the menus and the races need:
// the 51 textures, the eighteen cars' bodies and wheels with their pictures, and the garage with its
// lamps. Seen from outside: the kernel reports each of those files read by the game, after the first
// loading picture and by the time the loading notice has gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "graphics/mesh_model.h"
#include "tests/e2e/file_reads.h"
#include "tests/e2e/game_process.h"
#include "tests/e2e/screen_capture.h"

namespace {

namespace fs = std::filesystem;

double MeanBrightness(const ScreenImage& image) {
    double sum = 0.0;
    for (unsigned char c : image.rgb) sum += c;
    return image.rgb.empty() ? 0.0 : sum / image.rgb.size();
}

// A model file of base/ (a path such as "base/cars/1/car.ms3d") and the pictures its materials
// name, as paths under the game's folder; the model is read from the generated data.
void AddModelFiles(const fs::path& gameDir, const std::string& model, std::vector<std::string>* files) {
    files->push_back((gameDir / model).string());
    Ms3dModel read;
    ASSERT_TRUE(read.Load((fs::path(VELLRUN_BASE_DIR).parent_path() / model).c_str())) << model;
    for (int m = 0; m < read.numMaterials; ++m)
        if (read.materials[m].textureFile[0] != '\0') files->push_back((gameDir / read.materials[m].textureFile).string());
}

std::vector<std::string> Unread(const std::vector<std::string>& files, const std::set<std::string>& read) {
    std::vector<std::string> unread;
    for (const std::string& file : files)
        if (!read.count(file)) unread.push_back(file);
    return unread;
}

TEST(AssetsLoadedEndToEnd, TheEndOfLoadingReadsTheTexturesTheCarsAndTheGarage) {
    GameProcess game("assets");
    const char* const copied[] = {"cars", "garage", "textures"};
    for (const char* folder : copied) ASSERT_TRUE(game.OwnCopyOf(folder)) << folder;

    // What the end of loading reads, and what of it nothing before the end of loading may read.
    std::vector<std::string> textures, carsAndGarage;
    for (int i = 0; i < 51; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "tex%02d.bmp", i);
        textures.push_back((game.Dir() / "base" / "textures" / name).string());
    }
    for (int folder = 1; folder <= 18; ++folder) {
        const std::string dir = "base/cars/" + std::to_string(folder) + "/";
        AddModelFiles(game.Dir(), dir + "car.ms3d", &carsAndGarage);
        AddModelFiles(game.Dir(), dir + "wheel.ms3d", &carsAndGarage);
    }
    AddModelFiles(game.Dir(), "base/garage/garage.ms3d", &carsAndGarage);
    AddModelFiles(game.Dir(), "base/garage/light.ms3d", &carsAndGarage);

    FileReads reads;
    ASSERT_TRUE(reads.Watch(game.Dir() / "base" / "textures"));
    ASSERT_TRUE(reads.Watch(game.Dir() / "base" / "garage"));
    for (int folder = 1; folder <= 18; ++folder)
        ASSERT_TRUE(reads.Watch(game.Dir() / "base" / "cars" / std::to_string(folder)));

    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=null"}));
    ASSERT_TRUE(game.WaitForWindow(60.0));
    // Seven seconds of the loading phase lie between the first picture and the loads.
    ASSERT_TRUE(WaitForScreen([](const ScreenImage& shot) { return MeanBrightness(shot) > 20.0; }, 60.0))
        << "the first loading picture never appeared";
    const std::vector<std::string> early = Unread(carsAndGarage, reads.Read());
    EXPECT_EQ(early.size(), carsAndGarage.size()) << "cars or garage read before the end of loading";

    ASSERT_TRUE(WaitUntilLoaded(120.0)) << "the loading notice did not come and go";
    std::vector<std::string> unread;
    EXPECT_TRUE(PollUntil(
        [&] {
            const std::set<std::string>& read = reads.Read();
            unread = Unread(carsAndGarage, read);
            const std::vector<std::string> unreadTextures = Unread(textures, read);
            unread.insert(unread.end(), unreadTextures.begin(), unreadTextures.end());
            return unread.empty();
        },
        30.0))
        << unread.size() << " files never read, the first " << (unread.empty() ? "" : unread[0]);
    EXPECT_TRUE(game.Running()) << "the game ended after loading";

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(60.0), 0);
}

}  // namespace
