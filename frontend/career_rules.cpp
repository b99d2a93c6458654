// The career rules.
#include "frontend/career_rules.h"

#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/results_screen.h"

// Turns a finishing place into points, money, open competitions and open cars, all held in the
// career globals. Points go only to a slot that has no top-three place yet, so repeating a placed
// race adds money alone. Slots lie three to a competition: competition 1, race 2 is slot 4.
int RaceSlotIndex(int competition, int race) {
    if (competition < 0 || competition > LAST_COMPETITION || race < 1 || race > RACES_PER_COMPETITION) return -1;
    return competition * RACES_PER_COMPETITION + race - 1;
}

int PlacePoints(int place) { return place >= 1 && place <= 3 ? 125 - 25 * place : 0; }

int PlaceMoney(int place) { return 1000 - 250 * place; }

bool CompetitionCompleted(int competition) {
    for (int race = 1; race <= RACES_PER_COMPETITION; ++race) {
        const int slot = RaceSlotIndex(competition, race);
        if (slot < 0 || !SlotPlaced(gRaceSlots[slot])) return false;
    }
    return true;
}

void ScoreCareerRace(int place) {
    const int slot = RaceSlotIndex(gSelectedCompetition, gSelectedRace);
    // A stored place outside 1..3 (0, 4, or anything a damaged file holds) is no top-three result yet.
    if (slot >= 0 && !SlotPlaced(gRaceSlots[slot]) && place >= 1 && place <= 3) {
        gCareerPoints += PlacePoints(place);
        gRaceSlots[slot].place = place;
        if (CompetitionCompleted(gSelectedCompetition)) {
            if (gSelectedCompetition == gUnlockedCompetition && gUnlockedCompetition < LAST_COMPETITION)
                gUnlockedCompetition += 1;
            // Completing an older competition opens nothing, but the selection still moves to the
            // newest open one.
            gSelectedCompetition = gUnlockedCompetition;
        }
    }
    for (int car = FIRST_LOCKED_CAR; car < CAR_COUNT; ++car) {
        // Checked after every scored race; the ownership test keeps gNewCarOpened from being
        // raised for cars already held. Car 5 needs 300 points.
        if (gCareerPoints >= (car - 2) * CAR_UNLOCK_POINTS_STEP && !gCarOwned[car]) {
            gCarOwned[car] = true;
            gNewCarOpened = true;
        }
    }
    gMoney += PlaceMoney(place);
}

void StartNewCareer() {
    SetNewCareerValues();
    gSelectedCompetition = 0;
    gSelectedRace = 1;
    SaveCareer();
}
