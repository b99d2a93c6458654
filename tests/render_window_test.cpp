// Window and context creation under Xvfb: every failure's message and teardown, and the view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/window.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/window_proc.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "race/race_state.h"
#include "tests/test_support.h"

namespace {

using test_support::Box;

// Calls in the order they happened, with each message box mixed in as "MessageBox " plus its text,
// so a test can check where a box falls among the teardown calls. SetUp clears it; a test that
// makes more than one window clears it again where the earlier entries would disturb a comparison.
std::vector<std::string> gCalls;

// The window-system calls, without the frames, the default processing, the boxes (recorded with their
// text instead) and the files.
void RecordCall(const char* call) {
    // As a std::string the name is compared by its text and not by its address. The rfind calls
    // with position 0 can match just at the beginning, so they are prefix tests: whatever follows
    // "OpenGameFile" is left out too.
    const std::string name = call;
    if (name == "SwapBuffers" || name == "DefWindowProcA" || name == "MessageBoxA" ||
        name.rfind("OpenGameFile", 0) == 0 || name.rfind("SafeFileWriter", 0) == 0)
        return;
    gCalls.push_back(name);
}

// The faults, the log and the game state are globals, so the fixture puts them in a known state
// before each test and leaves neither a window nor an injected fault to the next one.
class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        gPlatformFaults = PlatformFaults{};
        // The box goes into the log here with its text. RecordCall drops the bare MessageBoxA,
        // otherwise one box would appear as two entries.
        boxes.OnBox([](const Box& box) { gCalls.push_back("MessageBox " + box.text); });
        oldTrace = SetPlatformTrace(RecordCall);
        gDepthBits = 24;
        gGameState = STATE_MAIN_MENU;
    }
    void TearDown() override {
        // The faults go first, so that a test that left early through a failed ASSERT with a
        // release fault still set gets an undisturbed teardown below.
        gPlatformFaults = PlatformFaults{};
        if (gWindow || gRenderContext) DestroyRenderWindow();
        SetPlatformTrace(oldTrace);
        ResetPlatformMessages();
        gGameState = STATE_MAIN_MENU;
    }
    // The answer given to a question box unless a test changes it with SetAnswer.
    test_support::BoxRecorder boxes{IDNO};
    PlatformTrace oldTrace = nullptr;
};

// Compares whole entries: a box is found only by "MessageBox " with its full text, a traced call
// only with its argument suffix, if it has one.
bool Contains(const std::vector<std::string>& calls, const std::string& call) {
    for (const std::string& c : calls)
        if (c == call) return true;
    return false;
}

TEST_F(RenderWindowTest, EachCreationFailureShowsItsMessage) {
    struct Row {
        // A pointer to member lets a table row name the flag to raise; the loop applies it with
        // gPlatformFaults.*row.fault.
        bool PlatformFaults::*fault;
        const char* text;
        // Whether the class must be unregistered before the message. It is false for the failed
        // registration alone, where there is no class yet to take back.
        bool teardown;
    };
    const Row rows[] = {
        {&PlatformFaults::registerClass, "Failed To Register The Window Class.", false},
        {&PlatformFaults::createWindow, "Window Creation Error.", true},
        {&PlatformFaults::getDC, "Can't Create A GL Device Context.", true},
        {&PlatformFaults::choosePixelFormat, "Can't Find A Suitable PixelFormat.", true},
        {&PlatformFaults::setPixelFormat, "Can't Set The PixelFormat.", true},
        {&PlatformFaults::createContext, "Can't Create A GL Rendering Context.", true},
        {&PlatformFaults::makeCurrent, "Can't Activate The GL Rendering Context.", true},
    };
    for (const Row& row : rows) {
        boxes.Clear();
        gCalls.clear();
        // Clearing all flags before raising one keeps the rows independent, so the message can
        // come from this row's fault only.
        gPlatformFaults = PlatformFaults{};
        gPlatformFaults.*row.fault = true;
        EXPECT_FALSE(CreateRenderWindow("Vellrun", 800, 600, 32, false)) << row.text;
        // This has to be an ASSERT, because the next lines index the first box.
        ASSERT_EQ(boxes.Boxes().size(), 1u) << row.text;
        EXPECT_EQ(boxes.Boxes()[0].text, row.text);
        EXPECT_EQ(boxes.Boxes()[0].caption, "ERROR");
        EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        // The teardown runs before the message: the class is gone when the box shows.
        EXPECT_EQ(Contains(gCalls, "UnregisterClassA"), row.teardown) << row.text;
        // A box as the very last entry means that no release call came after it.
        if (row.teardown) {
            EXPECT_EQ(gCalls.back(), std::string("MessageBox ") + row.text);
        }
        EXPECT_EQ(gWindow, nullptr);
        EXPECT_EQ(gDeviceContext, nullptr);
        EXPECT_EQ(gRenderContext, nullptr);
        gPlatformFaults = PlatformFaults{};
        // Drops the class if the row left it registered, so that the next row's registration does
        // not meet the same name.
        UnregisterClassA("OpenGL", nullptr);
    }
}

