// The game window, its OpenGL context, the display mode and the view for the current screen.
#include "app/window.h"

#include <cstring>

#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/window_proc.h"
#include "graphics/renderer.h"
#include "graphics/text.h"
#include "platform/gl.h"
#include "race/race_state.h"

// Builds the game window and its OpenGL context step by step: window class, display mode, window,
// device context, pixel format, rendering context, renderer. The handles are kept in globals, and
// DestroyRenderWindow reads them to undo just the steps that were reached, so it serves both
// normal shutdown and a creation that failed halfway. ResizeView sets viewport and projection from
// the game state and the player's speed, which is why the race calls it again for each frame.
HINSTANCE gInstance = nullptr;
HWND gWindow = nullptr;
HDC gDeviceContext = nullptr;
HGLRC gRenderContext = nullptr;
bool gFullscreen = true;
PIXELFORMATDESCRIPTOR gPixelFormat = {};
int gStartupWidth = 800;
int gStartupHeight = 600;
int gStartupColorBits = 32;

namespace {

constexpr const char* WINDOW_CLASS = "OpenGL";

void ShowError(const char* text) { MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_ICONEXCLAMATION); }

// Lets a failed creation step clean up, report and return false in one statement. The window goes
// first, so the desktop mode and the cursor are back before the message box waits for the player.
bool Teardown(const char* text) {
    DestroyRenderWindow();
    ShowError(text);
    return false;
}

void ShowShutdownError(const char* text) {
    MessageBoxA(nullptr, text, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION);
}

void FillPixelFormat(int colourBits) {
    gPixelFormat = PIXELFORMATDESCRIPTOR{};
    gPixelFormat.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    gPixelFormat.nVersion = 1;
    // Double buffering is required: frames are drawn to the back buffer, which post-processing
    // copies from and SwapBuffers shows.
    gPixelFormat.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    gPixelFormat.iPixelType = PFD_TYPE_RGBA;
    gPixelFormat.cColorBits = static_cast<BYTE>(colourBits);
    gPixelFormat.cDepthBits = static_cast<BYTE>(gDepthBits);
    gPixelFormat.cStencilBits = 8;  // shadow volumes count in the stencil; one bit would saturate at once
    gPixelFormat.iLayerType = PFD_MAIN_PLANE;
}

}  // namespace

