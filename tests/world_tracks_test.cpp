// The generated tracks read through the game's own loaders: the grid, the road, walls, ground, waypoints
// and lamps as the race needs them, and four kit cars settling on the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/texture.h"
#include "race/car.h"
#include "race/race_world.h"
#include "race/waypoints.h"
#include "tests/world_probe.h"
#include "tools/world/track_designs.h"

namespace {

namespace fs = std::filesystem;

// The four slots stand 0, 1, 2 and 3 spacings along z from the grid position, so their middle lies
// at 1.5.
constexpr float GRID_ROW_CENTRE = 1.5f * START_GRID_SPACING;
// Taken off a wall's distance to get how far sideways a car's centre can go.
constexpr float CAR_HALF_WIDTH = 1.3f;
constexpr float CAR_RIDE = 0.82f;  // a settled car's centre above the road
constexpr float MAX_SLOPE_DEGREES = 10.0f;

// The game opens its files from the folder that holds base/; the tests run there for their span.
class BaseFolder {
public:
    // The old folder is stored before the switch. The parent is entered because TrackFile's paths
    // begin with base/ themselves.
    BaseFolder() : mPrevious(fs::current_path()) { fs::current_path(fs::path(VELLRUN_BASE_DIR).parent_path()); }
    ~BaseFolder() { fs::current_path(mPrevious); }

private:
    fs::path mPrevious;
};

// Track 3 with map.ms3d gives base/maps/3/map.ms3d, a relative path that resolves only while a
// BaseFolder is alive.
std::string TrackFile(int track, const char* name) { return "base/maps/" + std::to_string(track) + "/" + name; }

// Holds two accounts of one track: road, built from the design, and collision, loaded from the
// generated file with probe over it. The tests mostly walk along road and ask probe whether the
// model agrees. Each test gets a new fixture, so SetUp loads everything again.
class WorldTrackTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        track = GetParam();
        // Track numbers start at 1, the designs at index 0.
        design = &TrackDesigns()[static_cast<size_t>(track - 1)];
        // A fatal failure in SetUp keeps the test body from running, so the tests use road,
        // collision and probe without checking them again.
        ASSERT_TRUE(road.Build(design->road)) << road.Problem();
        ASSERT_TRUE(collision.Load(TrackFile(track, "map.ms3d").c_str()));
        probe = std::make_unique<ModelProbe>(collision);
        grid = StartGridPosition(track);
    }

    // The road's surface below a point of the centre line's plan, as the collision model has it.
    ProbeHit Surface(float x, float z, float above) const { return probe->Down(x, above, z, 60.0f); }

    int track = 0;
    const TrackDesign* design = nullptr;
    Road road;
    Ms3dModel collision;
    // Made in SetUp, since ModelProbe sorts the triangles in its constructor and needs the model
    // loaded first.
    std::unique_ptr<ModelProbe> probe;
    // The first slot's position; the other slots follow from it along +z.
    neV3 grid{};
    // Constructed with the fixture, before SetUp opens the first file, and destroyed after the
    // test, which puts the old folder back.
    BaseFolder folder;
};

TEST_P(WorldTrackTest, CollisionModelFitsTheKitAndTheWorldBounds) {
    EXPECT_GE(collision.numTriangles, 20000);
    EXPECT_LE(collision.numTriangles, 60000);
    for (const char* name : {"map.ms3d", "mapvisual.ms3d", "light.ms3d"}) {
        Ms3dModel model;
        ASSERT_TRUE(model.Load(TrackFile(track, name).c_str())) << name;
        for (int i = 0; i < model.numVertices; ++i) {
            // Only x and z are bounded; height is left free.
            ASSERT_LT(std::fabs(model.vertices[i].position[0]), 2000.0f) << name;
            ASSERT_LT(std::fabs(model.vertices[i].position[2]), 2000.0f) << name;
        }
    }
    neSimulator* simulator = neSimulator::CreateSimulator(RaceSimulatorSizeInfo(), nullptr, &SIM_GRAVITY);
    ASSERT_NE(simulator, nullptr);
    BuildTerrainMesh(simulator, &collision);
    // Equal counts show that the terrain took in the whole collision model, with no triangle
    // dropped.
    EXPECT_EQ(simulator->GetTerrainTriangleCount(), collision.numTriangles);
    neSimulator::DestroySimulator(simulator);
}

