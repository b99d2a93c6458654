// Extra objects placed on a track: the per-track file, the table it fills, the writer, and a box
// body in the race's physics world per entry. Nothing in the running game places any.
#pragma once

#include <cstddef>
#include <cstdint>

class neRigidBody;

constexpr int MAX_TRACK_OBJECTS = 50;
constexpr int TRACK_OBJECT_TRACK_MAX = 20;  // highest track number with an objects file
constexpr size_t TRACK_OBJECT_RECORD_BYTES = 16;
// The count and a full table: the reader looks no further into a file.
constexpr size_t TRACK_OBJECT_FILE_MAX_BYTES = 4 + TRACK_OBJECT_RECORD_BYTES * MAX_TRACK_OBJECTS;
extern const char* const TRACK_OBJECTS_SAVE_PATH;  // "base/maps/objects_1.dat"

struct TrackObject {
    int32_t firstValue;  // kept and written back; nothing else reads it
    int32_t x, y, z;     // world position in whole units
    neRigidBody* body;   // made by CreateTrackObjectBody; null outside the race world it lives in
};

extern TrackObject gTrackObjects[MAX_TRACK_OBJECTS];  // the loaded track's objects in file order
extern int gTrackObjectCount;                         // entries in use

// "base/maps/<track>/points/objects.dat".
void TrackObjectsPath(int track, char* path, int capacity);
// Reads a track's objects into the table. False, leaving the table empty, for a track outside
// 1..20, a file that does not open, a count below 0 or above MAX_TRACK_OBJECTS, or a file that
// ends before its last record.
bool LoadTrackObjects(int track);
// The same reader over the bytes of a file.
bool ParseTrackObjects(const unsigned char* bytes, size_t size);
// Writes the table to "base/maps/objects_1.dat" whatever track was loaded; does nothing when the
// file cannot be written, and a failed write leaves an earlier file as it was.
void SaveTrackObjects();

// Makes entry index's box body in gSimulator at the position: one geometry of the box's full side
// lengths and a second left unshaped, the box's inertia and the mass, no controller, material 0.
// False, with no body made, without a race world, for an index outside the table, or when the
// world has no room left for the body or its geometries.
bool CreateTrackObjectBody(float x, float y, float z, float sizeX, float sizeY, float sizeZ, float mass,
                           int32_t index);
// Forgets every entry's body; the race world calls it when it is destroyed, bodies and all.
void ForgetTrackObjectBodies();

// Two loops that draw nothing: one applies each body's transform between a push and a pop of the
// model-view matrix, the other translates to each entry's position and back, then sets white.
void ApplyTrackObjectTransforms();
void TranslateTrackObjects();
