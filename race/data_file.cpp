// The shared stream of the race's small binary files.
#include "race/data_file.h"

#include "platform/files.h"

// Reads the head of a file into a byte vector through one shared stream.
FILE* gDataFile = nullptr;

bool ReadDataFileStart(const char* path, size_t maxBytes, std::vector<unsigned char>* bytes) {
    bytes->clear();
    gDataFile = OpenGameFile(path, "rb");
    if (!gDataFile) return false;
    bytes->resize(maxBytes);
    const size_t got = maxBytes > 0 ? std::fread(bytes->data(), 1, maxBytes, gDataFile) : 0;
    const bool failed = std::ferror(gDataFile) != 0;
    std::fclose(gDataFile);
    gDataFile = nullptr;
    // Drops the unread tail, so a short file gives a short vector and still returns true.
    bytes->resize(got);
    return !failed;
}
