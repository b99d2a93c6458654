// The generated pedestrian data read through the game's own loaders: the ten part models fit the
// ragdoll's boxes and show the texture's skin, face and clothes where they belong; every track's
// spawn points stand on its road, clear of walls and of the grid, and pedestrians respawned there
// stand and walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "graphics/mesh_model.h"
#include "platform/bmp_image.h"
#include "race/car.h"
#include "race/pedestrian_models.h"
#include "race/pedestrian_spawns.h"
#include "race/pedestrians.h"
#include "race/race_world.h"
#include "tests/test_support.h"
#include "tests/world_probe.h"
#include "tools/world/pedestrian_builder.h"
#include "tools/world/track_designs.h"

namespace {

namespace fs = std::filesystem;

// The folder that holds the generated base/, where the game opens its files.
fs::path GameFolder() { return fs::path(VELLRUN_BASE_DIR).parent_path(); }

// Which part draws each model; the forearms (4 and 5) are drawn by none and fit a lower arm.
int PartDrawing(int model) {
    for (int part = 0; part < ZOMBIE_PART_COUNT; ++part)
        if (ZOMBIE_PART_MODEL[part] == model) return part;
    return -1;
}

class PedestrianModelData : public ::testing::Test {
protected:
    test_support::WorkingDirectory inGame{GameFolder()};
};

TEST_F(PedestrianModelData, EachPartModelLoadsLowPolyAndFitsItsBox) {
    for (int model = 0; model < ZOMBIE_MODEL_COUNT; ++model) {
        SCOPED_TRACE(ZOMBIE_MODEL_FILES[model]);
        EXPECT_EQ("base/" + std::string(PEDESTRIAN_MODEL_NAMES[model]), ZOMBIE_MODEL_FILES[model]);
        Ms3dModel part;
        ASSERT_TRUE(part.Load(ZOMBIE_MODEL_FILES[model]));
        EXPECT_GT(part.numTriangles, 10);
        EXPECT_LT(part.numTriangles, 200);
        ASSERT_EQ(part.numMaterials, 1);
        EXPECT_STREQ(part.materials[0].textureFile, PEDESTRIAN_TEXTURE);
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (int v = 0; v < part.numVertices; ++v)
            for (int axis = 0; axis < 3; ++axis) {
                lo[axis] = std::min(lo[axis], part.vertices[v].position[axis]);
                hi[axis] = std::max(hi[axis], part.vertices[v].position[axis]);
            }
        const int drawing = PartDrawing(model);
        if (drawing < 0) {  // a forearm: about half an arm
            EXPECT_NEAR(hi[1] - lo[1], 0.44f, 0.05f);
            continue;
        }
        const neV3 half = ZOMBIE_PARTS[drawing].size * (0.5f * ZOMBIE_PART_SCALE);
        // The neck reaches down from the head to the torso's top.
        const float neck = drawing == ZOMBIE_HEAD
                               ? ZOMBIE_PART_SCALE * (ZOMBIE_PARTS[ZOMBIE_HEAD].offset.y - 0.5f * ZOMBIE_PARTS[ZOMBIE_TORSO].size.y)
                               : half.y;
        const float boxLo[3] = {-half.x, -neck, -half.z}, boxHi[3] = {half.x, half.y, half.z};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GT(lo[axis], boxLo[axis] - 0.06f) << "axis " << axis;
            EXPECT_LT(hi[axis], boxHi[axis] + 0.06f) << "axis " << axis;
            EXPECT_GT(hi[axis] - lo[axis], 0.75f * (boxHi[axis] - boxLo[axis])) << "axis " << axis;
        }
    }
}

