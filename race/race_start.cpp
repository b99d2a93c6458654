// The life of one race: its start on a track, its end, and the track models it owns meanwhile.
#include "race/race_start.h"

#include <cstdio>
#include <cstdlib>

#include "app/frame.h"
#include "audio/music.h"
#include "audio/music_rule.h"
#include "frontend/results_screen.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "platform/win32.h"
#include "race/chase_camera.h"
#include "race/player_control.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "race/track_drawing.h"
#include "race/waypoints.h"

Ms3dModel* gTrackModel = nullptr;
Ms3dModel* gTrackLampModel = nullptr;
bool gRaceRunning = false;

namespace {

constexpr const char* RACE_ERROR_CAPTION = "ERROR";

void ShowRaceError(const char* text) { MessageBoxA(nullptr, text, RACE_ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION); }

Ms3dModel* LoadTrackModel(int track, const char* file) {
    char path[64];
    TrackFilePath(track, file, path, sizeof path);
    Ms3dModel* model = new Ms3dModel();
    model->Load(path);  // a missing file leaves the model empty: it draws nothing
    return model;
}

// Lamps come from a lamp model's flat triangles; without a garage lamp model the garage is unlit.
void LightGarage() {
    if (!gGarageLampModel) {
        gLampCount = 0;
        return;
    }
    gGarageLampModel->BuildFlatTriangles();
    gGarageLampModel->BuildLamps();
}

void ReleaseTrackModels() {
    ReleaseTrackDrawing();
    delete gTrackCollisionModel;
    gTrackCollisionModel = nullptr;
    delete gTrackModel;
    gTrackModel = nullptr;
    delete gTrackLampModel;
    gTrackLampModel = nullptr;
}

void ResetRaceValues() {
    gMusicFade = MUSIC_FADE_START;
    gPlayerPlace = 4;
    gRaceLaps = RACE_LAPS;
    gRaceStarting = true;
    gRaceFinished = false;
    gOverlayTimer = 0.0f;
    gCameraTargetDirX = 1.0f;
    gCameraTargetDirZ = 0.0f;
    gCameraDirX = -5.5f;
    gCameraDirZ = -1.0f;
    gRaceTime = {0, 0, 0.0f};
    gLapTime = {0, 0, 0.0f};
    gBestLapTime = {0, 0, 0.0f};
    gNewCarOpened = false;
    ResetPlayerControl();
}

}  // namespace

void TrackFilePath(int track, const char* file, char* path, int capacity) {
    std::snprintf(path, static_cast<size_t>(capacity), "base/maps/%d/%s", track, file);
}

bool StartRace(int track) {
    if (gRaceRunning) return false;
    char message[160];
    // Every driver, lap and place works on the ring: without it there is no race to run.
    if (track < 1 || track > TRACK_COUNT || !LoadWaypoints(track)) {
        char path[64];
        WaypointPath(track, path, sizeof path);
        std::snprintf(message, sizeof message, "Can't Read The Waypoints Of Track %d (%s).\nThe Race Cannot Start.",
                      track, path);
        ShowRaceError(message);
        return false;
    }

    // A missing, unreadable or empty collision model gives no ground: the cars would fall for ever.
    gTrackCollisionModel = LoadTrackModel(track, "map.ms3d");
    if (gTrackCollisionModel->numTriangles <= 0) {
        delete gTrackCollisionModel;
        gTrackCollisionModel = nullptr;
        gWaypointCount = 0;
        char path[64];
        TrackFilePath(track, "map.ms3d", path, sizeof path);
        std::snprintf(message, sizeof message,
                      "Can't Read The Collision Model Of Track %d (%s).\nThe Race Cannot Start.", track, path);
        ShowRaceError(message);
        return false;
    }
    gTrackModel = LoadTrackModel(track, "mapvisual.ms3d");
    gTrackModel->CreateMaterialTextures();
    CompileTrackDrawing();
    gTrackLampModel = LoadTrackModel(track, "light.ms3d");
    gTrackLampModel->BuildFlatTriangles();
    gTrackLampModel->BuildLamps();

    if (!SetUpRace(track)) {
        StopRaceSounds();  // the cars set up before the failure have started theirs
        ReleaseTrackModels();
        LightGarage();
        std::snprintf(message, sizeof message, "Can't Create The Physics World For Track %d.\nThe Race Cannot Start.",
                      track);
        ShowRaceError(message);
        return false;
    }

    // Drawn after the opponents' models, so the choice of music follows the same seed.
    StartRaceMusic(std::rand() % RACE_MUSIC_COUNT);
    ResetRaceValues();
    gRaceRunning = true;
    return true;
}

void EndRace() {
    if (!gRaceRunning) return;
    gRaceRunning = false;
    StopRaceSounds();
    DestroyRaceWorld();
    ReleaseTrackModels();
    EndRaceMusic();
    gOverlayTimer = 0.0f;
    gRaceStarting = true;
    gRaceFinished = false;
    LightGarage();
}
