// Formatting text into glyph numbers: the buffer's limit, the printable range and the glyph sets.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "graphics/text.h"

namespace {

// Runs printf-style text through FormatGlyphs and compares the glyph numbers that come back.
// Glyphs fills a buffer 16 bytes longer than TEXT_BUFFER_SIZE with 0xEE, so a write to the last
// regular slot shows as a changed byte, then copies the returned count of glyphs into a vector.
// The tests compare that vector for the glyph sets, the conversions, the skipped bytes and the cut
// at 255.
std::vector<int> Glyphs(int glyphSet, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::vector<int> Glyphs(int glyphSet, const char* format, ...) {
    unsigned char glyphs[TEXT_BUFFER_SIZE + 16];
    for (unsigned char& g : glyphs) g = 0xEE;
    va_list arguments;
    va_start(arguments, format);
    int count = FormatGlyphs(glyphs, glyphSet, format, arguments);
    va_end(arguments);
    EXPECT_LE(count, TEXT_BUFFER_SIZE - 1);
    EXPECT_EQ(glyphs[TEXT_BUFFER_SIZE - 1], 0xEE) << "nothing written past 255 glyphs";
    return std::vector<int>(glyphs, glyphs + count);
}

TEST(TextFormat, CharactersMapToTheirGlyphSet) {
    struct Row {
        const char* name;
        int glyphSet;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"set 0 starts at the blank", 0, {0, 33, 95}},
        {"set 1 starts at glyph 128", 1, {128, 161, 223}},
        {"a set above 1 prints as set 1", 5, {128, 161, 223}},
        {"a negative set prints as set 0", -3, {0, 33, 95}},
    };
    // 'A' is 65, so set 0 gives 65 - 32 = 33 and set 1 gives 128 + 33 = 161. The same sum takes
    // 127 to 95 and 223.
    for (const Row& row : rows) EXPECT_EQ(Glyphs(row.glyphSet, "%sA%c", " ", 127), row.expected) << row.name;
}

TEST(TextFormat, FormatsPrintfStyle) {
    EXPECT_EQ(Glyphs(0, "%d:%02d", 3, 7), (std::vector<int>{'3' - 32, ':' - 32, '0' - 32, '7' - 32}));
    EXPECT_TRUE(Glyphs(1, "%s", "").empty());
}

TEST(TextFormat, BytesOutsideThePrintableRangeAreSkipped) {
    EXPECT_EQ(Glyphs(0, "a\tb\n\x01%c\xff\x80", 'c'), (std::vector<int>{'a' - 32, 'b' - 32, 'c' - 32}));
}

TEST(TextFormat, LongTextIsCutAt255Characters) {
    const std::string longText(1000, 'x');
    std::vector<int> glyphs = Glyphs(0, "%s", longText.c_str());
    EXPECT_EQ(glyphs.size(), 255u);
    std::vector<int> formatted = Glyphs(1, "%0400d", 5);
    ASSERT_EQ(formatted.size(), 255u);
    EXPECT_EQ(formatted.back(), 128 + '0' - 32);  // the cut falls before the last digit
}

}  // namespace
