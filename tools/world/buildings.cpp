// Blocks along the road, shrunk or left out where the road curves tightly or passes close again.
#include "tools/world/buildings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float COLUMN_MAX = 14.0f;  // widest piece of a front or a roof
constexpr float STOREY_MAX = 20.0f;  // tallest piece of a wall
constexpr float INSIDE_REACH = 0.8f;  // blocks inside a bend reach at most this share of its radius

struct Footprint {
    std::vector<Vec2> fronts, backs;
    float roadTop = -1e9f;  // highest road height along the block
};

// The front and back corners of a block between two arc lengths; false when it cannot stand there:
// beyond the world's bounds, too deep for the inside of a bend, or near another stretch of road.
bool LayOut(const Road& road, const RoadProximity& proximity, int side, const BuildingRowStyle& style, float sa,
            float sb, float depth, Footprint* out) {
    const RoadFrame mid = road.Frame(0.5f * (sa + sb));
    const float front = mid.width * 0.5f + style.frontOffset;
    float inward = 0.0f;  // the sharpest bend whose centre lies on this side
    float sharpest = 0.0f;
    for (float s = sa; s <= sb; s += 2.0f) {
        const float curvature = road.Frame(s).curvature;
        inward = std::max(inward, -curvature * static_cast<float>(side));
        sharpest = std::max(sharpest, std::fabs(curvature));
    }
    if (inward > 0.0f && front + depth > INSIDE_REACH / inward) return false;
    // Round the outside of a bend the back is longer than the arc along the centre line.
    const float stretch = 1.0f + sharpest * (front + depth);
    const int columns = std::max(1, static_cast<int>(std::ceil((sb - sa) * stretch / COLUMN_MAX)));
    const float ownStretch = 0.5f * (sb - sa) + front + depth + 10.0f;  // the road the block stands beside
    out->fronts.clear();
    out->backs.clear();
    out->roadTop = -1e9f;
    for (int i = 0; i <= columns; ++i) {
        const RoadFrame frame = road.Frame(sa + (sb - sa) * static_cast<float>(i) / columns);
        const float edge = frame.width * 0.5f + style.frontOffset;
        const Vec2 centre = Plan(frame.centre);
        const Vec2 f = centre + frame.left * (static_cast<float>(side) * edge);
        const Vec2 b = centre + frame.left * (static_cast<float>(side) * (edge + depth));
        for (Vec2 p : {f, (f + b) * 0.5f, b}) {
            if (std::fabs(p.x) > style.bound || std::fabs(p.z) > style.bound) return false;
            if (proximity.Distance(p, mid.s, ownStretch, style.clearance) < style.clearance) return false;
        }
        out->fronts.push_back(f);
        out->backs.push_back(b);
        out->roadTop = std::max(out->roadTop, frame.centre.y);
    }
    return true;
}

MeshCorner Corner(Vec2 plan, float y, Vec3 normal, float s, float t) {
    MeshCorner corner;
    corner.position = At(plan, y);
    corner.normal = normal;
    corner.s = s;
    corner.t = t;
    return corner;
}

// An upright wall along a polyline from y0 to y1, facing away from the block's inside point.
// Texture rows count up from vOrigin.
void Wall(MeshBuilder& mesh, int group, const std::vector<Vec2>& line, float y0, float y1, Vec2 inside, float tile,
          float vOrigin) {
    const int storeys = std::max(1, static_cast<int>(std::ceil((y1 - y0) / STOREY_MAX)));
    float u = 0.0f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Vec2 a = line[i], b = line[i + 1];
        const float width = Length(b - a);
        Vec2 n = Normalized(LeftOf(b - a));
        if (Dot(n, (a + b) * 0.5f - inside) < 0.0f) n = n * -1.0f;
        const Vec3 normal = {n.x, 0.0f, n.z};
        for (int k = 0; k < storeys; ++k) {
            const float ya = y0 + (y1 - y0) * k / storeys, yb = y0 + (y1 - y0) * (k + 1) / storeys;
            const float ta = (ya - vOrigin) / tile, tb = (yb - vOrigin) / tile;
            mesh.Quad(group, Corner(a, ya, normal, u / tile, ta), Corner(b, ya, normal, (u + width) / tile, ta),
                      Corner(b, yb, normal, (u + width) / tile, tb), Corner(a, yb, normal, u / tile, tb));
        }
        u += width;
    }
}

void AddBlock(MeshBuilder& mesh, const Footprint& block, float roofY, const BuildingRowStyle& style, int facade) {
    const std::vector<Vec2>& fronts = block.fronts;
    const std::vector<Vec2>& backs = block.backs;
    Vec2 inside;
    for (size_t i = 0; i < fronts.size(); ++i) inside = inside + (fronts[i] + backs[i]) * 0.5f;
    inside = inside * (1.0f / static_cast<float>(fronts.size()));
    const int group = style.facadeGroups[facade];
    const float y0 = style.groundY;
    // Facade rows count from the road, so the ground floor stands on the pavement.
    const float vOrigin = block.roadTop;
    Wall(mesh, group, fronts, y0, roofY, inside, style.facadeTile, vOrigin);
    Wall(mesh, group, backs, y0, roofY, inside, style.facadeTile, vOrigin);
    Wall(mesh, group, {fronts.front(), backs.front()}, y0, roofY, inside, style.facadeTile, vOrigin);
    Wall(mesh, group, {fronts.back(), backs.back()}, y0, roofY, inside, style.facadeTile, vOrigin);
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    for (size_t i = 0; i + 1 < fronts.size(); ++i) {
        const Vec2 corners[4] = {fronts[i], fronts[i + 1], backs[i + 1], backs[i]};
        MeshCorner c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = Corner(corners[k], roofY, up, corners[k].x / style.roofTile, corners[k].z / style.roofTile);
        mesh.Quad(style.roofGroup, c[0], c[1], c[2], c[3]);
    }
}

}  // namespace

void AddBuildingRow(MeshBuilder& mesh, const Road& road, const RoadProximity& proximity, int side,
                    const BuildingRowStyle& style, uint32_t seed) {
    WorldRandom random(seed);
    const float end = road.Length() - 2.0f;
    float s = random.Range(0.0f, 6.0f);
    Footprint block;
    while (s < end) {
        if (random.Uniform() < style.gapChance) {
            s += random.Range(style.gapMin, style.gapMax);
            continue;
        }
        const float length = random.Range(style.lengthMin, style.lengthMax);
        const float sb = std::min(s + length, end);
        if (sb - s < 0.5f * style.lengthMin) break;
        // Taller blocks are rarer: the square of a uniform number leans toward the low end.
        const float pick = random.Uniform();
        const float height = style.heightLow + (style.heightHigh - style.heightLow) * pick * pick;
        const int facade = random.Below(4);
        float depth = random.Range(style.depthMin, style.depthMax);
        bool placed = false;
        for (int attempt = 0; attempt < 3 && !placed; ++attempt, depth *= 0.7f) {
            if (depth < 0.6f * style.depthMin) break;
            placed = LayOut(road, proximity, side, style, s, sb, depth, &block);
        }
        if (placed) AddBlock(mesh, block, block.roadTop + height, style, facade);
        s = sb + random.Range(0.3f, 2.0f);
    }
}
