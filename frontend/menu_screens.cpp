// The menu screens.
#include "frontend/menu_screens.h"

float gMenuClock = 0.0f;
