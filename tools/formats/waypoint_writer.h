// Waypoint ring files (level.ai): a count, then x, y, z, w and tag of each record, 32-bit little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WaypointRecord {
    int32_t x = 0, y = 0, z = 0;  // whole world units, y up
    int32_t w = 0;                // kept by the game, no race logic reads it
    int32_t tag = 0;              // likewise
};

// The file's bytes, exactly as given.
std::vector<unsigned char> EncodeWaypoints(const std::vector<WaypointRecord>& records);
// What the game's reader would refuse, or "" when nothing: it takes 1 to MAX_WAYPOINTS records.
std::string WaypointsProblem(const std::vector<WaypointRecord>& records);
// Checks the ring with WaypointsProblem and writes it with WriteFileIfChanged; false on either failure
// (the problem goes to stderr).
bool WriteWaypointFile(const std::string& path, const std::vector<WaypointRecord>& records);
