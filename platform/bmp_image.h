// Our stand-in for GLAUX's BMP loader: decodes Windows bitmaps into packed RGB rows.
#pragma once

#include <cstddef>

// GLAUX's image record: 8-bit R, G, B texels, bottom row first, rows packed without gaps.
// The record and its data come from malloc; the caller frees the data, then the record.
struct AUX_RGBImageRec {
    int sizeX;
    int sizeY;
    unsigned char* data;
};

constexpr int BMP_MAX_DIMENSION = 8192;   // larger pictures are refused rather than allocated

// Decodes an uncompressed BMP held in memory: 1-, 4- and 8-bit palettised, 24- and 32-bit,
// bottom-up or top-down. Null for anything else, or for a file that is short or inconsistent.
AUX_RGBImageRec* DecodeBmpImage(const unsigned char* bytes, size_t size);

// Reads and decodes a BMP file; on failure shows a message box captioned "Error" and gives null.
AUX_RGBImageRec* auxDIBImageLoadA(const char* file);

// Frees a record from either function (data first); null is allowed.
void FreeBmpImage(AUX_RGBImageRec* image);
