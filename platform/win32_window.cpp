// Windows, the message queue, GL contexts, display modes, cursor and message boxes over SDL2.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "platform/platform_hooks.h"
#include "platform/trace.h"
#include "platform/win32.h"

// Carries no data: GetModuleHandleA hands out the address of its one instance, so callers get a
// non-null module handle.
struct PlatformModule {
    int unused;
};

// Both a window handle and a device context handle are pointers to this record, which is why GetDC
// can return the window itself. The record exists from CreateWindowExA on, but the SDL window
// behind it appears with SetPixelFormat. In between, sdl is null and calls that need a real window
// skip it or fail.
struct PlatformWindow {
    WNDPROC proc;
    DWORD style;
    DWORD exStyle;
    std::string title;
    int x, y;                      // where the window goes on the screen
    // Follows SDL's size events after creation, so it can already hold a new size while the
    // matching WM_SIZE still waits in the queue.
    int clientWidth;
    int clientHeight;
    PIXELFORMATDESCRIPTOR format;  // chosen by ChoosePixelFormat, applied by SetPixelFormat
    SDL_Window* sdl;               // created when the pixel format is set
    bool focused;
    bool minimized;
    bool active;                   // the state last reported with WM_ACTIVATE
};

// Allocated by wglCreateContext and freed by wglDeleteContext, which also deletes the SDL context
// inside.
struct PlatformGlContext {
    SDL_GLContext context;
    PlatformWindow* window;
};

// A set flag makes the matching call report failure. The checks come after TracePlatformCall, so a
// call that is made to fail is still traced.
PlatformFaults gPlatformFaults = {};
// Counts calls to SwapBuffers, including those that return FALSE for want of a window.
int gPlatformSwapCount = 0;

namespace {

constexpr int MAX_CLASSES = 4;
constexpr int MAX_WINDOWS = 4;

// The registered copy points into its own entry's name buffer, so an entry must stay in its place
// in sClasses; a copy elsewhere would still point at the old one.
struct WindowClass {
    bool used;
    char name[64];
    WNDCLASSA registered;  // as given, with the name pointing at name
};

PlatformModule sModule = {0};
WindowClass sClasses[MAX_CLASSES] = {};
// A null entry is a free slot. This table owns the windows and is what IsWindow checks handles
// against.
PlatformWindow* sWindows[MAX_WINDOWS] = {};
// Holds posted messages and translated SDL events in one first-in, first-out order. There is no
// lock, so all use must stay on one thread.
std::deque<MSG> sQueue;
MessageBoxHandler sMessageBoxHandler = nullptr;
GlProcLookup sGlProcLookup = nullptr;
PlatformTrace sTrace = nullptr;
CursorSource sCursorSource = nullptr;
bool sVideoReady = false;

// The full-screen mode the game asked for; the desktop mode is in force while this is clear.
bool sGameModeSet = false;
// Meaningful only while sGameModeSet is true.
SDL_DisplayMode sGameMode = {};

// Starts SDL video on first need. A failure leaves sVideoReady false, so the next call tries
// again.
bool EnsureVideo() {
    if (sVideoReady) return true;
    // Keeps a full-screen window on the screen when it loses focus; SDL could otherwise minimize
    // it.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Lets the click that gives the window focus also arrive as a button event instead of being
    // swallowed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    sVideoReady = true;
    return true;
}

// Compares addresses without reading through the handle, so a handle whose window was deleted can
// be tested here. Callers must make this test before touching any field.
bool IsWindow(HWND window) {
    if (!window) return false;
    for (PlatformWindow* w : sWindows)
        if (w == window) return true;
    return false;
}

// Finds nothing for a window already destroyed or not yet given a pixel format; most callers then
// drop the event.
PlatformWindow* WindowFromSdlId(Uint32 id) {
    for (PlatformWindow* w : sWindows)
        if (w && w->sdl && SDL_GetWindowID(w->sdl) == id) return w;
    return nullptr;
}

PlatformWindow* FirstWindow() {
    for (PlatformWindow* w : sWindows)
        if (w) return w;
    return nullptr;
}

// The window may be null, as for WM_QUIT. The handle is not checked here; DispatchMessageA does
// that on delivery.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg = {};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = SDL_GetTicks();
    sQueue.push_back(msg);
}

