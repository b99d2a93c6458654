// What the tests share: recorded message boxes, opened data files and printed texts, whole files,
// scratch folders and working-directory switches, globals kept around a fixture, the memory in use, and
// the small MilkShape builders of model fixtures. After every test the game's globals and hooks go back
// to their start values (tests/game_globals.h lists them; a new global belongs there).
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "app/frame.h"
#include "app/window.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/particles.h"
#include "graphics/text.h"
#include "graphics/texture.h"
#include "race/car_assets.h"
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

// The game's data files opened while the object lives, each path once, in the order of its first
// opening, as the platform layer reports them (with forward slashes).
class OpenedFiles {
public:
    OpenedFiles() : mOuter(sActive) {
        sActive = this;
        mPreviousTrace = SetPlatformTrace(Record);
    }
    ~OpenedFiles() {
        SetPlatformTrace(mPreviousTrace);
        sActive = mOuter;
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    const std::vector<std::string>& Paths() const { return mPaths; }
    void Clear() { mPaths.clear(); }

private:
    static void Record(const char* call) {
        OpenedFiles* recorder = sActive;
        if (!recorder) return;
        if (recorder->mPreviousTrace) recorder->mPreviousTrace(call);
        static constexpr const char PREFIX[] = "OpenGameFile ";
        if (!call || std::strncmp(call, PREFIX, sizeof PREFIX - 1) != 0) return;
        std::string path = call + sizeof PREFIX - 1;
        path.erase(path.rfind(' '));  // the mode
        for (const std::string& seen : recorder->mPaths)
            if (seen == path) return;
        recorder->mPaths.push_back(path);
    }

    inline static OpenedFiles* sActive = nullptr;
    OpenedFiles* mOuter;
    PlatformTrace mPreviousTrace = nullptr;
    std::vector<std::string> mPaths;
};

// Whole files; a missing file reads as empty.
// The car models and the garage the end of loading makes (the game keeps them until it exits).
inline void FreeCarModels() {
    for (CarModelPair& pair : gCarModels) {
        delete pair.body;
        delete pair.wheel;
        pair = CarModelPair{nullptr, nullptr};
    }
}
inline void FreeGarageModels() {
    delete gGarageModel;
    gGarageModel = nullptr;
    delete gGarageLampModel;
    gGarageLampModel = nullptr;
    gLampCount = 0;
}

// What a game loaded in the test process leaves, given back: its models, the texture names of its
// context, the frame driver, the window with its context, and the platform's queued messages.
inline void CloseLoadedGame() {
    FreeCarModels();
    FreeGarageModels();
    for (GLuint& name : gTextures) name = 0;
    ResetFrameDriver();
    DestroyRenderWindow();
    ResetPlatformMessages();
}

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

// Keeps a fixed global table and puts it back when it goes:
//   KeepTable keepRing(gWaypoints);
template <typename T, size_t N>
class KeepTable {
public:
    explicit KeepTable(T (&table)[N]) : mTable(table) { Copy(table, mSaved); }
    ~KeepTable() { Copy(mSaved, mTable); }
    KeepTable(const KeepTable&) = delete;
    KeepTable& operator=(const KeepTable&) = delete;

private:
    // Rows that are arrays themselves (a car's packages) cannot be assigned, only copied as bytes.
    static void Copy(const T* from, T* to) {
        if constexpr (std::is_trivially_copyable<T>::value)
            std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof(T) * N);
        else
            std::copy(from, from + N, to);
    }
    T* mTable;
    T mSaved[N];
};

