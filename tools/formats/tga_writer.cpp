// Encodes pictures as uncompressed true-colour TGA files.
#include "tools/formats/tga_writer.h"

// Converts a picture into TGA bytes: an 18-byte header, then the pixels without row padding. The
// header gives width and height 16 bits each, so neither may exceed 65535.
std::vector<unsigned char> EncodeTga(const TgaImage& image) {
    std::vector<unsigned char> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.push_back(static_cast<unsigned char>(image.width & 0xFF));
    out.push_back(static_cast<unsigned char>((image.width >> 8) & 0xFF));
    out.push_back(static_cast<unsigned char>(image.height & 0xFF));
    out.push_back(static_cast<unsigned char>((image.height >> 8) & 0xFF));
    out.push_back(static_cast<unsigned char>(image.components * 8));
    out.push_back(image.components == 4 ? 8 : 0);  // alpha bits; the origin bits stay 0
    const int c = image.components;
    for (int fileRow = 0; fileRow < image.height; ++fileRow) {
        // Flips the rows: in a picture of 3 rows, file row 0 takes row 2.
        const int y = image.height - 1 - fileRow;
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * c];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            // Must agree with the depth in the header, which is derived from the same component
            // count.
            if (c == 4) out.push_back(p[3]);
        }
    }
    return out;
}
