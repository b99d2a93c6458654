// The ratings of the car the player drives (gCarPower, gCarSpeed, gCarSuspension): its row of the car
// table plus the tuning it has been given.
#pragma once

#include "race/car_assets.h"

constexpr float TUNING_PACKAGE_BONUS = 0.05f;  // every package adds this to all three ratings
constexpr float RATING_MAX = 1.0f;

// A table rating plus the bonus of each bought package, capped at RATING_MAX.
float EffectiveRating(float tableRating, int packagesBought);
// Tuning packages of the car that count as bought (any non-zero value).
int PackagesBought(int car);
// Garage and tuning screens: the three ratings of gSelectedCar with its packages.
void DeriveEffectiveRatings();
// Fast racing: the three ratings of a car's table row, without packages.
void SetRatingsFromTable(int car);
