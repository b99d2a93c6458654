// Track objects: reading and writing their file, their bodies in the race world, and the two loops
// over the table.
#include "race/track_objects.h"

#include <cstdio>
#include <vector>

#include "graphics/math.h"
#include "physics/tokamak.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/gl.h"
#include "platform/word_io.h"
#include "race/data_file.h"
#include "race/race_world.h"

TrackObject gTrackObjects[MAX_TRACK_OBJECTS];
int gTrackObjectCount = 0;
const char* const TRACK_OBJECTS_SAVE_PATH = "base/maps/objects_1.dat";

namespace {

// The entries in use, whatever a caller has put in the count.
int UsedEntries() {
    return gTrackObjectCount < 0 ? 0 : (gTrackObjectCount > MAX_TRACK_OBJECTS ? MAX_TRACK_OBJECTS : gTrackObjectCount);
}

}  // namespace

void TrackObjectsPath(int track, char* path, int capacity) {
    std::snprintf(path, static_cast<size_t>(capacity), "base/maps/%d/points/objects.dat", track);
}

bool ParseTrackObjects(const unsigned char* bytes, size_t size) {
    gTrackObjectCount = 0;
    ByteReader in(bytes, size);
    const int32_t count = in.I32();
    if (in.Failed() || count < 0 || count > MAX_TRACK_OBJECTS) return false;
    // A short file would leave records of nothing; the whole table must be there.
    if (static_cast<size_t>(count) * TRACK_OBJECT_RECORD_BYTES > in.Remaining()) return false;
    for (int k = 0; k < count; ++k) {
        TrackObject& object = gTrackObjects[k];
        object.firstValue = in.I32();
        object.x = in.I32();
        object.y = in.I32();
        object.z = in.I32();
        object.body = nullptr;  // a body belongs to the entry it was made for, not to a new file's
    }
    gTrackObjectCount = count;
    return true;
}

bool LoadTrackObjects(int track) {
    gTrackObjectCount = 0;
    if (track < 1 || track > TRACK_OBJECT_TRACK_MAX) return false;
    char path[64];
    TrackObjectsPath(track, path, sizeof path);
    std::vector<unsigned char> bytes;
    if (!ReadDataFileStart(path, TRACK_OBJECT_FILE_MAX_BYTES, &bytes)) return false;
    return ParseTrackObjects(bytes.data(), bytes.size());
}

void SaveTrackObjects() {
    SafeFileWriter writer(TRACK_OBJECTS_SAVE_PATH);
    gDataFile = writer.Stream();
    if (!gDataFile) return;
    const int count = UsedEntries();
    _putw(count, gDataFile);
    for (int k = 0; k < count; ++k) {
        const TrackObject& object = gTrackObjects[k];
        _putw(object.firstValue, gDataFile);
        _putw(object.x, gDataFile);
        _putw(object.y, gDataFile);
        _putw(object.z, gDataFile);
    }
    // A failed write sets the stream's error flag, which Commit refuses; the old file then stays.
    writer.Commit();
    gDataFile = nullptr;
}

bool CreateTrackObjectBody(float x, float y, float z, float sizeX, float sizeY, float sizeZ, float mass,
                           int32_t index) {
    if (!gSimulator || index < 0 || index >= MAX_TRACK_OBJECTS) return false;
    TrackObject& object = gTrackObjects[index];
    neRigidBody* body = gSimulator->CreateRigidBody();
    if (!body) return false;
    body->SetSleepingParameter(0.01f);
    body->CollideConnected(true);
    neGeometry* box = body->AddGeometry();
    neGeometry* spare = body->AddGeometry();  // left as the kit makes it: no size, so no shape
    if (!box || !spare) {
        gSimulator->FreeRigidBody(body);
        return false;
    }
    box->SetBoxSize(sizeX, sizeY, sizeZ);
    body->UpdateBoundingInfo();
    body->SetInertiaTensor(neBoxInertiaTensor(sizeX, sizeY, sizeZ, mass));
    body->SetMass(mass);
    object.body = body;
    body->SetPos(neV3::Make(x, y, z));
    return true;
}

void ForgetTrackObjectBodies() {
    for (TrackObject& object : gTrackObjects) object.body = nullptr;
}

void ApplyTrackObjectTransforms() {
    for (int k = 0; k < UsedEntries(); ++k) {
        neRigidBody* body = gTrackObjects[k].body;
        if (!body) continue;
        const Matrix4 matrix = BodyMatrix(body->GetTransform());
        glPushMatrix();
        glMultMatrixf(matrix.m);
        glPopMatrix();
    }
}

void TranslateTrackObjects() {
    for (int k = 0; k < UsedEntries(); ++k) {
        const TrackObject& object = gTrackObjects[k];
        const float x = static_cast<float>(object.x);
        const float y = static_cast<float>(object.y);
        const float z = static_cast<float>(object.z);
        glTranslatef(x, y, z);
        glTranslatef(-x, -y, -z);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
