// Loading every texture of base/: decoding alone, and the game's loaders into a real GL context.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "graphics/texture.h"
#include "platform/bmp_image.h"
#include "platform/gl.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

// The base/ folder the benchmarks read: the build's, found from the working directory upward.
fs::path FindBase() {
    for (fs::path dir = fs::current_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "base" / "textures" / "tex00.bmp")) return dir;
        if (dir == dir.parent_path()) break;
    }
    return {};
}

double PeakResidentMegabytes() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// Reads and decodes the 62 files, keeping all 51 bitmaps alive at once as LoadBmpTextures does.
void BM_DecodeBaseTextures(benchmark::State& state) {
    const fs::path root = FindBase();
    if (root.empty()) {
        state.SkipWithError("no base/ folder above the working directory");
        return;
    }
    size_t liveBytes = 0, files = 0;
    for (auto _ : state) {
        std::vector<AUX_RGBImageRec*> images;
        liveBytes = 0;
        files = 0;
        for (int i = 0; i < TEXTURE_COUNT; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "tex%02d.bmp", i);
            std::vector<unsigned char> bytes = test_support::ReadBytes(root / "base" / "textures" / name);
            images.push_back(DecodeBmpImage(bytes.data(), bytes.size()));
            if (images.back() != nullptr) liveBytes += static_cast<size_t>(images.back()->sizeX) * images.back()->sizeY * 3;
            ++files;
        }
        for (int i = 0; i < TGA_TEXTURE_COUNT; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "tex%02d.tga", i);
            std::vector<unsigned char> bytes = test_support::ReadBytes(root / "base" / "textures" / name);
            TgaPicture picture;
            benchmark::DoNotOptimize(DecodeTga(bytes.data(), bytes.size(), &picture));
            ++files;
        }
        for (AUX_RGBImageRec* image : images) FreeBmpImage(image);
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["bitmaps_held_MB"] = liveBytes / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_DecodeBaseTextures)->Unit(benchmark::kMillisecond);

// The game's own loaders with mipmap building and upload: LoadBmpTextures, LoadTgaTextures and the
// start-up pictures, as the loading frame and InitRenderer run them.
void BM_LoadBaseTexturesIntoGl(benchmark::State& state) {
    const fs::path root = FindBase();
    if (root.empty()) {
        state.SkipWithError("no base/ folder above the working directory");
        return;
    }
    test_gl::Context context;
    if (!context.Create(64, 64)) {
        state.SkipWithError("no OpenGL context (run under Xvfb)");
        return;
    }
    test_support::WorkingDirectory inRoot(root);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadBmpTextures());
        LoadTgaTextures();
        benchmark::DoNotOptimize(LoadStartupTextures());
        glFinish();
        state.PauseTiming();
        glDeleteTextures(TEXTURE_COUNT, gTextures);
        glDeleteTextures(STARTUP_TEXTURE_COUNT, gStartupTextures);
        for (GLuint& name : gTextures) name = 0;
        for (GLuint& name : gStartupTextures) name = 0;
        for (Texture& texture : gTgaTextures) texture.Release(true);
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_LoadBaseTexturesIntoGl)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
