// The whole program run in the test process: the order of start-up and shutdown from the platform's
// call trace, what holds at each step, the statistics page, and a start-up that cannot make its window.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <string>
#include <vector>

#include "app/window.h"
#include "app/winmain.h"
#include "audio/music.h"
#include "audio/music_rule.h"
#include "audio/sound_effect.h"
#include "platform/platform_hooks.h"
#include "tests/test_support.h"

namespace {

// A traced call and what held when it was made.
struct Moment {
    std::string call;
    bool audioContext;     // an OpenAL context is current
    int soundsLoaded;      // of the sixteen effects
    bool menuMusicOpen;
    ALint distanceModel;   // of the current context, 0 without one
    bool window;
};

std::vector<Moment> gMoments;
std::vector<std::string> gOpened;
int gSwaps = 0;
// From the end of start-up to the first step of shutdown the loop runs; other windows on the shared X
// server may take the focus then, and the activation calls that follow are no step of either.
bool gLooping = false;

int LoadedSounds() {
    if (!alcGetCurrentContext()) return 0;
    int loaded = 0;
    for (const SoundEffectFile& row : SOUND_EFFECT_FILES) loaded += alIsSource(row.effect->source) ? 1 : 0;
    return loaded;
}

// The steps of start-up and shutdown: the window-system calls, the first frame, the page, and the
// settings, career and menu-music files (the renderer's own files are left out).
bool IsStep(const std::string& call) {
    if (call.rfind("OpenGameFile ", 0) == 0)
        return call.find(".inf ") != std::string::npos || call.find("menu.ogg") != std::string::npos;
    return call != "DefWindowProcA" && call != "SwapBuffers" && call != "MessageBoxA";
}

void Record(const char* call) {
    const std::string name = call;
    if (name.rfind("SafeFileWriter::Commit", 0) == 0) gLooping = false;
    if (name == "SwapBuffers" && ++gSwaps == 1) {
        PostQuitMessage(0);  // the player closes the game after the first frame
    } else if (!IsStep(name) || gLooping) {
        return;
    }
    if (name == "SetFocus") gLooping = true;
    for (const Moment& seen : gMoments)
        if (seen.call == name && name.rfind("OpenGameFile ", 0) == 0) return;  // the file's first opening
    ALint model = alcGetCurrentContext() ? alGetInteger(AL_DISTANCE_MODEL) : 0;
    gMoments.push_back({name, alcGetCurrentContext() != nullptr, LoadedSounds(), gMenuMusic.IsOpen(), model,
                        gWindow != nullptr});
}

void RecordAddress(const char* address) { gOpened.push_back(address); }

const Moment* Find(const std::string& call) {
    for (const Moment& moment : gMoments)
        if (moment.call == call) return &moment;
    return nullptr;
}

std::vector<std::string> Calls(size_t from, size_t to) {
    std::vector<std::string> calls;
    for (size_t i = from; i < to && i < gMoments.size(); ++i) calls.push_back(gMoments[i].call);
    return calls;
}

// Settings: 800x600 (the Xvfb screen, so full screen needs no question), 32-bit colour, 24-bit depth,
// sound and music on.
const std::vector<unsigned char> SETTINGS = {1, 0, 0, 0, 32, 0, 0, 0, 24, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

class WinMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::LinkGeneratedData(folder.Path());
        test_support::WriteBytes(folder.Path() / "base" / "menu.inf", SETTINGS);
        gMoments.clear();
        gOpened.clear();
        gSwaps = 0;
        gLooping = false;
        gPlatformFaults = PlatformFaults{};
        gFullscreen = true;
        oldTrace = SetPlatformTrace(Record);
        oldOpener = SetUrlOpener(RecordAddress);
    }
    void TearDown() override {
        SetPlatformTrace(oldTrace);
        SetUrlOpener(oldOpener);
        gPlatformFaults = PlatformFaults{};
        ResetPlatformMessages();
    }

    test_support::ScratchDir folder{"winmain"};
    test_support::BoxRecorder boxes;
    PlatformTrace oldTrace = nullptr;
    UrlOpener oldOpener = nullptr;
};

