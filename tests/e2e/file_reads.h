// Which files in some folders are read while the object lives, from the kernel's inotify events: a
// file counts once data was read from it, whoever opened it.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

class FileReads {
public:
    FileReads() : mQueue(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FileReads() {
        if (mQueue >= 0) close(mQueue);
    }
    FileReads(const FileReads&) = delete;
    FileReads& operator=(const FileReads&) = delete;

    // Watches the files directly in the folder; false when the kernel refuses.
    bool Watch(const std::filesystem::path& folder) {
        if (mQueue < 0) return false;
        const int watch = inotify_add_watch(mQueue, folder.c_str(), IN_ACCESS);
        if (watch < 0) return false;
        mFolders[watch] = folder;
        return true;
    }

    // Takes the waiting events; the paths read so far.
    const std::set<std::string>& Read() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = mQueue >= 0 ? read(mQueue, buffer, sizeof buffer) : -1;
            if (length <= 0) break;
            for (ssize_t at = 0; at < length;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const auto folder = mFolders.find(event->wd);
                if (folder != mFolders.end() && event->len > 0) mRead.insert((folder->second / event->name).string());
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return mRead;
    }

private:
    int mQueue;
    std::map<int, std::filesystem::path> mFolders;
    std::set<std::string> mRead;
};
