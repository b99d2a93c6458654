// The effective ratings of the player's car.
#include "frontend/car_ratings.h"

#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "race/car_assets.h"

namespace {

// Fills the three global ratings of the player's car from its row of the car table, either raised
// by its bought packages or bare. Both ways check the car index first, and an index outside the
// table leaves the old ratings standing.
bool ValidCar(int car) { return car >= 0 && car < CAR_MODEL_COUNT; }

}  // namespace

float EffectiveRating(float tableRating, int packagesBought) {
    const float rating = tableRating + TUNING_PACKAGE_BONUS * static_cast<float>(packagesBought);
    // A row at 0.9 with three packages would reach 1.05 and is cut to 1.0.
    return rating > RATING_MAX ? RATING_MAX : rating;
}

int PackagesBought(int car) {
    if (!ValidCar(car)) return 0;
    int bought = 0;
    for (int package = 0; package < TUNING_PACKAGE_COUNT; ++package) bought += PackageBought(car, package) ? 1 : 0;
    return bought;
}

void DeriveEffectiveRatings() {
    if (!ValidCar(gSelectedCar)) return;
    const CarSpec& listed = gCarSpecs[gSelectedCar];
    const int bought = PackagesBought(gSelectedCar);
    gCarPower = EffectiveRating(listed.power, bought);
    gCarSpeed = EffectiveRating(listed.speed, bought);
    gCarSuspension = EffectiveRating(listed.suspension, bought);
}

void SetRatingsFromTable(int car) {
    if (!ValidCar(car)) return;
    gCarPower = gCarSpecs[car].power;
    gCarSpeed = gCarSpecs[car].speed;
    gCarSuspension = gCarSpecs[car].suspension;
}
