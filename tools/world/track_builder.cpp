// Lays out a track's road, walls, pavements, blocks, lamps, ground and waypoints.
#include "tools/world/track_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "race/waypoints.h"
#include "tools/world/buildings.h"
#include "tools/world/road_features.h"
#include "tools/world/road_geometry.h"

namespace {

constexpr float WORLD_BOUND = 1990.0f;      // everything stays inside |x|, |z| of this
constexpr float COLLISION_GROUND_CELL = 100.0f;
constexpr float COLLISION_GROUND_MARGIN = 300.0f;
constexpr float VISUAL_GROUND_CELL = 20.0f;  // its diagonal stays under 30
constexpr float VISUAL_GROUND_REACH = 150.0f;  // drawn ground this far from the centre line
constexpr float ROAD_TEXTURE_LENGTH = 24.0f;
constexpr float KERB_TEXTURE_LENGTH = 6.0f;
constexpr float WALL_TEXTURE_LENGTH = 12.0f;
constexpr float PAVEMENT_TEXTURE_LENGTH = 5.0f;
constexpr float GROUND_TEXTURE_SIZE = 20.0f;
constexpr float START_LINE_S = TRACK_FIRST_WAYPOINT - 1.5f;  // the line painted where laps are counted
constexpr float START_LINE_LENGTH = 3.0f;
constexpr float GRID_SLOT_OFFSETS[4] = {6.75f, 2.25f, -2.25f, -6.75f};  // lateral place of the slots, left first
// Keeps painted patches from lying in the same plane as the asphalt, where the two would flicker
// through each other.
constexpr float DECAL_LIFT = 0.05f;

// Starts inside out, so the first point added sets all four limits. With no points the minimums
// stay above the maximums.
struct Bounds {
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    void Add(Vec2 p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
};

// Ends in a slash, so callers append a bare file name.
std::string Folder(int number) { return "base/maps/" + std::to_string(number) + "/"; }

// Level ground in square cells over a rectangle, facing up; with a road, only the cells whose
// centre lies within reach of its centre line.
void AddGroundCells(MeshBuilder& mesh, int group, float x0, float x1, float z0, float z1, float cell, float y,
                    float textureSize, const Road* keepNear, float reach) {
    const int nx = std::max(1, static_cast<int>(std::ceil((x1 - x0) / cell)));
    const int nz = std::max(1, static_cast<int>(std::ceil((z1 - z0) / cell)));
    // One flag per cell, stored row by row as j * nx + i. Without a road they all start true and
    // the search below is skipped.
    std::vector<bool> wanted(static_cast<size_t>(nx) * nz, keepNear == nullptr);
    if (keepNear) {
        // Limits the search to a square of cells around each sample. A reach of 150 with cells of
        // 20 gives 8 + 1 = 9 cells to each side; the extra one allows for the sample lying
        // anywhere within its own cell.
        const int span = static_cast<int>(std::ceil(reach / cell)) + 1;
        // Half-cell steps make the circles around neighbouring samples overlap almost entirely, so
        // the kept cells form one unbroken band along the road.
        for (float s = 0.0f; s < keepNear->Length(); s += 0.5f * cell) {
            const Vec2 p = Plan(keepNear->Frame(s).centre);
            const int ci = static_cast<int>(std::floor((p.x - x0) / cell));
            const int cj = static_cast<int>(std::floor((p.z - z0) / cell));
            // The sample's square can stick out of the grid, so both ranges are clamped before
            // they index the flags.
            for (int j = std::max(0, cj - span); j <= std::min(nz - 1, cj + span); ++j)
                for (int i = std::max(0, ci - span); i <= std::min(nx - 1, ci + span); ++i) {
                    const Vec2 middle = {x0 + cell * (i + 0.5f), z0 + cell * (j + 0.5f)};
                    if (Length(middle - p) <= reach) wanted[static_cast<size_t>(j) * nx + i] = true;
                }
        }
    }
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            if (!wanted[static_cast<size_t>(j) * nx + i]) continue;
            // The cell count is rounded up, so the last column and row are cut back to the
            // rectangle: from 0 to 250 in cells of 100, the third cell spans 200 to 250.
            const float ax = x0 + cell * i, bx = std::min(x1, ax + cell);
            const float az = z0 + cell * j, bz = std::min(z1, az + cell);
            MeshCorner c[4];
            const float xs[4] = {ax, bx, bx, ax}, zs[4] = {az, az, bz, bz};
            for (int k = 0; k < 4; ++k) {
                c[k].position = {xs[k], y, zs[k]};
                c[k].normal = up;
                // Texture coordinates come from the world position, not the cell, so the picture
                // runs on across cell borders and past skipped cells.
                c[k].s = xs[k] / textureSize;
                c[k].t = zs[k] / textureSize;
            }
            mesh.Quad(group, c[0], c[1], c[2], c[3]);
        }
}

// A wall on one side (+1 left, -1 right): the face toward the road, the top, and the back down to
// backBottom, so that the three faces close over the whole loop.
void AddWall(MeshBuilder& mesh, int group, const RoadSamples& samples, int side, CrossPoint backBottom,
             float groundY, bool textured) {
    // Used for both halfWidths and offset, which mirrors the wall. On a road 22 wide the left wall
    // stands from 11 to 12.2, the right one from -11 to -12.2.
    const float sign = static_cast<float>(side);
    const CrossPoint foot{sign, 0.0f, 0.0f, false};
    const CrossPoint top{sign, 0.0f, TRACK_WALL_HEIGHT, false};
    const CrossPoint back{sign, sign * TRACK_WALL_THICKNESS, TRACK_WALL_HEIGHT, false};
    const Facing towardRoad = side > 0 ? Facing::RIGHT : Facing::LEFT;
    const Facing awayFromRoad = side > 0 ? Facing::LEFT : Facing::RIGHT;
    // With a texture, the picture is shared out across the wall: three quarters for the face, the
    // next tenth for the top and the rest for the back. Neighbouring faces meet at the same s, so
    // the picture wraps over the edges.
    StripStyle face{0.0f, textured ? 0.75f : 0.0f, WALL_TEXTURE_LENGTH, towardRoad};
    StripStyle cap{0.75f, textured ? 0.85f : 0.0f, WALL_TEXTURE_LENGTH, Facing::UP};
    StripStyle rear{0.85f, textured ? 1.0f : 0.0f, WALL_TEXTURE_LENGTH, awayFromRoad};
    AddStrip(mesh, group, samples, foot, top, face, groundY);
    AddStrip(mesh, group, samples, top, back, cap, groundY);
    AddStrip(mesh, group, samples, back, backBottom, rear, groundY);
}

// Four road strips and three for each of the two walls make ten strips of 1300 quads, or 26000
// triangles before the ground is added. Raising the sample count moves the model toward the vertex
// and triangle limit that BuildTrack checks.
void BuildCollision(const Road& road, float groundY, const Bounds& bounds, MeshBuilder& mesh) {
    const RoadSamples samples = SampleRoad(road, TRACK_COLLISION_SAMPLES);
    const int roadGroup = mesh.AddPlainGroup("road");
    const int wallGroup = mesh.AddPlainGroup("walls");
    const int groundGroup = mesh.AddPlainGroup("ground");
    // Four cells across, so that every wheel probe lands on a triangle no wider than a lane.
    const float across[5] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 4; ++i)
        AddStrip(mesh, roadGroup, samples, {across[i], 0, 0, false}, {across[i + 1], 0, 0, false},
                 {0, 0, ROAD_TEXTURE_LENGTH, Facing::UP}, groundY);
    for (int side : {1, -1}) {
        const float sign = static_cast<float>(side);
        // The back goes down to the ground level, not to the pavement, because this model has no
        // pavement to close the gap.
        AddWall(mesh, wallGroup, samples, side, {sign, sign * TRACK_WALL_THICKNESS, 0.0f, true}, groundY, false);
    }
    // The bounds cover only the centre line, so the margin makes room for the street around it,
    // and the clamp keeps the ground inside the world: a maxX of 1800 would give 2100 and is cut
    // to 1990.
    const float x0 = std::max(-WORLD_BOUND, bounds.minX - COLLISION_GROUND_MARGIN);
    const float x1 = std::min(WORLD_BOUND, bounds.maxX + COLLISION_GROUND_MARGIN);
    const float z0 = std::max(-WORLD_BOUND, bounds.minZ - COLLISION_GROUND_MARGIN);
    const float z1 = std::min(WORLD_BOUND, bounds.maxZ + COLLISION_GROUND_MARGIN);
    // No road is passed, so the whole rectangle is filled, also where the road runs above it.
    AddGroundCells(mesh, groundGroup, x0, x1, z0, z1, COLLISION_GROUND_CELL, groundY, COLLISION_GROUND_CELL, nullptr, 0.0f);
}