TEST_F(RenderWindowTest, TeardownReleasesInOrder) {
    // Making the context current is the last step in the failure table above, so window, device
    // context and rendering context all exist and the teardown has each of them to release.
    gPlatformFaults.makeCurrent = true;
    EXPECT_FALSE(CreateRenderWindow("Vellrun", 640, 480, 32, false));
    // The last six entries are the five release calls and the box. What the creation logged before
    // them is not compared.
    std::vector<std::string> tail(gCalls.end() - 6, gCalls.end());
    std::vector<std::string> expected = {"wglMakeCurrent(NULL)", "wglDeleteContext", "ReleaseDC",
                                         "DestroyWindow", "UnregisterClassA",
                                         "MessageBox Can't Activate The GL Rendering Context."};
    EXPECT_EQ(tail, expected);
}

TEST_F(RenderWindowTest, EveryFailedReleaseIsReportedAndTheRestStillRuns) {
    ASSERT_TRUE(CreateRenderWindow("Vellrun", 640, 480, 32, false));
    boxes.Clear();
    // The faults are raised after the window was made, so they hit the releases and not the
    // creation. Three faults must give three boxes in release order, which shows that a failed
    // step does not end the teardown.
    gPlatformFaults.releaseCurrent = true;
    gPlatformFaults.releaseDC = true;
    gPlatformFaults.unregisterClass = true;
    DestroyRenderWindow();
    // Cleared before the UnregisterClassA at the end of the test, which would otherwise meet the
    // injected fault again.
    gPlatformFaults = PlatformFaults{};
    std::vector<std::string> texts;
    for (const Box& box : boxes.Boxes()) {
        texts.push_back(box.text);
        EXPECT_EQ(box.caption, "SHUTDOWN ERROR");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    }
    std::vector<std::string> expected = {"Release Of DC And RC Failed.", "Release Device Context Failed.",
                                         "Could Not Unregister Class."};
    EXPECT_EQ(texts, expected);
    // The handles must be null even though their release was reported as failed; TearDown, which
    // looks at gWindow and gRenderContext, then does not destroy a second time.
    EXPECT_EQ(gWindow, nullptr);
    EXPECT_EQ(gRenderContext, nullptr);
    EXPECT_EQ(gDeviceContext, nullptr);
    // The teardown's own unregistering was made to fail, so the class is dropped here to let later
    // tests register the name again.
    UnregisterClassA("OpenGL", nullptr);
}

TEST_F(RenderWindowTest, RefusedModeAsksForWindowedMode) {
    // With this fault the mode change is refused whatever the size. Answering no gives a second
    // box and ends the creation before CreateWindowExA; answering yes goes on in a window.
    gPlatformFaults.displayMode = true;
    boxes.SetAnswer(IDNO);
    EXPECT_FALSE(CreateRenderWindow("Vellrun", 800, 600, 32, true));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Zuda GL");
    EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes.Boxes()[1].text, "Program Will Now Close.");
    EXPECT_EQ(boxes.Boxes()[1].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(gWindow, nullptr);
    EXPECT_FALSE(Contains(gCalls, "CreateWindowExA"));
    UnregisterClassA("OpenGL", nullptr);

    boxes.Clear();
    // The fault is still raised, so this attempt meets the same refusal. The single box is the
    // question itself, and gFullscreen comes back false although full screen was asked for.
    boxes.SetAnswer(IDYES);
    ASSERT_TRUE(CreateRenderWindow("Vellrun", 800, 600, 32, true));
    EXPECT_FALSE(gFullscreen);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(gWindow, nullptr);
}

