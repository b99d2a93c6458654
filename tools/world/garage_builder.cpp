// A workshop: tiled floor, panelled walls, a turntable under the car, benches, a tool chest and tyres.
#include "tools/world/garage_builder.h"

#include <algorithm>
#include <cmath>

#include "tools/world/road_geometry.h"

namespace {

constexpr float ROOM_X = 16.0f;                     // walls at x = +-16
constexpr float ROOM_BACK = -22.0f, ROOM_FRONT = 18.0f;  // and at these z
constexpr float ROOM_TOP = GARAGE_FLOOR_Y + 9.0f;
constexpr float TURNTABLE_RADIUS = 4.4f;

// Two lamps over the car, two close to the back wall so that their light runs down it and the sign.
// The car's lamps are dim: the bonnet right under them must stay below the brightness at which the
// menus' glow passes add it a second time, or its paint turns to a flat white.
const GarageLamp LAMPS[GARAGE_LAMP_COUNT] = {
    {{-2.6f, 6.0f, -0.5f}, {0.41f, 0.38f, 0.32f}},
    {{2.6f, 6.0f, -0.5f}, {0.41f, 0.38f, 0.32f}},
    {{-4.0f, 7.0f, -20.3f}, {0.6f, 0.68f, 0.8f}},
    {{4.0f, 7.0f, -20.3f}, {0.6f, 0.68f, 0.8f}},
};

// Parts of the furniture picture.
struct Region {
    float u0, v0, u1, v1;
};
constexpr Region WOOD = {0.0f, 0.5f, 0.5f, 1.0f};
constexpr Region METAL = {0.5f, 0.5f, 1.0f, 1.0f};
constexpr Region RED = {0.0f, 0.0f, 0.5f, 0.5f};
constexpr Region RUBBER = {0.5f, 0.0f, 1.0f, 0.5f};

MeshCorner Corner(Vec3 p, Vec3 n, float s, float t) {
    MeshCorner c;
    c.position = p;
    c.normal = n;
    c.s = s;
    c.t = t;
    return c;
}

// A flat rectangle from origin along two edges, cut into cells no larger than cell, textured
// one repeat per tile units.
void Panel(MeshBuilder& mesh, int group, Vec3 origin, Vec3 edgeA, Vec3 edgeB, Vec3 normal, float cell, float tile) {
    const float lengthA = Length(edgeA), lengthB = Length(edgeB);
    const int na = std::max(1, static_cast<int>(std::ceil(lengthA / cell)));
    const int nb = std::max(1, static_cast<int>(std::ceil(lengthB / cell)));
    for (int j = 0; j < nb; ++j)
        for (int i = 0; i < na; ++i) {
            const float a0 = static_cast<float>(i) / na, a1 = static_cast<float>(i + 1) / na;
            const float b0 = static_cast<float>(j) / nb, b1 = static_cast<float>(j + 1) / nb;
            auto at = [&](float a, float b) {
                return Corner(origin + edgeA * a + edgeB * b, normal, a * lengthA / tile, b * lengthB / tile);
            };
            mesh.Quad(group, at(a0, b0), at(a1, b0), at(a1, b1), at(a0, b1));
        }
}

void Box(MeshBuilder& mesh, int group, Vec3 centre, Vec3 half, const Region& r) {
    AddBox(mesh, group, centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half, r.u0, r.v0, r.u1, r.v1);
}

// A stack of tyres standing on the floor.
void TyreStack(MeshBuilder& mesh, int group, float x, float z, int count) {
    constexpr int SEGMENTS = 12;
    const float radius = 0.5f, height = 0.42f;
    for (int t = 0; t < count; ++t) {
        const float y0 = GARAGE_FLOOR_Y + t * height, y1 = y0 + height - 0.02f;
        for (int i = 0; i < SEGMENTS; ++i) {
            const float a0 = 2.0f * WORLD_PI * i / SEGMENTS, a1 = 2.0f * WORLD_PI * (i + 1) / SEGMENTS;
            const Vec3 n0 = {std::cos(a0), 0, std::sin(a0)}, n1 = {std::cos(a1), 0, std::sin(a1)};
            const Vec3 p0 = {x + radius * n0.x, 0, z + radius * n0.z}, p1 = {x + radius * n1.x, 0, z + radius * n1.z};
            const float s0 = RUBBER.u0 + (RUBBER.u1 - RUBBER.u0) * i / SEGMENTS;
            const float s1 = RUBBER.u0 + (RUBBER.u1 - RUBBER.u0) * (i + 1) / SEGMENTS;
            mesh.Quad(group, Corner({p0.x, y0, p0.z}, n0, s0, RUBBER.v0), Corner({p1.x, y0, p1.z}, n1, s1, RUBBER.v0),
                      Corner({p1.x, y1, p1.z}, n1, s1, RUBBER.v1), Corner({p0.x, y1, p0.z}, n0, s0, RUBBER.v1));
            const Vec3 up = {0, 1, 0};
            const float mid = 0.5f * (RUBBER.v0 + RUBBER.v1);
            mesh.Triangle(group, Corner({x, y1, z}, up, s0, mid), Corner({p0.x, y1, p0.z}, up, s0, RUBBER.v1),
                          Corner({p1.x, y1, p1.z}, up, s1, RUBBER.v1));
        }
    }
}

}  // namespace

