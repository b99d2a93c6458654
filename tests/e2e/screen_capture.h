// Reads the whole X screen with xwd, for end-to-end tests that look at what the game shows.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first

    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

namespace screen_capture_detail {
inline uint32_t Big32(const std::vector<unsigned char>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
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
    std::string path = "/tmp/vellrun_capture_" + std::to_string(getpid()) + ".xwd";
    std::string command = "xwd -root -silent -out " + path + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    std::vector<unsigned char> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    std::remove(path.c_str());
    if (bytes.size() < 100) return false;
    uint32_t headerSize = Big32(bytes, 0);
    uint32_t width = Big32(bytes, 16), height = Big32(bytes, 20);
    uint32_t byteOrder = Big32(bytes, 28);
    uint32_t bitsPerPixel = Big32(bytes, 44), bytesPerLine = Big32(bytes, 48);
    uint32_t redMask = Big32(bytes, 56), greenMask = Big32(bytes, 60), blueMask = Big32(bytes, 64);
    uint32_t colours = Big32(bytes, 76);
    if (bitsPerPixel != 32 || width == 0 || height == 0 || width > 8192 || height > 8192) return false;
    size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (start + size_t(bytesPerLine) * height > bytes.size() || bytesPerLine < width * 4) return false;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &bytes[start + size_t(y) * bytesPerLine + size_t(x) * 4];
            uint32_t v = byteOrder ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                                   : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
            unsigned char* out = &image->rgb[(size_t(y) * width + x) * 3];
            out[0] = static_cast<unsigned char>((v & redMask) >> MaskShift(redMask));
            out[1] = static_cast<unsigned char>((v & greenMask) >> MaskShift(greenMask));
            out[2] = static_cast<unsigned char>((v & blueMask) >> MaskShift(blueMask));
        }
    }
    return true;
}
