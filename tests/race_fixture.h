// Small tracks, cars and a garage written into a scratch folder that serves as the working directory,
// for the race start and end and the end of the loading phase.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "race/race_world.h"
#include "tests/test_support.h"
#include "tools/formats/bmp_writer.h"
#include "tools/formats/ms3d_writer.h"
#include "tools/formats/output_file.h"

namespace race_test {

namespace fs = std::filesystem;

// A fresh folder that is the working directory for the object's lifetime. The generated music,
// sounds and textures can be linked in from the build's data folder.
class ScratchWorkingDir {
public:
    explicit ScratchWorkingDir(const std::string& name) : mScratch(name), mInScratch(MakeBase(mScratch.Path())) {}

    // base/<folder> becomes a link to the generated base/<folder>.
    void LinkGenerated(const std::string& folder) const {
        fs::create_directory_symlink(fs::path(VELLRUN_BASE_DIR) / folder, mScratch.Path() / "base" / folder);
    }

private:
    static const fs::path& MakeBase(const fs::path& folder) {
        fs::create_directories(folder / "base");
        return folder;
    }
    test_support::ScratchDir mScratch;
    test_support::WorkingDirectory mInScratch;
};

using test_support::VertexAt;

// One group with one material (naming the texture file, which may be empty) over all triangles.
inline void OneGroup(Ms3dModelData& data, const std::string& texture, const float emissive[3] = nullptr) {
    Ms3dMaterial material;
    material.name = "surface";
    material.textureFile = texture;
    if (emissive)
        for (int i = 0; i < 3; ++i) material.emissive[i] = emissive[i];
    data.materials.push_back(material);
    Ms3dGroup group;
    group.name = "all";
    group.materialIndex = 0;
    for (size_t t = 0; t < data.triangles.size(); ++t) group.triangleIndices.push_back(static_cast<uint16_t>(t));
    data.groups.push_back(group);
}

inline void AddTriangle(Ms3dModelData& data, const Ms3dVertex& a, const Ms3dVertex& b, const Ms3dVertex& c) {
    const uint16_t base = static_cast<uint16_t>(data.vertices.size());
    data.vertices.insert(data.vertices.end(), {a, b, c});
    Ms3dTriangle triangle;
    for (int k = 0; k < 3; ++k) triangle.vertexIndices[k] = static_cast<uint16_t>(base + k);
    data.triangles.push_back(triangle);
}

// A flat square of cells x cells quads, two triangles each, facing up.
inline Ms3dModelData GroundModel(float centreX, float y, float centreZ, float half, int cells, const std::string& texture) {
    Ms3dModelData data;
    const float size = 2.0f * half / static_cast<float>(cells);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const float x0 = centreX - half + size * i, z0 = centreZ - half + size * j;
            AddTriangle(data, VertexAt(x0, y, z0), VertexAt(x0, y, z0 + size), VertexAt(x0 + size, y, z0));
            AddTriangle(data, VertexAt(x0 + size, y, z0), VertexAt(x0, y, z0 + size), VertexAt(x0 + size, y, z0 + size));
        }
    OneGroup(data, texture);
    return data;
}

// One small triangle per lamp, its centroid at the given point (x, y, z triples).
inline Ms3dModelData LampModel(const std::vector<float>& centres, const float colour[3], const std::string& texture) {
    Ms3dModelData data;
    for (size_t i = 0; i + 2 < centres.size(); i += 3) {
        const float x = centres[i], y = centres[i + 1], z = centres[i + 2];
        AddTriangle(data, VertexAt(x - 1, y, z - 1), VertexAt(x + 1, y, z - 1), VertexAt(x, y, z + 2));
    }
    OneGroup(data, texture, colour);
    return data;
}

inline bool WriteModel(const std::string& path, const Ms3dModelData& data) {
    return WriteFileIfChanged(path, WriteMs3d(data));
}

inline bool WritePicture(const std::string& path, unsigned char red, unsigned char green, unsigned char blue) {
    RgbImage image(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            unsigned char* pixel = image.At(x, y);
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
        }
    return WriteFileIfChanged(path, EncodeBmp24(image));
}

inline std::vector<unsigned char> Words(const std::vector<int32_t>& words) {
    std::vector<unsigned char> bytes;
    for (int32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(word) >> shift));
    return bytes;
}

// What a fixture track holds; every count differs from track to track.
struct FixtureTrack {
    int track = 0;
    int terrainTriangles = 0;
    int visualTriangles = 0;
    int lamps = 0;
    int waypoints = 0;
    float firstLamp[3] = {0, 0, 0};
    float firstWaypoint[3] = {0, 0, 0};
};

