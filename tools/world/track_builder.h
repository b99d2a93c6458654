// Turns a track design into the track's files: collision, drawn and lamp models and the waypoint ring.
#pragma once

#include <string>
#include <vector>

#include "tools/formats/waypoint_writer.h"
#include "tools/world/mesh_builder.h"
#include "tools/world/track_designs.h"

// Sizes of the street around the road, shared by the drawn and the collision models.
constexpr float TRACK_WALL_HEIGHT = 3.2f;
constexpr float TRACK_WALL_THICKNESS = 1.2f;
constexpr float TRACK_KERB_WIDTH = 1.2f;
constexpr float TRACK_PAVEMENT_WIDTH = 5.0f;
constexpr float TRACK_PAVEMENT_RISE = 0.3f;
constexpr float TRACK_GROUND_DROP = 1.0f;        // the ground lies this far below the lowest road
constexpr float TRACK_WAYPOINT_RISE = 2.2f;      // waypoints above the road
constexpr float TRACK_WAYPOINT_SPACING = 38.0f;  // at most this far apart
constexpr float TRACK_FIRST_WAYPOINT = 10.0f;    // arc length of waypoint 0, just ahead of the grid row
constexpr float TRACK_LAMP_SPACING = 40.0f;
constexpr float TRACK_LAMP_HEIGHT = 7.5f;
constexpr float TRACK_LAMP_INSET = 3.0f;  // lamp heads hang this far in from the road's edge
constexpr int TRACK_COLLISION_SAMPLES = 1300;    // about 26000 collision triangles on any length of road
constexpr float TRACK_VISUAL_STRAIGHT_STEP = 20.0f;  // drawn road pieces, on straights
constexpr float TRACK_VISUAL_CURVE_STEP = 5.0f;      // and in bends

// The picture files the drawn model's materials name, as the game opens them (relative to its folder).
struct TrackTextureFiles {
    std::string road, kerb, wall, pavement, ground, roof, facades[4], post, lampHeads[2], startLine;
};
TrackTextureFiles TrackTextures(int number);

struct TrackModels {
    MeshBuilder collision;  // map.ms3d
    MeshBuilder visual;     // mapvisual.ms3d
    MeshBuilder lamps;      // light.ms3d
    std::vector<WaypointRecord> waypoints;  // points/level.ai
    float length = 0.0f;
    std::string problem;  // why the design could not be built, when it could not
};

// False with models.problem set when the design does not lay out or a model overflows its file.
bool BuildTrack(const TrackDesign& design, TrackModels* models);
