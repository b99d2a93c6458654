// The cars' paint reflection.
#include "race/car_drawing.h"

// Empty until the car drawing is built: gReflectionTexture keeps what it holds (black from start-up),
// so the paint shows no reflection yet.
void RenderReflectionTexture(bool) {}