// The face looks forward (+z) from the head, the shoes sit at the lower legs' feet.
TEST_F(PedestrianModelData, TheFaceLooksForwardAndTheShoesAreAtTheFeet) {
    struct Row {
        int model;
        UvRect uv;
        neV3 facing;  // of the surfaces that show it
        float lowest, highest;  // y of those surfaces' corners, which reach both nearly
    };
    const Row rows[] = {
        {1, PEDESTRIAN_UV_FACE, neV3::Make(0, 0, 1), -0.2f, 0.2f},
        {8, PEDESTRIAN_UV_SHOE, neV3::Make(0, 0, 1), -0.45f, -0.3f},
        {9, PEDESTRIAN_UV_SHOE, neV3::Make(0, -1, 0), -0.45f, -0.43f},
    };
    for (const Row& row : rows) {
        Ms3dModel part;
        ASSERT_TRUE(part.Load(ZOMBIE_MODEL_FILES[row.model]));
        int showing = 0;
        float low = 1e9f, high = -1e9f;
        for (int t = 0; t < part.numTriangles; ++t) {
            const ModelTriangle& triangle = part.triangles[t];
            const float* normal = triangle.normals[0];
            if (normal[0] * row.facing.x + normal[1] * row.facing.y + normal[2] * row.facing.z < 0.9f) continue;
            bool inside = true;
            for (int c = 0; c < 3; ++c)
                inside = inside && triangle.s[c] >= row.uv.u0 - 1e-4f && triangle.s[c] <= row.uv.u1 + 1e-4f &&
                         triangle.t[c] >= row.uv.v0 - 1e-4f && triangle.t[c] <= row.uv.v1 + 1e-4f;
            if (!inside) continue;
            ++showing;
            for (int c = 0; c < 3; ++c) {
                const float y = part.vertices[triangle.vertexIndices[c]].position[1];
                low = std::min(low, y);
                high = std::max(high, y);
            }
        }
        EXPECT_GE(showing, 2) << ZOMBIE_MODEL_FILES[row.model];
        EXPECT_GE(low, row.lowest) << ZOMBIE_MODEL_FILES[row.model];
        EXPECT_LE(high, row.highest) << ZOMBIE_MODEL_FILES[row.model];
        EXPECT_LT(low, row.lowest + 0.05f) << ZOMBIE_MODEL_FILES[row.model];
        EXPECT_GT(high, row.highest - 0.05f) << ZOMBIE_MODEL_FILES[row.model];
    }
}

// The texture's areas are what the models take them for: grey-green skin, light shirt, blue jeans.
TEST_F(PedestrianModelData, TheTextureShowsSkinShirtAndJeansWhereTheModelsLookForThem) {
    const std::vector<unsigned char> file = test_support::ReadBytes(PEDESTRIAN_TEXTURE);
    AUX_RGBImageRec* picture = DecodeBmpImage(file.data(), file.size());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->sizeX, PEDESTRIAN_TEXTURE_SIZE);
    EXPECT_EQ(picture->sizeY, PEDESTRIAN_TEXTURE_SIZE);
    // The mean colour of an area; the rows run bottom first, as texture t does.
    auto mean = [picture](const UvRect& uv) {
        double sum[3] = {0, 0, 0};
        int count = 0;
        for (int y = static_cast<int>(uv.v0 * picture->sizeY); y < static_cast<int>(uv.v1 * picture->sizeY); ++y)
            for (int x = static_cast<int>(uv.u0 * picture->sizeX); x < static_cast<int>(uv.u1 * picture->sizeX); ++x) {
                const unsigned char* texel = picture->data + (static_cast<size_t>(y) * picture->sizeX + x) * 3;
                for (int c = 0; c < 3; ++c) sum[c] += texel[c] / 255.0;
                ++count;
            }
        return std::vector<double>{sum[0] / count, sum[1] / count, sum[2] / count};
    };
    const std::vector<double> skin = mean(PEDESTRIAN_UV_SKIN), shirt = mean(PEDESTRIAN_UV_SHIRT),
                              jeans = mean(PEDESTRIAN_UV_TROUSERS), hair = mean(PEDESTRIAN_UV_HAIR);
    EXPECT_GT(skin[1], skin[0]);
    EXPECT_GT(skin[1], skin[2]);
    EXPECT_GT(shirt[0] + shirt[1] + shirt[2], 1.8);
    EXPECT_GT(jeans[2], jeans[0] + 0.1);
    EXPECT_LT(hair[0] + hair[1] + hair[2], 0.7);
    FreeBmpImage(picture);
}

class SpawnPointData : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        track = GetParam();
        ASSERT_TRUE(collision.Load(("base/maps/" + std::to_string(track) + "/map.ms3d").c_str()));
        probe = std::make_unique<ModelProbe>(collision);
        ASSERT_TRUE(LoadSpawnPoints(track));
    }

    int track = 0;
    test_support::WorkingDirectory inGame{GameFolder()};
    test_support::KeepGlobals<int, int> keep{gSpawnPointCount, gSpawnPointCountLoaded};
    Ms3dModel collision;
    std::unique_ptr<ModelProbe> probe;
};

