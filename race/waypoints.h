// The closed ring of waypoints of the current track: the computer drivers' route and the basis of
// laps, progress and places.
#pragma once

#include <cstddef>
#include <cstdint>

#include "physics/ne_math.h"

constexpr int MAX_WAYPOINTS = 150;
constexpr float WAYPOINT_REACH_DISTANCE = 15.0f;  // a car closer than this passes its waypoint
constexpr int WAYPOINT_TRACK_MAX = 20;            // highest track number with a waypoint path
constexpr size_t WAYPOINT_RECORD_BYTES = 20;
// The count and a full table: the reader looks no further into a file.
constexpr size_t WAYPOINT_FILE_MAX_BYTES = 4 + WAYPOINT_RECORD_BYTES * MAX_WAYPOINTS;

struct Waypoint {
    float x, y, z;
    float w;      // stored and written back; the race does not use it
    int32_t tag;  // stored and written back; the race does not use it
};

extern Waypoint gWaypoints[MAX_WAYPOINTS];  // the ring in file order
extern int gWaypointCount;                  // records of the ring; 0 when none could be read

// "base/maps/<track>/points/level.ai".
void WaypointPath(int track, char* path, int capacity);
// Reads the ring of a track. Missing words of a short file read as -1. False, leaving no
// waypoints, when the track is outside 1..20, the file does not open, or it declares fewer than
// one or more than MAX_WAYPOINTS records.
bool LoadWaypoints(int track);
// The same reader over the bytes of a file: fills the ring, or refuses the count and leaves none.
bool ParseWaypoints(const unsigned char* bytes, size_t size);
// Writes the ring to track 5's file, each value truncated toward zero; gives up silently.
void SaveWaypoints();

// The waypoint after index, wrapping at the end of the ring; 0 without waypoints.
int NextWaypointIndex(int index);
// The waypoint before index, wrapping at the start of the ring; 0 without waypoints.
int PreviousWaypointIndex(int index);
// True when position lies strictly closer than WAYPOINT_REACH_DISTANCE to waypoint index;
// always false without waypoints or for an index outside the ring.
bool WaypointReached(const neV3& position, int index);
