// Reading and writing the waypoint ring, and the pass rule every car applies to it.
#include "race/waypoints.h"

#include <cstdio>
#include <vector>

#include "graphics/math.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/word_io.h"
#include "race/data_file.h"

Waypoint gWaypoints[MAX_WAYPOINTS];
int gWaypointCount = 0;

void WaypointPath(int track, char* path, int capacity) {
    std::snprintf(path, static_cast<size_t>(capacity), "base/maps/%d/points/level.ai", track);
}

bool ParseWaypoints(const unsigned char* bytes, size_t size) {
    gWaypointCount = 0;
    ByteReader in(bytes, size);
    // As the C runtime's word reads do, a word the file does not hold in full reads as -1.
    auto word = [&in]() { return in.Has(4) ? in.I32() : -1; };
    const int32_t count = word();
    // A count the table cannot hold means the file is not a waypoint ring; nothing is read.
    if (count < 1 || count > MAX_WAYPOINTS) return false;
    for (int i = 0; i < count; ++i) {
        Waypoint& waypoint = gWaypoints[i];
        waypoint.x = static_cast<float>(word());
        waypoint.y = static_cast<float>(word());
        waypoint.z = static_cast<float>(word());
        waypoint.w = static_cast<float>(word());
        waypoint.tag = word();
    }
    gWaypointCount = count;
    return true;
}

bool LoadWaypoints(int track) {
    gWaypointCount = 0;
    if (track < 1 || track > WAYPOINT_TRACK_MAX) return false;
    char path[64];
    WaypointPath(track, path, sizeof path);
    std::vector<unsigned char> bytes;
    if (!ReadDataFileStart(path, WAYPOINT_FILE_MAX_BYTES, &bytes)) return false;
    return ParseWaypoints(bytes.data(), bytes.size());
}

void SaveWaypoints() {
    char path[64];
    WaypointPath(5, path, sizeof path);
    SafeFileWriter writer(path);
    gDataFile = writer.Stream();
    if (!gDataFile) return;
    _putw(gWaypointCount, gDataFile);
    for (int i = 0; i < gWaypointCount; ++i) {
        const Waypoint& waypoint = gWaypoints[i];
        _putw(FloatToInt(waypoint.x), gDataFile);
        _putw(FloatToInt(waypoint.y), gDataFile);
        _putw(FloatToInt(waypoint.z), gDataFile);
        _putw(FloatToInt(waypoint.w), gDataFile);
        _putw(waypoint.tag, gDataFile);
    }
    // A failed write sets the stream's error flag, which Commit refuses; the old file then stays.
    writer.Commit();
    gDataFile = nullptr;
}

int NextWaypointIndex(int index) {
    if (gWaypointCount <= 0) return 0;
    int next = index + 1;
    return (next >= gWaypointCount || next < 0) ? 0 : next;
}

int PreviousWaypointIndex(int index) {
    if (gWaypointCount <= 0) return 0;
    int previous = index - 1;
    return (previous < 0 || previous >= gWaypointCount) ? gWaypointCount - 1 : previous;
}

bool WaypointReached(const neV3& position, int index) {
    if (index < 0 || index >= gWaypointCount) return false;
    const Waypoint& waypoint = gWaypoints[index];
    neV3 point;
    point.Set(waypoint.x, waypoint.y, waypoint.z);
    return PointDistance(position, point) < WAYPOINT_REACH_DISTANCE;
}