TEST_P(WorldTrackTest, GridStandsOnFlatRoadThatLeavesTowardPlusX) {
    // The grid position lies 0.8 above the road, so the surface is expected that far below it.
    const float expected = grid.y - 0.8f;
    // From 8 behind the first slot to 30 ahead, and sideways past the outer slots on both sides.
    for (float x = grid.x - 8.0f; x <= grid.x + 30.0f; x += 1.0f)
        for (float z = grid.z - 4.0f; z <= grid.z + 17.5f; z += 0.5f) {
            const ProbeHit hit = Surface(x, z, grid.y + 2.0f);
            ASSERT_TRUE(hit.hit) << x << " " << z;
            ASSERT_NEAR(hit.point.y, expected, 0.005f) << x << " " << z;
            // 0.9999 allows a tilt of about 0.8 degrees. The height check alone would let small
            // ripples through.
            ASSERT_GT(hit.normal.y, 0.9999f) << x << " " << z;
        }
    // Straight ahead of the grid the road goes on along +x.
    for (float s = -10.0f; s <= 60.0f; s += 5.0f) {
        // s starts below zero, so the stretch behind the start is checked as well as the road
        // ahead.
        const RoadFrame frame = road.Frame(s);
        EXPECT_NEAR(frame.heading.x, 1.0f, 1e-5f) << s;
        EXPECT_NEAR(frame.centre.z, grid.z + GRID_ROW_CENTRE, 1e-3f) << s;
    }
}

// Probes down across the road all round the centre line: always the road, never a hole, no step,
// no slope beyond what a car climbs.
TEST_P(WorldTrackTest, RoadIsContinuousAcrossItsWholeWidth) {
    // The slope limit as a least normal.y: the cosine of 10 degrees is about 0.985, and a steeper
    // surface gives less.
    const float minCos = std::cos(MAX_SLOPE_DEGREES * 3.14159265f / 180.0f);
    // The nine heights of the cross-section before this one; empty on the first pass, which has
    // nothing to compare with.
    std::vector<float> previous;
    int probes = 0;
    for (float s = 0.0f; s < road.Length(); s += 1.0f) {
        const RoadFrame frame = road.Frame(s);
        ASSERT_GE(frame.width, 18.0f);
        ASSERT_LE(frame.width, 24.0f);
        std::vector<float> heights;
        for (int k = 0; k <= 8; ++k) {
            // k runs from one edge to the other, stopping 0.3 short of the walls. For a width of
            // 20, k = 0 gives -9.7, k = 4 the centre line and k = 8 gives 9.7.
            const float lateral = (frame.width * 0.5f - 0.3f) * (k / 4.0f - 1.0f);
            const Vec3 p = frame.Point(lateral, 0.0f);
            // Starting 2.5 above the designed height keeps anything higher over the road from
            // being taken for its surface.
            const ProbeHit hit = Surface(p.x, p.z, p.y + 2.5f);
            ++probes;
            ASSERT_TRUE(hit.hit) << "hole at s " << s << " lateral " << lateral;
            ASSERT_NEAR(hit.point.y, p.y, 0.05f) << "s " << s << " lateral " << lateral;
            ASSERT_GE(hit.normal.y, minCos) << "s " << s << " lateral " << lateral;
            // Steps are looked for in two directions: here against the neighbour across the road,
            // below against the same k one unit back.
            if (!heights.empty()) {
                ASSERT_LT(std::fabs(hit.point.y - heights.back()), 0.3f) << s;
            }
            if (!previous.empty()) {
                ASSERT_LT(std::fabs(hit.point.y - previous[static_cast<size_t>(k)]), 0.3f) << s;
            }
            heights.push_back(hit.point.y);
        }
        previous = heights;
    }
    // Nine probes per unit of s, so this also demands a road longer than 3000 and catches a loop
    // that hardly ran.
    EXPECT_GT(probes, 9 * 3000);
}

