// The one C stream the race's small binary files go through: waypoints, track objects, pedestrians.
#pragma once

#include <cstdio>

// Each user opens it, reads or writes whole 32-bit words and closes it again; null between uses.
extern FILE* gDataFile;
