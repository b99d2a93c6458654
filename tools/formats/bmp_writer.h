// Writes Windows bitmaps: the game's 24-bit bottom-up textures, and the other layouts its reader takes.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

// A picture as it looks: rows top row first, 8-bit R, G, B per pixel, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // width x height x 3

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
    unsigned char* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// 24-bit, BITMAPINFOHEADER, bottom row first, rows padded to four bytes: what the game ships.
std::vector<unsigned char> EncodeBmp24(const RgbImage& image);

// Other layouts, for the reader's fixtures.
struct BmpLayout {
    bool topDown = false;  // negative height, top row first
    int bitsPerPixel = 24; // 24, or 1, 4 or 8 with a palette
    std::vector<uint32_t> palette;       // 0xRRGGBB entries, for palettised pictures
    std::vector<unsigned char> indices;  // width x height palette indices, top row first
};
std::vector<unsigned char> EncodeBmp(const RgbImage& image, const BmpLayout& layout);