TEST_F(RenderWindowTest, FullScreenAtTheScreenSizeNeedsNoQuestion) {
    ASSERT_TRUE(CreateRenderWindow("Vellrun", 800, 600, 32, true));
    EXPECT_TRUE(gFullscreen);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(PlatformDisplayModeIsGameMode());
    // Destroyed inside the test and not left to TearDown, because the return to the desktop mode
    // is part of what is checked.
    DestroyRenderWindow();
    EXPECT_FALSE(PlatformDisplayModeIsGameMode());
}

TEST_F(RenderWindowTest, ModeOtherThanTheScreensIsRefused) {
    boxes.SetAnswer(IDYES);
    // No fault is raised here: the mode is refused because it differs from the screen's. The
    // answer yes turns the request into a window, so the creation still succeeds.
    ASSERT_TRUE(CreateRenderWindow("Vellrun", 1024, 768, 16, true));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Zuda GL");
    EXPECT_FALSE(gFullscreen);
}

TEST_F(RenderWindowTest, ResizeViewSetsViewportAndProjection) {
    ASSERT_TRUE(CreateRenderWindow("Vellrun", 640, 480, 32, false));
    struct Row {
        GameState state;
        float speed;
        int width, height;
        double fovDegrees, farPlane;
        // Kept apart from height because a height of 0 must become 1; the aspect ratio would
        // otherwise divide by zero.
        int viewportHeight;
    };
    // In a race the field of view is 80 degrees plus half the speed, held at 179: speed 20 gives
    // 90, 197 gives 178.5, and 198 reaches the limit exactly. A speed that is not a number must
    // also end at 179. The garage row has speed 50 and still expects 35, so speed counts in the
    // race only.
    const Row rows[] = {
        {STATE_MAIN_MENU, 0.0f, 640, 480, 35.0, 100.0, 480},
        {STATE_GARAGE, 50.0f, 800, 600, 35.0, 100.0, 600},
        {STATE_RACE, 0.0f, 640, 480, 80.0, 8000.0, 480},
        {STATE_RACE, 20.0f, 640, 480, 90.0, 8000.0, 480},
        // A half turn or more would give no projection at all: the view stops short of it.
        {STATE_RACE, 197.0f, 640, 480, 178.5, 8000.0, 480},
        {STATE_RACE, 198.0f, 640, 480, 179.0, 8000.0, 480},
        {STATE_RACE, 1.0e6f, 640, 480, 179.0, 8000.0, 480},
        {STATE_RACE, std::nanf(""), 640, 480, 179.0, 8000.0, 480},
        {STATE_MAIN_MENU, 0.0f, 640, 0, 35.0, 100.0, 1},
    };
    for (const Row& row : rows) {
        // ResizeView takes the state and the speed from these globals, so they must be set before
        // the call.
        gGameState = row.state;
        gPlayerSpeed = row.speed;
        ResizeView(row.width, row.height);
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        double aspect = double(row.width) / double(row.viewportHeight);
        // The cotangent of half the angle; dividing by 360 both halves the degrees and turns them
        // into radians. At 90 degrees f is 1, and at 640 x 480 projection[0] is then 1 / 1.333 =
        // 0.75.
        double f = 1.0 / std::tan(row.fovDegrees * M_PI / 360.0);
        EXPECT_NEAR(projection[5], f, 1e-4);
        EXPECT_NEAR(projection[0], f / aspect, 1e-4);
        // The depth term of a perspective matrix with the near plane at 0.1. For a far plane of
        // 100 it is -100.1 / 99.9, about -1.002.
        EXPECT_NEAR(projection[10], -(row.farPlane + 0.1) / (row.farPlane - 0.1), 1e-4);
        EXPECT_EQ(viewport[2], row.width);
        EXPECT_EQ(viewport[3], row.viewportHeight);
        GLfloat modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        // Indices 0, 5, 10 and 15 are the diagonal, so this asks for the identity: ResizeView must
        // leave no old model transform behind.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0f : 0.0f);
    }
    // The fixture does not reset the speed, so it is put back here.
    gPlayerSpeed = 0.0f;
}