bool CreateRenderWindow(const char* title, int width, int height, int colourBits, bool fullscreen) {
    gFullscreen = fullscreen;
    gStartupWidth = width;
    gStartupHeight = height;
    gStartupColorBits = colourBits;
    RECT rectangle = {0, 0, width, height};
    gInstance = GetModuleHandleA(nullptr);

    WNDCLASSA windowClass = {};
    // CS_OWNDC gives the window one private device context, so the handle fetched below and its
    // pixel format can stay in use for the whole run.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = gInstance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = WINDOW_CLASS;
    if (!RegisterClassA(&windowClass)) {
        ShowError("Failed To Register The Window Class.");
        return false;
    }

    if (gFullscreen) {
        DEVMODEA mode;
        std::memset(&mode, 0, sizeof mode);
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = static_cast<DWORD>(width);
        mode.dmPelsHeight = static_cast<DWORD>(height);
        mode.dmBitsPerPel = static_cast<DWORD>(colourBits);
        // Windows reads just the members of the mode that are flagged here.
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
            int answer = MessageBoxA(nullptr,
                                     "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use "
                                     "Windowed Mode Instead?",
                                     "Zuda GL", MB_YESNO | MB_ICONEXCLAMATION);
            if (answer != IDYES) {
                MessageBoxA(nullptr, "Program Will Now Close.", "ERROR", MB_OK | MB_ICONSTOP);
                return false;
            }
            // From here on the flag must say windowed: it selects the styles below and keeps
            // DestroyRenderWindow from restoring a mode and a cursor that were never changed.
            gFullscreen = false;
        }
    }

    DWORD exStyle;
    DWORD style;
    if (gFullscreen) {
        exStyle = WS_EX_APPWINDOW;
        style = WS_POPUP;
        // Windows counts these calls, so this one is balanced by the ShowCursor(TRUE) in
        // DestroyRenderWindow.
        ShowCursor(FALSE);
    } else {
        exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        // The menus scale the cursor by the start-up size, so the window keeps that size.
        style = WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    }
    // Grows the rectangle by the caption and borders so that the client area gets width by height.
    // Left and top can become negative, hence the differences passed as the size below.
    AdjustWindowRectEx(&rectangle, style, FALSE, exStyle);

    gWindow = CreateWindowExA(exStyle, WINDOW_CLASS, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                              rectangle.right - rectangle.left, rectangle.bottom - rectangle.top, nullptr, nullptr,
                              gInstance, nullptr);
    if (!gWindow) return Teardown("Window Creation Error.");

    gDeviceContext = GetDC(gWindow);
    if (!gDeviceContext) return Teardown("Can't Create A GL Device Context.");

    FillPixelFormat(colourBits);
    int format = ChoosePixelFormat(gDeviceContext, &gPixelFormat);
    if (!format) return Teardown("Can't Find A Suitable PixelFormat.");
    // The format has to be set before the context is created, and Windows accepts it just once for
    // a window.
    if (!SetPixelFormat(gDeviceContext, format, &gPixelFormat)) return Teardown("Can't Set The PixelFormat.");

    gRenderContext = wglCreateContext(gDeviceContext);
    if (!gRenderContext) return Teardown("Can't Create A GL Rendering Context.");
    // The OpenGL calls in ResizeView and InitRenderer need a current context, so both come after
    // this.
    if (!wglMakeCurrent(gDeviceContext, gRenderContext)) return Teardown("Can't Activate The GL Rendering Context.");

    ShowWindow(gWindow, SW_SHOW);
    SetForegroundWindow(gWindow);
    SetFocus(gWindow);
    ResizeView(width, height);

    if (!InitRenderer()) return Teardown("Initialization Failed.");
    return true;
}

// Releases in the reverse order of creation: fonts while the context can still be current, then
// the context, the device context, the window, and last the class, which cannot be unregistered
// while a window of it exists. Null handles are skipped, which makes a partly created window
// acceptable.
void DestroyRenderWindow() {
    if (gFullscreen) {
        ChangeDisplaySettingsA(nullptr, 0);
        ShowCursor(TRUE);
    }
    if (gRenderContext) {
        DeleteSmallFont();
        DeleteLargeFont();
        if (!wglMakeCurrent(nullptr, nullptr)) ShowShutdownError("Release Of DC And RC Failed.");
        if (!wglDeleteContext(gRenderContext)) ShowShutdownError("Release Rendering Context Failed.");
        gRenderContext = nullptr;
    }
    if (gDeviceContext) {
        if (!ReleaseDC(gWindow, gDeviceContext)) ShowShutdownError("Release Device Context Failed.");
        gDeviceContext = nullptr;
    }
    if (gWindow) {
        if (!DestroyWindow(gWindow)) ShowShutdownError("Could Not Release hWnd.");
        gWindow = nullptr;
    }
    if (!UnregisterClassA(WINDOW_CLASS, gInstance)) ShowShutdownError("Could Not Unregister Class.");
}

// Rises in a straight line and is then capped: speed 100 gives 80 + 50 = 130 degrees, and from
// speed 198 on the result stays 179.
double RaceFieldOfView(float playerSpeed) {
    const double degrees = RACE_FIELD_OF_VIEW + RACE_FIELD_OF_VIEW_PER_SPEED * playerSpeed;
    // Also catches a speed that is not a number, which would leave the projection undefined.
    return degrees < RACE_FIELD_OF_VIEW_MAX ? degrees : RACE_FIELD_OF_VIEW_MAX;
}

void ResizeView(int width, int height) {
    // A minimised window can report height zero, which would divide by zero in the aspect ratio.
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double aspect = static_cast<double>(width) / static_cast<double>(height);
    // The race needs a far plane at 8000 for its scenery; the menus end at 100.
    if (gGameState == STATE_RACE)
        gluPerspective(RaceFieldOfView(gPlayerSpeed), aspect, 0.1, 8000.0);
    else
        gluPerspective(MENU_FIELD_OF_VIEW, aspect, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
