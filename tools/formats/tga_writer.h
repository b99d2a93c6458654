// Writes TGA files as the game reads them: type 2, 24 or 32 bits, no run-length coding, no ID, zero origin.
#pragma once

#include <cstddef>
#include <vector>

// A picture as it looks: rows top row first, R, G, B(, A) per pixel.
struct TgaImage {
    int width = 0;
    int height = 0;
    int components = 3;  // 3 or 4
    std::vector<unsigned char> pixels;

    TgaImage() = default;
    TgaImage(int w, int h, int c) : width(w), height(h), components(c), pixels(static_cast<size_t>(w) * h * c, 0) {}
    unsigned char* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * components]; }
};

// The file's first row is the bottom of the picture (the origin is the lower left corner);
// channels go out as B, G, R(, A).
std::vector<unsigned char> EncodeTga(const TgaImage& image);