// Rays from the centre line to either side meet a wall at the road's edge at every height a car
// body reaches, and the wall stands at least 3 high.
TEST_P(WorldTrackTest, WallsCloseBothSides) {
    for (float s = 0.0f; s < road.Length(); s += 1.0f) {
        const RoadFrame frame = road.Frame(s);
        const float half = frame.width * 0.5f;
        for (int side : {1, -1}) {
            // Left() turned outwards: side 1 keeps it, side -1 gives the right-hand side.
            const Vec3 out = frame.Left() * static_cast<float>(side);
            for (float rise : {0.3f, 1.5f, 2.95f}) {
                const Vec3 from = frame.Point(0.0f, rise);
                // The ray stays level, so its distance compares directly with half the width. The
                // 5 to spare lets a wall standing too far out fail on its distance rather than
                // count as missing.
                const ProbeHit hit = probe->Cast({from.x, from.y, from.z}, {out.x, 0.0f, out.z}, half + 5.0f);
                ASSERT_TRUE(hit.hit) << "no wall at s " << s << " side " << side << " rise " << rise;
                ASSERT_NEAR(hit.distance, half, 0.1f) << "s " << s << " side " << side;
            }
            // Dropped from 20 up, 0.6 beyond the road's edge, to land on top of the wall. The
            // height is then taken from the centre line, not from the ground outside.
            const Vec3 top = frame.Point(static_cast<float>(side) * (half + 0.6f), 20.0f);
            const ProbeHit cap = probe->Down(top.x, top.y, top.z, 40.0f);
            ASSERT_TRUE(cap.hit);
            ASSERT_GE(cap.point.y - frame.centre.y, 3.0f) << "s " << s << " side " << side;
        }
    }
}

TEST_P(WorldTrackTest, GroundLiesBelowEverything) {
    float lowest = 1e9f, lowestRoad = 1e9f;
    // The lowest vertex of the whole model has to lie clearly under the road's lowest point, not
    // just under the road beside it.
    for (int i = 0; i < collision.numVertices; ++i) lowest = std::min(lowest, collision.vertices[i].position[1]);
    for (float s = 0.0f; s < road.Length(); s += 5.0f) lowestRoad = std::min(lowestRoad, road.Frame(s).centre.y);
    EXPECT_LT(lowest, lowestRoad - 0.5f);
    // From high above, every point around the circuit lands on something.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    // The centre line's bounds, sampled every 10 units; the 100 added on each side below covers
    // the road's width and the land around it.
    for (float s = 0.0f; s < road.Length(); s += 10.0f) {
        const Vec3 c = road.Frame(s).centre;
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minZ = std::min(minZ, c.z), maxZ = std::max(maxZ, c.z);
    }
    // Down's default depth of 1000 takes these rays from y 500 to -500.
    for (float x = minX - 100.0f; x <= maxX + 100.0f; x += 37.0f)
        for (float z = minZ - 100.0f; z <= maxZ + 100.0f; z += 37.0f) ASSERT_TRUE(probe->Down(x, 500.0f, z).hit) << x << " " << z;
}

