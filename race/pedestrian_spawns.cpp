// Pedestrian spawn points: their file, their order from the player's car and the respawn at them.
#include "race/pedestrian_spawns.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/texture.h"
#include "physics/tokamak.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/gl.h"
#include "platform/word_io.h"
#include "race/car.h"
#include "race/data_file.h"
#include "race/pedestrians.h"

// Keeps a table of points read from a track's file and uses it to bring distant pedestrians back
// near the player. Loading fills the table, SortSpawnPoints measures and orders it, and
// RespawnFarthestZombie relies on both the order and the distances that sort left. A sort
// therefore has to come between a load and a respawn, and again as the car moves on. Car 0 is the
// player's throughout.
SpawnPoint gSpawnPoints[MAX_SPAWN_POINTS];
int gSpawnPointCount = 0;
int gSpawnPointCountLoaded = 0;
int gZombieCount = 8;
const char* const SPAWN_POINTS_SAVE_PATH = "base/maps/1/points/dudes.dat";

namespace {

int Clamp(int value, int highest) { return value < 0 ? 0 : (value > highest ? highest : value); }

// The counts as the tables can hold them, whatever a caller has put there.
int UsedPoints() { return Clamp(gSpawnPointCount, MAX_SPAWN_POINTS); }
int UsedZombies() { return Clamp(gZombieCount, ZOMBIE_COUNT); }

// Squared distances order the same way as real ones and save the root; they are compared with a
// squared limit, 900 for 30.
float DistanceSq(const neV3& a, float x, float y, float z) {
    const float dx = a.x - x, dy = a.y - y, dz = a.z - z;
    return dx * dx + dy * dy + dz * dz;
}

// Copies the float's bits into an integer without converting the value, so F32 can read the same
// four bytes back as a float.
void PutFloat(float value, FILE* stream) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    _putw(bits, stream);
}

}  // namespace

void SpawnPointsPath(int track, char* path, int capacity) {
    std::snprintf(path, static_cast<size_t>(capacity), "base/maps/%d/points/dudes.dat", track);
}

bool ParseSpawnPoints(const unsigned char* bytes, size_t size) {
    gSpawnPointCount = 0;
    gSpawnPointCountLoaded = 0;
    ByteReader in(bytes, size);
    const int32_t declared = in.I32();
    if (in.Failed()) return false;
    const int count = Clamp(declared, MAX_SPAWN_POINTS);
    int read = 0;
    // A file that ends early gives the points it holds in full.
    while (read < count && in.Has(SPAWN_POINT_RECORD_BYTES)) {
        SpawnPoint& point = gSpawnPoints[read++];
        point.x = in.F32();
        point.y = in.F32();
        point.z = in.F32();
        point.used = false;
        // Zero fails the minimum-distance test, so a freshly loaded point takes no respawn until a
        // sort has measured it.
        point.distanceSq = 0.0f;
    }
    gSpawnPointCount = read;
    gSpawnPointCountLoaded = read;
    return true;
}

bool LoadSpawnPoints(int track) {
    // Cleared before any check, so a load that fails does not leave the previous track's points
    // counted.
    gSpawnPointCount = 0;
    gSpawnPointCountLoaded = 0;
    if (track < 1 || track > SPAWN_POINT_TRACK_MAX) return false;
    char path[64];
    SpawnPointsPath(track, path, sizeof path);
    std::vector<unsigned char> bytes;
    if (!ReadDataFileStart(path, SPAWN_POINT_FILE_MAX_BYTES, &bytes)) return false;
    return ParseSpawnPoints(bytes.data(), bytes.size());
}

