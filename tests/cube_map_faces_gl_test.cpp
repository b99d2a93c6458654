// The cube-map face renderer under Xvfb: a room of six coloured walls around the point, each face
// of the cube map showing the wall along its axis, turned with the player's car.
#include <gtest/gtest.h>

#include <vector>

#include "app/window.h"
#include "frontend/game_state.h"
#include "graphics/billboards.h"
#include "graphics/cube_map_faces.h"
#include "graphics/math.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "physics/tokamak.h"
#include "platform/gl.h"
#include "race/car.h"
#include "race/race_world.h"
#include "tests/race_fixture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

constexpr int WINDOW = 400;
constexpr float ROOM_HALF = 20.0f;  // the walls stand this far from the point
const float POINT[3] = {100, 5, -50};

struct Rgb {
    int r, g, b;
};
// The walls by the axis they close: +x, -x, +y, -y, +z, -z (the order of the cube map's faces).
const Rgb WALLS[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
enum Wall { PLUS_X, MINUS_X, PLUS_Y, MINUS_Y, PLUS_Z, MINUS_Z };

GLuint SolidTexture(const Rgb& colour) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char texel[3] = {static_cast<unsigned char>(colour.r), static_cast<unsigned char>(colour.g),
                                    static_cast<unsigned char>(colour.b)};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
    return name;
}

// A closed box around POINT, one group and texture per wall, in the order of WALLS.
Ms3dModel* Room(const std::vector<GLuint>& textures) {
    using test_support::VertexAt;
    const float h = ROOM_HALF;
    // Four corners of each wall, relative to the point.
    const float walls[6][4][3] = {
        {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}},     {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}},
        {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}},     {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}},
        {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},     {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}},
    };
    Ms3dModelData data;
    for (int w = 0; w < 6; ++w) {
        auto at = [&](int c) {
            return VertexAt(POINT[0] + walls[w][c][0], POINT[1] + walls[w][c][1], POINT[2] + walls[w][c][2]);
        };
        race_test::AddTriangle(data, at(0), at(1), at(2));
        race_test::AddTriangle(data, at(0), at(2), at(3));
        Ms3dMaterial material;
        material.name = "wall";
        data.materials.push_back(material);
        Ms3dGroup group;
        group.name = "wall";
        group.materialIndex = static_cast<int8_t>(w);
        group.triangleIndices = {static_cast<uint16_t>(2 * w), static_cast<uint16_t>(2 * w + 1)};
        data.groups.push_back(group);
    }
    const std::vector<unsigned char> bytes = WriteMs3d(data);
    Ms3dModel* model = new Ms3dModel();
    EXPECT_TRUE(model->LoadFromMemory(bytes.data(), bytes.size()));
    for (int m = 0; m < model->numMaterials && m < static_cast<int>(textures.size()); ++m)
        model->materials[m].texture = textures[static_cast<size_t>(m)];
    return model;
}

class CubeMapFacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(WINDOW, WINDOW));
        const GLenum faces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                 GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                 GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
        glGenTextures(1, &gEnvironmentCubeMap);
        glBindTexture(GL_TEXTURE_CUBE_MAP, gEnvironmentCubeMap);
        for (int f = 0; f < 6; ++f) {
            gCubeMapFaces[f] = faces[f];
            glTexImage2D(faces[f], 0, GL_RGB, CUBE_MAP_FACE_SIZE, CUBE_MAP_FACE_SIZE, 0, GL_RGB, GL_UNSIGNED_BYTE,
                         nullptr);
        }
        std::vector<GLuint> textures;
        for (const Rgb& colour : WALLS) textures.push_back(SolidTexture(colour));
        gTrackCollisionModel = Room(textures);
        // Lit by the ambient light alone, at full strength: each wall shows its texture as it is.
        const float full[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, full);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, full);
        // The fog the pass turns on starts far beyond the room.
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 1000);
        glFogf(GL_FOG_END, 2000);
        glClearColor(0, 0, 0, 1);
        glEnable(GL_DEPTH_TEST);
        gViewerPosition = neV3::Make(POINT[0], POINT[1], POINT[2]);
        gGameState = STATE_MAIN_MENU;
        const neV3 none = neV3::Make(0, 0, 0);
        sim = neSimulator::CreateSimulator(neSimulatorSizeInfo(), nullptr, &none);
        ASSERT_NE(sim, nullptr);
        for (Car& car : gCars) car.body = nullptr;
        ASSERT_TRUE(gCars[0].CreateBody(sim, neV3::Make(POINT[0], POINT[1], POINT[2])));
    }
    void TearDown() override {
        for (Car& car : gCars) car.body = nullptr;
        neSimulator::DestroySimulator(sim);
        delete gTrackCollisionModel;
        glDeleteTextures(1, &gEnvironmentCubeMap);
        gEnvironmentCubeMap = 0;
    }

    // The colour in the middle of a face of the cube map.
    static Rgb FaceCentre(int face) {
        std::vector<unsigned char> texels(static_cast<size_t>(CUBE_MAP_FACE_SIZE) * CUBE_MAP_FACE_SIZE * 3);
        glBindTexture(GL_TEXTURE_CUBE_MAP, gEnvironmentCubeMap);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(gCubeMapFaces[face], 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        const size_t middle = (static_cast<size_t>(CUBE_MAP_FACE_SIZE / 2) * CUBE_MAP_FACE_SIZE + CUBE_MAP_FACE_SIZE / 2) * 3;
        return {texels[middle], texels[middle + 1], texels[middle + 2]};
    }

    static void ExpectFaces(const Wall (&seen)[6]) {
        for (int face = 0; face < 6; ++face) {
            const Rgb got = FaceCentre(face), want = WALLS[seen[face]];
            EXPECT_NEAR(got.r, want.r, 2) << "face " << face;
            EXPECT_NEAR(got.g, want.g, 2) << "face " << face;
            EXPECT_NEAR(got.b, want.b, 2) << "face " << face;
        }
    }

    test_support::KeepGlobals<MeshModel*, GameState, neV3> keep{gTrackCollisionModel, gGameState, gViewerPosition};
    test_gl::Context context;
    neSimulator* sim = nullptr;
};

