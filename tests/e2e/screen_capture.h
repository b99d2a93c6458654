// Reads the whole X screen with xwd, for end-to-end tests that look at what the game shows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/game_process.h"

struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first

    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

namespace screen_capture_detail {
inline uint32_t Big32(const std::string& b, size_t at) {
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(b[i])); };
    return (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
}
inline int MaskShift(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
}  // namespace screen_capture_detail

// Captures the root window of $DISPLAY; false when xwd fails or gives a format this reader does not know.
inline bool CaptureScreen(ScreenImage* image) {
    using namespace screen_capture_detail;
    const std::string bytes = CommandOutput("xwd -root -silent 2>/dev/null");  // straight from the pipe, no file
    if (bytes.size() < 100) return false;
    uint32_t headerSize = Big32(bytes, 0);
    uint32_t width = Big32(bytes, 16), height = Big32(bytes, 20);
    uint32_t byteOrder = Big32(bytes, 28);
    uint32_t bitsPerPixel = Big32(bytes, 44), bytesPerLine = Big32(bytes, 48);
    uint32_t redMask = Big32(bytes, 56), greenMask = Big32(bytes, 60), blueMask = Big32(bytes, 64);
    uint32_t colours = Big32(bytes, 76);
    // 32 bits a pixel as a rule; 24 when a window with a visual of its own (a windowed game) is on screen,
    // where xwd puts the visuals together.
    if ((bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 || width > 8192 || height > 8192)
        return false;
    const uint32_t pixelBytes = bitsPerPixel / 8;
    size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (start + size_t(bytesPerLine) * height > bytes.size() || bytesPerLine < width * pixelBytes) return false;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start +
                                     size_t(y) * bytesPerLine + size_t(x) * pixelBytes;
            uint32_t v = 0;
            for (uint32_t i = 0; i < pixelBytes; ++i)  // most significant byte first, or least
                v |= uint32_t(p[i]) << (8 * (byteOrder ? pixelBytes - 1 - i : i));
            unsigned char* out = &image->rgb[(size_t(y) * width + x) * 3];
            out[0] = static_cast<unsigned char>((v & redMask) >> MaskShift(redMask));
            out[1] = static_cast<unsigned char>((v & greenMask) >> MaskShift(greenMask));
            out[2] = static_cast<unsigned char>((v & blueMask) >> MaskShift(blueMask));
        }
    }
    return true;
}

// Light, grey-white pixels along the bottom of an 800x600 screen, where the loading notice is printed.
inline int LoadingNoticePixels(const ScreenImage& image) {
    int count = 0;
    for (int y = image.height - 60; y < image.height - 5; ++y) {
        for (int x = 150; x < 700 && x < image.width; ++x) {
            const unsigned char* p = image.At(x, y);
            int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
            if (low > 200 && high - low < 40) ++count;
        }
    }
    return count;
}

// Polls the screen until the test holds, within the time given.
template <typename Test>
bool WaitForScreen(Test test, double seconds) {
    return PollUntil(
        [&test] {
            ScreenImage shot;
            return CaptureScreen(&shot) && test(shot);
        },
        seconds);
}

// Pixels of the band along the bottom where the loading notice is printed that differ clearly between
// two screens of the same size.
inline int NoticeBandChanges(const ScreenImage& a, const ScreenImage& b) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height;
    int count = 0;
    for (int y = a.height - 60; y < a.height - 5; ++y) {
        for (int x = 150; x < 700 && x < a.width; ++x) {
            const unsigned char* p = a.At(x, y);
            const unsigned char* q = b.At(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++count;
        }
    }
    return count;
}

// Waits until the loading notice has come and the picture under it has gone, which is when the game has
// loaded its data and shows its first menu (whose buttons stand where the notice was).
inline bool WaitUntilLoaded(double seconds) {
    auto start = std::chrono::steady_clock::now();
    ScreenImage notice;
    if (!WaitForScreen(
            [&notice](const ScreenImage& s) {
                if (LoadingNoticePixels(s) < 100) return false;
                notice = s;
                return true;
            },
            seconds))
        return false;
    double left = seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WaitForScreen([&notice](const ScreenImage& s) { return NoticeBandChanges(notice, s) > 2000; }, left);
}
