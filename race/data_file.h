// The one C stream the race's small binary files go through: waypoints, track objects, pedestrians.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

// Each user opens it, reads or writes whole 32-bit words and closes it again; null between uses.
extern FILE* gDataFile;

// Reads at most maxBytes from the start of a file through gDataFile, which is closed again: the
// readers need no more than their tables hold, whatever the file's length. False when the file does
// not open or a read fails.
bool ReadDataFileStart(const char* path, size_t maxBytes, std::vector<unsigned char>* bytes);
