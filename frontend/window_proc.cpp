// The window procedure: key states, activation, size changes, closing, and the menus' clicks and hover.
#include "frontend/window_proc.h"

#include <cstring>

#include "app/window.h"
#include "audio/music_rule.h"
#include "frontend/game_state.h"
#include "frontend/menu_input.h"

// Turns window messages into the state the rest of the program polls: held keys, held mouse
// buttons and whether the window is active. Messages that are fully handled return at once, while
// those that leave the switch run the menu hover outside a race and then go to the default
// procedure. Activation and deactivation mirror each other, switching music and, in fullscreen,
// the display mode.
unsigned char gKeys[256] = {};
bool gWindowActive = true;
bool gLeftButtonDown = false;
bool gRightButtonDown = false;

namespace {

void SetGameDisplayMode(HWND window) {
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(gStartupWidth);
    mode.dmPelsHeight = static_cast<DWORD>(gStartupHeight);
    mode.dmBitsPerPel = static_cast<DWORD>(gStartupColorBits);
    // Windows reads only the members flagged here, so another setting in the structure also needs
    // its flag.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
    SetWindowPos(window, nullptr, 0, 0, gStartupWidth, gStartupHeight,
                 SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

void ActivateWindow(HWND window) {
    gWindowActive = true;
    ResumeMusicOnActivate();
    if (gFullscreen) SetGameDisplayMode(window);
}

void DeactivateWindow() {
    gWindowActive = false;
    SilenceMusicOnDeactivate();
    // Key releases go to another window while we are inactive; forget every held key.
    std::memset(gKeys, 0, sizeof gKeys);
    // A null mode returns the desktop to the display settings stored in the registry.
    if (gFullscreen) ChangeDisplaySettingsA(nullptr, 0);
}

}  // namespace

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            ResizeView(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_ACTIVATE:
            // The high word is nonzero while the window is minimised, so a window activated in
            // that state is still treated as inactive.
            if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0)
                ActivateWindow(window);
            else
                DeactivateWindow();
            return 0;
        case WM_CLOSE:
            // Returning without the default procedure keeps the window from being destroyed here;
            // the quit message lets the message loop end first.
            PostQuitMessage(0);
            return 0;
        case WM_KEYDOWN:
            // The bound keeps a larger code from writing past the 256 entries.
            if (wParam < 256) gKeys[wParam] = 1;
            return 0;
        case WM_KEYUP:
            if (wParam < 256) gKeys[wParam] = 0;
            return 0;
        case WM_SYSCOMMAND:
            if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
            break;
        case WM_LBUTTONDOWN:
            // The state is tested before the click runs, so a click that itself starts a race is
            // not recorded as a button held in it.
            if (gGameState == STATE_RACE) gLeftButtonDown = true;
            if (RunMenuClick() != MENU_CLICK_HIT) return 0;
            break;
        case WM_LBUTTONUP:
            if (gGameState == STATE_RACE) gLeftButtonDown = false;
            return 0;
        case WM_RBUTTONDOWN:
            if (gGameState == STATE_RACE) gRightButtonDown = true;
            return 0;
        case WM_RBUTTONUP:
            if (gGameState == STATE_RACE) gRightButtonDown = false;
            return 0;
        // Mouse moves take this path, which is how the hover follows the cursor.
        default:
            break;
    }
    // A click that hit a button gets here too, so the new screen's button under the cursor sounds at once.
    if (gGameState != STATE_RACE) RunMenuHover();
    return DefWindowProcA(window, message, wParam, lParam);
}
