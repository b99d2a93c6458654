// The generated track whose drawn model has the most triangles: the dearest race start and the
// most memory a race takes. Its collision model holds about as many triangles as any other's.
#pragma once

#include <string>

#include "graphics/mesh_model.h"

// 0 when no track of base/maps/1..15 loads.
inline int LargestTrack() {
    int largest = 0, most = 0;
    for (int track = 1; track <= 15; ++track) {
        Ms3dModel drawn;
        const std::string path = std::string(VELLRUN_BASE_DIR) + "/maps/" + std::to_string(track) + "/mapvisual.ms3d";
        if (drawn.Load(path.c_str()) && drawn.numTriangles > most) {
            most = drawn.numTriangles;
            largest = track;
        }
    }
    return largest;
}