void SaveSpawnPoints() {
    gSpawnPointCount = Clamp(gSpawnPointCountLoaded, MAX_SPAWN_POINTS);
    SafeFileWriter writer(SPAWN_POINTS_SAVE_PATH);
    gDataFile = writer.Stream();
    if (!gDataFile) return;
    _putw(gSpawnPointCount, gDataFile);
    // Points go out in the table's present order: a save after a sort writes them nearest first.
    for (int k = 0; k < gSpawnPointCount; ++k) {
        PutFloat(gSpawnPoints[k].x, gDataFile);
        PutFloat(gSpawnPoints[k].y, gDataFile);
        PutFloat(gSpawnPoints[k].z, gDataFile);
    }
    // A failed write sets the stream's error flag, which Commit refuses; the old file then stays.
    writer.Commit();
    // The stream came from the local writer, so the shared pointer must not outlive it.
    gDataFile = nullptr;
}

void SortSpawnPoints() {
    if (!gCars[0].body) return;
    const neV3 player = gCars[0].body->GetPos();
    const int count = UsedPoints();
    for (int k = 0; k < count; ++k) {
        SpawnPoint& point = gSpawnPoints[k];
        point.distanceSq = DistanceSq(player, point.x, point.y, point.z);
    }
    // After pass i, slot i holds the nearest of the points left. Distances 50, 20, 30 become 20,
    // 50, 30 and then 20, 30, 50. A full table takes 499,500 comparisons.
    for (int i = 0; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (gSpawnPoints[i].distanceSq > gSpawnPoints[j].distanceSq) {
                // The whole record moves, so the used flag stays with its point.
                const SpawnPoint nearer = gSpawnPoints[j];
                gSpawnPoints[j] = gSpawnPoints[i];
                gSpawnPoints[i] = nearer;
            }
    // With 8 pedestrians, slots 8 and up are freed: a used point can serve again once eight others
    // are nearer to the car.
    for (int k = UsedZombies(); k < count; ++k) gSpawnPoints[k].used = false;
}

void RespawnFarthestZombie() {
    if (!gCars[0].body) return;
    const neV3 player = gCars[0].body->GetPos();
    const int zombies = UsedZombies();
    // The smaller of the two counts, so a short table is not read past its points.
    const int points = zombies < UsedPoints() ? zombies : UsedPoints();
    for (int p = 0; p < points; ++p) {
        SpawnPoint& point = gSpawnPoints[p];
        if (point.used || !(point.distanceSq > SPAWN_MIN_DISTANCE_SQ)) continue;
        int farthest = -1;
        float farthestSq = 0.0f;
        for (int z = 0; z < zombies; ++z) {
            if (!gZombies[z].Built()) continue;
            const neV3 torso = gZombies[z].bodies[ZOMBIE_TORSO]->GetPos();
            const float distanceSq = DistanceSq(player, torso.x, torso.y, torso.z);
            // The first built pedestrian is taken whatever its distance; later ones must be
            // strictly farther.
            if (farthest < 0 || distanceSq > farthestSq) {
                farthest = z;
                farthestSq = distanceSq;
            }
        }
        // A point at 1600 takes a pedestrian at 2500 but not one at 1500, which would be moved
        // away from the player. The pedestrian is measured now, the point at the last sort.
        if (farthest < 0 || !(farthestSq > point.distanceSq)) continue;
        Zombie& zombie = gZombies[farthest];
        point.used = true;
        zombie.spawnPosition = neV3::Make(point.x, point.y + SPAWN_LIFT, point.z);
        zombie.Respawn(zombie.spawnPosition);
        return;
    }
}

void DrawSpawnPointSpheres() {
    GLUquadric* sphere = gluNewQuadric();
    if (!sphere) return;
    gluQuadricNormals(sphere, GLU_SMOOTH);
    gluQuadricTexture(sphere, GL_TRUE);
    for (int k = 0; k < UsedPoints(); ++k) {
        const SpawnPoint& point = gSpawnPoints[k];
        glBindTexture(GL_TEXTURE_2D, gTextures[SPAWN_SPHERE_TEXTURE]);
        glTranslatef(point.x, point.y, point.z);
        gluSphere(sphere, SPAWN_SPHERE_RADIUS, 8, 8);
        // The opposite move undoes the first, so the next sphere starts from the caller's matrix
        // again.
        glTranslatef(-point.x, -point.y, -point.z);
    }
    gluDeleteQuadric(sphere);
}
