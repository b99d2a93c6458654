// Timing and opening web pages: the performance counter over a monotonic clock, and the default browser.
#include <SDL.h>

#include <chrono>
#include <cstring>

#include "platform/platform_hooks.h"
#include "platform/trace.h"
#include "platform/win32.h"

namespace {

uint64_t SteadyNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void SdlOpenUrl(const char* address) { SDL_OpenURL(address); }

ClockSource sClock = SteadyNanoseconds;
UrlOpener sUrlOpener = SdlOpenUrl;

}  // namespace

ClockSource SetClockSource(ClockSource source) {
    ClockSource old = sClock;
    sClock = source ? source : SteadyNanoseconds;
    return old;
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    UrlOpener old = sUrlOpener;
    sUrlOpener = opener ? opener : SdlOpenUrl;
    return old;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 1000000000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = static_cast<int64_t>(sClock());
    return TRUE;
}

DWORD timeGetTime() { return static_cast<DWORD>(sClock() / 1000000u); }

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
    TracePlatformCall("ShellExecuteA");
    // Only "open" of an address is supported, and it goes to the browser without a shell.
    if (!verb || std::strcmp(verb, "open") != 0 || !file || !*file) return reinterpret_cast<HINSTANCE>(intptr_t(2));
    sUrlOpener(file);
    return reinterpret_cast<HINSTANCE>(intptr_t(33));
}
