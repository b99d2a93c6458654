// The older car pass under Xvfb with a stencil buffer: a box-shaped body shape darkens the floor
// under each car whose model has a shadow mesh, and nothing else draws.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/mesh_model.h"
#include "graphics/shadow_volume.h"
#include "physics/tokamak.h"
#include "platform/gl.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/legacy_car_drawing.h"
#include "race/lens_flare.h"
#include "tests/race_fixture.h"
#include "tests/renderer_test_context.h"
#include "tools/formats/ms3d_writer.h"

namespace {

constexpr int VIEW = 128;
constexpr float HALF_VIEW = 20.0f;  // world units from the middle of the view to its edge
const std::vector<unsigned char> FLOOR = {128, 128, 128}, DARK = {0, 0, 0};

// A box of side 10 standing on y = 0, its faces toward the outside: drawn at 0.6 it is 6 wide.
std::unique_ptr<Ms3dModel> BodyShape() {
    using test_support::VertexAt;
    const float corners[8][3] = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5},
                                 {-5, 10, -5}, {5, 10, -5}, {5, 10, 5}, {-5, 10, 5}};
    const int faces[12][3] = {{4, 7, 6}, {4, 6, 5}, {0, 1, 2}, {0, 2, 3}, {3, 2, 6}, {3, 6, 7},
                              {1, 0, 4}, {1, 4, 5}, {2, 1, 5}, {2, 5, 6}, {0, 3, 7}, {0, 7, 4}};
    Ms3dModelData data;
    for (const float* c : corners) data.vertices.push_back(VertexAt(c[0], c[1], c[2]));
    for (const int* f : faces) {
        Ms3dTriangle triangle;
        for (int k = 0; k < 3; ++k) triangle.vertexIndices[k] = static_cast<uint16_t>(f[k]);
        data.triangles.push_back(triangle);
    }
    race_test::OneGroup(data, "");
    const std::vector<unsigned char> bytes = WriteMs3d(data);
    std::unique_ptr<Ms3dModel> model(new Ms3dModel);
    EXPECT_TRUE(model->LoadFromMemory(bytes.data(), bytes.size()));
    return model;
}

class LegacyCarDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(VIEW, VIEW));
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        ASSERT_GE(bits, 8);
        const std::unique_ptr<Ms3dModel> shape = BodyShape();
        for (ShadowMesh& mesh : gShadowMeshes) {
            ASSERT_EQ(BuildShadowMesh(shape.get(), &mesh), 1);
            BuildShadowConnectivity(&mesh);
        }
        const neV3 none = neV3::Make(0, 0, 0);
        sim = neSimulator::CreateSimulator(neSimulatorSizeInfo(), nullptr, &none);
        ASSERT_NE(sim, nullptr);
        for (Car& car : gCars) {
            car.body = nullptr;
            car.model = 0;
        }
        std::memcpy(savedSun, gSunPosition, sizeof savedSun);
        // A low sun toward -x, with the modelview the identity below: the shadows fall along +x,
        // where a view from above sees them.
        const float lowSun[4] = {-40, 40, 0, 1};
        std::memcpy(gSunPosition, lowSun, sizeof lowSun);
    }
    void TearDown() override {
        for (Car& car : gCars) car.body = nullptr;
        neSimulator::DestroySimulator(sim);
        for (ShadowMesh& mesh : gShadowMeshes) mesh.faceCount = mesh.vertexCount = 0;
        std::memcpy(gSunPosition, savedSun, sizeof savedSun);
    }

    // A car of the model whose body origin stands 1.1 above the floor at (x, z): its shadow mesh
    // stands on the floor.
    void PlaceCar(int slot, int model, float x, float z) {
        ASSERT_TRUE(gCars[slot].CreateBody(sim, neV3::Make(x, LEGACY_SHADOW_DROP, z)));
        gCars[slot].model = model;
    }

    // A grey floor seen straight down. The view sits wholly in the projection, so that the
    // modelview is the identity and the sun reaches the body shapes as it stands.
    static void DrawFloor() {
        glViewport(0, 0, VIEW, VIEW);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-HALF_VIEW, HALF_VIEW, -HALF_VIEW, HALF_VIEW, -100, 100);
        gluLookAt(0, 50, 0, 0, 0, 0, 0, 0, -1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glColor3ub(FLOOR[0], FLOOR[1], FLOOR[2]);
        glBegin(GL_QUADS);
        glVertex3f(-30, 0, -30);
        glVertex3f(-30, 0, 30);
        glVertex3f(30, 0, 30);
        glVertex3f(30, 0, -30);
        glEnd();
    }

    // The colour of the floor at (x, z).
    static std::vector<unsigned char> At(float x, float z) {
        const int px = static_cast<int>((x + HALF_VIEW) / (2 * HALF_VIEW) * VIEW);
        const int py = static_cast<int>((HALF_VIEW - z) / (2 * HALF_VIEW) * VIEW);
        const std::vector<unsigned char> pixel = test_gl::ReadPixels(px, py, 1, 1);
        return {pixel[0], pixel[1], pixel[2]};
    }

    test_gl::Context context;
    neSimulator* sim = nullptr;
    float savedSun[4];
};

