// The results screen after the finish and the career rules it applies.
#include "frontend/results_screen.h"

bool gNewCarOpened = false;
