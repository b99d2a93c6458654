// The TGA reader on files built in memory by the shared writer: what it takes, what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/texture.h"
#include "tests/test_support.h"
#include "tools/formats/tga_writer.h"

namespace {

// 2 x 2 picture, top row first: red, green / blue, white-ish; alpha 10, 20, 30, 40.
TgaImage Fixture(int components) {
    TgaImage image(2, 2, components);
    const unsigned char colours[4][4] = {{255, 0, 0, 10}, {0, 255, 0, 20}, {0, 0, 255, 30}, {200, 100, 50, 40}};
    // The colour table has four channels a pixel, but only the first components of them are
    // copied, so the alpha column is dropped for a 24-bit picture. Pixel i starts at i *
    // components because rows are packed without padding.
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < components; ++c) image.pixels[i * components + c] = colours[i][c];
    return image;
}

TEST(TgaDecode, TrueColourFilesSwapToRgbWithTheBottomRowFirst) {
    struct Row {
        int components;
    };
    for (Row row : {Row{3}, Row{4}}) {
        std::vector<unsigned char> file = EncodeTga(Fixture(row.components));
        // Byte 16 of a TGA header is the bits per pixel: 3 components give 24, 4 give 32.
        EXPECT_EQ(file[16], row.components * 8);
        EXPECT_EQ(file[18], 255) << "the file's first pixel is the bottom left one, stored blue first";
        TgaPicture picture;
        ASSERT_TRUE(DecodeTga(file.data(), file.size(), &picture)) << row.components;
        EXPECT_EQ(picture.width, 2);
        EXPECT_EQ(picture.height, 2);
        EXPECT_EQ(picture.components, row.components);
        // The step from one pixel to the next. With a width of 2 the upper row therefore starts at
        // 2 * c: byte 6 of 12 for RGB, byte 8 of 16 for RGBA.
        const int c = row.components;
        // First stored row is the picture's bottom row: blue, then (200, 100, 50).
        const unsigned char* p = picture.pixels.get();
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 255);
        EXPECT_EQ(p[c + 0], 200);
        EXPECT_EQ(p[c + 1], 100);
        EXPECT_EQ(p[c + 2], 50);
        EXPECT_EQ(p[2 * c + 0], 255);  // top left red
        EXPECT_EQ(p[3 * c + 1], 255);  // top right green
        if (c == 4) {
            EXPECT_EQ(p[3], 30);  // alpha as stored
            EXPECT_EQ(p[c + 3], 40);
            EXPECT_EQ(p[2 * c + 3], 10);
        }
    }
}