// Each box-shaped body shape casts a shadow along +x on the floor, from its own foot to 12.5
// units past its place, about 8 wide (drawn at the size of 1 it would reach 20).
TEST_F(LegacyCarDrawingTest, EachBodyShapeCastsItsShadowFromItsCar) {
    for (int model = 0; model < SHADOW_MESH_COUNT; ++model) {
        SCOPED_TRACE(model);
        PlaceCar(0, model, -10, -8);
        PlaceCar(3, model, -10, 8);
        DrawFloor();
        EXPECT_EQ(At(-2, -8), FLOOR);
        DrawCarsLegacy();
        EXPECT_EQ(At(-2, -8), DARK) << "past the player's car";
        EXPECT_EQ(At(-2, -11), DARK);
        EXPECT_EQ(At(-15, -8), FLOOR) << "on the sun's side of it";
        EXPECT_EQ(At(6, -8), FLOOR) << "past the end of its shadow";
        EXPECT_EQ(At(-2, 8), DARK) << "past the last car";
        EXPECT_EQ(At(-2, 0), FLOOR) << "between the two shadows";
        for (Car& car : gCars)
            if (car.body) {
                sim->FreeRigidBody(car.body);
                car.body = nullptr;
            }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LegacyCarDrawingTest, OtherModelsAndCarsWithoutABodyDrawNothing) {
    PlaceCar(0, 5, -10, 0);
    for (int model = SHADOW_MESH_COUNT; model < CAR_MODEL_COUNT; ++model) {
        SCOPED_TRACE(model);
        gCars[0].model = model;
        DrawFloor();
        const std::vector<unsigned char> frame = test_gl::ReadPixels(0, 0, VIEW, VIEW);
        DrawCarsLegacy();
        EXPECT_EQ(test_gl::ReadPixels(0, 0, VIEW, VIEW), frame);
    }
    // The race world is gone: the cars keep a body shape but have no body to place it by.
    sim->FreeRigidBody(gCars[0].body);
    for (Car& car : gCars) {
        car.body = nullptr;
        car.model = 0;
    }
    DrawFloor();
    const std::vector<unsigned char> frame = test_gl::ReadPixels(0, 0, VIEW, VIEW);
    DrawCarsLegacy();
    EXPECT_EQ(test_gl::ReadPixels(0, 0, VIEW, VIEW), frame);
}

// The sun is taken through the inverse of the modelview the pass finds.
TEST_F(LegacyCarDrawingTest, TheSunIsCarriedByTheInverseOfTheModelview) {
    PlaceCar(0, 0, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glRotatef(90, 0, 1, 0);
    DrawCarsLegacy();
    // Inverse: a quarter turn back about y after moving by (-1, -2, -3).
    const float sunX = gSunPosition[0] - 1, sunY = gSunPosition[1] - 2, sunZ = gSunPosition[2] - 3;
    EXPECT_NEAR(gShadowLightPosition[0], -sunZ, 1e-3f);
    EXPECT_NEAR(gShadowLightPosition[1], sunY, 1e-3f);
    EXPECT_NEAR(gShadowLightPosition[2], sunX, 1e-3f);
    EXPECT_NEAR(gShadowLightPosition[3], 1.0f, 1e-6f);
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_NEAR(modelview[12], 1, 1e-5f) << "the modelview is put back";
    EXPECT_NEAR(modelview[0], 0, 1e-5f);
}

}  // namespace
