// Spawn points along a road.
#include "tools/world/spawn_places.h"

std::vector<SpawnPointRecord> RoadSpawnPlaces(const Road& road) {
    std::vector<SpawnPointRecord> places;
    const float length = road.Length();
    // The negated test also returns an empty list for a length that is not a number, as for 280 or
    // less.
    if (!(length > SPAWN_PLACE_START_AFTER + SPAWN_PLACE_START_BEFORE)) return places;
    float side = 1.0f;  // the driver's left first
    // A road 1000 long gets 21 points, at 200, 235 and on to 900.
    for (float s = SPAWN_PLACE_START_AFTER; s <= length - SPAWN_PLACE_START_BEFORE; s += SPAWN_PLACE_SPACING) {
        const RoadFrame frame = road.Frame(s);
        const float lateral = side * (0.5f * frame.width - SPAWN_PLACE_KERB_GAP);
        const Vec3 point = frame.Point(lateral, SPAWN_PLACE_RISE);
        places.push_back({point.x, point.y, point.z});
        side = -side;
    }
    return places;
}
