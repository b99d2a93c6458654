// Ranking the four cars by the waypoints they have passed.
#include "race/standings.h"

// Copies each car's progress into a table and sorts it in place, so StandingPlace answers from the
// last ranking, not from the cars' live progress.
StandingEntry gStandings[RACE_CAR_COUNT];

void RankStandings() {
    for (int i = 0; i < RACE_CAR_COUNT; ++i) gStandings[i] = {i, gCars[i].progress};
    // After pass i, entry i holds the highest progress left.
    for (int i = 0; i < RACE_CAR_COUNT - 1; ++i)
        for (int j = i + 1; j < RACE_CAR_COUNT; ++j)
            if (gStandings[i].progress < gStandings[j].progress) {
                const StandingEntry held = gStandings[i];
                gStandings[i] = gStandings[j];
                gStandings[j] = held;
            }
}

int StandingPlace(int slot) {
    for (int i = 0; i < RACE_CAR_COUNT; ++i)
        if (gStandings[i].slot == slot) return i + 1;
    return 0;
}
