// The start grid of each track: where slot 0 stands; the other three follow along +z. Header-only,
// so that the world generator lays every track's grid out where the race puts the cars.
#pragma once

#include "physics/ne_math.h"

constexpr int GRID_TRACK_COUNT = 15;  // tracks with a start grid point; others take the nearest
constexpr int START_GRID_POINT_COUNT = 6;
constexpr float START_GRID_SPACING = 4.5f;

// Slot 0's place at grid points 1..6.
inline const neV3 START_GRID_POSITIONS[START_GRID_POINT_COUNT] = {
    {-127.0f, -7.4f, 125.0f, 0.0f}, {-130.0f, -5.5f, 77.0f, 0.0f}, {-130.0f, -4.5f, 77.0f, 0.0f},
    {-230.0f, -7.4f, 125.0f, 0.0f}, {-268.0f, -6.0f, -198.0f, 0.0f}, {-260.0f, -5.1f, 87.0f, 0.0f},
};

// The grid point of tracks 1..15.
inline const int TRACK_GRID_POINTS[GRID_TRACK_COUNT] = {1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 5, 3, 4, 2, 6};

// Slot 0's start position on a track; a track outside 1..15 is clamped into it.
inline neV3 StartGridPosition(int track) {
    if (track < 1) track = 1;
    if (track > GRID_TRACK_COUNT) track = GRID_TRACK_COUNT;
    return START_GRID_POSITIONS[TRACK_GRID_POINTS[track - 1] - 1];
}
