// File access for the game's data: portable paths, whole-file reads and whole-file replacement.
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

std::string NativePath(const char* path) {
    std::string native = path ? path : "";
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

FILE* OpenGameFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return std::fopen(NativePath(path).c_str(), mode);
}

bool ReadGameFile(const char* path, size_t maxBytes, std::vector<unsigned char>* bytes) {
    bytes->clear();
    FILE* stream = OpenGameFile(path, "rb");
    if (stream == nullptr) return false;
    bool ok = false;
    long length = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0) length = std::ftell(stream);
    if (length >= 0 && static_cast<unsigned long>(length) <= maxBytes && std::fseek(stream, 0, SEEK_SET) == 0) {
        try {
            bytes->resize(static_cast<size_t>(length));
            ok = std::fread(bytes->data(), 1, bytes->size(), stream) == bytes->size();
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    std::fclose(stream);
    return ok;
}

SafeFileWriter::SafeFileWriter(const char* path) : mTarget(NativePath(path)), mStream(nullptr), mFailed(false) {
    // mkstemp keeps two runs, or a stale file from a crash, from sharing a temporary name.
    std::string pattern = mTarget + ".XXXXXX";
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return;
    mStream = fdopen(descriptor, "wb");
    if (!mStream) {
        close(descriptor);
        unlink(pattern.c_str());
        return;
    }
    mTemporary = pattern;
}

SafeFileWriter::~SafeFileWriter() {
    if (mStream) std::fclose(mStream);
    if (!mTemporary.empty()) unlink(mTemporary.c_str());
}

bool SafeFileWriter::Commit() {
    if (!mStream) return false;
    bool ok = !mFailed && std::fflush(mStream) == 0 && !std::ferror(mStream) && fsync(fileno(mStream)) == 0;
    ok = (std::fclose(mStream) == 0) && ok;
    mStream = nullptr;
    if (ok) {
        // Keep the permissions an ordinary fopen would have given the file.
        mode_t mask = umask(0);
        umask(mask);
        chmod(mTemporary.c_str(), 0666 & ~mask);
        ok = std::rename(mTemporary.c_str(), mTarget.c_str()) == 0;
    }
    if (ok) mTemporary.clear();
    return ok;
}
