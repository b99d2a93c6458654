// Decodes Windows bitmaps into GLAUX's packed RGB record; every length is checked against the file.
#include "platform/bmp_image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "platform/win32.h"

namespace {

constexpr size_t BMP_MAX_FILE_BYTES = 512u * 1024 * 1024;

// Values are assembled byte by byte, so neither the host's byte order nor the alignment of p
// matters.
uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const unsigned char* p) {
    // Each byte is widened to unsigned before shifting; as a plain int, a top byte of 128 or more
    // shifted by 24 would overflow the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// All header, palette and row extents are checked before anything is allocated, so the pixel loop
// tests only palette indices. The caller owns the returned record.
AUX_RGBImageRec* DecodeBmpImage(const unsigned char* bytes, size_t size) {
    // 18 bytes cover the 14-byte file header and the four-byte info header size read from offset
    // 14.
    if (bytes == nullptr || size < 18) return nullptr;
    if (bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
    // Held in 64 bits so the sums below cannot wrap, even when the file gives values near the
    // 32-bit limit.
    const uint64_t pixelOffset = Read32(bytes + 10);
    const uint64_t headerSize = Read32(bytes + 14);
    if (14 + headerSize > size) return nullptr;

    int64_t width, height;
    unsigned planes, bits;
    uint32_t compression = 0, colorsUsed = 0;
    uint64_t paletteEntryBytes;
    if (headerSize == 12) {  // the old OS/2 core header: 16-bit sizes, 3-byte palette entries
        const unsigned char* h = bytes + 14;
        width = Read16(h + 4);
        height = Read16(h + 6);
        planes = Read16(h + 8);
        bits = Read16(h + 10);
        paletteEntryBytes = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        const unsigned char* h = bytes + 14;
        width = static_cast<int32_t>(Read32(h + 4));
        height = static_cast<int32_t>(Read32(h + 8));
        planes = Read16(h + 12);
        bits = Read16(h + 14);
        compression = Read32(h + 16);
        colorsUsed = Read32(h + 32);
        paletteEntryBytes = 4;
    } else {
        return nullptr;
    }
    if (planes != 1 || compression != 0) return nullptr;  // run-length and bit-field files are not ours
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
    const bool topDown = height < 0;
    // The 64-bit height lets even the lowest 32-bit value be negated without overflow.
    const int64_t rows = topDown ? -height : height;
    if (width <= 0 || rows <= 0 || width > BMP_MAX_DIMENSION || rows > BMP_MAX_DIMENSION) return nullptr;

    // The palette follows the header; its entries are B, G, R(, unused).
    uint64_t paletteCount = 0;
    const uint64_t paletteStart = 14 + headerSize;
    if (bits <= 8) {
        const uint64_t most = 1u << bits;
        // Zero stands for a full palette, such as 16 entries at 4 bits; a smaller count is kept so
        // pixels can be checked against it.
        paletteCount = colorsUsed == 0 ? most : colorsUsed;
        if (paletteCount > most) return nullptr;
        if (paletteStart + paletteCount * paletteEntryBytes > size) return nullptr;
    }

    // Rows are padded to four bytes; the last row's padding may be missing from the file.
    const uint64_t rowBits = static_cast<uint64_t>(width) * bits;
    // Three pixels at 24 bits make 72 bits: the stride is 103 / 32 * 4 = 12 bytes, of which
    // rowBytes counts 9.
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    const uint64_t rowBytes = (rowBits + 7) / 8;
    if (pixelOffset > size) return nullptr;
    if (pixelOffset + stride * static_cast<uint64_t>(rows - 1) + rowBytes > size) return nullptr;

    // The dimension limit keeps this at or below 8192 * 8192 * 3 = 201326592 bytes.
    const size_t outBytes = static_cast<size_t>(width) * static_cast<size_t>(rows) * 3;
    AUX_RGBImageRec* image = static_cast<AUX_RGBImageRec*>(std::malloc(sizeof(AUX_RGBImageRec)));
    if (image == nullptr) return nullptr;
    image->sizeX = static_cast<int>(width);
    image->sizeY = static_cast<int>(rows);
    image->data = static_cast<unsigned char*>(std::malloc(outBytes));
    if (image->data == nullptr) {
        std::free(image);
        return nullptr;
    }

    for (int64_t fileRow = 0; fileRow < rows; ++fileRow) {
        const unsigned char* src = bytes + pixelOffset + stride * static_cast<uint64_t>(fileRow);
        const int64_t outRow = topDown ? rows - 1 - fileRow : fileRow;  // the record is bottom row first
        unsigned char* dst = image->data + static_cast<size_t>(outRow) * static_cast<size_t>(width) * 3;
        for (int64_t x = 0; x < width; ++x, dst += 3) {
            if (bits >= 24) {
                // The step is 3 or 4 bytes; at 32 bits the fourth byte is ignored.
                const unsigned char* p = src + x * (bits / 8);
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
                continue;
            }
            const uint64_t bit = static_cast<uint64_t>(x) * bits;
            // The leftmost pixel sits in a byte's highest bits. At 4 bits, x = 2 gives bit 8 and
            // shift 4, the high half of byte 1; x = 3 gives bit 12 and shift 0, the low half.
            const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
            const unsigned index = (src[bit / 8] >> shift) & ((1u << bits) - 1);
            if (index >= paletteCount) {  // a pixel naming a colour the palette does not have
                FreeBmpImage(image);
                return nullptr;
            }
            const unsigned char* colour = bytes + paletteStart + index * paletteEntryBytes;
            dst[0] = colour[2];
            dst[1] = colour[1];
            dst[2] = colour[0];
        }
    }
    return image;
}

// A null name returns silently; an unreadable, empty or undecodable file shows the same message
// box.
AUX_RGBImageRec* auxDIBImageLoadA(const char* file) {
    if (file == nullptr) return nullptr;
    AUX_RGBImageRec* image = nullptr;
    std::vector<unsigned char> bytes;
    if (ReadGameFile(file, BMP_MAX_FILE_BYTES, &bytes) && !bytes.empty())
        image = DecodeBmpImage(bytes.data(), bytes.size());
    if (image == nullptr) {
        char text[512];
        // A long name is cut to fit the buffer, still null-terminated.
        std::snprintf(text, sizeof text, "Could not read the bitmap %s", file);
        MessageBoxA(nullptr, text, "Error", MB_OK);
    }
    return image;
}

void FreeBmpImage(AUX_RGBImageRec* image) {
    if (image == nullptr) return;
    // The data goes first because its pointer is stored in the record.
    std::free(image->data);
    std::free(image);
}
