// Writes the fifteen tracks: base/maps/<n>/map.ms3d, mapvisual.ms3d, light.ms3d, points/level.ai and
// the pictures the drawn model names.
#include <cstdio>
#include <string>

#include "tools/datagen.h"
#include "tools/formats/ms3d_writer.h"
#include "tools/formats/waypoint_writer.h"
#include "tools/gen_textures_world.h"
#include "tools/world/track_builder.h"

// Builds each track design in memory, then writes its models, waypoints and pictures. One flag
// gathers the results, so any failure makes the return false while the remaining tracks are still
// attempted.
bool GenerateTracks(const std::string& baseDir) {
    bool ok = true;
    for (const TrackDesign& design : TrackDesigns()) {
        TrackModels models;
        if (!BuildTrack(design, &models)) {
            std::fprintf(stderr, "vellrun_datagen: track %d (%s): %s\n", design.number, design.name, models.problem.c_str());
            ok = false;
            continue;
        }
        const std::string folder = baseDir + "/maps/" + std::to_string(design.number) + "/";
        // Unlike &&, &= still runs the write when ok is already false, so one failed file doesn't
        // hold back the later ones.
        ok &= WriteMs3dFile(folder + "map.ms3d", models.collision.Model());
        ok &= WriteMs3dFile(folder + "mapvisual.ms3d", models.visual.Model());
        ok &= WriteMs3dFile(folder + "light.ms3d", models.lamps.Model());
        ok &= WriteWaypointFile(folder + "points/level.ai", models.waypoints);
        // Picture names are relative to baseDir, so the track's folder is not passed here.
        ok &= WritePictures(baseDir, DrawTrackPictures(design));
    }
    return ok;
}
