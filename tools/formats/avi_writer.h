// Writes uncompressed AVI video: one video stream of 24-, 32- or 8-bit frames, the layout our AVI
// reader takes, and the variations its tests need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/bmp_writer.h"

struct AviVideoData {
    int width = 0;  // every frame's size
    int height = 0;
    int bitsPerPixel = 24;  // 24, 32, or 8 with the palette
    bool topDown = false;   // negative height, top row first
    uint32_t scale = 1;     // rate / scale frames per second
    uint32_t rate = 15;
    // The frames as they look; an empty picture (width 0) is written as a chunk of size zero,
    // which repeats the frame before it.
    std::vector<RgbImage> frames;
    // 0xRRGGBB colours of an 8-bit video; a pixel takes the first entry of its exact colour, else 0.
    std::vector<uint32_t> palette;

    // Variations for the reader's fixtures.
    uint32_t compression = 0;     // a four-character code other than 0 marks the frames compressed
    int64_t declaredLength = -1;  // the stream header's length; -1: the number of frames
    bool frameRect = true;        // the stream header's frame rectangle holds the size; false: empty
    bool recordLists = false;     // each frame chunk inside a 'rec ' list
    bool audioStreamFirst = false;  // an audio stream, with a few chunks, before the video stream
    bool index = true;            // an idx1 chunk after the movie list
};

// The file's bytes; empty when the description is inconsistent (sizes, depth, frame sizes).
std::vector<unsigned char> EncodeAvi(const AviVideoData& video);
// Writes the file unless it already holds the same bytes; false when encoding or writing failed.
bool WriteAviFile(const std::string& path, const AviVideoData& video);