// What the cars write on their twelve emitters each step (strength, colour, emitting), put back when
// it goes.
class KeepCarEmitterSettings {
public:
    KeepCarEmitterSettings() {
        for (int slot = 0; slot < CAR_EFFECT_SLOTS; ++slot)
            for (int kind = 0; kind < 3; ++kind) mSaved[slot][kind] = Setting::Of(Emitter(slot, kind));
    }
    ~KeepCarEmitterSettings() {
        for (int slot = 0; slot < CAR_EFFECT_SLOTS; ++slot)
            for (int kind = 0; kind < 3; ++kind) mSaved[slot][kind].To(Emitter(slot, kind));
    }
    KeepCarEmitterSettings(const KeepCarEmitterSettings&) = delete;
    KeepCarEmitterSettings& operator=(const KeepCarEmitterSettings&) = delete;

private:
    struct Setting {
        float initialLife;
        float colour[3];
        bool emitting;
        static Setting Of(const ParticleEmitter& emitter) {
            return {emitter.initialLife, {emitter.colour[0], emitter.colour[1], emitter.colour[2]}, emitter.emitting};
        }
        void To(ParticleEmitter& emitter) const {
            emitter.initialLife = initialLife;
            for (int k = 0; k < 3; ++k) emitter.colour[k] = colour[k];
            emitter.emitting = emitting;
        }
    };
    static ParticleEmitter& Emitter(int slot, int kind) {
        return kind == 0 ? gExhaustFireEmitters[slot] : kind == 1 ? gExhaustSmokeEmitters[slot] : gDustEmitters[slot];
    }
    Setting mSaved[CAR_EFFECT_SLOTS][3];
};

// One text as the printers were asked to draw it.
struct Printed {
    bool large;  // PrintLargeText
    int x, y, set, colour;
    float alpha;
    std::string text;
};
inline bool operator==(const Printed& a, const Printed& b) {
    return a.large == b.large && a.x == b.x && a.y == b.y && a.set == b.set && a.colour == b.colour &&
           std::fabs(a.alpha - b.alpha) < 1e-4f && a.text == b.text;
}
inline std::ostream& operator<<(std::ostream& out, const Printed& p) {
    return out << (p.large ? "large" : "small") << " (" << p.x << ", " << p.y << ") set " << p.set << " colour "
               << p.colour << " alpha " << p.alpha << " \"" << p.text << "\"";
}

// The texts printed while the object lives, in order; the printers draw them as well.
class PrintRecorder {
public:
    PrintRecorder() : mPrevious(gPrintObserver), mOuter(sActive) {
        sActive = this;
        gPrintObserver = Record;
    }
    ~PrintRecorder() {
        gPrintObserver = mPrevious;
        sActive = mOuter;
    }
    PrintRecorder(const PrintRecorder&) = delete;
    PrintRecorder& operator=(const PrintRecorder&) = delete;

    const std::vector<Printed>& Texts() const { return mTexts; }
    void Clear() { mTexts.clear(); }

private:
    static void Record(const PrintedText& p) {
        if (sActive) sActive->mTexts.push_back({p.large, p.x, p.y, p.glyphSet, p.colour, p.alpha, p.text});
    }

    inline static PrintRecorder* sActive = nullptr;
    PrintObserver mPrevious;
    PrintRecorder* mOuter;
    std::vector<Printed> mTexts;
};

// The lamp table and the light slots, kept around a test that builds or selects lamps.
class KeepLamps {
    KeepTable<Lamp, MAX_LAMPS> mLamps{gLamps};
    KeepGlobals<int, ShaderLights> mCountAndSlots{gLampCount, gShaderLights};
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

#if defined(__SANITIZE_ADDRESS__)
#define VELLRUN_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLRUN_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef VELLRUN_TEST_ADDRESS_SANITIZER
extern "C" void __sanitizer_purge_allocator();
#endif

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"); -1 when it is missing.
inline long ProcessStatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) return std::atol(line.c_str() + prefix.size());
    return -1;
}

// Resident memory in kilobytes once the allocators have given back what they hold free: the address
// sanitizer keeps freed blocks in a quarantine, and the C library keeps freed pages in its heap.
inline long SettledResidentKilobytes() {
#ifdef VELLRUN_TEST_ADDRESS_SANITIZER
    __sanitizer_purge_allocator();
#endif
    malloc_trim(0);
    return ProcessStatusKilobytes("VmRSS");
}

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
