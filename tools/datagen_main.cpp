// Writes the game's data folder: vellrun_datagen <base folder>.
#include <cstdio>
#include <filesystem>

#include "tools/datagen.h"

// Creates the base folder, runs the generators over it one after another, and turns their results
// into the exit code: 0 when all succeeded, 1 when one failed, 2 for a wrong argument count.
bool GenerateFolders(const std::string& baseDir) {
    std::error_code error;
    // A folder that already exists sets no error, so the tool can run again over its own output.
    std::filesystem::create_directories(baseDir, error);
    return !error;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <base folder>\n", argv[0]);
        return 2;
    }
    const std::string base = argv[1];
    bool ok = GenerateFolders(base);
    // &= evaluates its right side even when ok is already false, so one failure does not stop the
    // later generators.
    ok &= GenerateShaders(base);
    ok &= GenerateSounds(base);
    ok &= GenerateMusic(base);
    ok &= GenerateTextures(base);
    ok &= GenerateEffects(base);
    ok &= GenerateTestTrack(base);
    ok &= GenerateVideo(base);
    ok &= GenerateTracks(base);
    ok &= GenerateCars(base);
    ok &= GenerateGarage(base);
    ok &= GeneratePedestrians(base);
    if (!ok) {
        std::fprintf(stderr, "vellrun_datagen: could not write every file under %s\n", base.c_str());
        return 1;
    }
    return 0;
}