TEST_P(WorldTrackTest, WaypointsLeadRoundTheRoadAsTheDriversNeed) {
    ASSERT_TRUE(LoadWaypoints(track));
    // Three is the least that gives a waypoint two different neighbours, and at() divides by this
    // count, so the test stops here if it is lower.
    ASSERT_GE(gWaypointCount, 3);
    ASSERT_LE(gWaypointCount, MAX_WAYPOINTS);
    // Wraps the ring for an index one below zero or past the end: with 100 waypoints, -1 becomes
    // 99 and 100 becomes 0.
    auto at = [](int i) {
        const Waypoint& w = gWaypoints[(i + gWaypointCount) % gWaypointCount];
        return Vec3{w.x, w.y, w.z};
    };
    // Waypoint 0 a few units ahead of the grid row's middle: every slot passes it driving straight.
    const Vec3 first = at(0);
    EXPECT_GT(first.x, grid.x + 3.0f);
    EXPECT_LT(first.x, grid.x + 15.0f);
    EXPECT_NEAR(first.z, grid.z + GRID_ROW_CENTRE, 1.0f);
    for (int slot = 0; slot < 4; ++slot) {
        // The x offset is left out because it shrinks to nothing as a car driving along +x draws
        // level with the waypoint. What remains is the closest the car comes.
        const float dz = first.z - (grid.z + START_GRID_SPACING * slot), dy = first.y - grid.y;
        EXPECT_LT(std::sqrt(dz * dz + dy * dy), WAYPOINT_REACH_DISTANCE - 2.0f) << slot;
    }
    for (int i = 0; i < gWaypointCount; ++i) {
        const Vec3 p = at(i - 1), q = at(i), r = at(i + 1);
        const float spacing = Length(r - q);
        EXPECT_GE(spacing, 20.0f) << i;
        EXPECT_LE(spacing, 40.0f) << i;
        // Started just above the waypoint, so the ground found is the road under it and not
        // something overhead.
        const ProbeHit ground = Surface(q.x, q.z, q.y + 1.0f);
        ASSERT_TRUE(ground.hit) << i;
        EXPECT_GE(q.y - ground.point.y, 1.0f) << i;
        EXPECT_LE(q.y - ground.point.y, 4.0f) << i;
        // The ring's bend at each waypoint, by the circle through it and its neighbours.
        const float a = Length(q - p), b = Length(r - q), c = Length(r - p);
        // The cross product's length is twice the triangle's area. It nears zero when the three
        // points lie in a line, which is treated below as a very large radius.
        const float twiceArea = Length(Cross(q - p, r - p));
        // Radius = abc / (4 * area). For sides 3, 4 and 5 twiceArea is 12, and 60 / 24 gives 2.5.
        const float radius = twiceArea > 1e-3f ? a * b * c / (2.0f * twiceArea) : 1e9f;
        EXPECT_GE(radius, WAYPOINT_REACH_DISTANCE + spacing) << i;
        // The pass rule: a car anywhere across the road, walls to walls, comes within reach.
        const Vec3 along = Normalized(Vec3{r.x - p.x, 0.0f, r.z - p.z});
        // The direction from the previous to the next waypoint, turned a quarter in plan: along
        // (1, 0, 0) gives across (0, 0, 1).
        const Vec3 across = {-along.z, 0.0f, along.x};
        for (float side : {1.0f, -1.0f}) {
            // Cast from 1 above the ground, not from the waypoint, which may hang 4 up while a
            // wall need only be 3 high.
            const Vec3 from = {q.x, ground.point.y + 1.0f, q.z};
            const ProbeHit wall = probe->Cast({from.x, from.y, from.z}, {across.x * side, 0.0f, across.z * side}, 30.0f);
            ASSERT_TRUE(wall.hit) << i;
            // The farthest a car's centre gets from the waypoint sideways: a wall at 10 leaves
            // 8.7. With rise, the height between waypoint and settled car, it makes the distance
            // checked below.
            const float reach = wall.distance - CAR_HALF_WIDTH;
            const float rise = q.y - (ground.point.y + CAR_RIDE);
            EXPECT_LT(std::sqrt(reach * reach + rise * rise), WAYPOINT_REACH_DISTANCE) << i;
        }
    }
}

