// The menus' cursor through the X server: the pointer is read relative to the game window's client
// area, so a window away from the screen's origin still puts the cursor on the button under it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/window.h"
#include "frontend/data_files.h"
#include "frontend/menu_layout.h"
#include "platform/win32.h"

namespace {

LRESULT QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class MenuCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = QuietProc;
        windowClass.lpszClassName = "VellrunCursorTest";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        window = CreateWindowExA(0, "VellrunCursorTest", "cursor", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        PIXELFORMATDESCRIPTOR format = {};
        format.nSize = sizeof format;
        format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        format.cColorBits = 32;
        format.cDepthBits = 24;
        ASSERT_TRUE(SetPixelFormat(window, ChoosePixelFormat(window, &format), &format));
        ShowWindow(window, SW_SHOW);
        keptWindow = gWindow;
        keptIndex = gResolutionIndex;
        gWindow = window;
    }
    void TearDown() override {
        gWindow = keptWindow;
        gResolutionIndex = keptIndex;
        if (window) DestroyWindow(window);
        UnregisterClassA("VellrunCursorTest", nullptr);
    }

    // Moves the window and waits until the desktop reports it there.
    bool MoveTo(int x, int y) {
        SetWindowPos(window, nullptr, x, y, 640, 480, 0);
        for (int i = 0; i < 500; ++i) {  // up to 10 s on a loaded machine
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            }
            POINT origin = {0, 0};
            ScreenToClient(window, &origin);
            if (origin.x == -x && origin.y == -y) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    HWND window = nullptr;
    HWND keptWindow = nullptr;
    int keptIndex = 1;
};

TEST_F(MenuCursorTest, ScreenPointsBecomeClientPoints) {
    ASSERT_TRUE(MoveTo(100, 60));
    POINT point = {150, 90};
    ASSERT_TRUE(ScreenToClient(window, &point));
    EXPECT_EQ(point.x, 50);
    EXPECT_EQ(point.y, 30);
    POINT outside = {10, 10};
    ASSERT_TRUE(ScreenToClient(window, &outside));
    EXPECT_EQ(outside.x, -90);
    EXPECT_EQ(outside.y, -50);
    POINT untouched = {7, 8};
    EXPECT_FALSE(ScreenToClient(nullptr, &untouched));
    EXPECT_EQ(untouched.x, 7);
}

// A 640x480 window at (120, 80): the pointer over the client's point (160, 450) is menu (200, 562),
// Fast Racing's box, not the point the screen coordinates would give.
TEST_F(MenuCursorTest, TheMenuCursorIsReadInClientCoordinates) {
    ASSERT_TRUE(MoveTo(120, 80));
    gResolutionIndex = 0;
    ASSERT_TRUE(SetCursorPos(120 + 160, 80 + 450));
    bool seen = false;
    for (int i = 0; i < 500 && !seen; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        ReadMenuCursor();
        seen = gMenuCursorX == 200 && gMenuCursorY == 562;
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen) << gMenuCursorX << ", " << gMenuCursorY;
    EXPECT_TRUE(CursorIn(BottomButtonBox(2)));
}

}  // namespace
