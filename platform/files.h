// Game data files: portable paths, whole-file reads, and replacement that never leaves half a file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Game paths may be spelled with backslashes; this turns them into this system's separators.
std::string NativePath(const char* path);
// fopen through NativePath; every data file of the game is opened here.
FILE* OpenGameFile(const char* path, const char* mode);
// Reads a whole data file of at most maxBytes into bytes; false when it is missing, larger, cannot be
// read in full or finds no memory.
bool ReadGameFile(const char* path, size_t maxBytes, std::vector<unsigned char>* bytes);

// Writes a file next to its target and moves it over the target only when every write succeeded,
// so a crash, a kill or a full disk leaves the old file as it was.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const char* path);
    ~SafeFileWriter();  // abandons the temporary file unless Commit succeeded
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    FILE* Stream() const { return mStream; }  // null when the temporary file could not be created
    void MarkFailed() { mFailed = true; }     // a write went wrong: Commit will refuse
    bool Commit();                             // flush, sync, rename; false leaves the target untouched

private:
    std::string mTarget;
    std::string mTemporary;
    FILE* mStream;
    bool mFailed;
};