TEST_P(WorldTrackTest, LampsLightTheRoadEveryFewDozenUnits) {
    Ms3dModel lamps;
    ASSERT_TRUE(lamps.Load(TrackFile(track, "light.ms3d").c_str()));
    lamps.BuildFlatTriangles();
    lamps.BuildLamps();
    // One lamp per triangle of the light model. BuildLamps leaves its result in the globals gLamps
    // and gLampCount, which the rest of the test reads.
    ASSERT_EQ(gLampCount, lamps.numTriangles);
    ASSERT_LE(gLampCount, MAX_LAMPS);
    // A first check on the average: a road of 3000 needs at least 60 lamps. The gaps between them
    // are measured at the end.
    ASSERT_GE(static_cast<float>(gLampCount), road.Length() / 50.0f);
    std::vector<float> along;
    for (int i = 0; i < gLampCount; ++i) {
        const Lamp& lamp = gLamps[i];
        EXPECT_GT(lamp.colour[0] + lamp.colour[1] + lamp.colour[2], 0.5f) << i;
        // Starts 1 below the lamp, so whatever hangs right at it is not taken for the road.
        const ProbeHit below = Surface(lamp.position[0], lamp.position[2], lamp.position[1] - 1.0f);
        ASSERT_TRUE(below.hit) << i;
        EXPECT_NEAR(lamp.position[1] - below.point.y, 7.5f, 0.5f) << i;
        // Where along the road the lamp stands: the nearest centre-line point.
        float bestS = 0.0f, best = 1e9f;
        for (float s = 0.0f; s < road.Length(); s += 2.0f) {
            const Vec3 c = road.Frame(s).centre;
            const float dx = c.x - lamp.position[0], dz = c.z - lamp.position[2];
            // Distances stay squared while comparing; the root is taken once, after the loop. The
            // comma keeps both assignments under the one if.
            if (dx * dx + dz * dz < best) best = dx * dx + dz * dz, bestS = s;
        }
        // At its widest the road reaches 12 from the centre line, so a lamp may stand at most half
        // a unit beyond that.
        EXPECT_LT(std::sqrt(best), 12.5f) << i;
        along.push_back(bestS);
    }
    // Lamps come in the model's triangle order, and gaps mean something only between neighbours
    // along the road.
    std::sort(along.begin(), along.end());
    for (size_t i = 0; i < along.size(); ++i) {
        // The last gap runs over the start line: with a length of 3000, the last lamp at 2970 and
        // the first at 10, it is 40.
        const float gap = i + 1 < along.size() ? along[i + 1] - along[i] : along[0] + road.Length() - along[i];
        EXPECT_GE(gap, 30.0f) << i;
        EXPECT_LE(gap, 50.0f) << i;
    }
}

TEST_P(WorldTrackTest, DrawnModelKeepsItsPiecesSmallAndNamesPicturesThatLoad) {
    Ms3dModel visual;
    ASSERT_TRUE(visual.Load(TrackFile(track, "mapvisual.ms3d").c_str()));
    EXPECT_GT(visual.numTriangles, 10000);
    for (int i = 0; i < visual.numTriangles; ++i) {
        const int* v = visual.triangles[i].vertexIndices;
        for (int k = 0; k < 3; ++k) {
            const float* a = visual.vertices[v[k]].position;
            // The modulo closes the triangle: after edges 0-1 and 1-2 comes 2-0.
            const float* b = visual.vertices[v[(k + 1) % 3]].position;
            const float edge = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                         (a[2] - b[2]) * (a[2] - b[2]));
            ASSERT_LE(edge, 30.0f) << "triangle " << i;
        }
    }
    for (int m = 0; m < visual.numMaterials; ++m) {
        const char* file = visual.materials[m].textureFile;
        // An empty name is ruled out first, so a failure below means the picture itself did not
        // load.
        ASSERT_TRUE(file != nullptr && file[0] != '\0') << m;
        AUX_RGBImageRec* image = LoadBmpImage(file);
        ASSERT_NE(image, nullptr) << file;
        EXPECT_NE(image->data, nullptr) << file;
        FreeBmpImage(image);
    }
}

