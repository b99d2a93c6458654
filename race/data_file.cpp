// The shared stream of the race's small binary files.
#include "race/data_file.h"

FILE* gDataFile = nullptr;