void BuildVisual(const TrackDesign& design, const Road& road, float groundY, const Bounds& bounds,
                 const std::vector<LampPlace>& lamps, MeshBuilder& mesh) {
    // Groups are made before any geometry because each strip, patch and building is added under a
    // group's index.
    const TrackTextureFiles files = TrackTextures(design.number);
    const int asphalt = mesh.AddGroup("road", MakeMaterial("road", files.road));
    const int kerb = mesh.AddGroup("kerb", MakeMaterial("kerb", files.kerb));
    const int wall = mesh.AddGroup("wall", MakeMaterial("wall", files.wall));
    const int pavement = mesh.AddGroup("pavement", MakeMaterial("pavement", files.pavement));
    const int ground = mesh.AddGroup("ground", MakeMaterial("ground", files.ground));
    const int roof = mesh.AddGroup("roof", MakeMaterial("roof", files.roof));
    int facades[4];
    for (int i = 0; i < 4; ++i) {
        const std::string name = "facade" + std::to_string(i);
        facades[i] = mesh.AddGroup(name, MakeMaterial(name, files.facades[i]));
    }
    const int post = mesh.AddGroup("lamp posts", MakeMaterial("post", files.post));
    // Index 0 is the left side and 1 the right. BuildLamps uses the same rule, so a drawn head and
    // its light belong to the same side's lamp colour.
    const int heads[2] = {mesh.AddGroup("lamp heads 0", MakeMaterial("lamp0", files.lampHeads[0])),
                          mesh.AddGroup("lamp heads 1", MakeMaterial("lamp1", files.lampHeads[1]))};
    const int start = mesh.AddGroup("start", MakeMaterial("start", files.startLine));

    // All the strips below share these samples. Strips cut at different arc lengths would not meet
    // along their common edges in bends and would show cracks.
    const RoadSamples samples = SampleRoadAdaptive(road, TRACK_VISUAL_STRAIGHT_STEP, TRACK_VISUAL_CURVE_STEP);
    const float kerbAt = TRACK_KERB_WIDTH;
    // Runs from the right kerb's inner edge to the left one's: on a road 22 wide, from -9.8 to
    // 9.8. The kerb strips fill the remaining 1.2 on each side.
    AddStrip(mesh, asphalt, samples, {-1, kerbAt, 0, false}, {1, -kerbAt, 0, false},
             {0.0f, 1.0f, ROAD_TEXTURE_LENGTH, Facing::UP}, groundY);
    for (int side : {1, -1}) {
        const float sign = static_cast<float>(side);
        AddStrip(mesh, kerb, samples, {sign, -sign * kerbAt, 0, false}, {sign, 0, 0, false},
                 {0.0f, 1.0f, KERB_TEXTURE_LENGTH, Facing::UP}, groundY);
        // The wall's back ends at pavement height, at the same cross point as walkIn, so wall and
        // pavement join without a gap.
        AddWall(mesh, wall, samples, side, {sign, sign * TRACK_WALL_THICKNESS, TRACK_PAVEMENT_RISE, false}, groundY, true);
        const CrossPoint walkIn{sign, sign * TRACK_WALL_THICKNESS, TRACK_PAVEMENT_RISE, false};
        const CrossPoint walkOut{sign, sign * (TRACK_WALL_THICKNESS + TRACK_PAVEMENT_WIDTH), TRACK_PAVEMENT_RISE, false};
        // The outer edge drops to the ground level, so the raised pavement does not hang open over
        // the ground where the road climbs.
        const CrossPoint walkFoot{sign, sign * (TRACK_WALL_THICKNESS + TRACK_PAVEMENT_WIDTH), 0.0f, true};
        AddStrip(mesh, pavement, samples, walkIn, walkOut, {0.0f, 0.9f, PAVEMENT_TEXTURE_LENGTH, Facing::UP}, groundY);
        AddStrip(mesh, pavement, samples, walkOut, walkFoot,
                 {0.9f, 1.0f, PAVEMENT_TEXTURE_LENGTH, side > 0 ? Facing::LEFT : Facing::RIGHT}, groundY);
    }

    // The start line across the asphalt, and a bar ahead of each grid slot.
    const float half = 0.5f * road.Width(START_LINE_S) - kerbAt;
    AddRoadPatch(mesh, start, road, START_LINE_S, START_LINE_S + START_LINE_LENGTH, -half, half, DECAL_LIFT,
                 0.0f, 0.5f, 1.0f, 1.0f);
    for (float lateral : GRID_SLOT_OFFSETS) {
        // The bar is 3.2 wide, centred on the slot: for the slot at 6.75 it spans 5.15 to 8.35.
        AddRoadPatch(mesh, start, road, 3.4f, 3.8f, lateral - 1.6f, lateral + 1.6f, DECAL_LIFT, 0.0f, 0.0f, 1.0f, 0.25f);
        for (float edge : {-1.6f, 1.4f})
            AddRoadPatch(mesh, start, road, 1.0f, 3.4f, lateral + edge, lateral + edge + 0.2f, DECAL_LIFT, 0.0f, 0.0f,
                         1.0f, 0.25f);
    }

    for (const LampPlace& lamp : lamps) AddLampPost(mesh, post, heads[lamp.side > 0 ? 0 : 1], road, lamp);

    const RoadProximity proximity(road, 2.0f);
    BuildingRowStyle style;
    // Comes to 6.5, which is 0.3 beyond the pavement's outer edge, so fronts do not share a plane
    // with its side.
    style.frontOffset = TRACK_WALL_THICKNESS + TRACK_PAVEMENT_WIDTH + 0.3f;
    style.heightLow = design.buildingLow;
    style.heightHigh = design.buildingHigh;
    style.gapChance = design.buildingGap;
    style.clearance = 0.5f * design.road.startWidth + style.frontOffset;
    // Ten units inside the limit the ground is cut to, so the rows get a tighter bound than the
    // ground.
    style.bound = WORLD_BOUND - 10.0f;
    style.groundY = groundY;
    for (int i = 0; i < 4; ++i) style.facadeGroups[i] = facades[i];
    style.roofGroup = roof;
    // Each side gets its own seed, so the rows differ, yet a design repeats its seeds on every
    // build. Track 1 has seed 7936, giving 246017 on the left and 246018 on the right.
    AddBuildingRow(mesh, road, proximity, 1, style, design.seed * 31u + 1u);
    AddBuildingRow(mesh, road, proximity, -1, style, design.seed * 31u + 2u);

    // The margin equals the reach used for choosing cells, so the rectangle holds the whole band
    // unless the world's limit cuts it.
    const float x0 = std::max(-WORLD_BOUND, bounds.minX - VISUAL_GROUND_REACH);
    const float x1 = std::min(WORLD_BOUND, bounds.maxX + VISUAL_GROUND_REACH);
    const float z0 = std::max(-WORLD_BOUND, bounds.minZ - VISUAL_GROUND_REACH);
    const float z1 = std::min(WORLD_BOUND, bounds.maxZ + VISUAL_GROUND_REACH);
    AddGroundCells(mesh, ground, x0, x1, z0, z1, VISUAL_GROUND_CELL, groundY, GROUND_TEXTURE_SIZE, &road,
                   VISUAL_GROUND_REACH);
}