// Routes the kit's force requests of the test's own cars, as the game's controller does.
TEST_P(WorldTrackTest, KitCarsDroppedOnTheGridSettleUprightOnTheirSprings) {
    const float savedStep = gFrameStep;
    // A global that the cars' physics shares, so the old value is kept and put back on the last
    // line. At 1 the step passed to Advance is PHYSICS_TIME_SCALE itself.
    gFrameStep = 1.0f;
    neSimulator* simulator = neSimulator::CreateSimulator(RaceSimulatorSizeInfo(), nullptr, &SIM_GRAVITY);
    ASSERT_NE(simulator, nullptr);
    for (const SimMaterial& material : SIM_MATERIALS)
        simulator->SetMaterial(material.index, material.friction, material.restitution);
    Car cars[RACE_CAR_COUNT];
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        cars[i].slot = i + 1;  // never the player's slot: no sounds
        neV3 position = grid;
        // One spacing further along z per car; the checks after the run expect the same z again.
        position.z += START_GRID_SPACING * i;
        ASSERT_TRUE(cars[i].CreateBody(simulator, position));
    }
    BuildTerrainMesh(simulator, &collision);
    for (int step = 0; step < 300; ++step) {
        // Renewed before each step with the body's own first axis, so the front wheels keep
        // pointing straight ahead however the body has turned.
        for (Car& car : cars) car.frontWheelHeading = car.body->GetRotationM3()[0];
        simulator->Advance(PHYSICS_TIME_SCALE * gFrameStep, PHYSICS_SUBSTEPS);
    }
    for (int i = 0; i < RACE_CAR_COUNT; ++i) {
        SCOPED_TRACE(i);
        const Car& car = cars[i];
        // The y part of the body's up axis: above 0.999 the car leans less than about 2.6 degrees.
        EXPECT_GT(car.body->GetRotationM3()[1].y, 0.999f);
        for (float lift : car.wheelLift) {
            EXPECT_GT(lift, WHEEL_LIFT_MIN + 0.03f);  // resting on its springs, not on its stops
            EXPECT_LT(lift, WHEEL_LIFT_MAX - 0.03f);
        }
        const neV3 p = car.body->GetPos();
        // The road lies 0.8 below the grid position and a settled centre 0.82 above the road, so a
        // car dropped at y 1 should rest near 1.02.
        EXPECT_NEAR(p.y, grid.y - 0.8f + CAR_RIDE, 0.05f);
        EXPECT_NEAR(p.z, grid.z + START_GRID_SPACING * i, 0.1f);
        // Height alone could match in the middle of a bounce; a low speed shows the car has come
        // to rest.
        EXPECT_LT(car.body->GetVelocity().Length(), 0.5f);
    }
    neSimulator::DestroySimulator(simulator);
    gFrameStep = savedStep;
}

// Range leaves out its end, so the + 1 brings in the last track.
INSTANTIATE_TEST_SUITE_P(Tracks, WorldTrackTest, ::testing::Range(1, WORLD_TRACK_COUNT + 1));

// Compares the designs with each other, so it stands outside the fixture, which holds a single
// track. No model is loaded.
TEST(WorldTracks, EachTrackIsItsOwn) {
    // Different lengths, shapes and widths: no two tracks share all three.
    std::vector<Road> roads(WORLD_TRACK_COUNT);
    for (int i = 0; i < WORLD_TRACK_COUNT; ++i) ASSERT_TRUE(roads[i].Build(TrackDesigns()[i].road));
    for (int i = 0; i < WORLD_TRACK_COUNT; ++i)
        for (int j = i + 1; j < WORLD_TRACK_COUNT; ++j) {
            // Lengths less than 50 apart count as the same; width and number of corners must match
            // exactly.
            const bool sameLength = std::fabs(roads[i].Length() - roads[j].Length()) < 50.0f;
            const bool sameWidth = TrackDesigns()[i].road.width == TrackDesigns()[j].road.width;
            const bool sameCorners = TrackDesigns()[i].road.corners.size() == TrackDesigns()[j].road.corners.size();
            EXPECT_FALSE(sameLength && sameWidth && sameCorners) << i + 1 << " " << j + 1;
        }
}

}  // namespace
