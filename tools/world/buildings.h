// Rows of city blocks along the road: fronts that follow the pavement, flat roofs, lit facades.
#pragma once

#include "tools/world/centre_line.h"
#include "tools/world/mesh_builder.h"

struct BuildingRowStyle {
    float frontOffset = 7.0f;  // from the road's edge out to the fronts
    float lengthMin = 18.0f, lengthMax = 34.0f;  // along the road
    float depthMin = 12.0f, depthMax = 22.0f;
    float heightLow = 10.0f, heightHigh = 40.0f;  // roof above the road
    float gapChance = 0.2f;   // chance of an open lot instead of a building
    float gapMin = 10.0f, gapMax = 30.0f;
    float clearance = 14.0f;  // no block comes nearer than this to another stretch of the centre line
    float bound = 1950.0f;    // no block reaches beyond |x| or |z| of this
    float groundY = 0.0f;     // the blocks stand on the ground
    float facadeTile = 16.0f;  // units per facade texture repeat, across and up
    float roofTile = 16.0f;
    int facadeGroups[4] = {0, 0, 0, 0};
    int roofGroup = 0;
};

// Fills one side of the road (+1 the driver's left, -1 the right) with blocks; the seed fixes the
// layout. Edges stay within 30 so that far drawing culls the blocks piece by piece.
void AddBuildingRow(MeshBuilder& mesh, const Road& road, const RoadProximity& proximity, int side,
                    const BuildingRowStyle& style, uint32_t seed);
