// The cube-map face renderer: one view per face, each copied into its face of the cube map.
#include "graphics/cube_map_faces.h"

#include <cmath>

#include "app/window.h"
#include "graphics/billboards.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "physics/tokamak.h"
#include "platform/gl.h"
#include "race/car.h"
#include "race/race_world.h"

namespace {

constexpr int CUBE_FACE_COUNT = 6;

// The turns that point the view along +x, -x, +y, -y, +z and -z, in the order of gCubeMapFaces.
struct FaceTurn {
    float degrees, x, y, z;
};
constexpr FaceTurn FACE_TURNS[CUBE_FACE_COUNT][2] = {
    {{90.0f, 0, 1, 0}, {180.0f, 1, 0, 0}},  {{-90.0f, 0, 1, 0}, {180.0f, 1, 0, 0}},
    {{-90.0f, 1, 0, 0}, {0.0f, 1, 0, 0}},   {{90.0f, 1, 0, 0}, {0.0f, 1, 0, 0}},
    {{180.0f, 1, 0, 0}, {0.0f, 1, 0, 0}},   {{180.0f, 0, 0, 1}, {0.0f, 1, 0, 0}},
};

struct AxisAngle {
    float axis[3];
    float radians;
};

// The axis and angle of a rotation, through its unit quaternion; no turn gives the x axis and 0.
AxisAngle AxisAngleOf(const neM3& rotation) {
    // r(row, column); the kit's columns are the body axes.
    auto r = [&](int row, int column) {
        const neV3& axis = rotation.M[column];
        return row == 0 ? axis.x : (row == 1 ? axis.y : axis.z);
    };
    const float trace = r(0, 0) + r(1, 1) + r(2, 2);
    float w, x, y, z;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        w = 0.25f * s;
        x = (r(2, 1) - r(1, 2)) / s;
        y = (r(0, 2) - r(2, 0)) / s;
        z = (r(1, 0) - r(0, 1)) / s;
    } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
        const float s = std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0f;
        w = (r(2, 1) - r(1, 2)) / s;
        x = 0.25f * s;
        y = (r(0, 1) + r(1, 0)) / s;
        z = (r(0, 2) + r(2, 0)) / s;
    } else if (r(1, 1) > r(2, 2)) {
        const float s = std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0f;
        w = (r(0, 2) - r(2, 0)) / s;
        x = (r(0, 1) + r(1, 0)) / s;
        y = 0.25f * s;
        z = (r(1, 2) + r(2, 1)) / s;
    } else {
        const float s = std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0f;
        w = (r(1, 0) - r(0, 1)) / s;
        x = (r(0, 2) + r(2, 0)) / s;
        y = (r(1, 2) + r(2, 1)) / s;
        z = 0.25f * s;
    }
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 1e-6f)) return {{1.0f, 0.0f, 0.0f}, 0.0f};
    return {{x / length, y / length, z / length}, 2.0f * std::atan2(length, w)};
}

}  // namespace

void RenderCubeMapFaces(float x, float y, float z) {
    glViewport(CUBE_FACE_VIEW_X, CUBE_FACE_VIEW_Y, CUBE_MAP_FACE_SIZE, CUBE_MAP_FACE_SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, CUBE_FACE_NEAR, CUBE_FACE_FAR);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);

    // Without a player's car (outside a race) the faces keep the world's own axes.
    AxisAngle carTurn = {{1.0f, 0.0f, 0.0f}, 0.0f};
    if (gCars[0].body) carTurn = AxisAngleOf(gCars[0].body->GetRotationM3());

    for (int face = 0; face < CUBE_FACE_COUNT; ++face) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        for (const FaceTurn& turn : FACE_TURNS[face])
            if (turn.degrees != 0.0f) glRotatef(turn.degrees, turn.x, turn.y, turn.z);
        glRotatef(-carTurn.radians * DEGREES_PER_RADIAN, carTurn.axis[0], carTurn.axis[1], carTurn.axis[2]);
        glTranslatef(-x, -y, -z);

        glEnable(GL_LIGHTING);
        if (gTrackCollisionModel) gTrackCollisionModel->Draw(true);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        DrawSkybox(0.0f, SKY_BOX_BOTTOM, 0.0f, SKY_BOX_WIDTH, SKY_BOX_HEIGHT, SKY_BOX_DEPTH);
        glEnable(GL_FOG);
        glEnable(GL_LIGHTING);

        glBindTexture(GL_TEXTURE_CUBE_MAP, gEnvironmentCubeMap);
        glCopyTexSubImage2D(gCubeMapFaces[face], 0, 0, 0, CUBE_FACE_VIEW_X, CUBE_FACE_VIEW_Y, CUBE_MAP_FACE_SIZE,
                            CUBE_MAP_FACE_SIZE);
    }
    glDisable(GL_TEXTURE_2D);
    ResizeView(800, 600);
}
