// Where a track's pedestrians stand: points along its road, near the kerbs, away from the start.
#pragma once

#include <vector>

#include "tools/formats/spawn_point_writer.h"
#include "tools/world/centre_line.h"

constexpr float SPAWN_PLACE_SPACING = 35.0f;    // arc length between points, alternating sides
constexpr float SPAWN_PLACE_KERB_GAP = 2.0f;    // in from the road's edge, where the walls stand
constexpr float SPAWN_PLACE_RISE = 0.8f;        // above the road: a pedestrian respawned 1 above it
                                                // stands with its feet just clear of the road
constexpr float SPAWN_PLACE_START_BEFORE = 80.0f;  // none this far behind the start line
constexpr float SPAWN_PLACE_START_AFTER = 200.0f;  // nor this far ahead of it: the grid and the first straight

// The points of a laid-out road, in driving order, the first on the driver's left.
std::vector<SpawnPointRecord> RoadSpawnPlaces(const Road& road);
