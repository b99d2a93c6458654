// What the tests share: recorded message boxes, whole files, scratch folders and working-directory
// switches, globals kept around a fixture, and the small MilkShape builders of model fixtures.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "app/frame.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "platform/platform_hooks.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "tools/formats/ms3d_writer.h"

namespace test_support {

// Message boxes are recorded instead of shown, and answered with the button given.
struct Box {
    std::string text;
    std::string caption;
    UINT type;
};

class BoxRecorder {
public:
    explicit BoxRecorder(int answer = IDOK) : mAnswer(answer), mOuter(sActive) {
        sActive = this;
        mPreviousHandler = SetMessageBoxHandler(Record);
    }
    ~BoxRecorder() {
        SetMessageBoxHandler(mPreviousHandler);
        sActive = mOuter;
    }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<Box>& Boxes() const { return mBoxes; }
    void Clear() { mBoxes.clear(); }
    void SetAnswer(int answer) { mAnswer = answer; }
    // Runs as each box shows, before it is answered: for checks of what holds at that moment.
    void OnBox(std::function<void(const Box&)> watcher) { mWatcher = std::move(watcher); }

private:
    static int Record(const char* text, const char* caption, UINT type) {
        BoxRecorder* recorder = sActive;
        if (!recorder) return IDOK;
        recorder->mBoxes.push_back({text ? text : "", caption ? caption : "", type});
        if (recorder->mWatcher) recorder->mWatcher(recorder->mBoxes.back());
        return recorder->mAnswer;
    }

    inline static BoxRecorder* sActive = nullptr;
    int mAnswer;
    BoxRecorder* mOuter;
    MessageBoxHandler mPreviousHandler = nullptr;
    std::vector<Box> mBoxes;
    std::function<void(const Box&)> mWatcher;
};

// Whole files; a missing file reads as empty.
inline std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file, making its folder first; false when it could not be written in full.
inline bool WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline bool WriteText(const std::filesystem::path& path, const std::string& text) {
    return WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name)
        : mPath(std::filesystem::temp_directory_path() / ("vellrun_" + name + "_" + std::to_string(getpid()))) {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
        std::filesystem::create_directories(mPath);
    }
    ~ScratchDir() {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    std::string File(const std::string& name) const { return (mPath / name).string(); }

private:
    std::filesystem::path mPath;
};

// Gives folder a base/ whose subfolders are links to the generated data, so that the game's relative
// paths find the data while the files it writes (menu.inf, career.inf) stay in folder.
inline void LinkGeneratedData(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder / "base");
    for (const fs::directory_entry& entry : fs::directory_iterator(VELLRUN_BASE_DIR)) {
        if (entry.is_directory())
            fs::create_directory_symlink(fs::absolute(entry.path()), folder / "base" / entry.path().filename());
    }
}

// Works in another folder for the object's lifetime.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& folder) : mHome(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() {
        std::error_code error;
        std::filesystem::current_path(mHome, error);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path mHome;
};

// Keeps the values of the globals given and puts them back when it goes:
//   KeepGlobals keep(gFrameStep, gSoundOn);
template <typename... T>
class KeepGlobals {
public:
    explicit KeepGlobals(T&... globals) : mGlobals(globals...), mValues(globals...) {}
    ~KeepGlobals() { mGlobals = mValues; }
    KeepGlobals(const KeepGlobals&) = delete;
    KeepGlobals& operator=(const KeepGlobals&) = delete;

private:
    std::tuple<T&...> mGlobals;
    std::tuple<T...> mValues;
};

// Every global the race set-up reads or writes, kept around a race fixture; the race world it leaves
// is destroyed before the values go back.
class KeepRaceGlobals {
public:
    KeepRaceGlobals() = default;
    ~KeepRaceGlobals() { DestroyRaceWorld(); }
    KeepRaceGlobals(const KeepRaceGlobals&) = delete;
    KeepRaceGlobals& operator=(const KeepRaceGlobals&) = delete;

private:
    KeepGlobals<bool, bool, int, int, int, int, bool, float, bool, bool, MeshModel*> mKeep{
        gCareerScoringPending, gCareerRace, gSelectedCompetition, gSelectedRace, gFastRaceTrack, gSelectedCar,
        gSoundOn, gFrameStep, gRaceStarting, gRaceFinished, gTrackCollisionModel};
};

// MilkShape fixtures.
inline Ms3dVertex VertexAt(float x, float y, float z, uint8_t bone = 0xFF) {
    Ms3dVertex vertex;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    vertex.boneId = bone;
    return vertex;
}

inline Ms3dTriangle TriangleOf(uint16_t a, uint16_t b, uint16_t c) {
    Ms3dTriangle triangle;
    triangle.vertexIndices[0] = a;
    triangle.vertexIndices[1] = b;
    triangle.vertexIndices[2] = c;
    return triangle;
}

}  // namespace test_support
