// Lays pedestrian spawn points out as the game's dudes.dat files.
#include "tools/formats/spawn_point_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "race/pedestrian_spawns.h"
#include "tools/formats/output_file.h"

namespace {

// Builds the bytes of a spawn-point file and writes them only when the list passes the check.
// PutFloat hands a float's bits to PutWord, which appends them low byte first whatever the host's
// byte order. EncodeSpawnPoints checks nothing itself, so WriteSpawnPointFile asks
// SpawnPointsProblem before encoding.
void PutWord(std::vector<unsigned char>& bytes, uint32_t bits) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>((bits >> shift) & 0xFF));
}

void PutFloat(std::vector<unsigned char>& bytes, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutWord(bytes, bits);
}

}  // namespace

std::vector<unsigned char> EncodeSpawnPoints(const std::vector<SpawnPointRecord>& points) {
    std::vector<unsigned char> bytes;
    bytes.reserve(4 + SPAWN_POINT_RECORD_BYTES * points.size());
    PutWord(bytes, static_cast<uint32_t>(points.size()));
    for (const SpawnPointRecord& point : points) {
        PutFloat(bytes, point.x);
        PutFloat(bytes, point.y);
        PutFloat(bytes, point.z);
    }
    return bytes;
}

std::string SpawnPointsProblem(const std::vector<SpawnPointRecord>& points) {
    char text[96];
    if (points.size() > static_cast<size_t>(MAX_SPAWN_POINTS)) {
        std::snprintf(text, sizeof text, "%zu spawn points, the game reads at most %d", points.size(), MAX_SPAWN_POINTS);
        return text;
    }
    for (size_t k = 0; k < points.size(); ++k) {
        const SpawnPointRecord& point = points[k];
        // One NaN or infinity among the three coordinates is enough to reject the list. The
        // message names the first such point, counted from 0.
        if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z)) continue;
        std::snprintf(text, sizeof text, "spawn point %zu is not a place", k);
        return text;
    }
    return "";
}

bool WriteSpawnPointFile(const std::string& path, const std::vector<SpawnPointRecord>& points) {
    const std::string problem = SpawnPointsProblem(points);
    // Returning before the write leaves a file already at path untouched.
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    return WriteFileIfChanged(path, EncodeSpawnPoints(points));
}
