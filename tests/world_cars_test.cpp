// The generated cars and garage read through the game's loaders: bodies round their collision boxes
// with the wheels in their arches, wheels on their axles, the garage lamps near its viewer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/texture.h"
#include "tests/world_probe.h"
#include "tools/world/car_builder.h"
#include "tools/world/garage_builder.h"

namespace {

namespace fs = std::filesystem;

// The game opens its files from the folder that holds base/; the tests run there for their span.
class WorldCarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(fs::path(VELLRUN_BASE_DIR).parent_path());
    }
    void TearDown() override { fs::current_path(previous); }

    static std::string CarFile(int model, const char* name) { return "base/cars/" + std::to_string(model + 1) + "/" + name; }
    static void ExpectPicturesLoad(const MeshModel& model) {
        for (int m = 0; m < model.numMaterials; ++m) {
            const char* file = model.materials[m].textureFile;
            if (!file || !file[0]) continue;
            AUX_RGBImageRec* image = LoadBmpImage(file);
            EXPECT_NE(image, nullptr) << file;
            if (image) FreeBmpImage(image);
        }
    }

    fs::path previous;
};

struct Bounds {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
};
Bounds Measure(const MeshModel& model) {
    Bounds b;
    for (int i = 0; i < model.numVertices; ++i)
        for (int a = 0; a < 3; ++a) {
            b.lo[a] = std::min(b.lo[a], model.vertices[i].position[a]);
            b.hi[a] = std::max(b.hi[a], model.vertices[i].position[a]);
        }
    return b;
}

TEST_F(WorldCarsTest, BodiesWrapTheCollisionBoxesAndLeaveTheWheelsRoom) {
    for (int model = 0; model < CAR_MODEL_TOTAL; ++model) {
        SCOPED_TRACE(model);
        Ms3dModel body;
        ASSERT_TRUE(body.Load(CarFile(model, "car.ms3d").c_str()));
        ExpectPicturesLoad(body);
        // In the body's own frame, as drawn 0.15 up: the lower box spans x -3..3, y -0.2..0.8,
        // z -1.3..1.3, the cabin reaches 1.4.
        const Bounds b = Measure(body);
        EXPECT_GE(b.lo[0], -3.05f);
        EXPECT_LE(b.hi[0], 3.05f);
        EXPECT_GT(b.hi[0] - b.lo[0], 5.4f);
        EXPECT_GE(b.lo[2], -1.45f);  // the mirrors stand a little proud
        EXPECT_LE(b.hi[2], 1.45f);
        EXPECT_GT(b.hi[2] - b.lo[2], 2.2f);
        EXPECT_GT(b.hi[1] + CAR_BODY_LIFT, 0.95f);
        EXPECT_LT(b.hi[1] + CAR_BODY_LIFT, 1.7f);
        EXPECT_LT(b.lo[1] + CAR_BODY_LIFT, -0.2f);
        // Where the game draws the wheels, the body keeps out of them and out of the way of a look
        // from the side: nothing beside or outside a wheel comes within its radius of the axle.
        const int shape = model % CAR_SHAPE_COUNT;
        for (float wheelX : {CarFrontWheelX(shape), CarRearWheelX(shape)})
            for (int i = 0; i < body.numVertices; ++i) {
                const float* p = body.vertices[i].position;
                if (std::fabs(p[2]) < CAR_WHEEL_TRACK - CAR_WHEEL_HALF_WIDTH) continue;
                const float dx = p[0] - wheelX, dy = p[1] - CAR_WHEEL_CENTRE_Y;
                ASSERT_GE(std::sqrt(dx * dx + dy * dy), CAR_WHEEL_RADIUS) << "vertex " << i << " in a wheel";
            }
    }
}