// A lamp's colour is carried by its material's emissive part, so each side needs a group of its
// own. The left lamps take lampColours[0] and the right ones lampColours[1].
void BuildLamps(const TrackDesign& design, const Road& road, const std::vector<LampPlace>& lamps, MeshBuilder& mesh) {
    int groups[2];
    for (int i = 0; i < 2; ++i) {
        Ms3dMaterial material = MakeMaterial("lamp" + std::to_string(i), "");
        material.emissive[0] = design.lampColours[i].r;
        material.emissive[1] = design.lampColours[i].g;
        material.emissive[2] = design.lampColours[i].b;
        groups[i] = mesh.AddGroup("lamps" + std::to_string(i), material);
    }
    for (const LampPlace& lamp : lamps) AddLampTriangle(mesh, groups[lamp.side > 0 ? 0 : 1], road, lamp);
}

}  // namespace

// Track 3's road picture is base/maps/3/road.bmp. BuildVisual puts these names into the materials,
// so whatever writes the pictures must use the same ones.
TrackTextureFiles TrackTextures(int number) {
    const std::string folder = Folder(number);
    TrackTextureFiles files;
    files.road = folder + "road.bmp";
    files.kerb = folder + "kerb.bmp";
    files.wall = folder + "wall.bmp";
    files.pavement = folder + "pavement.bmp";
    files.ground = folder + "ground.bmp";
    files.roof = folder + "roof.bmp";
    for (int i = 0; i < 4; ++i) files.facades[i] = folder + "facade" + std::to_string(i) + ".bmp";
    files.post = folder + "post.bmp";
    files.lampHeads[0] = folder + "lamp0.bmp";
    files.lampHeads[1] = folder + "lamp1.bmp";
    files.startLine = folder + "start.bmp";
    return files;
}