// The pixel format asked for, field by field, and what the context then has: at least the depth
// buffer of the settings (the platform may give more), the stencil of the shadows and two colour
// buffers.
TEST_F(RenderWindowTest, PixelFormatFollowsTheSettings) {
    struct Row {
        int colourBits, depthBits;
    };
    const Row rows[] = {{32, 24}, {16, 16}, {32, 16}, {16, 24}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.colourBits) + "/" + std::to_string(row.depthBits));
        // The depth reaches the creation through this global while the colour depth is an
        // argument, so it must be set first.
        gDepthBits = row.depthBits;
        ASSERT_TRUE(CreateRenderWindow("Vellrun", 640, 480, row.colourBits, false));
        const PIXELFORMATDESCRIPTOR& f = gPixelFormat;
        EXPECT_EQ(sizeof(PIXELFORMATDESCRIPTOR), 40u);
        EXPECT_EQ(f.nSize, 40);
        EXPECT_EQ(f.nVersion, 1);
        EXPECT_EQ(f.dwFlags, 0x25u);
        EXPECT_EQ(f.iPixelType, PFD_TYPE_RGBA);
        EXPECT_EQ(f.cColorBits, row.colourBits);
        EXPECT_EQ(f.cDepthBits, row.depthBits);
        EXPECT_EQ(f.cStencilBits, 8);
        EXPECT_EQ(f.iLayerType, PFD_MAIN_PLANE);
        const BYTE zeros[] = {f.cRedBits,   f.cRedShift,      f.cGreenBits,      f.cGreenShift,    f.cBlueBits,
                              f.cBlueShift, f.cAlphaBits,     f.cAlphaShift,     f.cAccumBits,     f.cAccumRedBits,
                              f.cAccumGreenBits, f.cAccumBlueBits, f.cAccumAlphaBits, f.cAuxBuffers, f.bReserved};
        for (BYTE zero : zeros) EXPECT_EQ(zero, 0);
        // Joined with OR, the three masks give 0 only if each of them is 0.
        EXPECT_EQ(f.dwLayerMask | f.dwVisibleMask | f.dwDamageMask, 0u);
        // Starting from 0 makes a query that writes nothing fail the checks below.
        GLint depth = 0, stencil = 0, doubleBuffer = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffer);
        EXPECT_GE(depth, row.depthBits);
        EXPECT_GE(stencil, 8);
        EXPECT_TRUE(doubleBuffer);
        // A window's pixel format can be set just once, so each row needs a new window.
        DestroyRenderWindow();
    }
}