TEST_F(WorldCarsTest, SixShapesInThreeTrims) {
    std::set<std::vector<unsigned char>> files;
    std::vector<float> lengths(CAR_MODEL_TOTAL);
    for (int model = 0; model < CAR_MODEL_TOTAL; ++model) {
        std::ifstream in(VELLRUN_BASE_DIR "/cars/" + std::to_string(model + 1) + "/car.ms3d", std::ios::binary);
        files.insert(std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        Ms3dModel body;
        ASSERT_TRUE(body.Load(CarFile(model, "car.ms3d").c_str()));
        const Bounds b = Measure(body);
        lengths[static_cast<size_t>(model)] = b.hi[0] - b.lo[0];
    }
    EXPECT_EQ(files.size(), static_cast<size_t>(CAR_MODEL_TOTAL));
    std::set<float> shapes;
    for (int model = 0; model < CAR_MODEL_TOTAL; ++model) {
        // The trims of one shape share the body (the wing of the racing trim stays inside it).
        EXPECT_NEAR(lengths[static_cast<size_t>(model)], lengths[static_cast<size_t>(model % CAR_SHAPE_COUNT)], 1e-4f);
        shapes.insert(lengths[static_cast<size_t>(model)]);
    }
    EXPECT_GE(shapes.size(), 3u);  // lengths tell several shapes apart even before the rest
}

TEST_F(WorldCarsTest, WheelsTurnOnTheirAxleWithTheRimOutward) {
    for (int model = 0; model < CAR_MODEL_TOTAL; ++model) {
        SCOPED_TRACE(model);
        Ms3dModel wheel;
        ASSERT_TRUE(wheel.Load(CarFile(model, "wheel.ms3d").c_str()));
        ExpectPicturesLoad(wheel);
        const Bounds b = Measure(wheel);
        EXPECT_NEAR(b.lo[0] + b.hi[0], 0.0f, 0.02f);
        EXPECT_NEAR(b.lo[1] + b.hi[1], 0.0f, 0.02f);
        EXPECT_NEAR(b.lo[2] + b.hi[2], 0.0f, 0.02f);
        float radius = 0.0f;
        for (int i = 0; i < wheel.numVertices; ++i)
            radius = std::max(radius, std::hypot(wheel.vertices[i].position[0], wheel.vertices[i].position[1]));
        EXPECT_NEAR(radius, 0.45f, 0.02f);
        EXPECT_LT(b.hi[2] - b.lo[2], 0.6f);
        // Every triangle showing the rim picture lies on the +z face.
        int rimTriangles = 0;
        for (int t = 0; t < wheel.numTriangles; ++t) {
            const ModelTriangle& triangle = wheel.triangles[t];
            const bool rim = triangle.s[0] >= WHEEL_UV_RIM.u0 && triangle.t[0] >= WHEEL_UV_RIM.v0;
            if (!rim) continue;
            ++rimTriangles;
            for (int k = 0; k < 3; ++k) EXPECT_GT(wheel.vertices[triangle.vertexIndices[k]].position[2], 0.0f);
        }
        EXPECT_GT(rimTriangles, 10);
    }
}

TEST_F(WorldCarsTest, GarageStandsRoundTheCarWithItsLampsNearTheViewer) {
    Ms3dModel garage;
    ASSERT_TRUE(garage.Load("base/garage/garage.ms3d"));
    ExpectPicturesLoad(garage);
    // The car's wheels stand on the floor.
    const ModelProbe probe(garage, 4.0f);
    const ProbeHit floor = probe.Down(0.0f, 0.5f, 0.0f, 5.0f);
    ASSERT_TRUE(floor.hit);
    EXPECT_NEAR(floor.point.y, -0.48f - 0.45f, 0.05f);
    // The room encloses the viewer's whole swing round the car.
    for (float angle = -60.0f; angle <= 60.0f; angle += 10.0f) {
        const float a = angle * 3.14159265f / 180.0f;
        const ProbeVec eye = {10.5f * std::sin(a), 2.0f, 10.5f * std::cos(a)};
        for (ProbeVec d : {ProbeVec{1, 0, 0}, ProbeVec{-1, 0, 0}, ProbeVec{0, 0, 1}, ProbeVec{0, 0, -1}})
            EXPECT_TRUE(probe.Cast(eye, d, 100.0f).hit) << angle;
    }
    Ms3dModel lamps;
    ASSERT_TRUE(lamps.Load("base/garage/light.ms3d"));
    lamps.BuildFlatTriangles();
    lamps.BuildLamps();
    ASSERT_GE(gLampCount, 4);
    for (int i = 0; i < gLampCount; ++i) {
        const float dx = gLamps[i].position[0] - GARAGE_VIEWER.x, dy = gLamps[i].position[1] - GARAGE_VIEWER.y;
        const float dz = gLamps[i].position[2] - GARAGE_VIEWER.z;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 40.0f) << i;
        EXPECT_GT(gLamps[i].colour[0] + gLamps[i].colour[1] + gLamps[i].colour[2], 1.0f) << i;
        EXPECT_GT(gLamps[i].position[1], 3.0f) << i;
    }
}

}  // namespace
