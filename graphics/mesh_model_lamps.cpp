// Turning a lamp model into the lamp table: one lamp per triangle with a material.
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "platform/gl.h"

// Rebuilds the global lamp table from a model's flattened triangles, one lamp per triangle,
// coloured by its material's emissive part; BuildFlatTriangles has to run first, since the loop
// reads only what it filled.
Lamp gLamps[MAX_LAMPS];
int gLampCount = 0;

void MeshModel::BuildLamps() {
    gLampCount = 0;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    int triangleCount = numTriangles < numFlatTriangles ? numTriangles : numFlatTriangles;
    for (int i = 0; i < triangleCount && gLampCount < MAX_LAMPS; ++i) {
        const FlatTriangle& triangle = flatTriangles[i];
        // A skipped triangle takes no slot: gLampCount grows only once a lamp is complete, so the
        // table has no gaps.
        if (triangle.materialIndex < 0 || triangle.materialIndex >= numMaterials) continue;
        Lamp& lamp = gLamps[gLampCount];
        for (int axis = 0; axis < 3; ++axis) {
            lamp.position[axis] = (triangle.corners[0].position[axis] + triangle.corners[1].position[axis] +
                                   triangle.corners[2].position[axis]) * LAMP_CENTROID_SCALE;
            lamp.colour[axis] = materials[triangle.materialIndex].emissive[axis];
        }
        lamp.direction[0] = 0.0f;
        lamp.direction[1] = -1.0f;
        lamp.direction[2] = 0.0f;
        lamp.focus = LAMP_FOCUS;
        lamp.distanceSq = 0.0f;
        lamp.viewAngle = 0.0f;
        ++gLampCount;
    }
}
