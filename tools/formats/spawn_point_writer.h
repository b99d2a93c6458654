// Pedestrian spawn-point files (dudes.dat): a count, then x, y and z of each point as 32-bit IEEE
// floats, all little-endian.
#pragma once

#include <string>
#include <vector>

struct SpawnPointRecord {
    float x = 0.0f, y = 0.0f, z = 0.0f;  // world position, y up
};

// The file's bytes, exactly as given.
std::vector<unsigned char> EncodeSpawnPoints(const std::vector<SpawnPointRecord>& points);
// What the game's reader would not take in full, or "" when nothing: at most MAX_SPAWN_POINTS
// points, every coordinate a finite number.
std::string SpawnPointsProblem(const std::vector<SpawnPointRecord>& points);
// Checks the points with SpawnPointsProblem and writes them with WriteFileIfChanged; false on either
// failure (the problem goes to stderr).
bool WriteSpawnPointFile(const std::string& path, const std::vector<SpawnPointRecord>& points);
