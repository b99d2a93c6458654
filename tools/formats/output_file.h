// Writing generated files so that a rebuild touches only what changed.
#pragma once

#include <string>
#include <vector>

// Creates the parent folders and writes the bytes unless the file already holds exactly them.
// Returns false when the file could not be written.
bool WriteFileIfChanged(const std::string& path, const std::vector<unsigned char>& bytes);
bool WriteFileIfChanged(const std::string& path, const std::string& text);
