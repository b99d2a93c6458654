// Runs the real game binary in a scratch folder under Xvfb and acts on it as a player does: keys and
// buttons held for a moment through the X server, every wait a poll for what the game shows.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"

// How long a player holds a key or a button.
constexpr auto HOLD_TIME = std::chrono::milliseconds(150);

// Polls test until it holds or the time given has passed; true when it held.
template <typename Test>
bool PollUntil(Test test, double seconds, std::chrono::milliseconds pause = std::chrono::milliseconds(100)) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (test()) return true;
        std::this_thread::sleep_for(pause);
    }
    return test();
}

// The output of a shell command, or "" when it failed.
inline std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        if (pclose(pipe) != 0) return "";
    }
    return output;
}

// The first X window whose name is exactly title, or "". SDL's message boxes are found by the window
// tree: xdotool's search does not see their names.
inline std::string WindowNamed(const std::string& title) {
    std::istringstream tree(CommandOutput("xwininfo -root -tree 2>/dev/null"));
    const std::string quoted = "\"" + title + "\"";
    for (std::string line; std::getline(tree, line);) {
        std::istringstream fields(line);
        std::string id;
        fields >> id;
        if (id.rfind("0x", 0) == 0 && line.find(quoted) != std::string::npos) return id;
    }
    return "";
}

