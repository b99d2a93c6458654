// Loading a large MilkShape model: read time, and the memory the model and the load take.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "graphics/mesh_model.h"
#include "tools/formats/ms3d_writer.h"

namespace {

// A terrain-like grid of the format's largest vertex count, in 64 groups of 64 materials.
Ms3dModelData LargeModel() {
    // The last triangle is number 64799 and still fits the uint16_t cast used for the groups'
    // lists. A side of 183 would give 66248 triangles, and the numbers would wrap.
    const int side = 181;  // 181 x 181 = 32761 vertices, 64800 triangles
    Ms3dModelData model;
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            Ms3dVertex v;
            v.position[0] = static_cast<float>(x) * 4.0f;
            // Uneven heights from 0 to 2.5 that are the same on every run: x = 1, z = 2 gives 13 %
            // 11 = 2, so 0.5.
            v.position[1] = static_cast<float>((x * 7 + z * 3) % 11) * 0.25f;
            v.position[2] = static_cast<float>(z) * 4.0f;
            model.vertices.push_back(v);
        }
    }
    // Tied to the 8 x 8 patches that the triangles are sorted into below; the two must change
    // together. Numbers up to 63 also fit the int8_t material index.
    const int groups = 64;
    model.groups.resize(groups);
    for (int g = 0; g < groups; ++g) {
        model.groups[g].name = "patch" + std::to_string(g);
        model.groups[g].materialIndex = static_cast<int8_t>(g);
        Ms3dMaterial material;
        material.name = "road" + std::to_string(g);
        material.textureFile = "base/maps/1/road" + std::to_string(g) + ".bmp";
        model.materials.push_back(material);
    }
    for (int z = 0; z + 1 < side; ++z) {
        for (int x = 0; x + 1 < side; ++x) {
            // Corners of one grid cell: a and b on this row, c and d below them on the next. The
            // first cell has 0, 1, 181 and 182.
            const uint16_t a = static_cast<uint16_t>(z * side + x);
            const uint16_t b = static_cast<uint16_t>(a + 1);
            const uint16_t c = static_cast<uint16_t>(a + side);
            const uint16_t d = static_cast<uint16_t>(c + 1);
            // The two halves, a-b-d and a-d-c, share the diagonal from a to d and wind the same
            // way.
            for (int half = 0; half < 2; ++half) {
                Ms3dTriangle t;
                t.vertexIndices[0] = a;
                t.vertexIndices[1] = half ? d : b;
                t.vertexIndices[2] = half ? c : d;
                for (int k = 0; k < 3; ++k) {
                    t.s[k] = static_cast<float>(x + (k == 1)) / 8.0f;
                    t.t[k] = static_cast<float>(z + (k == 2)) / 8.0f;
                }
                const size_t index = model.triangles.size();
                model.triangles.push_back(t);
                // Multiplying before the integer division gives a patch row and column from 0 to
                // 7. The cell x = 100, z = 50 falls in row 2, column 4, so group 20.
                model.groups[(z * 8 / side) * 8 + x * 8 / side].triangleIndices.push_back(static_cast<uint16_t>(index));
            }
        }
    }
    return model;
}

// Adds up the arrays by their element counts, but flatTriangles by capacity, since a vector holds
// its reserved space too. Allocator overhead is not counted.
size_t ModelBytes(const MeshModel& model) {
    size_t bytes = sizeof model;
    bytes += static_cast<size_t>(model.numVertices) * sizeof(ModelVertex);
    bytes += static_cast<size_t>(model.numTriangles) * sizeof(ModelTriangle);
    bytes += static_cast<size_t>(model.numGroups) * sizeof(ModelGroup);
    bytes += static_cast<size_t>(model.numMaterials) * sizeof(ModelMaterial);
    for (int g = 0; g < model.numGroups; ++g) bytes += static_cast<size_t>(model.groups[g].numTriangles) * sizeof(int);
    bytes += model.flatTriangles.capacity() * sizeof(FlatTriangle);
    return bytes;
}

// This is a high-water mark: it never falls when memory is freed.
long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_LoadLargeModelFile(benchmark::State& state) {
    const std::string path = "model_bench_large.ms3d";
    const Ms3dModelData data = LargeModel();
    if (!WriteMs3dFile(path, data)) {
        state.SkipWithError("could not write the model");
        return;
    }
    // Taken after the source data is built and written, so the growth shows only what loading adds
    // above that earlier peak.
    const long before = PeakResidentKilobytes();
    size_t bytes = 0;
    for (auto _ : state) {
        // A fresh model on each pass, so the measured time covers allocating, loading and freeing.
        Ms3dModel* model = new Ms3dModel;
        if (!model->Load(path.c_str())) {
            state.SkipWithError("the model did not load");
            delete model;
            // Leaves the loop instead of returning, so that the file is still removed at the end.
            break;
        }
        bytes = ModelBytes(*model);
        benchmark::DoNotOptimize(model->triangles);
        delete model;
    }
    state.counters["triangles"] = static_cast<double>(data.triangles.size());
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["model_bytes"] = static_cast<double>(bytes);
    state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKilobytes());
    state.counters["peak_rss_growth_kb"] = static_cast<double>(PeakResidentKilobytes() - before);
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadLargeModelFile)->Unit(benchmark::kMillisecond);

// The model is written and loaded in memory once before the loop, so neither disk nor parsing
// enters the time; each pass rebuilds the flat triangles of the same model.
void BM_BuildFlatTriangles(benchmark::State& state) {
    const std::vector<unsigned char> bytes = WriteMs3d(LargeModel());
    Ms3dModel* model = new Ms3dModel;
    if (!model->LoadFromMemory(bytes.data(), bytes.size())) {
        state.SkipWithError("the model did not load");
        delete model;
        return;
    }
    for (auto _ : state) {
        model->BuildFlatTriangles();
        benchmark::DoNotOptimize(model->flatTriangles[0]);
    }
    state.counters["flat_triangles"] = model->numFlatTriangles;
    delete model;
}
BENCHMARK(BM_BuildFlatTriangles)->Unit(benchmark::kMicrosecond);

}  // namespace
