// Driver updates until the player's and the computer drivers' code is in: the inputs stay as set.
// Remove this file when Car::UpdatePlayer and Car::UpdateAI get their own files.
#include "race/car.h"

void Car::UpdatePlayer(float) {}
void Car::UpdateAI(float) {}