// Reports a change of the active state, once per real change.
void UpdateActivation(PlatformWindow* window, bool sendNow) {
    // Focus and minimizing arrive as separate events, so both are combined here. If minimizing
    // comes first, it posts WA_INACTIVE with high word 1 and the focus loss that follows is no
    // change; in the other order the high word is 0 and the minimize event adds nothing.
    bool active = window->focused && !window->minimized;
    if (active == window->active) return;
    // Stored before the window procedure runs, so a nested call from inside the procedure sees the
    // new state and does not report it twice.
    window->active = active;
    WPARAM wParam = active ? MAKEWPARAM(WA_ACTIVE, 0) : MAKEWPARAM(WA_INACTIVE, window->minimized ? 1 : 0);
    if (sendNow)
        window->proc(window, WM_ACTIVATE, wParam, 0);
    else
        Post(window, WM_ACTIVATE, wParam, 0);
}

// Maps SDL's layout-dependent key codes, so letters follow the user's keyboard layout. SDLK_c is
// two past SDLK_a and gives 'A' + 2 = 'C'. Left and right modifiers fold into one code, and 0
// means the key has no mapping and its event is dropped.
UINT VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<UINT>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<UINT>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<UINT>(key - SDLK_F1);
    switch (key) {
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT: case SDLK_RALT: return VK_MENU;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        default: return 0;
    }
}

void TranslateSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: {
            // Also what SIGTERM and SIGINT become.
            PlatformWindow* window = FirstWindow();
            // With no window open the handle is null, and DispatchMessageA discards the message.
            Post(window, WM_CLOSE, 0, 0);
            break;
        }
        case SDL_WINDOWEVENT: {
            PlatformWindow* window = WindowFromSdlId(event.window.windowID);
            if (!window) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: Post(window, WM_CLOSE, 0, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: window->focused = true; UpdateActivation(window, false); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: window->focused = false; UpdateActivation(window, false); break;
                case SDL_WINDOWEVENT_MINIMIZED: window->minimized = true; UpdateActivation(window, false); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: window->minimized = false; UpdateActivation(window, false); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // SDL sends this event for resizes by the user and by SetWindowSize alike, so
                    // a size set through SetWindowPos also ends up here. The fields change now,
                    // the window procedure hears of it when WM_SIZE is dispatched.
                    window->clientWidth = event.window.data1;
                    window->clientHeight = event.window.data2;
                    Post(window, WM_SIZE, 0, MAKELPARAM(event.window.data1, event.window.data2));
                    break;
                default: break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            PlatformWindow* window = WindowFromSdlId(event.key.windowID);
            // A key event may carry no window of ours, for example when SDL sees no keyboard
            // focus; the lowest used slot then receives it.
            if (!window) window = FirstWindow();
            UINT key = VirtualKey(event.key.keysym.sym);
            if (key == 0) break;
            bool down = event.type == SDL_KEYDOWN;
            // Alt with another key, F10 and Alt itself count as system keys, so Alt+Return arrives
            // as WM_SYSKEYDOWN with VK_RETURN. Testing for VK_MENU covers the release of Alt, when
            // the modifier bit may already be clear.
            bool system = (event.key.keysym.mod & KMOD_ALT) != 0 || key == VK_F10 || key == VK_MENU;
            UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
            // Bit 30 marks auto-repeat and the low word is a repeat count of 1. A first press
            // therefore carries 1 and a repeated one 0x40000001; handlers that want single presses
            // test bit 30.
            LPARAM flags = (down && event.key.repeat) ? (LPARAM(1) << 30) : 0;
            Post(window, message, key, flags | 1);
            break;
        }
        case SDL_MOUSEMOTION: {
            PlatformWindow* window = WindowFromSdlId(event.motion.windowID);
            if (window) Post(window, WM_MOUSEMOVE, 0, MAKELPARAM(event.motion.x, event.motion.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PlatformWindow* window = WindowFromSdlId(event.button.windowID);
            if (!window) break;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Stays 0 for the middle and extra buttons, and those events are dropped.
            UINT message = 0;
            if (event.button.button == SDL_BUTTON_LEFT) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            if (event.button.button == SDL_BUTTON_RIGHT) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            if (message) Post(window, message, 0, MAKELPARAM(event.button.x, event.button.y));
            break;
        }
        default: break;
    }
}

// Drains SDL's whole queue into sQueue in one go. Before video is started there is nothing to
// poll.
void PumpSdlEvents() {
    if (!sVideoReady) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) TranslateSdlEvent(event);
}

