// Waypoints and lamps placed along the centre line.
#include "tools/world/road_features.h"

#include <algorithm>
#include <cmath>

#include "tools/world/road_geometry.h"

// Rounding the count up keeps the even spacing within maxSpacing: a length of 1000 with maxSpacing
// 300 gives 4 waypoints 250 apart. At least three are placed, but maxCount overrides both rules,
// so a low cap stretches the gaps.
std::vector<WaypointRecord> PlaceWaypoints(const Road& road, float firstS, float maxSpacing, float rise, int maxCount) {
    const int count = std::min(maxCount, std::max(3, static_cast<int>(std::ceil(road.Length() / maxSpacing))));
    const float spacing = road.Length() / static_cast<float>(count);
    std::vector<WaypointRecord> records;
    records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The sum may run past the end of the loop when firstS is not 0; Frame wraps it.
        const RoadFrame frame = road.Frame(firstS + spacing * static_cast<float>(i));
        WaypointRecord record;
        record.x = static_cast<int32_t>(std::lround(frame.centre.x));
        record.y = static_cast<int32_t>(std::lround(frame.centre.y + rise));
        record.z = static_cast<int32_t>(std::lround(frame.centre.z));
        records.push_back(record);
    }
    return records;
}

std::vector<LampPlace> PlaceLamps(const Road& road, const LampLayout& layout) {
    // An even count keeps the sides alternating across the seam.
    int count = std::max(2, static_cast<int>(std::lround(road.Length() / layout.spacing)));
    // For a length of 1000 and a wanted spacing of 150, 6.67 rounds to 7 and becomes 8, so the
    // lamps stand 125 apart. Lamp 0 is on the left and lamp 7 on the right, next to lamp 0 again.
    count += count % 2;
    const float spacing = road.Length() / static_cast<float>(count);
    std::vector<LampPlace> lamps;
    lamps.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        LampPlace lamp;
        // Stores the wrapped arc length, not the raw sum, so later lookups start from a value
        // within the loop.
        lamp.s = road.Frame(layout.firstS + spacing * static_cast<float>(i)).s;
        lamp.side = (i % 2 == 0) ? 1 : -1;
        const RoadFrame frame = road.Frame(lamp.s);
        const float half = frame.width * 0.5f;
        // The side's sign mirrors both offsets. On a road 20 wide with headInset 2 and postOffset
        // 1, the head hangs 8 from the centre and the foot stands 11 out, beyond the edge.
        lamp.head = frame.Point(lamp.side * (half - layout.headInset), layout.headHeight);
        lamp.foot = frame.Point(lamp.side * (half + layout.postOffset), layout.footRise);
        lamps.push_back(lamp);
    }
    return lamps;
}

void AddLampTriangle(MeshBuilder& mesh, int group, const Road& road, const LampPlace& lamp) {
    const RoadFrame frame = road.Frame(lamp.s);
    const Vec3 along = Vec3{frame.heading.x, 0.0f, frame.heading.z} * 0.4f;
    const Vec3 across = frame.Left() * 0.35f;
    MeshCorner corners[3];
    corners[0].position = lamp.head + along;
    corners[1].position = lamp.head - along * 0.5f + across;
    corners[2].position = lamp.head - along * 0.5f - across;
    for (MeshCorner& corner : corners) corner.normal = {0.0f, -1.0f, 0.0f};
    mesh.Triangle(group, corners[0], corners[1], corners[2]);
}

void AddLampPost(MeshBuilder& mesh, int postGroup, int headGroup, const Road& road, const LampPlace& lamp) {
    const RoadFrame frame = road.Frame(lamp.s);
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    const Vec3 along = {frame.heading.x, 0.0f, frame.heading.z};
    const Vec3 outward = frame.Left() * static_cast<float>(lamp.side);
    // Heights above lamp.head.y: the head's box spans 0.08 to 0.52, the arm 0.4 to 0.6 and the
    // post ends at 0.62. The overlaps leave no gap between the parts, so change these numbers
    // together.
    const float top = lamp.head.y + 0.62f;
    // The post, from the pavement to above the head.
    const float postHeight = top - lamp.foot.y;
    AddBox(mesh, postGroup, lamp.foot + up * (postHeight * 0.5f), along, up, outward, {0.18f, postHeight * 0.5f, 0.18f});
    // The arm, level, from the post out over the road to the head.
    const Vec3 armFrom = {lamp.foot.x, top - 0.12f, lamp.foot.z};
    const Vec3 armTo = {lamp.head.x, top - 0.12f, lamp.head.z};
    // Both ends share one height, so this is the level distance. Foot and head were placed on the
    // same crosswise line of the frame, so a box along outward joins them.
    const float armLength = Length(armTo - armFrom);
    AddBox(mesh, postGroup, (armFrom + armTo) * 0.5f, along, up, outward, {0.1f, 0.1f, armLength * 0.5f});
    // The head hangs from the arm's end, its underside just above the lamp's light.
    AddBox(mesh, headGroup, lamp.head + up * 0.3f, along, up, outward, {0.6f, 0.22f, 0.35f});
}
