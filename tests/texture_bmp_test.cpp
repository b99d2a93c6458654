// Our BMP reader on files built in memory by the shared writer: layouts it reads, files it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/texture.h"
#include "platform/bmp_image.h"
#include "tests/test_support.h"
#include "tools/formats/bmp_writer.h"

namespace {

// 3 x 2 (rows of 9 bytes, padded to 12 in the file): top row red, green, blue; bottom row grey levels.
RgbImage Fixture() {
    RgbImage image(3, 2);
    const unsigned char top[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const unsigned char bottom[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // RgbImage holds the top row first, in bytes 0 to 8, while a decoded record starts with the
    // bottom row. EXPECTED therefore has the two halves swapped.
    for (int i = 0; i < 9; ++i) {
        image.rgb[i] = top[i];
        image.rgb[9 + i] = bottom[i];
    }
    return image;
}

// The record is packed RGB, bottom row first.
const unsigned char EXPECTED[18] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 255, 0, 0, 0, 255, 0, 0, 0, 255};

// Takes over the image and frees it, so callers must not use the pointer afterwards. On null the
// assertion leaves only this helper, and the calling test goes on.
void ExpectFixture(AUX_RGBImageRec* image, const char* what) {
    ASSERT_NE(image, nullptr) << what;
    EXPECT_EQ(image->sizeX, 3) << what;
    EXPECT_EQ(image->sizeY, 2) << what;
    for (int i = 0; i < 18; ++i) EXPECT_EQ(image->data[i], EXPECTED[i]) << what << " byte " << i;
    FreeBmpImage(image);
}

BmpLayout Palettised(int bits) {
    BmpLayout layout;
    layout.bitsPerPixel = bits;
    // Entries read as 0xRRGGBB: 0x0A141E is 10, 20, 30, the first pixel of the bottom row. Indices
    // 3, 4, 5 give the red, green and blue top row, so the 8-bit and 4-bit files decode to the
    // same picture as the 24-bit one.
    layout.palette = {0x0A141E, 0x28323C, 0x46505A, 0xFF0000, 0x00FF00, 0x0000FF};
    layout.indices = {3, 4, 5, 0, 1, 2};
    if (bits == 1) {  // two colours only: a chequer of red and blue
        layout.palette = {0xFF0000, 0x0000FF};
        layout.indices = {0, 1, 0, 1, 0, 1};
    }
    return layout;
}

TEST(BmpDecode, ReadsEveryLayoutIntoBottomUpPackedRows) {
    struct Row {
        const char* name;
        BmpLayout layout;
    };
    BmpLayout topDown;
    topDown.topDown = true;
    const Row rows[] = {{"24-bit bottom-up, width 3 (padded rows)", BmpLayout()},
                        {"24-bit top-down", topDown},
                        {"8-bit palette", Palettised(8)},
                        {"4-bit palette", Palettised(4)}};
    for (const Row& row : rows) {
        std::vector<unsigned char> file = EncodeBmp(Fixture(), row.layout);
        ExpectFixture(DecodeBmpImage(file.data(), file.size()), row.name);
    }
    // One bit can select just two colours, so this picture differs from the fixture and needs its
    // own expected bytes.
    std::vector<unsigned char> file = EncodeBmp(Fixture(), Palettised(1));
    AUX_RGBImageRec* image = DecodeBmpImage(file.data(), file.size());
    ASSERT_NE(image, nullptr);
    // The bottom row comes first: indices 1, 0, 1 are blue, red, blue, and the top row's 0, 1, 0
    // are red, blue, red.
    const unsigned char chequer[18] = {0, 0, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(image->data[i], chequer[i]) << i;
    FreeBmpImage(image);
}

void Put(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    // Lowest byte first, as BMP files store numbers: 54 in four bytes becomes 0x36, 0, 0, 0.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

// The fixture as a 32-bit file (B, G, R, unused per pixel), or with the old 12-byte core header.
std::vector<unsigned char> HandMade(bool thirtyTwoBits) {
    const RgbImage image = Fixture();
    const uint32_t headerSize = thirtyTwoBits ? 40 : 12;
    const uint32_t stride = 12;  // 3 x 4 bytes, or 3 x 3 padded to 12
    // Pixels start at byte 54 with the 40-byte header and at byte 26 with the core header, which
    // makes files of 78 and 50 bytes.
    const uint32_t offset = 14 + headerSize;
    std::vector<unsigned char> out = {'B', 'M'};
    Put(out, offset + stride * 2, 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    Put(out, headerSize, 4);
    // The two headers store width and height differently, as four bytes each here and as two bytes
    // each in the core header.
    if (thirtyTwoBits) {
        Put(out, 3, 4);
        Put(out, 2, 4);
        Put(out, 1, 2);
        Put(out, 32, 2);
        // Six zero fields of four bytes fill the header from 16 to 40 bytes. The first is the
        // compression field, where zero means uncompressed.
        for (int i = 0; i < 6; ++i) Put(out, 0, 4);
    } else {
        Put(out, 3, 2);
        Put(out, 2, 2);
        Put(out, 1, 2);
        Put(out, 24, 2);
    }
    for (int fileRow = 0; fileRow < 2; ++fileRow) {
        const size_t start = out.size();
        for (int x = 0; x < 3; ++x) {
            // File row 0 takes image row 1, so the bottom row is written first.
            const unsigned char* p = image.At(x, 1 - fileRow);
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            // A value other than zero, so a reader that mistook the fourth byte for colour would
            // give wrong pixels.
            if (thirtyTwoBits) out.push_back(0x77);
        }
        while (out.size() - start < stride) out.push_back(0);
    }
    return out;
}

TEST(BmpDecode, ReadsThirtyTwoBitAndCoreHeaderFiles) {
    for (bool thirtyTwo : {true, false}) {
        std::vector<unsigned char> file = HandMade(thirtyTwo);
        ExpectFixture(DecodeBmpImage(file.data(), file.size()), thirtyTwo ? "32-bit" : "core header");
        const size_t lastPadding = thirtyTwo ? 0 : 3;  // may be missing, as in the shipped layout
        // The core file has 50 bytes, and lengths 0 to 46 must be refused. At 47 all pixels are
        // present. The 32-bit rows need no padding, so there every shorter length fails.
        for (size_t length = 0; length < file.size() - lastPadding; ++length) {
            std::vector<unsigned char> cut(file.begin(), file.begin() + length);
            EXPECT_EQ(DecodeBmpImage(cut.data(), cut.size()), nullptr) << thirtyTwo << " cut at " << length;
        }
    }
}

TEST(BmpDecode, TheShippedLayoutIsBottomUpWithPaddedRows) {
    std::vector<unsigned char> file = EncodeBmp24(Fixture());
    EXPECT_EQ(file.size(), 54u + 2 * 12);
    // The bottom left pixel is 10, 20, 30, so its blue value 30 is stored first.
    EXPECT_EQ(file[54], 30);  // first stored pixel: bottom left, blue first
    EXPECT_EQ(file[54 + 9], 0);  // padding
    // The last row's padding may be missing from a file; the pixels are all there.
    file.resize(file.size() - 3);
    ExpectFixture(DecodeBmpImage(file.data(), file.size()), "no final padding");
}

// One change to a valid 24-bit file: the bytes are written over it from the given offset.
struct Patch {
    const char* name;
    size_t offset;
    std::vector<unsigned char> bytes;
};

TEST(BmpDecode, RefusesWhatItCannotRead) {
    // Offsets follow the BMP header: 10 pixel offset, 14 header size, 18 width, 22 height, 26
    // planes, 28 bits per pixel, 30 compression. Values are lowest byte first, so {0, 0x10, 0, 0}
    // is a width of 4096. The most negative height matters because a negative height means
    // top-down rows, and this one has no positive counterpart in 32 bits.
    const Patch rows[] = {
        {"not a bitmap", 0, {'P', 'K'}},
        {"unknown header size", 14, {20, 0, 0, 0}},
        {"header larger than the file", 14, {0, 1, 0, 0}},
        {"two planes", 26, {2, 0}},
        {"16 bits", 28, {16, 0}},
        {"2 bits", 28, {2, 0}},
        {"run-length coded", 30, {1, 0, 0, 0}},
        {"bit fields", 30, {3, 0, 0, 0}},
        {"zero width", 18, {0, 0, 0, 0}},
        {"negative width", 18, {0xFD, 0xFF, 0xFF, 0xFF}},
        {"zero height", 22, {0, 0, 0, 0}},
        {"most negative height", 22, {0, 0, 0, 0x80}},
        {"too wide for the file", 18, {0, 0x10, 0, 0}},
        {"wider than the reader takes", 18, {0, 0, 1, 0}},
        {"pixels past the end", 10, {0xF0, 0, 0, 0}},
        {"pixel offset beyond 4 GiB arithmetic", 10, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Patch& row : rows) {
        // Encoded afresh for each row so that patches do not add up and each refusal has a single
        // cause.
        std::vector<unsigned char> file = EncodeBmp24(Fixture());
        for (size_t i = 0; i < row.bytes.size(); ++i) file[row.offset + i] = row.bytes[i];
        EXPECT_EQ(DecodeBmpImage(file.data(), file.size()), nullptr) << row.name;
    }
}

TEST(BmpDecode, RefusesBadPalettes) {
    BmpLayout layout = Palettised(8);
    std::vector<unsigned char> file = EncodeBmp(Fixture(), layout);
    std::vector<unsigned char> shortPalette = file;
    // Byte 46 begins the header's four-byte colour count.
    shortPalette[46] = 5;  // five colours announced, index 5 used
    EXPECT_EQ(DecodeBmpImage(shortPalette.data(), shortPalette.size()), nullptr) << "index past the palette";
    std::vector<unsigned char> hugePalette = file;
    hugePalette[46] = 0;
    // Bytes 0 and 2 make 2 * 256 = 512, twice what eight bits can index.
    hugePalette[47] = 2;  // 512 colours for 8 bits
    EXPECT_EQ(DecodeBmpImage(hugePalette.data(), hugePalette.size()), nullptr) << "more colours than the depth";
    BmpLayout four = Palettised(4);
    std::vector<unsigned char> implicit = EncodeBmp(Fixture(), four);
    implicit[46] = 0;  // zero means the full 16 colours, which this file does not hold after the header
    // Sixteen entries of four bytes after a 54-byte header end at 118, so 117 bytes leave the last
    // entry one byte short.
    implicit.resize(54 + 16 * 4 - 1);
    EXPECT_EQ(DecodeBmpImage(implicit.data(), implicit.size()), nullptr) << "palette cut short";
}

TEST(BmpDecode, EveryTruncationIsRefused) {
    for (const BmpLayout& layout : {BmpLayout(), Palettised(8), Palettised(1)}) {
        std::vector<unsigned char> file = EncodeBmp(Fixture(), layout);
        // Three pixels take 9 bytes at 24 bits, 3 at 8 bits and a single byte at 1 bit. Rows are
        // padded to 12 or 4 bytes, which leaves 3, 1 and 3 bytes of padding.
        const size_t rowBytes = layout.bitsPerPixel == 24 ? 9 : (layout.bitsPerPixel == 8 ? 3 : 1);
        const size_t padding = (layout.bitsPerPixel == 24 ? 12 : 4) - rowBytes;
        // Stops before the lengths that lose nothing but the last row's padding, since those files
        // still hold every pixel.
        for (size_t length = 0; length < file.size() - padding; ++length) {
            std::vector<unsigned char> cut(file.begin(), file.begin() + length);
            EXPECT_EQ(DecodeBmpImage(cut.data(), cut.size()), nullptr) << layout.bitsPerPixel << " bits, " << length;
        }
    }
    // The stated length does not matter when there is no data.
    EXPECT_EQ(DecodeBmpImage(nullptr, 1000), nullptr);
}

TEST(BmpFileLoad, AMissingFileIsQuietAndABrokenOneReportsAnError) {
    test_support::BoxRecorder boxes;
    test_support::ScratchDir scratch("bmp_file_load");
    EXPECT_EQ(LoadBmpImage(nullptr), nullptr);
    EXPECT_EQ(LoadBmpImage("base/textures/no-such-picture.bmp"), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty()) << "a missing file never reaches the reader";

    const std::string broken = scratch.File("broken.bmp");
    std::vector<unsigned char> file = EncodeBmp24(Fixture());
    // Marks the file as run-length coded, which the decoder refuses. The file exists and opens, so
    // this failure must be reported, unlike the missing one above.
    file[30] = 1;
    ASSERT_TRUE(test_support::WriteBytes(broken, file));
    EXPECT_EQ(LoadBmpImage(broken.c_str()), nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");

    const std::string good = scratch.File("good.bmp");
    // Undoing that one byte makes the file readable again, so the earlier error came from the
    // compression field alone.
    file[30] = 0;
    ASSERT_TRUE(test_support::WriteBytes(good, file));
    ExpectFixture(LoadBmpImage(good.c_str()), "through the file");
    // Still the one box from the broken file: a successful load adds none.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

}  // namespace