TEST_F(WinMainTest, StartsUpAndShutsDownInOrder) {
    int result = -1;
    {
        test_support::WorkingDirectory inFolder(folder.Path());
        result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(boxes.Boxes().empty());

    // Start-up: settings, career, audio and sounds, menu music, then the window in full screen, whose
    // activation sets the mode again; then the first frame.
    const std::vector<std::string> startUp = {
        "OpenGameFile ./base/menu.inf rb", "OpenGameFile base/career.inf rb", "OpenGameFile ./base/music/menu.ogg rb",
        "RegisterClassA",                  "ChangeDisplaySettingsA",          "ShowCursor(FALSE)",
        "CreateWindowExA",                 "GetDC",                           "ChoosePixelFormat",
        "SetPixelFormat",                  "wglCreateContext",                "wglMakeCurrent",
        "ShowWindow",                      "SetForegroundWindow",             "ChangeDisplaySettingsA",
        "SetWindowPos",                    "SetFocus",                        "SwapBuffers"};
    ASSERT_GE(gMoments.size(), startUp.size());
    EXPECT_EQ(Calls(0, startUp.size()), startUp);

    // Shutdown: the files after the audio is closed, then the window, then the page.
    const std::vector<std::string> shutdown = {
        "SafeFileWriter::Commit ./base/menu.inf", "SafeFileWriter::Commit base/career.inf",
        "ChangeDisplaySettingsA(NULL)",           "ShowCursor(TRUE)",
        "wglMakeCurrent(NULL)",                   "wglDeleteContext",
        "ReleaseDC",                              "DestroyWindow",
        "UnregisterClassA"};
    std::vector<std::string> expectedShutdown = shutdown;
    const std::string host = VELLRUN_STATS_HOST;
    if (!host.empty()) expectedShutdown.push_back("ShellExecuteA");
    EXPECT_EQ(Calls(startUp.size(), gMoments.size()), expectedShutdown);

    // What held at the steps.
    const Moment* career = Find("OpenGameFile base/career.inf rb");
    const Moment* music = Find("OpenGameFile ./base/music/menu.ogg rb");
    const Moment* window = Find("RegisterClassA");
    const Moment* settingsWritten = Find("SafeFileWriter::Commit ./base/menu.inf");
    const Moment* released = Find("ChangeDisplaySettingsA(NULL)");
    ASSERT_TRUE(career && music && window && settingsWritten && released);
    EXPECT_FALSE(career->audioContext) << "the files are read before the audio device opens";
    EXPECT_TRUE(music->audioContext);
    EXPECT_EQ(music->soundsLoaded, SOUND_EFFECT_COUNT) << "the sounds load before the menu music";
    EXPECT_TRUE(window->menuMusicOpen);
    EXPECT_EQ(window->distanceModel, AL_INVERSE_DISTANCE) << "the distance model is set before the window";
    EXPECT_FALSE(settingsWritten->audioContext) << "the audio closes before the files are written";
    EXPECT_FALSE(settingsWritten->menuMusicOpen);
    EXPECT_TRUE(settingsWritten->window) << "the files are written before the window goes";
    EXPECT_TRUE(released->window);
    if (!host.empty()) {
        EXPECT_FALSE(Find("ShellExecuteA")->window) << "the page opens after the window is gone";
    }

    const std::vector<std::string> page = host.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{host + "stats/vellrun.html"};
    EXPECT_EQ(gOpened, page);
    EXPECT_EQ(test_support::ReadBytes(folder.Path() / "base" / "menu.inf"), SETTINGS);
    EXPECT_EQ(test_support::ReadBytes(folder.Path() / "base" / "career.inf").size(), 492u);
}

// The page is the host followed by its path; without a host nothing is opened.
TEST_F(WinMainTest, StatisticsPageIsTheHostAndItsPath) {
    struct Row {
        const char* host;
        std::vector<std::string> opened;
    };
    const Row rows[] = {
        {"http://stats.example/", {"http://stats.example/stats/vellrun.html"}},
        {"https://h.example/game/", {"https://h.example/game/stats/vellrun.html"}},
        {"", {}},
    };
    for (const Row& row : rows) {
        gOpened.clear();
        OpenStatisticsPage(row.host);
        EXPECT_EQ(gOpened, row.opened) << row.host;
    }
}

// A window that cannot be made, or a player who will not play in a window, ends the program with a
// failed status: no file is written and no page opened, but the sounds, the menu music and the audio
// device are closed (OpenAL would report a device left open at exit).
TEST_F(WinMainTest, FailedWindowEndsWithAFailedStatusClosesTheAudioAndWritesNothing) {
    struct Row {
        const char* name;
        PlatformFaults faults;
        std::vector<std::string> boxes;
    };
    PlatformFaults noClass{};
    noClass.registerClass = true;
    PlatformFaults noFullScreen{};
    noFullScreen.displayMode = true;
    const Row rows[] = {
        {"no window class", noClass, {"Failed To Register The Window Class."}},
        {"windowed mode refused",
         noFullScreen,
         {"The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?",
          "Program Will Now Close."}},
    };
    boxes.SetAnswer(IDNO);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gMoments.clear();
        boxes.Clear();
        gPlatformFaults = row.faults;
        int result = 0;
        {
            test_support::WorkingDirectory inFolder(folder.Path());
            result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        }
        EXPECT_NE(result, 0);
        std::vector<std::string> texts;
        for (const test_support::Box& box : boxes.Boxes()) texts.push_back(box.text);
        EXPECT_EQ(texts, row.boxes);
        EXPECT_EQ(Find("SafeFileWriter::Commit ./base/menu.inf"), nullptr);
        EXPECT_EQ(Find("ShellExecuteA"), nullptr);
        EXPECT_TRUE(gOpened.empty());
        EXPECT_EQ(test_support::ReadBytes(folder.Path() / "base" / "menu.inf"), SETTINGS);
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "base" / "career.inf"));

        EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the audio device is closed";
        EXPECT_FALSE(gMenuMusic.IsOpen());
        UnregisterClassA("OpenGL", nullptr);  // the refusal keeps the class it registered
        // So that the next row and test start without a device should the close be missing.
        ALCcontext* context = alcGetCurrentContext();
        if (!context) continue;
        ReleaseSoundEffects();
        ReleaseMenuMusic();
        ALCdevice* device = alcGetContextsDevice(context);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
}

}  // namespace