TEST(TgaDecode, OddWidthsAndTrailingBytesAreRead) {
    TgaImage image(3, 1, 3);
    // Nine different values from 0 to 160, so a swapped channel or a shifted byte shows up. The
    // writer's swap to blue first and the reader's swap back cancel out, and a single row cannot
    // be flipped, which is why the loop below expects the same order again.
    for (int i = 0; i < 9; ++i) image.pixels[i] = static_cast<unsigned char>(i * 20);
    std::vector<unsigned char> file = EncodeTga(image);
    file.insert(file.end(), {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N'});  // a footer is ignored
    TgaPicture picture;
    ASSERT_TRUE(DecodeTga(file.data(), file.size(), &picture));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(picture.pixels[i], i * 20) << i;
}

TEST(TgaDecode, TheOriginBitOfTheDescriptorIsNotHonoured) {
    // A file that says it is stored top row first is read like any other: shown upside down.
    for (unsigned char descriptor : {0x00, 0x08, 0x20, 0x28, 0xFF}) {
        std::vector<unsigned char> plain = EncodeTga(Fixture(4));
        std::vector<unsigned char> flagged = plain;
        // Byte 17 is the descriptor. Bit 0x20 announces the top row first and is set in 0x20, 0x28
        // and 0xFF; the low four bits, which give the number of alpha bits, vary as well and must
        // not matter either.
        flagged[17] = descriptor;
        TgaPicture a, b;
        ASSERT_TRUE(DecodeTga(plain.data(), plain.size(), &a));
        ASSERT_TRUE(DecodeTga(flagged.data(), flagged.size(), &b)) << int(descriptor);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(a.pixels[i], b.pixels[i]) << int(descriptor) << " byte " << i;
    }
}

// One way to spoil a header: the byte at offset is overwritten with value.
struct Refused {
    const char* name;
    size_t offset;
    unsigned char value;
};

// Each case damages one field of a file that is otherwise good, so a refusal can only come from
// that field. The colour-map start, length and depth are refused even though the header says there
// is no colour map.
TEST(TgaDecode, EveryOtherHeaderIsRefused) {
    const Refused rows[] = {
        {"image ID", 0, 1},           {"colour map", 1, 1},       {"run-length coded", 2, 10},
        {"grey scale", 2, 3},         {"colour-mapped type", 2, 1}, {"colour-map start", 3, 1},
        {"colour-map length", 5, 4},  {"colour-map depth", 7, 24}, {"x origin", 8, 1},
        {"x origin high byte", 9, 1}, {"y origin", 10, 2},        {"y origin high byte", 11, 1},
        {"16 bits", 16, 16},          {"8 bits", 16, 8},          {"0 bits", 16, 0},
        {"31 bits", 16, 31},          {"zero width", 12, 0},      {"zero height", 14, 0},
    };
    for (const Refused& row : rows) {
        TgaImage image(1, 1, 3);
        std::vector<unsigned char> file = EncodeTga(image);
        file[row.offset] = row.value;
        // Width and height take two bytes each, low byte first, so the size is zero only when both
        // bytes are.
        if (row.offset == 12 || row.offset == 14) file[row.offset + 1] = 0;
        TgaPicture picture;
        // A marker that differs from the file's width of 1: a decoder that filled in the picture
        // before it had checked the whole header would overwrite it.
        picture.width = 77;
        EXPECT_FALSE(DecodeTga(file.data(), file.size(), &picture)) << row.name;
        EXPECT_EQ(picture.width, 77) << row.name << ": a refused file changes nothing";
        EXPECT_EQ(picture.pixels, nullptr) << row.name;
    }
}

TEST(TgaDecode, EveryTruncationIsRefused) {
    for (int components : {3, 4}) {
        std::vector<unsigned char> file = EncodeTga(Fixture(components));
        // Runs from the empty file to one byte short, so cuts inside the 18-byte header and cuts
        // inside the pixels are both tried.
        for (size_t length = 0; length < file.size(); ++length) {
            std::vector<unsigned char> cut(file.begin(), file.begin() + length);  // exact size, so ASan sees overreads
            TgaPicture picture;
            EXPECT_FALSE(DecodeTga(cut.data(), cut.size(), &picture)) << components << " bytes " << length;
        }
    }
    TgaPicture picture;
    // The stated length is more than a header needs, so a length check alone would not catch the
    // null pointer.
    EXPECT_FALSE(DecodeTga(nullptr, 100, &picture));
}

TEST(TgaDecode, AHugeAnnouncedPictureInASmallFileAllocatesNothing) {
    TgaImage image(1, 1, 4);
    std::vector<unsigned char> file = EncodeTga(image);
    // That is 17,179,344,900 bytes, more than 32 bits can hold, while the file carries 4 bytes of
    // pixels. The size has to be compared with the file's length without wrapping round.
    file[12] = file[13] = file[14] = file[15] = 0xFF;  // 65535 x 65535 x 4 announced
    TgaPicture picture;
    EXPECT_FALSE(DecodeTga(file.data(), file.size(), &picture));
}

// One object goes through all the failures and is examined at the end, so none of them may leave
// anything behind. No OpenGL context exists here, so only loads that fail before an upload belong
// in this test.
TEST(TgaTextureObject, FailedLoadsLeaveTheObjectAsConstructed) {
    Texture texture;
    EXPECT_FALSE(texture.LoadTga(nullptr, 0));
    EXPECT_FALSE(texture.LoadTga("base/textures/no-such-file.tga", 0));
    test_support::ScratchDir scratch("tga_bad_header");
    const std::string path = scratch.File("bad_header.tga");
    TgaImage image(2, 2, 3);
    std::vector<unsigned char> file = EncodeTga(image);
    file[2] = 10;
    // Asserted because a file that was never written would make the loads below fail too, and the
    // bad header would go untested.
    ASSERT_TRUE(test_support::WriteBytes(path, file));
    EXPECT_FALSE(texture.LoadTga(path.c_str(), 0));
    EXPECT_EQ(LoadTgaTexture(path.c_str()), 0u);
    EXPECT_EQ(texture.glName, TEXTURE_NO_NAME);
    EXPECT_EQ(texture.BindName(), 0u);  // what a caller binds while there is no texture
    EXPECT_EQ(texture.width, 0);
    EXPECT_EQ(texture.components, 0);
    EXPECT_EQ(texture.pixels, nullptr);
}

TEST(TgaTextureObject, WriteTgaProducesAFileTheReaderTakes) {
    test_support::ScratchDir scratch("tga_written");
    const std::string path = scratch.File("written.tga");
    unsigned char rgb[6] = {10, 20, 30, 40, 50, 60};
    Texture writer;
    ASSERT_TRUE(writer.WriteTga(path.c_str(), 2, 1, rgb));
    // WriteTga swaps red and blue in place: 10, 20, 30 has become 30, 20, 10. A caller that still
    // needs RGB must keep a copy.
    EXPECT_EQ(rgb[0], 30);  // the caller's buffer is left in file order
    const std::vector<unsigned char> bytes = test_support::ReadBytes(path);
    TgaPicture picture;
    ASSERT_TRUE(DecodeTga(bytes.data(), bytes.size(), &picture));
    EXPECT_EQ(picture.pixels[0], 10);
    EXPECT_EQ(picture.pixels[5], 60);
    // A width of zero is refused when writing, just as the reader refuses it.
    EXPECT_FALSE(writer.WriteTga(path.c_str(), 0, 1, rgb));
}

}  // namespace