// Looks at display 0 only. SDL lists modes of equal size with deeper colour and then higher
// refresh rate first, so the first match is the preferred one. On false, *found is left untouched.
bool FindExactMode(int width, int height, SDL_DisplayMode* found) {
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        if (mode.w == width && mode.h == height) {
            *found = mode;
            return true;
        }
    }
    // The desktop's own size is accepted even when the mode list lacks it or could not be read.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w == width && desktop.h == height) {
        *found = desktop;
        return true;
    }
    return false;
}

// Brings the SDL window in line with sGameModeSet. Does nothing before the pixel format is set;
// SetPixelFormat then catches up with a mode chosen earlier.
void ApplyDisplayMode(PlatformWindow* window) {
    if (!window || !window->sdl) return;
    // Only popup windows go full screen; a framed window stays a window even while a game mode is
    // set.
    if (sGameModeSet && (window->style & WS_POPUP)) {
        // The mode must be set before going full screen, because SDL switches to the window's
        // stored display mode at that moment.
        SDL_SetWindowDisplayMode(window->sdl, &sGameMode);
        SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN);
    } else {
        SDL_SetWindowFullscreen(window->sdl, 0);
    }
}

int ShowSdlMessageBox(const char* text, const char* caption, UINT type) {
    // Printed first, so the text still reaches the error stream when no box can be shown.
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    // The low four bits choose the buttons and the next four the icon, so MB_YESNO | MB_ICONSTOP
    // shows Yes and No with the error icon. Button sets other than MB_YESNO get a single OK.
    bool yesNo = (type & 0xF) == MB_YESNO;
    SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
    };
    SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"},
    };
    SDL_MessageBoxData box = {};
    UINT icon = type & 0xF0;
    box.flags = icon == MB_ICONSTOP ? SDL_MESSAGEBOX_ERROR
              : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = yesNo ? 2 : 1;
    box.buttons = yesNo ? yesNoButtons : okButton;
    int pressed = 0;
    // SDL reports -1 when the box is closed without a button. That and a failed box count as No
    // for a question, so nothing is agreed to by accident, and as OK otherwise.
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed <= 0) return yesNo ? IDNO : IDOK;
    return pressed;
}

}  // namespace

void TracePlatformCall(const char* call) {
    if (sTrace) sTrace(call);
}

// Null brings back the SDL box. The previous handler is returned so that a caller can restore it
// later.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler old = sMessageBoxHandler;
    sMessageBoxHandler = handler;
    return old;
}

GlProcLookup SetGlProcLookup(GlProcLookup lookup) {
    GlProcLookup old = sGlProcLookup;
    sGlProcLookup = lookup;
    return old;
}

PlatformTrace SetPlatformTrace(PlatformTrace trace) {
    PlatformTrace old = sTrace;
    sTrace = trace;
    return old;
}

// Drops undelivered messages and marks each window's present state as already reported. Without
// the second step, a WM_ACTIVATE lost with the queue would leave later changes compared against a
// state that no longer holds. Events still inside SDL's own queue are kept.
void ResetPlatformMessages() {
    sQueue.clear();
    for (PlatformWindow* w : sWindows)
        if (w) w->active = w->focused && !w->minimized;
}

bool PlatformDisplayModeIsGameMode() { return sGameModeSet; }