TEST_P(SpawnPointData, PointsStandOnTheRoadClearOfTheWallsAndTheGrid) {
    EXPECT_GE(gSpawnPointCount, 30);
    EXPECT_LE(gSpawnPointCount, MAX_SPAWN_POINTS);
    const neV3 grid = StartGridPosition(track);
    for (int k = 0; k < gSpawnPointCount; ++k) {
        SCOPED_TRACE(k);
        const SpawnPoint& point = gSpawnPoints[k];
        // The road 0.8 below, and nothing above it up to the point.
        const ProbeHit ground = probe->Down(point.x, point.y + 0.5f, point.z, 5.0f);
        ASSERT_TRUE(ground.hit);
        EXPECT_NEAR(point.y - ground.point.y, 0.8f, 0.05f);
        EXPECT_GT(ground.normal.y, 0.98f);
        // Room for a pedestrian's shoulders and arms all round at torso height.
        for (ProbeVec way : {ProbeVec{1, 0, 0}, ProbeVec{-1, 0, 0}, ProbeVec{0, 0, 1}, ProbeVec{0, 0, -1}})
            EXPECT_FALSE(probe->Cast({point.x, point.y + 1.0f, point.z}, way, 1.2f).hit);
        const float dx = point.x - grid.x, dz = point.z - grid.z;
        EXPECT_GT(std::sqrt(dx * dx + dz * dz), 60.0f) << "clear of the grid";
        if (k > 0) {
            const float gx = point.x - gSpawnPoints[k - 1].x, gz = point.z - gSpawnPoints[k - 1].z;
            EXPECT_GT(std::sqrt(gx * gx + gz * gz), 20.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, SpawnPointData, ::testing::Range(1, WORLD_TRACK_COUNT + 1));

// On the first track's real collision model, eight pedestrians respawned at the points nearest the
// player's car stand on the road and walk.
TEST(SpawnPointRace, PedestriansRespawnedAtATracksPointsStandAndWalk) {
    test_support::WorkingDirectory inGame{GameFolder()};
    test_support::KeepRaceGlobals keep;
    test_support::KeepGlobals<int, int> keepPoints{gSpawnPointCount, gSpawnPointCountLoaded};
    Ms3dModel collision;
    ASSERT_TRUE(collision.Load("base/maps/1/map.ms3d"));
    gTrackCollisionModel = &collision;
    gSoundOn = false;
    gFrameStep = 1.0f;
    ASSERT_TRUE(SetUpRace(1));
    ASSERT_TRUE(LoadSpawnPoints(1));
    SortSpawnPoints();
    // Built out of the way, then sent to the points one by one as the respawn does it.
    for (int k = 0; k < gZombieCount; ++k) ASSERT_TRUE(gZombies[k].Create(StartGridPosition(1) + neV3::Make(0, 500.0f + 5 * k, 0)));
    for (int k = 0; k < gZombieCount; ++k) {
        const SpawnPoint& point = gSpawnPoints[k];
        gZombies[k].spawnPosition = neV3::Make(point.x, point.y + SPAWN_LIFT, point.z);
        gZombies[k].Respawn(gZombies[k].spawnPosition);
    }
    std::vector<neV3> start;
    for (int k = 0; k < gZombieCount; ++k) start.push_back(gZombies[k].bodies[ZOMBIE_TORSO]->GetPos());
    for (int i = 0; i < 200; ++i) {
        for (int k = 0; k < gZombieCount; ++k) gZombies[k].Update();
        gSimulator->Advance(PHYSICS_TIME_SCALE * gFrameStep, PHYSICS_SUBSTEPS);
    }
    for (int k = 0; k < gZombieCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(gZombies[k].upright);
        const neV3 torso = gZombies[k].bodies[ZOMBIE_TORSO]->GetPos();
        EXPECT_GT(torso.y, gSpawnPoints[k].y) << "on its feet";
        const float moved = std::hypot(torso.x - start[k].x, torso.z - start[k].z);
        EXPECT_GT(moved, 0.5f) << "it walks";
    }
    DestroyRaceWorld();
    gTrackCollisionModel = nullptr;
}

}  // namespace