// Geometry is added to the builders passed in, so models should be freshly made. The road is laid
// out first because every later step reads it; when that fails, only the problem text has been
// set.
bool BuildTrack(const TrackDesign& design, TrackModels* models) {
    Road road;
    if (!road.Build(design.road)) {
        models->problem = road.Problem();
        return false;
    }
    models->length = road.Length();
    // One level for the whole track, taken from the lowest point, so the ground stays under the
    // road at every hill and dip.
    const float groundY = road.LowestHeight() - TRACK_GROUND_DROP;
    Bounds bounds;
    // Samples 10 apart can miss the true extreme by a few units at most, which the ground margins
    // of 150 and 300 easily absorb.
    for (float s = 0.0f; s < road.Length(); s += 10.0f) bounds.Add(Plan(road.Frame(s).centre));

    // The first lamp's arc length keeps its default of 20.
    LampLayout layout;
    layout.spacing = TRACK_LAMP_SPACING;
    layout.headHeight = TRACK_LAMP_HEIGHT;
    // Makes 2.0, which puts the post 0.8 behind the wall's back, on the pavement.
    layout.postOffset = TRACK_WALL_THICKNESS + 0.8f;
    layout.headInset = TRACK_LAMP_INSET;
    layout.footRise = TRACK_PAVEMENT_RISE;
    // Placed once and given to both the drawn and the light model, so each glowing head matches
    // its light.
    const std::vector<LampPlace> lamps = PlaceLamps(road, layout);

    BuildCollision(road, groundY, bounds, models->collision);
    BuildVisual(design, road, groundY, bounds, lamps, models->visual);
    BuildLamps(design, road, lamps, models->lamps);
    // The first waypoint's arc length also fixes START_LINE_S, so the painted line moves along
    // with it.
    models->waypoints = PlaceWaypoints(road, TRACK_FIRST_WAYPOINT, TRACK_WAYPOINT_SPACING, TRACK_WAYPOINT_RISE, MAX_WAYPOINTS);
    // Overflow is known only once the geometry is in. The models and waypoints are already filled
    // at this point, so a caller must go by the return value before writing them out.
    for (const MeshBuilder* mesh : {&models->collision, &models->visual, &models->lamps}) {
        if (mesh->Overflowed()) {
            models->problem = "a model holds more than 65535 vertices or triangles";
            return false;
        }
    }
    return true;
}