TEST_F(RenderWindowTest, WindowClassIsRegisteredAsAsked) {
    ASSERT_TRUE(CreateRenderWindow("Vellrun", 640, 480, 32, false));
    WNDCLASSA windowClass = {};
    ASSERT_TRUE(GetClassInfoA(gInstance, "OpenGL", &windowClass));
    EXPECT_EQ(windowClass.style, 0x23u);  // CS_HREDRAW, CS_VREDRAW, CS_OWNDC: no double clicks
    EXPECT_EQ(windowClass.lpfnWndProc, &MainWindowProc);
    EXPECT_EQ(windowClass.hInstance, GetModuleHandleA(nullptr));
    EXPECT_EQ(windowClass.hIcon, LoadIconA(nullptr, IDI_WINLOGO));
    EXPECT_EQ(windowClass.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(windowClass.cbClsExtra | windowClass.cbWndExtra, 0);
    EXPECT_EQ(windowClass.hbrBackground, nullptr);
    DestroyRenderWindow();
    // The same lookup that succeeded above must now fail, which proves that the teardown removed
    // the class.
    EXPECT_FALSE(GetClassInfoA(gInstance, "OpenGL", &windowClass));
}

// The system cursor is hidden for a full-screen run and shown again at its end; a window keeps it.
TEST_F(RenderWindowTest, CursorIsHiddenOnlyInFullScreen) {
    // Reduces the log to the calls whose order matters here. The prefix tests keep both forms of a
    // call, such as "ShowCursor(FALSE)" and "ShowCursor(TRUE)".
    auto cursorCalls = [] {
        std::vector<std::string> calls;
        for (const std::string& call : gCalls)
            if (call.rfind("ShowCursor", 0) == 0 || call.rfind("ChangeDisplaySettings", 0) == 0 ||
                call == "CreateWindowExA" || call == "wglMakeCurrent(NULL)")
                calls.push_back(call);
        return calls;
    };
    ASSERT_TRUE(CreateRenderWindow("Vellrun", 800, 600, 32, true));
    DestroyRenderWindow();
    // Activation inside the creation sets the mode once more.
    const std::vector<std::string> fullScreen = {"ChangeDisplaySettingsA", "ShowCursor(FALSE)", "CreateWindowExA",
                                                 "ChangeDisplaySettingsA", "ChangeDisplaySettingsA(NULL)",
                                                 "ShowCursor(TRUE)",       "wglMakeCurrent(NULL)"};
    EXPECT_EQ(cursorCalls(), fullScreen);
    // Without this the windowed run would be compared together with the full-screen entries.
    gCalls.clear();
    ASSERT_TRUE(CreateRenderWindow("Vellrun", 800, 600, 32, false));
    DestroyRenderWindow();
    const std::vector<std::string> windowed = {"CreateWindowExA", "wglMakeCurrent(NULL)"};
    EXPECT_EQ(cursorCalls(), windowed);
}

// When the renderer cannot start in full screen, the desktop mode is back and the window gone by the
// time "Initialization Failed." shows.
TEST_F(RenderWindowTest, FailedRendererRestoresTheDesktopBeforeItsMessage) {
    test_support::ScratchDir empty("render_window_no_shaders");  // no base/: the shaders are missing
    // Both start as true, the failing value, so the test cannot pass if the expected box never
    // shows.
    bool gameModeAtTheBox = true, windowAtTheBox = true;
    // This handler replaces the one from SetUp, so it has to log the box itself. It samples the
    // state while the box is showing; a check after the creation would not tell whether the
    // teardown came before or after the message.
    boxes.OnBox([&](const Box& box) {
        gCalls.push_back("MessageBox " + box.text);
        if (box.text == "Initialization Failed.") {
            gameModeAtTheBox = PlatformDisplayModeIsGameMode();
            windowAtTheBox = gWindow != nullptr;
        }
    });
    {
        // The inner block limits the empty working directory to the creation.
        test_support::WorkingDirectory inEmpty(empty.Path());
        EXPECT_FALSE(CreateRenderWindow("Vellrun", 800, 600, 32, true));
    }
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text, "Initialization Failed.");
    EXPECT_FALSE(gameModeAtTheBox);
    EXPECT_FALSE(windowAtTheBox);
    // The last eight entries: two that restore the desktop, five releases and the box.
    const std::vector<std::string> tail(gCalls.end() - 8, gCalls.end());
    const std::vector<std::string> expected = {"ChangeDisplaySettingsA(NULL)", "ShowCursor(TRUE)", "wglMakeCurrent(NULL)",
                                               "wglDeleteContext", "ReleaseDC", "DestroyWindow", "UnregisterClassA",
                                               "MessageBox Initialization Failed."};
    EXPECT_EQ(tail, expected);
}

// A size message sets the view for the new size, as the current screen wants it.
TEST_F(RenderWindowTest, SizeMessageSetsTheView) {
    ASSERT_TRUE(CreateRenderWindow("Vellrun", 640, 480, 32, false));
    struct Row {
        GameState state;
        int width, height;
        double fovDegrees;
    };
    // The rows cover a menu, a race at speed 0, which gives the plain 80 degrees, and a height of
    // 0, which must be treated as 1.
    const Row rows[] = {{STATE_MAIN_MENU, 320, 200, 35.0}, {STATE_RACE, 500, 250, 80.0}, {STATE_GARAGE, 640, 0, 35.0}};
    gPlayerSpeed = 0.0f;
    for (const Row& row : rows) {
        gGameState = row.state;
        // The procedure is called directly, so no message queue is involved. MAKELPARAM puts the
        // width in the low word and the height in the high word, as WM_SIZE carries them.
        EXPECT_EQ(MainWindowProc(gWindow, WM_SIZE, 0, MAKELPARAM(row.width, row.height)), 0);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        const int height = row.height == 0 ? 1 : row.height;
        EXPECT_EQ(viewport[2], row.width);
        EXPECT_EQ(viewport[3], height);
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        const double f = 1.0 / std::tan(row.fovDegrees * M_PI / 360.0);
        EXPECT_NEAR(projection[5], f, 1e-4);
        // The same as f divided by the aspect ratio: for 500 x 250 it is half of f.
        EXPECT_NEAR(projection[0], f * height / row.width, 1e-4);
    }
    gGameState = STATE_MAIN_MENU;
}

TEST_F(RenderWindowTest, CreationDeliversTheFirstActivation) {
    // Set to false first, so that a true afterwards can only come from the creation.
    gWindowActive = false;
    ASSERT_TRUE(CreateRenderWindow("Vellrun", 640, 480, 32, false));
    // Delivered inside the creation, before any message is taken from the queue.
    EXPECT_TRUE(gWindowActive);
}

}  // namespace
