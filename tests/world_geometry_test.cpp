// The world's geometry library: the road laid out from its corners, strips, waypoints, lamps, blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "race/waypoints.h"
#include "tools/world/buildings.h"
#include "tools/world/centre_line.h"
#include "tools/world/mesh_builder.h"
#include "tools/world/road_features.h"
#include "tools/world/road_geometry.h"

namespace {

// Builds small roads whose lengths, bends and distances can be worked out by hand, then checks
// what the geometry library makes of them. A RoadPlan becomes a Road, which is read by distance s
// from its origin; samples of it feed the strips, and frames of it place waypoints, lamps and
// buildings. Meshes are gathered in a MeshBuilder and inspected through its vertices and
// triangles. Many tests share the square below, so changing it shifts the numbers they expect.
constexpr float PI = 3.14159265f;

// A square of side 1000 driven clockwise from its top edge, corners rounded by radius.
RoadPlan Square(float radius) {
    RoadPlan plan;
    plan.corners = {{{0, 0}, radius}, {{1000, 0}, radius}, {{1000, 1000}, radius}, {{0, 1000}, radius}};
    // The origin lies on the top edge, 400 from the first corner. With a radius of 100 the first
    // bend starts at x = 900, which is s = 500.
    plan.origin = {400, 0};
    plan.originHeight = -5.0f;
    plan.width = 20.0f;
    return plan;
}

TEST(WorldRoad, SquareLaysOutAsStraightsAndQuarterArcs) {
    Road road;
    ASSERT_TRUE(road.Build(Square(100))) << road.Problem();
    // Each rounded corner takes 100 off both its edges and puts back a quarter circle: 4000 - 800
    // + 628.32 = 3828.32.
    EXPECT_NEAR(road.Length(), 4000.0f - 8 * 100 + 2 * PI * 100, 0.05f);
    EXPECT_FLOAT_EQ(road.SmallestRadius(), 100.0f);
    const RoadFrame start = road.Frame(0);
    EXPECT_NEAR(start.centre.x, 400, 1e-3f);
    EXPECT_NEAR(start.centre.z, 0, 1e-3f);
    EXPECT_NEAR(start.heading.x, 1, 1e-6f);
    EXPECT_NEAR(start.left.z, -1, 1e-6f);  // facing +x, the driver's left is -z
    // Half-way round the first bend: heading 45 degrees toward +z, turning right.
    const float arcMiddle = 500.0f + 0.25f * PI * 100.0f;
    // The bend turns about (900, 100), so its middle, at s = 578.54, lies at about (970.71,
    // 29.29). Curvature is one over the radius, positive for a right turn.
    const RoadFrame bend = road.Frame(arcMiddle);
    EXPECT_NEAR(bend.heading.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(bend.heading.z, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(bend.curvature, 0.01f, 1e-6f);
    EXPECT_NEAR(bend.centre.x, 900 + 100 * std::sqrt(0.5f), 1e-2f);
    EXPECT_NEAR(bend.centre.z, 100 - 100 * std::sqrt(0.5f), 1e-2f);
    // The loop closes: just before the end the road arrives back at the origin.
    const RoadFrame end = road.Frame(road.Length() - 0.01f);
    EXPECT_NEAR(end.centre.x, 400 - 0.01f, 1e-2f);
    EXPECT_NEAR(end.centre.z, 0, 1e-2f);
    // Frames run on smoothly everywhere.
    for (float s = 0.0f; s < road.Length(); s += 0.5f) {
        // The last step asks for a frame beyond the road's length, so this also needs Frame to
        // wrap round to the start.
        const Vec3 a = road.Frame(s).centre, b = road.Frame(s + 0.5f).centre;
        ASSERT_NEAR(Length(b - a), 0.5f, 2e-3f) << s;
    }
}

TEST(WorldRoad, CounterClockwiseLoopTurnsLeft) {
    RoadPlan plan = Square(100);
    // The same square mirrored in z, so each bend keeps its place along the road and only the sign
    // of its curvature changes.
    plan.corners = {{{0, 0}, 100}, {{1000, 0}, 100}, {{1000, -1000}, 100}, {{0, -1000}, 100}};
    Road road;
    ASSERT_TRUE(road.Build(plan)) << road.Problem();
    EXPECT_NEAR(road.Frame(500.0f + 0.25f * PI * 100.0f).curvature, -0.01f, 1e-6f);
    // s = 657.08 is the end of the first bend, where the road has turned a full quarter to face
    // -z.
    EXPECT_LT(road.Frame(500.0f + 0.5f * PI * 100.0f).heading.z, -0.999f);
}

TEST(WorldRoad, RefusesPlansThatCannotBeDriven) {
    struct Row {
        const char* what;
        RoadPlan plan;
    };
    // Each corner would need 600 of an edge at both of its ends, 1200 in all, where the edge has
    // 1000.
    RoadPlan tight = Square(600);  // arcs longer than the edges
    RoadPlan offEdge = Square(100);
    offEdge.origin = {400, 10};
    RoadPlan inBend = Square(100);
    // The first edge's straight part ends at x = 900, so 950 is a point the rounded road doesn't
    // pass through.
    inBend.origin = {950, 0};
    RoadPlan hillAtStart = Square(100);
    // The hill is centred 30 past the origin, on the stretch that has to stay flat for the start.
    hillAtStart.hills = {{30, 100, 5}};
    RoadPlan startInBend = Square(100);
    // The last bend ends at x = 100, only 30 behind this origin.
    startInBend.origin = {130, 0};  // the start's flat stretch reaches back into the bend
    RoadPlan twoCorners = Square(100);
    twoCorners.corners.resize(2);
    const Row rows[] = {{"arcs too long", tight}, {"origin off the edge", offEdge}, {"origin in a bend", inBend},
                        {"hill on the start", hillAtStart}, {"start in a bend", startInBend},
                        {"two corners", twoCorners}};
    for (const Row& row : rows) {
        Road road;
        EXPECT_FALSE(road.Build(row.plan)) << row.what;
        // A refusal must also give its reason, since the other tests print Problem() when a build
        // fails.
        EXPECT_FALSE(road.Problem().empty()) << row.what;
    }
}

TEST(WorldRoad, HillsRiseSmoothlyAndTheStartStaysFlatAndWide) {
    RoadPlan plan = Square(100);
    plan.hills = {{1500, 200, 8}};
    plan.startWidth = 24.0f;
    Road road;
    ASSERT_TRUE(road.Build(plan)) << road.Problem();
    EXPECT_FLOAT_EQ(road.Height(1500), -5.0f + 8.0f);
    EXPECT_FLOAT_EQ(road.Height(1200), -5.0f);
    EXPECT_FLOAT_EQ(road.Height(0), -5.0f);
    EXPECT_FLOAT_EQ(road.LowestHeight(), -5.0f);
    EXPECT_NEAR(road.HighestHeight(), 3.0f, 1e-3f);
    for (float s = 1290.0f; s < 1710.0f; s += 7.0f) {
        // The slope is measured from heights 0.01 to either side, which holds Grade to the same
        // curve as Height, including where the hill meets the level road.
        const float slope = (road.Height(s + 0.01f) - road.Height(s - 0.01f)) / 0.02f;
        EXPECT_NEAR(road.Grade(s), slope, 2e-3f) << s;
    }
    // The start's width holds from the origin to at least 90 on, is still easing at 150, and has
    // given way to the plan's 20 well before and well after the start.
    EXPECT_FLOAT_EQ(road.Width(0), 24.0f);
    EXPECT_FLOAT_EQ(road.Width(90), 24.0f);
    EXPECT_FLOAT_EQ(road.Width(1000), 20.0f);
    EXPECT_FLOAT_EQ(road.Width(road.Length() - 300), 20.0f);
    EXPECT_GT(road.Width(150), 20.0f);  // easing back
    EXPECT_LT(road.Width(150), 24.0f);
}

TEST(WorldRoad, ProximityMeasuresToOtherStretchesOfTheLine) {
    Road road;
    ASSERT_TRUE(road.Build(Square(100)));
    const RoadProximity proximity(road, 2.0f);
    // The arguments after the point are a place on the road, how much to leave out either side of
    // it, and the furthest distance to report. A negative amount leaves nothing out, so this finds
    // the edge 30 away.
    EXPECT_NEAR(proximity.Distance({500, 30}, 0.0f, -1.0f, 100.0f), 30.0f, 0.01f);
    // The middle of the square is 500 from every edge, so the answer is the limit itself, 100.
    EXPECT_NEAR(proximity.Distance({500, 500}, 0.0f, -1.0f, 100.0f), 100.0f, 0.01f);  // nothing within reach
    // Leaving out 100 either side of s = 100 (x = 500), the nearest part left is 100 along the edge.
    EXPECT_NEAR(proximity.Distance({500, 30}, 100.0f, 100.0f, 2000.0f), std::hypot(100.0f, 30.0f), 0.5f);
}

// Edges of a mesh with how many triangles use each, positions compared exactly.
std::map<std::pair<int, int>, int> EdgeUse(const Ms3dModelData& model) {
    // The key is a pair of vertex indices, smaller first, so an edge that its two triangles run
    // along in opposite directions is counted as one. Triangles count as neighbours only if they
    // use the same vertices.
    std::map<std::pair<int, int>, int> use;
    for (const Ms3dTriangle& t : model.triangles)
        for (int k = 0; k < 3; ++k) {
            int a = t.vertexIndices[k], b = t.vertexIndices[(k + 1) % 3];
            ++use[{std::min(a, b), std::max(a, b)}];
        }
    return use;
}

TEST(WorldMesh, SharesCornersAndWindsTowardTheNormal) {
    MeshBuilder mesh;
    const int group = mesh.AddPlainGroup("g");
    MeshCorner a, b, c, d;
    a.position = {0, 0, 0};
    b.position = {1, 0, 0};
    c.position = {1, 0, 1};
    d.position = {0, 0, 1};
    for (MeshCorner* corner : {&a, &b, &c, &d}) corner->normal = {0, 1, 0};
    // Taken in the order given, a, b, c has its face pointing down, against the normals. The
    // builder has to turn the winding round to agree with them, and to store the two corners on
    // the diagonal once each.
    mesh.Quad(group, a, b, c, d);
    EXPECT_EQ(mesh.VertexCount(), 4u);
    EXPECT_EQ(mesh.TriangleCount(), 2u);
    for (const Ms3dTriangle& t : mesh.Model().triangles) {
        const float* p0 = mesh.Model().vertices[t.vertexIndices[0]].position;
        const float* p1 = mesh.Model().vertices[t.vertexIndices[1]].position;
        const float* p2 = mesh.Model().vertices[t.vertexIndices[2]].position;
        const Vec3 face = Cross(Vec3{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]}, Vec3{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]});
        EXPECT_GT(face.y, 0.0f);  // wound counter-clockwise seen from above
    }
    EXPECT_TRUE(Ms3dModelProblem(mesh.Model()).empty());
}

TEST(WorldMesh, ReportsOverflowBeyondTheFileFormatsCounts) {
    MeshBuilder mesh;
    const int group = mesh.AddPlainGroup("g");
    // No two corners share a position, so every triangle needs three new vertices. 65535 vertices
    // are used up after 21845 triangles, and the 22000 allowed here would need 66000.
    for (int i = 0; i < 22000 && !mesh.Overflowed(); ++i) {
        MeshCorner corners[3];
        for (int k = 0; k < 3; ++k) corners[k].position = {static_cast<float>(i), static_cast<float>(k), 0};
        mesh.Triangle(group, corners[0], corners[1], corners[2]);
    }
    EXPECT_TRUE(mesh.Overflowed());
    EXPECT_LE(mesh.VertexCount(), 65535u);
}

TEST(WorldStrips, StripsCloseTheLoopAndWallsShutWithoutGaps) {
    Road road;
    ASSERT_TRUE(road.Build(Square(100)));
    // Steps may be up to 20 long on the straights and 5 in the bends.
    const RoadSamples samples = SampleRoadAdaptive(road, 20.0f, 5.0f);
    MeshBuilder mesh;
    const int group = mesh.AddPlainGroup("g");
    // A road surface and a closed wall on its left: foot, top, back down to the ground.
    AddStrip(mesh, group, samples, {-1, 0, 0, false}, {1, 0, 0, false}, {}, -10.0f);
    // Each strip starts on the line where the one before it ended, which is what lets them share
    // vertices. The last wall strip ends at the ground height of -10 instead of a height above the
    // road.
    AddStrip(mesh, group, samples, {1, 0, 0, false}, {1, 0, 3, false}, {0, 1, 10, Facing::RIGHT}, -10.0f);
    AddStrip(mesh, group, samples, {1, 0, 3, false}, {1, 1, 3, false}, {0, 1, 10, Facing::UP}, -10.0f);
    AddStrip(mesh, group, samples, {1, 1, 3, false}, {1, 1, 0, true}, {0, 1, 10, Facing::LEFT}, -10.0f);
    const int count = samples.Count();
    // Four strips, each with two triangles for every step round the loop.
    EXPECT_EQ(mesh.TriangleCount(), static_cast<size_t>(8 * count));
    // Five lines run round the loop: the road's two edges, the wall's two top edges and its foot.
    // Strips meeting at a line share its vertices although their facings differ, because the
    // format keeps normals and texture coordinates with the triangles.
    EXPECT_EQ(mesh.VertexCount(), static_cast<size_t>(5 * count));  // the seam shares its corners
    // Every edge is shared by two triangles except the road's right edge and the wall's foot on the ground.
    int open = 0;
    for (const auto& edge : EdgeUse(mesh.Model())) {
        ASSERT_LE(edge.second, 2);
        if (edge.second == 1) ++open;
    }
    // Two lines are open, the road's right edge and the wall's foot, with one edge for every step.
    EXPECT_EQ(open, 2 * count);
    // No step from one sample to the next is longer than asked for.
    for (int k = 0; k < count; ++k) {
        // There is one frame more than the count, closing the loop, so the step across the seam is
        // measured too.
        const float step = samples.frames[static_cast<size_t>(k) + 1].s - samples.frames[static_cast<size_t>(k)].s;
        ASSERT_LE(step, 20.0f + 1e-3f);
        if (samples.frames[static_cast<size_t>(k)].curvature != 0.0f) {
            ASSERT_LE(step, 5.0f + 1e-3f);
        }
    }
}

TEST(WorldStrips, TextureRunsOnAcrossTheSeamAWholeNumberOfTimes) {
    Road road;
    ASSERT_TRUE(road.Build(Square(100)));
    const RoadSamples samples = SampleRoad(road, 400);
    MeshBuilder mesh;
    AddStrip(mesh, mesh.AddPlainGroup("g"), samples, {-1, 0, 0, false}, {1, 0, 0, false}, {0, 1, 24.0f, Facing::UP}, 0.0f);
    float highest = 0.0f;
    // The file holds t upside down, so 1 - t gives back the distance along the road in pictures.
    for (const Ms3dTriangle& t : mesh.Model().triangles)
        for (float fileT : t.t) highest = std::max(highest, 1.0f - fileT);
    // 3828.32 / 24 is about 159.5, so the picture is fitted 160 times, each a little shorter than
    // 24. A fraction left over would show as a break at the seam.
    EXPECT_NEAR(highest, std::round(road.Length() / 24.0f), 1e-3f);
}

TEST(WorldFeatures, WaypointsSpreadEvenlyFromTheFirstAndFitTheTable) {
    Road road;
    ASSERT_TRUE(road.Build(Square(100)));
    const std::vector<WaypointRecord> ring = PlaceWaypoints(road, 10.0f, 38.0f, 2.2f, MAX_WAYPOINTS);
    // 3828.32 / 38 is about 100.7. Rounding up to 101 points brings the spacing down to about
    // 37.9, where rounding down would exceed the 38 asked for.
    ASSERT_EQ(ring.size(), static_cast<size_t>(std::ceil(road.Length() / 38.0f)));
    EXPECT_EQ(ring[0].x, 410);
    EXPECT_EQ(ring[0].z, 0);
    EXPECT_EQ(ring[0].y, -3);  // -5 + 2.2, rounded
    for (size_t i = 0; i < ring.size(); ++i) {
        const WaypointRecord& a = ring[i];
        // The remainder brings the last point back to the first, so the closing gap is held to the
        // same limits.
        const WaypointRecord& b = ring[(i + 1) % ring.size()];
        const float gap = std::hypot(static_cast<float>(b.x - a.x), static_cast<float>(b.z - a.z));
        // Waypoints have whole-number coordinates. Rounding can shift each end by half a unit on
        // both axes, which adds up to 1.42 to a gap.
        EXPECT_LE(gap, 38.0f + 1.5f) << i;
        EXPECT_GE(gap, 30.0f) << i;
    }
    // A long road gets the table's fill, spaced a little wider.
    const std::vector<WaypointRecord> capped = PlaceWaypoints(road, 10.0f, 20.0f, 2.2f, 150);
    // A spacing of 20 would take 192 points, so the limit of 150 decides and the gaps grow to
    // about 25.5.
    EXPECT_EQ(capped.size(), 150u);
    EXPECT_TRUE(WaypointsProblem(capped).empty());
}

TEST(WorldFeatures, LampsAlternateSidesAtHeadHeightOverTheRoad) {
    Road road;
    ASSERT_TRUE(road.Build(Square(100)));
    LampLayout layout;
    const std::vector<LampPlace> lamps = PlaceLamps(road, layout);
    // An even count keeps the sides alternating across the seam, from the last lamp to the first.
    ASSERT_EQ(lamps.size() % 2, 0u);
    MeshBuilder mesh;
    const int group = mesh.AddPlainGroup("lamps");
    for (size_t i = 0; i < lamps.size(); ++i) {
        const LampPlace& lamp = lamps[i];
        EXPECT_EQ(lamp.side, i % 2 == 0 ? 1 : -1);
        const RoadFrame frame = road.Frame(lamp.s);
        EXPECT_NEAR(lamp.head.y - frame.centre.y, layout.headHeight, 1e-4f);
        // Seen from above, the offset along the frame's left is positive on the left, so side 1 is
        // the left of the road.
        const float lateral = Dot(Plan(lamp.head) - Plan(frame.centre), frame.left);
        // The width is the one at this lamp, since the road is wider near the start.
        EXPECT_NEAR(lateral, lamp.side * (frame.width * 0.5f - layout.headInset), 1e-3f);
        // Triangles are added in the order of the lamps, so triangle i can be compared with lamp i
        // below.
        AddLampTriangle(mesh, group, road, lamp);
    }
    // Each light is one small triangle centred on its head.
    ASSERT_EQ(mesh.TriangleCount(), lamps.size());
    for (size_t i = 0; i < lamps.size(); ++i) {
        Vec3 centre;
        for (uint16_t v : mesh.Model().triangles[i].vertexIndices) {
            const float* p = mesh.Model().vertices[v].position;
            centre = centre + Vec3{p[0], p[1], p[2]} * (1.0f / 3.0f);
        }
        EXPECT_LT(Length(centre - lamps[i].head), 1e-3f);
    }
}

TEST(WorldBuildings, BlocksKeepClearOfEveryStretchOfRoad) {
    // A narrow hairpin: the two straights run 40 apart, too close for blocks between them.
    RoadPlan plan;
    // The two corners at each end use up the whole 40 between the straights, making a half circle
    // of radius 20. Keeping 16.5 from both straights leaves a strip only 7 wide between them.
    plan.corners = {{{0, 0}, 20}, {{1200, 0}, 20}, {{1200, 40}, 20}, {{0, 40}, 20}};
    plan.origin = {500, 0};
    plan.width = 20;
    plan.startWidth = 20;
    Road road;
    ASSERT_TRUE(road.Build(plan)) << road.Problem();
    const RoadProximity proximity(road, 2.0f);
    BuildingRowStyle style;
    style.frontOffset = 6.5f;
    style.clearance = 16.5f;
    // With no gaps left by chance, a block is missing only where the road rules it out.
    style.gapChance = 0.0f;
    style.groundY = -1.0f;
    MeshBuilder mesh;
    style.roofGroup = mesh.AddPlainGroup("roof");
    for (int& g : style.facadeGroups) g = mesh.AddPlainGroup("facade");
    AddBuildingRow(mesh, road, proximity, 1, style, 7);   // outside the loop
    AddBuildingRow(mesh, road, proximity, -1, style, 8);  // inside it
    // Without this an empty mesh would pass the loop below.
    ASSERT_GT(mesh.TriangleCount(), 100u);
    for (const Ms3dVertex& v : mesh.Model().vertices) {
        const Vec2 p = {v.position[0], v.position[2]};
        // Nothing is left out of the search, so a block is held clear of the far straight as well
        // as the one it stands beside.
        ASSERT_GE(proximity.Distance(p, 0.0f, -1.0f, 100.0f), style.clearance - 0.05f) << p.x << " " << p.z;
        ASSERT_FALSE(p.z > 5.0f && p.z < 35.0f && p.x > 50.0f && p.x < 1150.0f) << "a block between the straights";
    }
}

TEST(WorldBuildings, RoofsStandTheirHeightAboveTheRoadBesideThem) {
    RoadPlan plan = Square(100);
    // The second edge's straight runs from s = 657 to s = 1457. The top of the hill at s = 1000
    // stands at 25, 30 above the level road.
    plan.hills = {{1000, 400, 30}};  // a high hill on the second edge, level road after it
    Road road;
    ASSERT_TRUE(road.Build(plan)) << road.Problem();
    const RoadProximity proximity(road, 2.0f);
    BuildingRowStyle style;
    style.heightLow = 10.0f;
    style.heightHigh = 20.0f;
    style.groundY = -8.0f;
    MeshBuilder mesh;
    style.roofGroup = mesh.AddPlainGroup("roof");
    for (int& g : style.facadeGroups) g = mesh.AddPlainGroup("facade");
    AddBuildingRow(mesh, road, proximity, 1, style, 5);
    std::vector<RoadFrame> frames;
    for (float s = 0.0f; s < road.Length(); s += 2.0f) frames.push_back(road.Frame(s));
    const Ms3dModelData& model = mesh.Model();
    int roofs = 0;
    // Only the roof group is read, as facade corners reach down to the ground and would fail the
    // height limits.
    for (uint16_t index : model.groups[static_cast<size_t>(style.roofGroup)].triangleIndices)
        for (uint16_t v : model.triangles[index].vertexIndices) {
            const float* p = model.vertices[v].position;
            float best = 1e9f;
            const RoadFrame* beside = nullptr;
            for (const RoadFrame& f : frames) {
                // The road beside a corner is the nearest frame seen from above; squared distances
                // are enough to find it.
                const float d = (f.centre.x - p[0]) * (f.centre.x - p[0]) + (f.centre.z - p[2]) * (f.centre.z - p[2]);
                if (d < best) best = d, beside = &f;
            }
            // A block takes the highest road along its own front, so on a slope its roof stands
            // higher over the road's lower end.
            const float rise = std::fabs(beside->grade) * style.lengthMax;
            ASSERT_LE(p[1] - beside->centre.y, style.heightHigh + 0.5f + rise) << p[0] << " " << p[2];
            ASSERT_GE(p[1] - beside->centre.y, style.heightLow - 0.5f - rise) << p[0] << " " << p[2];
            ++roofs;
        }
    // The count is of triangle corners, so this asks for at least 34 roof triangles.
    EXPECT_GT(roofs, 100);
}

TEST(WorldBuildings, NoEdgeLongerThanFarCullingAllows) {
    Road road;
    ASSERT_TRUE(road.Build(Square(100)));
    const RoadProximity proximity(road, 2.0f);
    BuildingRowStyle style;
    // Walls 60 to 90 high and fronts up to 40 long both exceed the limit of 30, so the blocks pass
    // only if their faces are divided.
    style.heightLow = 60.0f;
    style.heightHigh = 90.0f;
    style.lengthMax = 40.0f;
    style.groundY = -12.0f;
    MeshBuilder mesh;
    style.roofGroup = mesh.AddPlainGroup("roof");
    for (int& g : style.facadeGroups) g = mesh.AddPlainGroup("facade");
    AddBuildingRow(mesh, road, proximity, 1, style, 3);
    AddBuildingRow(mesh, road, proximity, -1, style, 4);
    ASSERT_GT(mesh.TriangleCount(), 100u);
    for (const Ms3dTriangle& t : mesh.Model().triangles)
        for (int k = 0; k < 3; ++k) {
            // All three sides are measured, so the diagonal of a panel has to fit the limit as
            // well as its height and width.
            const float* a = mesh.Model().vertices[t.vertexIndices[k]].position;
            const float* b = mesh.Model().vertices[t.vertexIndices[(k + 1) % 3]].position;
            ASSERT_LE(Length(Vec3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}), 30.0f);
        }
}

}  // namespace