// Messages.

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags) {
    // SDL is asked only when the queue is empty, so messages already waiting are handed out before
    // newer input is collected. The window and message range filters are ignored.
    if (sQueue.empty()) PumpSdlEvents();
    if (sQueue.empty()) return FALSE;
    *msg = sQueue.front();
    // Without PM_REMOVE the message stays at the front and the next call returns it again.
    if (removeFlags & PM_REMOVE) sQueue.pop_front();
    return TRUE;
}

// No character messages are made; text input has to be read from the key messages.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    // A WM_QUIT has a null window and ends here with 0, so the message loop must recognise it
    // before dispatching.
    if (!msg || !IsWindow(msg->hwnd) || !msg->hwnd->proc) return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Post(window, message, wParam, lParam);
    return TRUE;
}

// Goes to the back of the queue, so messages posted earlier are still delivered before the loop
// sees WM_QUIT.
void PostQuitMessage(int exitCode) { Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

// Takes no default action. In particular WM_CLOSE does not destroy the window here, so the window
// procedure must call DestroyWindow itself.
LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
    TracePlatformCall("DefWindowProcA");
    return 0;
}

// Classes and windows.

HINSTANCE GetModuleHandleA(LPCSTR) { return &sModule; }

// The name pointer itself serves as the handle; nothing is loaded and there is nothing to free.
HICON LoadIconA(HINSTANCE, LPCSTR name) { return const_cast<char*>(name); }

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return const_cast<char*>(name); }

