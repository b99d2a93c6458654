// The career rules: what a finished career race earns and opens, and the start of a new career.
#pragma once

constexpr int RACES_PER_COMPETITION = 3;
constexpr int FIRST_LOCKED_CAR = 3;            // cars 0..2 are owned from the start
constexpr int CAR_UNLOCK_POINTS_STEP = 100;    // car k opens at (k - 2) x 100 points
constexpr int LAST_COMPETITION = 4;            // COMPETITION_COUNT - 1

// The race slot of a competition 0..4 and race 1..3; -1 outside them.
int RaceSlotIndex(int competition, int race);
// Points for a race's first top-three place: 100, 75, 50; none for fourth.
int PlacePoints(int place);
// Money for a scored race: 750, 500, 250, 0 for places 1..4.
int PlaceMoney(int place);
// All three races of the competition hold a place 1..3. Any other stored place counts as none.
bool CompetitionCompleted(int competition);

// Scores the selected career race finished in a place 1..4: points and the slot for a first
// top-three place, the next competition when that completes the newest open one, the cars the points
// now reach (gNewCarOpened set for each), and the money.
void ScoreCareerRace(int place);

// Car 0, competition 0 and race 1 selected, cars 0..2 owned, no packages, no places (the slot flags
// stay), competition 0 open, no points, 250 money; then the career file is written.
void StartNewCareer();
