// Writing generated files so that a rebuild touches only what changed.
#include "tools/formats/output_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// True when the file at path holds exactly bytes; a file of another size is not read at all.
bool HoldsAlready(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size != bytes.size()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> old(bytes.size());
    in.read(reinterpret_cast<char*>(old.data()), static_cast<std::streamsize>(old.size()));
    return in.gcount() == static_cast<std::streamsize>(old.size()) &&
           (old.empty() || std::memcmp(old.data(), bytes.data(), old.size()) == 0);
}

}  // namespace

bool WriteFileIfChanged(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::error_code error;
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    if (HoldsAlready(path, bytes)) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteFileIfChanged(const std::string& path, const std::string& text) {
    return WriteFileIfChanged(path, std::vector<unsigned char>(text.begin(), text.end()));
}
