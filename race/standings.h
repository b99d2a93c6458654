// The four cars ranked by progress, first place first; the player's car takes its place from it.
#pragma once

#include <cstdint>

#include "race/car.h"

struct StandingEntry {
    int32_t slot;      // car slot 0..3
    int32_t progress;  // the car's progress when the entry was filled
};

extern StandingEntry gStandings[RACE_CAR_COUNT];  // refilled and sorted once per race frame

// Refills the table from the cars and sorts it by progress, most first. Equal progress never swaps
// two entries, so the order among equals is whatever the exchange sort leaves.
void RankStandings();
// 1 + the index of the entry of the slot; 0 when the slot is not in the table.
int StandingPlace(int slot);
