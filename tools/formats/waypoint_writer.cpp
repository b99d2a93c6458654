// Lays waypoint rings out as the game's level.ai files.
#include "tools/formats/waypoint_writer.h"

#include <cstdio>

#include "race/waypoints.h"
#include "tools/formats/output_file.h"

namespace {

// Turns waypoint records into the bytes of a level.ai file and refuses a list the game could not
// read before encoding or writing it. The count and the fields go through PutWord, lowest byte
// first whatever the host's own order, so 258 becomes 02 01 00 00.
void PutWord(std::vector<unsigned char>& bytes, int32_t word) {
    const uint32_t bits = static_cast<uint32_t>(word);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>((bits >> shift) & 0xFF));
}

}  // namespace

std::vector<unsigned char> EncodeWaypoints(const std::vector<WaypointRecord>& records) {
    std::vector<unsigned char> bytes;
    // Four bytes of count plus five four-byte fields a record: 3 records take 64 bytes.
    bytes.reserve(4 + 20 * records.size());
    PutWord(bytes, static_cast<int32_t>(records.size()));
    for (const WaypointRecord& record : records) {
        PutWord(bytes, record.x);
        PutWord(bytes, record.y);
        PutWord(bytes, record.z);
        PutWord(bytes, record.w);
        PutWord(bytes, record.tag);
    }
    return bytes;
}

std::string WaypointsProblem(const std::vector<WaypointRecord>& records) {
    if (records.empty()) return "no waypoints";
    if (records.size() > static_cast<size_t>(MAX_WAYPOINTS)) {
        char text[80];
        std::snprintf(text, sizeof text, "%zu waypoints, the game reads at most %d", records.size(), MAX_WAYPOINTS);
        return text;
    }
    return "";
}

bool WriteWaypointFile(const std::string& path, const std::vector<WaypointRecord>& records) {
    // EncodeWaypoints checks nothing itself, so the count has to pass here first; an empty string
    // means it did.
    const std::string problem = WaypointsProblem(records);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    return WriteFileIfChanged(path, EncodeWaypoints(records));
}
