// Pedestrians drawn with a real OpenGL context: the ten part models loaded in order, each part of a
// ragdoll drawn with its own model where its body stands and lit as its own object, and the spheres
// over the spawn points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frontend/data_files.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "race/pedestrian_models.h"
#include "race/pedestrian_spawns.h"
#include "race/pedestrians.h"
#include "race/race_world.h"
#include "tests/gl_feedback.h"
#include "tests/race_fixture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

using namespace race_test;

constexpr int VIEW = 64;
constexpr float HALF_VIEW = 2.0f;  // world units from the middle of the view to its edge

neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

// Model i: one small triangle with its first corner at the part's centre and its texture s marking i,
// and i + 1 more triangles far outside the view, so the load order shows in the counts.
Ms3dModelData PartModel(int index) {
    Ms3dModelData data;
    AddTriangle(data, VertexAt(0, 0, 0), VertexAt(0.05f, 0, 0), VertexAt(0, 0.05f, 0));
    for (int k = 0; k <= index; ++k) AddTriangle(data, VertexAt(500, 0, 0), VertexAt(501, 0, 0), VertexAt(500, 1, 0));
    for (Ms3dTriangle& triangle : data.triangles)
        for (float& s : triangle.s) s = 0.1f * static_cast<float>(index) + 0.05f;
    OneGroup(data, "base/zombies/1/skin.bmp");
    return data;
}

class PedestrianDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(VIEW, VIEW));
        ResetGlExtensions();
        ASSERT_TRUE(SetUpShaderObjects());
        CreateWhiteTexture();
        WritePicture("base/zombies/1/skin.bmp", 200, 180, 150);
        for (int i = 0; i < ZOMBIE_MODEL_COUNT; ++i) WriteModel(ZOMBIE_MODEL_FILES[i], PartModel(i));
        gSoundOn = false;
        gTrackCollisionModel = nullptr;
    }
    void TearDown() override {
        DestroyRaceWorld();
        FreeZombieModels();
        ResetGlExtensions();
    }
    // A front view of the box of half-width HALF_VIEW around centre.
    void LookAt(neV3 centre) {
        glViewport(0, 0, VIEW, VIEW);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(centre.x - HALF_VIEW, centre.x + HALF_VIEW, centre.y - HALF_VIEW, centre.y + HALF_VIEW, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static float WindowX(float x, neV3 centre) { return (x - centre.x + HALF_VIEW) / (2 * HALF_VIEW) * VIEW; }
    static float WindowY(float y, neV3 centre) { return (y - centre.y + HALF_VIEW) / (2 * HALF_VIEW) * VIEW; }

    test_support::KeepRaceGlobals keepRace;
    test_support::KeepGlobals<neV3, int> keep{gViewerPosition, gSpawnPointCount};
    test_gl::Context context;
    ScratchWorkingDir folder{"pedestrian_drawing"};
};

TEST_F(PedestrianDrawingTest, TheTenModelsLoadInOrderWithTheirTexturesAndASecondLoadReplacesThem) {
    for (int load = 0; load < 2; ++load) {
        LoadZombieModels();
        for (int i = 0; i < ZOMBIE_MODEL_COUNT; ++i) {
            ASSERT_NE(gZombiePartModels[i], nullptr) << i;
            EXPECT_EQ(gZombiePartModels[i]->numTriangles, i + 2) << ZOMBIE_MODEL_FILES[i];
            ASSERT_EQ(gZombiePartModels[i]->numMaterials, 1);
            EXPECT_NE(gZombiePartModels[i]->materials[0].texture, 0u) << ZOMBIE_MODEL_FILES[i];
        }
    }
    // A missing file leaves that model empty; it draws nothing.
    std::filesystem::remove(ZOMBIE_MODEL_FILES[6]);
    LoadZombieModels();
    EXPECT_EQ(gZombiePartModels[6]->numTriangles, 0);
    EXPECT_EQ(gZombiePartModels[7]->numTriangles, 9);
    FreeZombieModels();
    for (MeshModel* model : gZombiePartModels) EXPECT_EQ(model, nullptr);
}

TEST_F(PedestrianDrawingTest, EachPartIsDrawnWithItsOwnModelWhereItsBodyStandsAndLitInItsSpace) {
    LoadZombieModels();
    ASSERT_TRUE(SetUpRace(1));
    const neV3 p = V(-100, -6.3f, 125);
    Zombie& zombie = gZombies[0];
    ASSERT_TRUE(zombie.Create(p));
    // Turned and moved a little off its rest, so the transforms show.
    for (int i = 0; i < 10; ++i) {
        zombie.Update();
        gSimulator->Advance(0.028f, 4);
    }
    const neV3 centre = zombie.bodies[ZOMBIE_TORSO]->GetPos() + V(0, -0.4f, 0);
    LookAt(centre);
    gViewerPosition = centre + V(3, 1, 7);
    GLint depthBefore = 0, depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    const std::vector<test_gl::FeedbackPolygon> polygons = test_gl::CapturePolygons([&] { zombie.Draw(); });
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);
    float modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(modelView[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

    ASSERT_EQ(polygons.size(), static_cast<size_t>(ZOMBIE_PART_COUNT));  // the far triangles fall outside
    const int expectedModel[ZOMBIE_PART_COUNT] = {0, 1, 2, 3, 6, 7, 8, 9};  // past the two forearms
    for (int part = 0; part < ZOMBIE_PART_COUNT; ++part) {
        const test_gl::FeedbackPolygon& triangle = polygons[static_cast<size_t>(part)];
        ASSERT_EQ(triangle.size(), 3u) << part;
        EXPECT_NEAR(triangle[0].s, 0.1f * expectedModel[part] + 0.05f, 1e-4f) << "part " << part;
        const neT3 place = zombie.bodies[part]->GetTransform();
        EXPECT_NEAR(triangle[0].x, WindowX(place.pos.x, centre), 0.05f) << "part " << part;
        EXPECT_NEAR(triangle[0].y, WindowY(place.pos.y, centre), 0.05f) << "part " << part;
        const neV3 along = place * V(0.05f, 0, 0);  // the part's own x axis
        EXPECT_NEAR(triangle[1].x, WindowX(along.x, centre), 0.05f) << "part " << part;
        EXPECT_NEAR(triangle[1].y, WindowY(along.y, centre), 0.05f) << "part " << part;
    }
    // The lights were carried into each part's space in turn: the last one's holds.
    const neT3 last = zombie.bodies[ZOMBIE_LEFT_LEG]->GetTransform();
    const neV3 local = last.rot.Transposed() * (gViewerPosition - last.pos);
    EXPECT_NEAR(gLocalLightVectors[LOCAL_CAMERA].x, local.x, 1e-3f);
    EXPECT_NEAR(gLocalLightVectors[LOCAL_CAMERA].y, local.y, 1e-3f);
    EXPECT_NEAR(gLocalLightVectors[LOCAL_CAMERA].z, local.z, 1e-3f);
    while (glGetError() != GL_NO_ERROR) {
    }  // no Light program is bound here: the uniform uploads are refused, as they may be

    // Without models or a body, nothing is drawn.
    FreeZombieModels();
    EXPECT_TRUE(test_gl::CapturePolygons([&] { zombie.Draw(); }).empty());
}

TEST_F(PedestrianDrawingTest, ATexturedSphereStandsOverEverySpawnPoint) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    const GLuint saved = gTextures[SPAWN_SPHERE_TEXTURE];
    gTextures[SPAWN_SPHERE_TEXTURE] = texture;
    const neV3 centre = V(0, 0, 0);
    LookAt(centre);
    gSpawnPointCount = 2;
    gSpawnPoints[0] = {false, -1.0f, 0.5f, 3.0f, 0.0f};
    gSpawnPoints[1] = {true, 1.2f, -0.8f, -2.0f, 0.0f};
    const std::vector<test_gl::FeedbackPolygon> polygons = test_gl::CapturePolygons([] { DrawSpawnPointSpheres(); });
    int around[2] = {0, 0};
    float widest[2] = {0, 0};
    for (const test_gl::FeedbackPolygon& polygon : polygons)
        for (const test_gl::FeedbackVertex& vertex : polygon) {
            bool near = false;
            for (int k = 0; k < 2; ++k) {
                const float dx = (vertex.x - WindowX(gSpawnPoints[k].x, centre)) * (2 * HALF_VIEW) / VIEW;
                const float dy = (vertex.y - WindowY(gSpawnPoints[k].y, centre)) * (2 * HALF_VIEW) / VIEW;
                const float distance = std::sqrt(dx * dx + dy * dy);
                if (distance > 0.601f) continue;
                near = true;
                ++around[k];
                widest[k] = std::fmax(widest[k], distance);
            }
            EXPECT_TRUE(near) << vertex.x << ", " << vertex.y;
        }
    for (int k = 0; k < 2; ++k) {
        EXPECT_GT(around[k], 100) << k;
        EXPECT_GT(widest[k], 0.55f) << k;  // radius 0.6
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    float modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(modelView[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
    gTextures[SPAWN_SPHERE_TEXTURE] = saved;
    glDeleteTextures(1, &texture);
}

}  // namespace
