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
// so a crash, a kill or a full disk leaves the old file as it was. A symbolic link is written through:
// the file it leads to is replaced and the link stays. The temporary file has one name per target
// ("<target>.tmp"), locked while it is written, so a killed save leaves at most that one file behind
// for the next save to reuse, and two running copies take turns instead of mixing their saves.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const char* path);
    ~SafeFileWriter();  // abandons the temporary file unless Commit succeeded
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Null when the target exists but cannot be opened for writing (it is then left alone, as an
    // ordinary fopen would leave it), or when the temporary file could not be made.
    FILE* Stream() const { return mStream; }
    void MarkFailed() { mFailed = true; }     // a write went wrong: Commit will refuse
    bool Commit();                             // flush, sync, rename; false leaves the target untouched

private:
    std::string mTarget;     // the file replaced: the path given, or where its links lead
    std::string mTemporary;  // beside the target
    FILE* mStream;
    bool mFailed;
};
