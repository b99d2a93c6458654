// The life of one race: its start on a track, its end, and the track models it owns meanwhile.
#pragma once

class Ms3dModel;

constexpr int TRACK_COUNT = 20;  // tracks with file paths; the menus start tracks 1..15

// Each null outside a race; the collision model is gTrackCollisionModel of the race world.
extern Ms3dModel* gTrackModel;      // the drawn track, with its material textures
extern Ms3dModel* gTrackLampModel;  // its triangles are the road lamps of the race
extern bool gRaceRunning;           // from a StartRace that succeeded until its EndRace

// "base/maps/<track>/<file>".
void TrackFilePath(int track, const char* file, char* path, int capacity);

// Loads the track's waypoints and models, lights it with its lamps, builds the world with the four
// cars, opens the race music and resets the race-wide values. A missing drawn or lamp model only
// leaves that model empty. False, with nothing of the race made, when a race is already running;
// and with a message box when the track is outside 1..TRACK_COUNT, its waypoints or its collision
// model (the ground) cannot be read, or the world cannot be made. After a refusal the menu music
// plays on and the caller stays on its menu screen.
bool StartRace(int track);
// Takes the running race down: car sounds, world, track models and race music; relights the garage.
// Does nothing when no race is running.
void EndRace();
