// Runs the real game binary in a scratch working directory, for end-to-end tests under Xvfb.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/test_support.h"

class GameProcess {
public:
    // A fresh working directory whose base/ links every generated data folder but keeps its own files.
    explicit GameProcess(const std::string& name) {
        namespace fs = std::filesystem;
        mDir = fs::temp_directory_path() / ("vellrun_e2e_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(mDir);
        test_support::LinkGeneratedData(mDir);
    }
    ~GameProcess() {
        Kill();
        std::error_code error;
        std::filesystem::remove_all(mDir, error);
    }

    const std::filesystem::path& Dir() const { return mDir; }

    // Starts the game with extra environment variables ("NAME=value").
    bool Start(const std::vector<std::string>& environment) {
        mPid = fork();
        if (mPid < 0) return false;
        if (mPid == 0) {
            if (chdir(mDir.c_str()) != 0) _exit(127);
            for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
            execl(VELLRUN_BINARY, VELLRUN_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }

    // True once this process shows a visible window, within the time given.
    bool WaitForWindow(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string command = "xdotool search --onlyvisible --pid " + std::to_string(mPid) + " >/dev/null 2>&1";
        while (std::chrono::steady_clock::now() < end && Running()) {
            if (std::system(command.c_str()) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    pid_t Pid() const { return mPid; }

    // Focuses the game's window and types keys into it through the X server (xdotool key names).
    bool PressKeys(const std::string& keys) {
        std::string window = "$(xdotool search --onlyvisible --pid " + std::to_string(mPid) + " | tail -1)";
        std::string command = "w=" + window + "; [ -n \"$w\" ] && xdotool windowfocus --sync $w && xdotool key " + keys +
                              " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    bool Running() {
        if (mPid <= 0) return false;
        int status;
        pid_t done = waitpid(mPid, &status, WNOHANG);
        if (done == mPid) {
            mStatus = status;
            mPid = -1;
            return false;
        }
        return true;
    }

    void Signal(int number) {
        if (mPid > 0) kill(mPid, number);
    }

    // Waits for the process to end; returns its exit code, or -1 when it did not end in time or was killed.
    int Wait(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (Running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (mPid > 0) return -1;
        return WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : -1;
    }

    void Kill() {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
            mPid = -1;
        }
    }

private:
    std::filesystem::path mDir;
    pid_t mPid = -1;
    int mStatus = 0;
};
