// The generators that together lay out the game's base/ folder; each writes its own files.
#pragma once

#include <string>

// Each returns false when a file could not be written.
bool GenerateFolders(const std::string& baseDir);
