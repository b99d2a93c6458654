// Writing generated files so that a rebuild touches only what changed.
#include "tools/formats/output_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

bool WriteFileIfChanged(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::error_code error;
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<unsigned char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteFileIfChanged(const std::string& path, const std::string& text) {
    return WriteFileIfChanged(path, std::vector<unsigned char>(text.begin(), text.end()));
}