inline std::string TrackFolder(int track) { return "base/maps/" + std::to_string(track) + "/"; }

// Track folder <track>: a ground plane under the track's grid, a drawn road with a texture, a row of
// lamps and a ring of waypoints ahead of the grid. Every model names a texture; only the drawn one
// should get it.
inline FixtureTrack WriteFixtureTrack(int track) {
    FixtureTrack fixture;
    fixture.track = track;
    const neV3 grid = StartGridPosition(track);
    const float road = grid.y - 0.8f;
    const std::string folder = TrackFolder(track);
    const int cells = 1 + track % 6;
    WritePicture(folder + "road.bmp", 90, 90, static_cast<unsigned char>(10 * track));
    WriteModel(folder + "map.ms3d", GroundModel(grid.x + 10, road, grid.z + 7, 60, cells, folder + "road.bmp"));
    fixture.terrainTriangles = 2 * cells * cells;
    const int visualCells = 1 + track % 4;
    WriteModel(folder + "mapvisual.ms3d",
               GroundModel(grid.x + 10, road, grid.z + 7, 60, visualCells, folder + "road.bmp"));
    fixture.visualTriangles = 2 * visualCells * visualCells;

    fixture.lamps = 2 + track;
    std::vector<float> centres;
    for (int i = 0; i < fixture.lamps; ++i)
        centres.insert(centres.end(), {grid.x + 35.0f * i, road + 7.5f, grid.z - 6.0f});
    const float colour[3] = {1.0f, 0.8f, 0.01f * static_cast<float>(track)};
    WriteModel(folder + "light.ms3d", LampModel(centres, colour, folder + "road.bmp"));
    for (int k = 0; k < 3; ++k) fixture.firstLamp[k] = centres[static_cast<size_t>(k)];

    fixture.waypoints = 3 + track;
    std::vector<int32_t> words = {fixture.waypoints};
    for (int i = 0; i < fixture.waypoints; ++i) {
        const int32_t x = static_cast<int32_t>(grid.x) + 12 + 25 * i;
        words.insert(words.end(), {x, static_cast<int32_t>(road) + 2, static_cast<int32_t>(grid.z) + 7, 0, i});
    }
    WriteFileIfChanged(folder + "points/level.ai", Words(words));
    fixture.firstWaypoint[0] = static_cast<float>(words[1]);
    fixture.firstWaypoint[1] = static_cast<float>(words[2]);
    fixture.firstWaypoint[2] = static_cast<float>(words[3]);
    return fixture;
}

// The garage's lamps, in a row along x at height 9.
constexpr int GARAGE_LAMPS = 3;
inline std::vector<float> GarageLampCentres() { return {-12, 9, 4, 0, 9, 4, 12, 9, 4}; }

inline void WriteGarage() {
    WritePicture("base/garage/wall.bmp", 120, 100, 80);
    WriteModel("base/garage/garage.ms3d", GroundModel(0, 0, 0, 20, 2, "base/garage/wall.bmp"));
    const float warm[3] = {1.0f, 0.9f, 0.7f};
    WriteModel("base/garage/light.ms3d", LampModel(GarageLampCentres(), warm, ""));
}

// Triangles of the body of car model m and of its wheel, different for every car.
inline int CarBodyTriangles(int model) { return 2 * (model + 1); }
inline int CarWheelTriangles(int model) { return 2 * (model + 1) + 1; }

// Cars 1..18, each with a painted body and a wheel; skipWheelFolder leaves that folder's wheel out.
inline void WriteCars(int skipWheelFolder = 0) {
    for (int folder = 1; folder <= 18; ++folder) {
        const int model = folder - 1;
        const std::string dir = "base/cars/" + std::to_string(folder) + "/";
        WritePicture(dir + "paint.bmp", static_cast<unsigned char>(10 * folder), 20, 200);
        Ms3dModelData body;
        for (int t = 0; t < CarBodyTriangles(model); ++t)
            AddTriangle(body, VertexAt(-3, 0, 0), VertexAt(3, 0, static_cast<float>(t)), VertexAt(0, 1.5f, 0));
        OneGroup(body, dir + "paint.bmp");
        WriteModel(dir + "car.ms3d", body);
        if (folder == skipWheelFolder) continue;
        Ms3dModelData wheel;
        for (int t = 0; t < CarWheelTriangles(model); ++t)
            AddTriangle(wheel, VertexAt(0, -0.45f, 0), VertexAt(0, 0.45f, 0), VertexAt(0.45f, 0, static_cast<float>(t)));
        OneGroup(wheel, "");
        WriteModel(dir + "wheel.ms3d", wheel);
    }
}

}  // namespace race_test
