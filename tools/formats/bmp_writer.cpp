// Encodes RGB pictures as Windows bitmaps.
#include "tools/formats/bmp_writer.h"

namespace {

// Turns a picture stored top row first into the bytes of a BMP file in memory. EncodeBmp works out
// all sizes first, because the headers state them, then appends a 14-byte file header, a 40-byte
// info header, the palette if there is one, and the rows. Put16 and Put32 append header fields low
// byte first. At 8 bits or fewer the pixels come from the layout's indices, and the picture
// supplies only its size.
void Put16(std::vector<unsigned char>& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<unsigned char> EncodeBmp(const RgbImage& image, const BmpLayout& layout) {
    const int bits = layout.bitsPerPixel;
    const bool palettised = bits <= 8;
    const uint32_t paletteCount = palettised ? static_cast<uint32_t>(layout.palette.size()) : 0;
    // Rounds a row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const uint32_t stride = (static_cast<uint32_t>(image.width) * bits + 31) / 32 * 4;
    const uint32_t pixelOffset = 14 + 40 + paletteCount * 4;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(image.height);

    std::vector<unsigned char> out;
    out.reserve(pixelOffset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, pixelOffset + imageBytes);
    Put32(out, 0);
    Put32(out, pixelOffset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(image.width));
    Put32(out, static_cast<uint32_t>(layout.topDown ? -image.height : image.height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bits));
    Put32(out, 0);  // uncompressed
    Put32(out, imageBytes);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, paletteCount);
    Put32(out, 0);
    for (uint32_t i = 0; i < paletteCount; ++i) {
        uint32_t c = layout.palette[i];
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
        out.push_back(static_cast<unsigned char>((c >> 16) & 0xFF));
        out.push_back(0);
    }
    for (int fileRow = 0; fileRow < image.height; ++fileRow) {
        const int y = layout.topDown ? fileRow : image.height - 1 - fileRow;
        const size_t rowStart = out.size();
        if (palettised) {
            unsigned accumulator = 0, filled = 0;
            for (int x = 0; x < image.width; ++x) {
                // The leftmost pixel ends up in the highest bits: at 4 bits, indices 3 and 10 give
                // 0x3A. An index must fit the depth, or it would change its left neighbour's bits.
                accumulator = (accumulator << bits) | layout.indices[static_cast<size_t>(y) * image.width + x];
                filled += bits;
                if (filled == 8) {
                    out.push_back(static_cast<unsigned char>(accumulator));
                    accumulator = filled = 0;
                }
            }
            // A row may end inside a byte: the 1-bit pixels 1, 0, 1 are shifted up by 5 to give
            // 0xA0.
            if (filled > 0) out.push_back(static_cast<unsigned char>(accumulator << (8 - filled)));
        } else {
            for (int x = 0; x < image.width; ++x) {
                const unsigned char* p = image.At(x, y);
                out.push_back(p[2]);
                out.push_back(p[1]);
                out.push_back(p[0]);
            }
        }
        while (out.size() - rowStart < stride) out.push_back(0);
    }
    return out;
}

std::vector<unsigned char> EncodeBmp24(const RgbImage& image) { return EncodeBmp(image, BmpLayout()); }