TEST_F(CubeMapFacesTest, EachFaceShowsTheWallAlongItsAxis) {
    RenderCubeMapFaces(POINT[0], POINT[1], POINT[2]);
    ExpectFaces({PLUS_X, MINUS_X, PLUS_Y, MINUS_Y, PLUS_Z, MINUS_Z});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The pass ends untextured, with the view of an 800 x 600 window.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    float projection[16], expected[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    ResizeView(800, 600);
    glGetFloatv(GL_PROJECTION_MATRIX, expected);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection[i], expected[i]) << i;
}

// The faces are turned back by the car's orientation: they show the room in the car's own axes.
TEST_F(CubeMapFacesTest, TheFacesTurnWithThePlayersCar) {
    struct Row {
        const char* what;
        float degrees, axis[3];
        Wall seen[6];
    };
    const Row rows[] = {
        // A quarter turn to the left about y: the car's x axis points along world -z, its z along +x.
        {"a quarter turn about y", 90, {0, 1, 0}, {MINUS_Z, PLUS_Z, PLUS_Y, MINUS_Y, PLUS_X, MINUS_X}},
        // Upside down: x stays, y and z turn over.
        {"half a turn about x", 180, {1, 0, 0}, {PLUS_X, MINUS_X, MINUS_Y, PLUS_Y, MINUS_Z, PLUS_Z}},
        // Nose up: the car's x axis points along world +y.
        {"a quarter turn about z", 90, {0, 0, 1}, {PLUS_Y, MINUS_Y, MINUS_X, PLUS_X, PLUS_Z, MINUS_Z}},
        // On its side: the car's y axis points along world +z.
        {"a quarter turn about x", 90, {1, 0, 0}, {PLUS_X, MINUS_X, PLUS_Z, MINUS_Z, MINUS_Y, PLUS_Y}},
        {"half a turn about y", 180, {0, 1, 0}, {MINUS_X, PLUS_X, PLUS_Y, MINUS_Y, MINUS_Z, PLUS_Z}},
        // The axes change places: x to y, y to z, z to x.
        {"a third of a turn about the diagonal", 120, {1, 1, 1}, {PLUS_Y, MINUS_Y, PLUS_Z, MINUS_Z, PLUS_X, MINUS_X}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Matrix4 turn;
        Vector3 axis = {row.axis[0], row.axis[1], row.axis[2]};
        turn.SetRotation(row.degrees, axis);
        neM3 rotation;
        for (int column = 0; column < 3; ++column)
            rotation.M[column] = neV3::Make(turn.m[column * 4], turn.m[column * 4 + 1], turn.m[column * 4 + 2]);
        gCars[0].body->SetRotation(rotation);
        RenderCubeMapFaces(POINT[0], POINT[1], POINT[2]);
        ExpectFaces(row.seen);
    }
}

// Outside a race the faces keep the world's axes; without a track they show only the clear colour.
TEST_F(CubeMapFacesTest, NoCarKeepsTheWorldAxesAndNoTrackLeavesTheFacesClear) {
    gCars[0].body = nullptr;
    RenderCubeMapFaces(POINT[0], POINT[1], POINT[2]);
    ExpectFaces({PLUS_X, MINUS_X, PLUS_Y, MINUS_Y, PLUS_Z, MINUS_Z});
    delete gTrackCollisionModel;
    gTrackCollisionModel = nullptr;
    RenderCubeMapFaces(POINT[0], POINT[1], POINT[2]);
    for (int face = 0; face < 6; ++face) {
        const Rgb got = FaceCentre(face);
        EXPECT_EQ(got.r + got.g + got.b, 0) << face;
    }
}

}  // namespace