WORD RegisterClassA(const WNDCLASSA* windowClass) {
    TracePlatformCall("RegisterClassA");
    if (gPlatformFaults.registerClass || !windowClass || !windowClass->lpszClassName) return 0;
    for (int i = 0; i < MAX_CLASSES; ++i) {
        // Checked over the whole table before a slot is taken, so a duplicate name fails even when
        // a free slot comes first.
        if (sClasses[i].used && std::strcmp(sClasses[i].name, windowClass->lpszClassName) == 0) return 0;
    }
    for (int i = 0; i < MAX_CLASSES; ++i) {
        if (sClasses[i].used) continue;
        sClasses[i].used = true;
        std::snprintf(sClasses[i].name, sizeof sClasses[i].name, "%s", windowClass->lpszClassName);
        sClasses[i].registered = *windowClass;
        // Must follow the structure copy, which would otherwise put back the caller's pointer,
        // whose memory may not outlive the call.
        sClasses[i].registered.lpszClassName = sClasses[i].name;
        sClasses[i].registered.lpszMenuName = nullptr;
        // Slot 0 returns 1, because 0 is the failure result.
        return static_cast<WORD>(i + 1);
    }
    return 0;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    TracePlatformCall("UnregisterClassA");
    if (gPlatformFaults.unregisterClass || !className) return FALSE;
    for (WindowClass& c : sClasses) {
        if (c.used && std::strcmp(c.name, className) == 0) {
            // Frees the slot. Windows made from the class go on working, since each took its own
            // copy of the window procedure.
            c = WindowClass{};
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* windowClass) {
    if (!className || !windowClass) return FALSE;
    for (const WindowClass& c : sClasses) {
        if (c.used && std::strcmp(c.name, className) == 0) {
            *windowClass = c.registered;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) {
    // The X window manager draws any frame outside the client area, so the rectangle stays.
    return rect != nullptr;
}

// Makes the record and tells the window procedure, but puts nothing on the screen. Fails with null
// for an unknown class or when all MAX_WINDOWS slots are taken.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, void*) {
    TracePlatformCall("CreateWindowExA");
    if (gPlatformFaults.createWindow || !className) return nullptr;
    const WindowClass* windowClass = nullptr;
    for (const WindowClass& c : sClasses)
        if (c.used && std::strcmp(c.name, className) == 0) windowClass = &c;
    if (!windowClass) return nullptr;
    int slot = -1;
    for (int i = 0; i < MAX_WINDOWS && slot < 0; ++i)
        if (!sWindows[i]) slot = i;
    if (slot < 0) return nullptr;

    PlatformWindow* window = new PlatformWindow{};
    window->proc = windowClass->registered.lpfnWndProc;
    window->style = style;
    window->exStyle = exStyle;
    window->title = title ? title : "";
    window->x = x == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : x;
    window->y = y == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : y;
    // Sizes of zero or less become 1, so code that divides by the client height in its WM_SIZE
    // handler does not meet zero.
    window->clientWidth = std::max(width, 1);
    window->clientHeight = std::max(height, 1);
    // Entered in the table before the first callback, because a WM_CREATE handler will often call
    // GetDC or SetPixelFormat, and those reject a handle IsWindow does not know.
    sWindows[slot] = window;
    if (window->proc) {
        // The result is ignored, and lParam is 0, so a handler must not read creation data through
        // it.
        window->proc(window, WM_CREATE, 0, 0);
        window->proc(window, WM_SIZE, 0, MAKELPARAM(window->clientWidth, window->clientHeight));
    }
    return window;
}

BOOL DestroyWindow(HWND window) {
    TracePlatformCall("DestroyWindow");
    if (gPlatformFaults.destroyWindow || !IsWindow(window)) return FALSE;
    // Sent while the handle is still valid, so the handler can release its context and device
    // context.
    if (window->proc) window->proc(window, WM_DESTROY, 0, 0);
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    for (PlatformWindow*& w : sWindows)
        if (w == window) w = nullptr;
    // Removes messages that would name a deleted window. A WM_QUIT posted from the WM_DESTROY
    // handler has a null window and survives this.
    sQueue.erase(std::remove_if(sQueue.begin(), sQueue.end(), [window](const MSG& m) { return m.hwnd == window; }),
                 sQueue.end());
    delete window;
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    TracePlatformCall("ShowWindow");
    if (!IsWindow(window)) return FALSE;
    // The SDL window is created hidden, so a call made before SetPixelFormat shows nothing and has
    // to be repeated afterwards.
    if (window->sdl) {
        if (command == SW_HIDE)
            SDL_HideWindow(window->sdl);
        else
            SDL_ShowWindow(window->sdl);
    }
    return TRUE;
}

BOOL SetForegroundWindow(HWND window) {
    TracePlatformCall("SetForegroundWindow");
    if (!IsWindow(window)) return FALSE;
    if (window->sdl) SDL_RaiseWindow(window->sdl);
    // Windows activates the window inside this call; the X focus event follows later and is then no change.
    window->focused = true;
    window->minimized = false;
    // Calls the window procedure directly, so WM_ACTIVATE has been handled when this function
    // returns. If the window was already active, nothing is sent.
    UpdateActivation(window, true);
    return TRUE;
}

HWND SetFocus(HWND window) {
    TracePlatformCall("SetFocus");
    if (!IsWindow(window)) return nullptr;
    if (window->sdl) SDL_SetWindowInputFocus(window->sdl);
    // Returns the window given, not the one that had the focus before.
    return window;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    TracePlatformCall("SetWindowPos");
    if (!IsWindow(window)) return FALSE;
    if (window->sdl) {
        SDL_SetWindowPosition(window->sdl, x, y);
        // The client size fields are left alone here; they change when SDL's size event is
        // translated.
        SDL_SetWindowSize(window->sdl, width, height);
        if (flags & SWP_SHOWWINDOW) SDL_ShowWindow(window->sdl);
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!IsWindow(window) || !rect) return FALSE;
    rect->left = 0;
    rect->top = 0;
    rect->right = window->clientWidth;
    rect->bottom = window->clientHeight;
    return TRUE;
}

// Device context, pixel format, OpenGL context.

HDC GetDC(HWND window) {
    TracePlatformCall("GetDC");
    if (gPlatformFaults.getDC || !IsWindow(window)) return nullptr;
    // The handle stands for the window, so there is nothing to free and ReleaseDC just checks that
    // the two match.
    return window;
}

int ReleaseDC(HWND window, HDC deviceContext) {
    TracePlatformCall("ReleaseDC");
    if (gPlatformFaults.releaseDC || !IsWindow(window) || deviceContext != window) return 0;
    return 1;
}

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* format) {
    TracePlatformCall("ChoosePixelFormat");
    if (gPlatformFaults.choosePixelFormat || !IsWindow(deviceContext) || !format) return 0;
    if (!(format->dwFlags & PFD_SUPPORT_OPENGL)) return 0;
    // Kept for a later SetPixelFormat that passes no descriptor. The returned 1 is the one format
    // number SetPixelFormat accepts.
    deviceContext->format = *format;
    return 1;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor) {
    TracePlatformCall("SetPixelFormat");
    // A window that already has its SDL window is refused, so the pixel format can be set once in
    // its life.
    if (gPlatformFaults.setPixelFormat || !IsWindow(deviceContext) || format != 1 || deviceContext->sdl) return FALSE;
    if (!EnsureVideo()) return FALSE;
    const PIXELFORMATDESCRIPTOR& pfd = descriptor ? *descriptor : deviceContext->format;
    // These are minimum sizes, so 16-bit colour asks for at least 5 bits a channel, while 24 or 32
    // ask for 8.
    int channel = pfd.cColorBits <= 16 ? 5 : 8;
    // SDL reads the attributes when the window and context are created, so all of them must be set
    // before SDL_CreateWindow. The reset clears whatever an earlier window asked for.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, pfd.cDepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, pfd.cStencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (pfd.dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    bool fullscreen = sGameModeSet && (deviceContext->style & WS_POPUP);
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    if (!(deviceContext->style & WS_POPUP) && (deviceContext->style & WS_THICKFRAME)) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* sdl = SDL_CreateWindow(deviceContext->title.c_str(), fullscreen ? 0 : deviceContext->x,
                                       fullscreen ? 0 : deviceContext->y, deviceContext->clientWidth,
                                       deviceContext->clientHeight, flags);
    if (!sdl) return FALSE;
    deviceContext->sdl = sdl;
    // The window was created full screen without a chosen mode; this gives it the one from
    // ChangeDisplaySettingsA.
    if (fullscreen) ApplyDisplayMode(deviceContext);
    return TRUE;
}

HGLRC wglCreateContext(HDC deviceContext) {
    TracePlatformCall("wglCreateContext");
    if (gPlatformFaults.createContext || !IsWindow(deviceContext) || !deviceContext->sdl) return nullptr;
    // SDL also makes the new context current on the calling thread.
    SDL_GLContext context = SDL_GL_CreateContext(deviceContext->sdl);
    if (!context) return nullptr;
    return new PlatformGlContext{context, deviceContext};
}

// A null context releases the current one, whatever the device context is, and succeeds even if
// video was never started.
BOOL wglMakeCurrent(HDC deviceContext, HGLRC context) {
    if (!context) {
        TracePlatformCall("wglMakeCurrent(NULL)");
        if (gPlatformFaults.releaseCurrent) return FALSE;
        if (sVideoReady) SDL_GL_MakeCurrent(nullptr, nullptr);
        return TRUE;
    }
    TracePlatformCall("wglMakeCurrent");
    if (gPlatformFaults.makeCurrent || !IsWindow(deviceContext) || !deviceContext->sdl) return FALSE;
    if (SDL_GL_MakeCurrent(deviceContext->sdl, context->context) != 0) return FALSE;
    // Applies to the current context, so it has to come after the context was made current.
    SDL_GL_SetSwapInterval(0);  // the loop never waits for the display
    return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
    TracePlatformCall("wglDeleteContext");
    if (gPlatformFaults.deleteContext || !context) return FALSE;
    SDL_GL_DeleteContext(context->context);
    delete context;
    return TRUE;
}

void* wglGetProcAddress(LPCSTR name) {
    if (!name) return nullptr;
    // An installed lookup replaces SDL's completely; a null from it is returned as it is.
    if (sGlProcLookup) return sGlProcLookup(name);
    return sVideoReady ? SDL_GL_GetProcAddress(name) : nullptr;
}

BOOL SwapBuffers(HDC deviceContext) {
    TracePlatformCall("SwapBuffers");
    ++gPlatformSwapCount;
    if (!IsWindow(deviceContext) || !deviceContext->sdl) return FALSE;
    SDL_GL_SwapWindow(deviceContext->sdl);
    return TRUE;
}

// Display modes, cursor, message boxes.

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD) {
    // May be null when the mode is changed before any window exists. The choice is then kept in
    // sGameMode for SetPixelFormat to use.
    PlatformWindow* window = FirstWindow();
    if (!mode) {
        TracePlatformCall("ChangeDisplaySettingsA(NULL)");
        // Returning to the desktop mode has no failure path, and gPlatformFaults.displayMode does
        // not affect it.
        sGameModeSet = false;
        ApplyDisplayMode(window);
        return DISP_CHANGE_SUCCESSFUL;
    }
    TracePlatformCall("ChangeDisplaySettingsA");
    if (gPlatformFaults.displayMode) return DISP_CHANGE_BADMODE;
    if (!EnsureVideo()) return DISP_CHANGE_FAILED;
    // Only the exact size counts; X offers no 16-bit modes, so the depth is not compared.
    SDL_DisplayMode found;
    if (!FindExactMode(static_cast<int>(mode->dmPelsWidth), static_cast<int>(mode->dmPelsHeight), &found))
        return DISP_CHANGE_BADMODE;
    // Written only after the search succeeded, so a refused size leaves the earlier mode in force.
    sGameMode = found;
    sGameModeSet = true;
    ApplyDisplayMode(window);
    return DISP_CHANGE_SUCCESSFUL;
}

int ShowCursor(BOOL show) {
    TracePlatformCall(show ? "ShowCursor(TRUE)" : "ShowCursor(FALSE)");
    if (sVideoReady) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    // Not a running count as on Windows: one call is enough, and a loop that hides the cursor
    // until the result is below 0 ends after its first pass.
    return show ? 0 : -1;
}

CursorSource SetCursorSource(CursorSource source) {
    const CursorSource old = sCursorSource;
    sCursorSource = source;
    return old;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    // An installed source replaces the real pointer and works without SDL video.
    if (sCursorSource) {
        *point = sCursorSource();
        return TRUE;
    }
    int x = 0, y = 0;
    if (sVideoReady) {
        if (SDL_Window* focus = SDL_GetMouseFocus()) {
            // Over one of our windows the pointer's place comes with the window's own motion events. SDL's
            // global position is a cache that pointer motion alone does not always renew (a button press
            // does), so it could lag one click behind.
            int windowX = 0, windowY = 0;
            SDL_GetMouseState(&x, &y);
            SDL_GetWindowPosition(focus, &windowX, &windowY);
            // Turns window coordinates into screen ones: a window at (100, 50) with the pointer at
            // (20, 30) inside gives (120, 80). ScreenToClient subtracts the same position again.
            x += windowX;
            y += windowY;
        } else {
            SDL_GetGlobalMouseState(&x, &y);
        }
    }
    point->x = x;
    point->y = y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (!IsWindow(window) || !point) return FALSE;
    // Without an SDL window there is no known position, so the point is returned unchanged and the
    // call still succeeds.
    if (window->sdl) {
        // SDL keeps the client area's position on the screen, also for a window the desktop moved.
        int x = 0, y = 0;
        SDL_GetWindowPosition(window->sdl, &x, &y);
        point->x -= x;
        point->y -= y;
    }
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    if (!sVideoReady) return FALSE;
    return SDL_WarpMouseGlobal(x, y) == 0;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    TracePlatformCall("MessageBoxA");
    // The handler receives empty strings in place of null, so it need not check for them.
    if (sMessageBoxHandler) return sMessageBoxHandler(text ? text : "", caption ? caption : "", type);
    // The result is ignored because SDL can show a message box even when its video part did not
    // start.
    EnsureVideo();
    return ShowSdlMessageBox(text, caption, type);
}