const GarageLamp* GarageLamps() { return LAMPS; }

std::string GarageTexture(const char* part) { return std::string("base/garage/") + part + ".bmp"; }

void BuildGarage(MeshBuilder& mesh) {
    const int floor = mesh.AddGroup("floor", MakeMaterial("floor", GarageTexture("floor")));
    const int walls = mesh.AddGroup("walls", MakeMaterial("walls", GarageTexture("wall")));
    const int ceiling = mesh.AddGroup("ceiling", MakeMaterial("ceiling", GarageTexture("ceiling")));
    const int turntable = mesh.AddGroup("turntable", MakeMaterial("turntable", GarageTexture("turntable")));
    const int sign = mesh.AddGroup("sign", MakeMaterial("sign", GarageTexture("sign")));
    const int fittingMaterial = mesh.AddMaterial(MakeMaterial("fittings", GarageTexture("light")));
    const int fittings = mesh.AddGroupWithMaterial("fittings", fittingMaterial);
    const int props = mesh.AddGroup("furniture", MakeMaterial("furniture", GarageTexture("props")));

    const float y0 = GARAGE_FLOOR_Y, y1 = ROOM_TOP;
    const float width = 2.0f * ROOM_X, depth = ROOM_FRONT - ROOM_BACK, height = y1 - y0;
    Panel(mesh, floor, {-ROOM_X, y0, ROOM_BACK}, {width, 0, 0}, {0, 0, depth}, {0, 1, 0}, 4.0f, 4.0f);
    Panel(mesh, ceiling, {-ROOM_X, y1, ROOM_BACK}, {width, 0, 0}, {0, 0, depth}, {0, -1, 0}, 4.0f, 8.0f);
    // The wall picture is one bay 8 wide, from the floor to the ceiling.
    Panel(mesh, walls, {-ROOM_X, y0, ROOM_BACK}, {width, 0, 0}, {0, height, 0}, {0, 0, 1}, 4.0f, 8.0f);
    Panel(mesh, walls, {ROOM_X, y0, ROOM_FRONT}, {-width, 0, 0}, {0, height, 0}, {0, 0, -1}, 4.0f, 8.0f);
    Panel(mesh, walls, {-ROOM_X, y0, ROOM_FRONT}, {0, 0, -depth}, {0, height, 0}, {1, 0, 0}, 4.0f, 8.0f);
    Panel(mesh, walls, {ROOM_X, y0, ROOM_BACK}, {0, 0, depth}, {0, height, 0}, {-1, 0, 0}, 4.0f, 8.0f);

    // The turntable under the car, a little above the floor.
    constexpr int SEGMENTS = 32;
    const Vec3 up = {0, 1, 0};
    for (int i = 0; i < SEGMENTS; ++i) {
        const float a0 = 2.0f * WORLD_PI * i / SEGMENTS, a1 = 2.0f * WORLD_PI * (i + 1) / SEGMENTS;
        auto rim = [&](float a) {
            return Corner({TURNTABLE_RADIUS * std::cos(a), y0 + 0.03f, TURNTABLE_RADIUS * std::sin(a)}, up,
                          0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
        };
        mesh.Triangle(turntable, Corner({0, y0 + 0.03f, 0}, up, 0.5f, 0.5f), rim(a0), rim(a1));
    }
    // The sign on the back wall, its picture stretched over it once.
    const Vec3 toRoom = {0, 0, 1};
    const float signZ = ROOM_BACK + 0.05f, signBottom = y0 + 3.0f, signTop = y0 + 5.6f;
    mesh.Quad(sign, Corner({-7.0f, signBottom, signZ}, toRoom, 0, 0), Corner({7.0f, signBottom, signZ}, toRoom, 1, 0),
              Corner({7.0f, signTop, signZ}, toRoom, 1, 1), Corner({-7.0f, signTop, signZ}, toRoom, 0, 1));

    // Light fittings: a glowing panel at each lamp, and tubes along the ceiling.
    for (int i = 0; i < GARAGE_LAMP_COUNT; ++i) {
        const Vec3 p = LAMPS[i].position;
        Box(mesh, fittings, {p.x, p.y + 0.15f, p.z}, {0.9f, 0.12f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f});
        Box(mesh, props, {p.x, 0.5f * (p.y + 0.3f + y1), p.z}, {0.04f, 0.5f * (y1 - p.y - 0.3f), 0.04f}, METAL);
    }
    for (float x : {-10.0f, 10.0f})
        for (float z : {-8.0f, 4.0f}) Box(mesh, fittings, {x, y1 - 0.15f, z}, {0.15f, 0.1f, 2.5f}, {0.0f, 0.0f, 1.0f, 1.0f});

    // Workbench with a tool board above it, along the back wall on the left.
    Box(mesh, props, {-11.5f, y0 + 1.0f, ROOM_BACK + 1.2f}, {2.5f, 0.08f, 1.0f}, WOOD);
    for (float x : {-13.8f, -9.2f})
        for (float z : {ROOM_BACK + 0.4f, ROOM_BACK + 2.0f}) Box(mesh, props, {x, y0 + 0.5f, z}, {0.08f, 0.5f, 0.08f}, METAL);
    Box(mesh, props, {-11.5f, y0 + 3.0f, ROOM_BACK + 0.08f}, {2.5f, 1.4f, 0.05f}, METAL);
    // A red tool chest on the right.
    Box(mesh, props, {9.0f, y0 + 1.1f, ROOM_BACK + 0.9f}, {1.4f, 1.1f, 0.8f}, RED);
    // Shelving along the right wall.
    for (int shelf = 0; shelf < 4; ++shelf)
        Box(mesh, props, {ROOM_X - 0.7f, y0 + 0.6f + 1.3f * shelf, -9.0f}, {0.6f, 0.05f, 4.0f}, WOOD);
    for (float z : {-13.0f, -5.0f}) Box(mesh, props, {ROOM_X - 0.7f, y0 + 2.5f, z}, {0.6f, 2.5f, 0.05f}, METAL);
    // Tyres waiting to be fitted.
    TyreStack(mesh, props, 12.0f, -18.0f, 4);
    TyreStack(mesh, props, 13.2f, -16.6f, 3);
    TyreStack(mesh, props, -13.0f, -15.0f, 2);
    // A lift's two posts on the left wall.
    for (float z : {-4.0f, 4.0f}) Box(mesh, props, {-ROOM_X + 0.6f, y0 + 2.5f, z}, {0.3f, 2.5f, 0.3f}, RED);
}

void BuildGarageLamps(MeshBuilder& mesh) {
    for (int i = 0; i < GARAGE_LAMP_COUNT; ++i) {
        Ms3dMaterial material = MakeMaterial("lamp" + std::to_string(i), "");
        material.emissive[0] = LAMPS[i].colour.r;
        material.emissive[1] = LAMPS[i].colour.g;
        material.emissive[2] = LAMPS[i].colour.b;
        const int group = mesh.AddGroup("lamp" + std::to_string(i), material);
        const Vec3 p = LAMPS[i].position;
        MeshCorner corners[3];
        corners[0].position = {p.x + 0.4f, p.y, p.z};
        corners[1].position = {p.x - 0.2f, p.y, p.z + 0.35f};
        corners[2].position = {p.x - 0.2f, p.y, p.z - 0.35f};
        for (MeshCorner& corner : corners) corner.normal = {0, -1, 0};
        mesh.Triangle(group, corners[0], corners[1], corners[2]);
    }
}