class GameProcess {
public:
    // A fresh folder whose base/ links every generated data folder but keeps its own files. The game
    // runs there with its home there too, and with a recording xdg-open first on its PATH, so it never
    // opens a browser or touches anything outside the folder.
    // The game is the sanitized build unless another is given (VELLRUN_RACE_BINARY).
    explicit GameProcess(const std::string& name, const char* binary = VELLRUN_BINARY) : mBinary(binary) {
        namespace fs = std::filesystem;
        mDir = fs::temp_directory_path() / ("vellrun_e2e_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(mDir);
        test_support::LinkGeneratedData(mDir);
        fs::create_directories(mDir / "bin");
        fs::create_directories(mDir / "home");
        const fs::path opener = mDir / "bin" / "xdg-open";
        test_support::WriteText(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + OpenerLog().string() + "'\nexit 0\n");
        chmod(opener.c_str(), 0755);
    }
    ~GameProcess() {
        Kill();
        std::error_code error;
        std::filesystem::remove_all(mDir, error);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    const std::filesystem::path& Dir() const { return mDir; }

    // Gives the folder a copy of its own of the generated base/<folder> instead of the link, so
    // that what happens to its files is this game's doing alone.
    bool OwnCopyOf(const std::string& folder) {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path target = mDir / "base" / folder;
        fs::remove(target, error);
        fs::copy(fs::path(VELLRUN_BASE_DIR) / folder, target, fs::copy_options::recursive, error);
        return !error;
    }
    pid_t Pid() const { return mPid; }

    // Starts the game with extra environment variables ("NAME=value").
    bool Start(const std::vector<std::string>& environment) {
        const char* path = std::getenv("PATH");
        std::vector<std::string> variables = {
            "PATH=" + (mDir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"),
            "HOME=" + (mDir / "home").string(),
            "XDG_CONFIG_HOME=" + (mDir / "home" / ".config").string(),
            "XDG_CACHE_HOME=" + (mDir / "home" / ".cache").string(),
            "XDG_DATA_HOME=" + (mDir / "home" / ".local" / "share").string(),
        };
        variables.insert(variables.end(), environment.begin(), environment.end());
        mPid = fork();
        if (mPid < 0) return false;
        if (mPid == 0) {
            if (chdir(mDir.c_str()) != 0) _exit(127);
            for (std::string& variable : variables) putenv(variable.data());
            execl(mBinary, mBinary, static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }

    // The X window of the game, or "" while it shows none.
    std::string Window() {
        std::istringstream found(
            CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(mPid) + " 2>/dev/null"));
        std::string id, last;
        while (found >> id) last = id;
        return last;
    }

    // True once the game shows a window, within the time given.
    bool WaitForWindow(double seconds) {
        return PollUntil([this] { return !Running() || !Window().empty(); }, seconds, std::chrono::milliseconds(200)) &&
               Running();
    }

    // Holds a key (an xdotool key name) down in the game's window for a moment.
    bool HoldKey(const std::string& key) { return Hold(Window(), "keydown " + key, "keyup " + key); }

    // Holds a mouse button (1 left, 3 right) down at (x, y) of the game's window for a moment.
    bool HoldButton(int button, int x, int y) {
        const std::string window = Window();
        if (window.empty()) return false;
        const std::string move =
            "xdotool mousemove --sync --window " + window + " " + std::to_string(x) + " " + std::to_string(y);
        if (std::system((move + " >/dev/null 2>&1").c_str()) != 0) return false;
        return Hold(window, "mousedown " + std::to_string(button), "mouseup " + std::to_string(button));
    }

    // Moves the pointer to (x, y) of the game's window without waiting: xdotool's wait never ends when the
    // pointer is there already. The caller polls for what the game shows.
    bool MovePointer(int x, int y) {
        const std::string window = Window();
        if (window.empty()) return false;
        const std::string move =
            "xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y);
        return std::system((move + " >/dev/null 2>&1").c_str()) == 0;
    }

    // Holds a mouse button down where the pointer is, for a moment.
    bool HoldButtonInPlace(int button) {
        return Hold(Window(), "mousedown " + std::to_string(button), "mouseup " + std::to_string(button));
    }

    // Presses a key in the game's window and keeps it down until KeyUp, for a player who holds it long.
    bool KeyDown(const std::string& key) {
        const std::string window = Window();
        if (window.empty()) return false;
        const std::string focus = "xdotool windowfocus --sync " + window + " >/dev/null 2>&1";
        const std::string press = "xdotool keydown " + key + " >/dev/null 2>&1";
        return std::system(focus.c_str()) == 0 && std::system(press.c_str()) == 0;
    }
    bool KeyUp(const std::string& key) {
        return std::system(("xdotool keyup " + key + " >/dev/null 2>&1").c_str()) == 0;
    }

    // Holds a key down in another X window (a message box of the game).
    static bool HoldKeyIn(const std::string& window, const std::string& key) {
        return Hold(window, "keydown " + key, "keyup " + key);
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
        PollUntil([this] { return !Running(); }, seconds, std::chrono::milliseconds(50));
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

    // Every address the game asked the desktop to open, one per call, in order.
    std::vector<std::string> OpenedAddresses() const {
        std::istringstream log(test_support::ReadText(OpenerLog()));
        std::vector<std::string> addresses;
        for (std::string line; std::getline(log, line);) addresses.push_back(line);
        return addresses;
    }

    // The opener runs apart from the game and may finish after it: waits until it has written.
    std::vector<std::string> WaitForOpenedAddresses(double seconds) const {
        PollUntil([this] { return !OpenedAddresses().empty(); }, seconds);
        return OpenedAddresses();
    }

private:
    std::filesystem::path OpenerLog() const { return mDir / "opened.txt"; }

    // Focuses the window, then presses, holds and releases.
    static bool Hold(const std::string& window, const std::string& press, const std::string& release) {
        if (window.empty()) return false;
        const std::string focus = "xdotool windowfocus --sync " + window + " >/dev/null 2>&1";
        if (std::system(focus.c_str()) != 0) return false;
        if (std::system(("xdotool " + press + " >/dev/null 2>&1").c_str()) != 0) return false;
        std::this_thread::sleep_for(HOLD_TIME);
        return std::system(("xdotool " + release + " >/dev/null 2>&1").c_str()) == 0;
    }

    const char* mBinary;
    std::filesystem::path mDir;
    pid_t mPid = -1;
    int mStatus = 0;
};
