// Where pedestrians stand: a track's spawn points, read from and written to its "dudes.dat", ordered
// by their distance from the player's car, and the respawn of the pedestrian farthest from the
// player at a nearer free point. Nothing in the running game calls these.
#pragma once

#include <cstddef>

constexpr int MAX_SPAWN_POINTS = 1000;
constexpr float SPAWN_MIN_DISTANCE_SQ = 900.0f;  // a point must lie farther than 30 from the player
constexpr float SPAWN_LIFT = 1.0f;               // a pedestrian respawns this far above its point
constexpr int SPAWN_POINT_TRACK_MAX = 20;        // highest track number with a spawn-point file
constexpr size_t SPAWN_POINT_RECORD_BYTES = 12;
// The count and a full table: the reader looks no further into a file.
constexpr size_t SPAWN_POINT_FILE_MAX_BYTES = 4 + SPAWN_POINT_RECORD_BYTES * MAX_SPAWN_POINTS;
constexpr float SPAWN_SPHERE_RADIUS = 0.6f;
constexpr int SPAWN_SPHERE_TEXTURE = 7;          // in gTextures
extern const char* const SPAWN_POINTS_SAVE_PATH;  // "base/maps/1/points/dudes.dat"

struct SpawnPoint {
    bool used;         // a pedestrian has been respawned here
    float x, y, z;     // world position
    float distanceSq;  // from the player's car at the last SortSpawnPoints
};

extern SpawnPoint gSpawnPoints[MAX_SPAWN_POINTS];
extern int gSpawnPointCount;        // points loaded
extern int gSpawnPointCountLoaded;  // as the last load left it; the save writes this many
extern int gZombieCount;            // 8: the pedestrians, and the nearest points, the respawn handles

// "base/maps/<track>/points/dudes.dat".
void SpawnPointsPath(int track, char* path, int capacity);
// Reads a track's points, every one free. The count is taken as 0 below 0 and as MAX_SPAWN_POINTS
// above it, and a file that ends early gives the points it holds in full. False, with no points,
// for a track outside 1..20, a file that does not open or one too short to hold the count.
bool LoadSpawnPoints(int track);
// The same reader over the bytes of a file.
bool ParseSpawnPoints(const unsigned char* bytes, size_t size);
// Writes gSpawnPointCountLoaded points to track 1's file, whatever track was loaded; does nothing
// when the file cannot be written, and a failed write leaves an earlier file as it was.
void SaveSpawnPoints();

// Distances from the player's car and the order nearest first; only the gZombieCount nearest
// points keep their used flags. Does nothing without the player's car.
void SortSpawnPoints();
// At most one respawn: at the first of the gZombieCount nearest points that is free and farther
// than 30 from the player, the pedestrian farthest from the player goes, when it is farther away
// than that point. Unbuilt pedestrians are passed over.
void RespawnFarthestZombie();

// A small textured sphere at every point.
void DrawSpawnPointSpheres();
