// File access for the game's data: portable paths, whole-file reads and whole-file replacement.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <thread>

#include "platform/trace.h"

namespace {

constexpr int MAX_LINKS = 40;          // as the kernel's own limit on a chain of links
constexpr int LOCK_ATTEMPTS = 200;     // with LOCK_RETRY_PAUSE: another copy's save has 2 s to finish
constexpr auto LOCK_RETRY_PAUSE = std::chrono::milliseconds(10);

// The file a path names once its symbolic links are followed; the path itself when it is no link (or
// names nothing yet). Relative links are read from the folder of the link.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < MAX_LINKS; ++hop) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<size_t>(length) >= link.size()) return path;
        link.resize(static_cast<size_t>(length));
        if (link[0] != '/') {
            size_t slash = path.rfind('/');
            if (slash != std::string::npos) link = path.substr(0, slash + 1) + link;
        }
        path = link;
    }
    return path;
}

// Opens the temporary file and takes its lock, so that two running copies of the game never write
// it at once. A copy that found the file just before the other renamed it away holds a lock on a
// name that is gone: it starts again.
int OpenLockedTemporary(const std::string& path) {
    for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
        int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) return -1;
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            struct stat held, named;
            if (fstat(descriptor, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return descriptor;
        } else if (errno != EWOULDBLOCK) {
            close(descriptor);
            return -1;
        }
        close(descriptor);
        std::this_thread::sleep_for(LOCK_RETRY_PAUSE);
    }
    return -1;
}

}  // namespace

std::string NativePath(const char* path) {
    std::string native = path ? path : "";
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

FILE* OpenGameFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    const std::string native = NativePath(path);
    TracePlatformCall(("OpenGameFile " + native + " " + mode).c_str());
    return std::fopen(native.c_str(), mode);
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

SafeFileWriter::SafeFileWriter(const char* path)
    : mTarget(FollowLinks(NativePath(path))), mTemporary(mTarget + ".tmp"), mStream(nullptr), mFailed(false) {
    // A file that exists but cannot be opened for writing is left alone, as fopen "wb" would leave it.
    struct stat existing;
    bool exists = stat(mTarget.c_str(), &existing) == 0;
    if (exists) {
        int probe = open(mTarget.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) return;
        close(probe);
    }
    int descriptor = OpenLockedTemporary(mTemporary);
    if (descriptor < 0) return;
    // A save killed before its rename left this file behind: it is reused, never piled up. The new
    // file gets the old one's permissions, or those fopen would give a new file.
    bool ready = ftruncate(descriptor, 0) == 0;
    mode_t mask = umask(0);
    umask(mask);
    if (ready) ready = fchmod(descriptor, exists ? (existing.st_mode & 07777) : (0666 & ~mask)) == 0;
    if (ready) mStream = fdopen(descriptor, "wb");
    if (!mStream) {
        unlink(mTemporary.c_str());
        close(descriptor);
    }
}

SafeFileWriter::~SafeFileWriter() {
    if (!mStream) return;
    unlink(mTemporary.c_str());  // while the lock is held, so no other copy is writing it
    std::fclose(mStream);
}

bool SafeFileWriter::Commit() {
    if (!mStream) return false;
    // The rename comes before the close: the lock is held until the new file is in place.
    bool ok = !mFailed && std::fflush(mStream) == 0 && !std::ferror(mStream) && fsync(fileno(mStream)) == 0 &&
              std::rename(mTemporary.c_str(), mTarget.c_str()) == 0;
    if (!ok) unlink(mTemporary.c_str());
    std::fclose(mStream);
    mStream = nullptr;
    if (ok) TracePlatformCall(("SafeFileWriter::Commit " + mTarget).c_str());
    return ok;
}
