// 32-bit little-endian word I/O on C streams.
#include "platform/word_io.h"

// Builds and splits words byte by byte with shifts, lowest byte first, so the stored form does not
// depend on the machine's own byte order.
bool ReadWord(FILE* stream, int32_t* word) {
    unsigned char bytes[4];
    if (!stream || std::fread(bytes, 1, 4, stream) != 4) return false;
    // Widening to unsigned first keeps a high top byte from overflowing an int. Bytes 1, 2, 0, 0
    // give 1 + 2 * 256 = 513.
    uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                     (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    *word = static_cast<int32_t>(value);
    return true;
}

int _getw(FILE* stream) {
    int32_t word;
    return ReadWord(stream, &word) ? word : EOF;
}

int _putw(int word, FILE* stream) {
    uint32_t value = static_cast<uint32_t>(word);
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    if (!stream || std::fwrite(bytes, 1, 4, stream) != 4) return EOF;
    return word;
}
