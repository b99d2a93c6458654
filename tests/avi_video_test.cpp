// Our AVI reader on files made by the shared writer: stream header, length and timing, frame
// decoding in every depth and row order, chunk layouts, cut files, refused formats, and the
// stretch into a DIB section.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/avi_video.h"
#include "tools/formats/avi_writer.h"

namespace {

// A picture whose every pixel has its own colour, so a swapped, flipped or shifted pixel shows.
RgbImage Numbered(int width, int height, int seed) {
    // The channels wrap modulo 256. With seed 0, pixel (1, 2) is 40, 140, 200 - 11 - 14 = 175; at
    // x = 7 the red value 280 becomes 24.
    RgbImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = image.At(x, y);
            p[0] = static_cast<unsigned char>(40 * x + seed);
            p[1] = static_cast<unsigned char>(70 * y + 3 * seed);
            p[2] = static_cast<unsigned char>(200 - 11 * x - 7 * y + seed);
        }
    return image;
}

// Every colour of the pictures, for an 8-bit video.
std::vector<uint32_t> PaletteOf(const std::vector<RgbImage>& frames) {
    std::vector<uint32_t> palette;
    for (const RgbImage& frame : frames)
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const unsigned char* p = frame.At(x, y);
                // Packed as 0x00RRGGBB, red in the highest of the three used bytes.
                const uint32_t colour = (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
                bool known = false;
                // A linear search is enough for these small pictures. Three 5 by 3 frames give 45
                // different colours, which fit the 256 values of an 8-bit pixel.
                for (uint32_t c : palette) known |= c == colour;
                if (!known) palette.push_back(colour);
            }
    return palette;
}

AviVideoData Video(int width, int height, int frames) {
    AviVideoData video;
    video.width = width;
    video.height = height;
    // The seed differs from frame to frame, so a reader that returns the wrong frame is caught:
    // the first pixel of frame 0 is 0, 0, 200 and that of frame 1 is 5, 15, 205.
    for (int i = 0; i < frames; ++i) video.frames.push_back(Numbered(width, height, i * 5));
    return video;
}

// The decoded frame as R, G, B, top row first, to compare with the picture that was written.
bool SamePicture(const AviPicture* decoded, const RgbImage& expected) {
    // A null frame counts as a mismatch, so callers can pass GetFrame()'s result straight in.
    if (!decoded || decoded->width != expected.width || decoded->height != expected.height) return false;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            // Decoded rows are packed without padding, whatever the file's row padding was. In a
            // picture 5 wide, pixel (2, 1) starts at byte (5 + 2) * 3 = 21.
            const unsigned char* bgr = &decoded->bgr[(static_cast<size_t>(y) * decoded->width + x) * 3];
            const unsigned char* rgb = expected.At(x, y);
            if (bgr[0] != rgb[2] || bgr[1] != rgb[1] || bgr[2] != rgb[0]) return false;
        }
    return true;
}

bool Opens(AviVideoStream& stream, const std::vector<unsigned char>& bytes) {
    // An empty vector counts as a file that does not open, and Open() is not called for it.
    return !bytes.empty() && stream.Open(bytes.data(), bytes.size());
}

TEST(AviReader, StreamHeaderGivesSizeLengthAndFrameTimes) {
    struct Row {
        uint32_t scale, rate;
        int frames;
        int64_t lastFrameTime;  // milliseconds
    };
    const Row rows[] = {
        {1, 15, 4, 266},    // 4000 / 15, rounded down
        {2, 25, 3, 240},    // 12.5 frames a second
        {1001, 30000, 5, 166},
        {1, 1, 2, 2000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        AviVideoData video = Video(5, 3, row.frames);
        video.scale = row.scale;
        video.rate = row.rate;
        AviVideoStream stream;
        ASSERT_TRUE(Opens(stream, EncodeAvi(video)));
        EXPECT_EQ(stream.Length(), row.frames);
        EXPECT_EQ(stream.Info().frame.right - stream.Info().frame.left, 5);
        EXPECT_EQ(stream.Info().frame.bottom - stream.Info().frame.top, 3);
        EXPECT_EQ(stream.Format().width, 5);
        EXPECT_EQ(stream.SampleToTime(0), 0);
        // The sample asked for is one past the last frame, so this is the end of the stream:
        // frames * scale * 1000 / rate, rounded down. For 1001 / 30000 and 5 frames that is 166.8,
        // giving 166.
        EXPECT_EQ(stream.SampleToTime(row.frames), row.lastFrameTime);
    }
}

// Rows of five pixels are padded to four bytes in the 24- and 8-bit files.
TEST(AviReader, EveryDepthAndRowOrderDecodesToThePictureWritten) {
    struct Row {
        const char* what;
        int bits;
        bool topDown;
    };
    const Row rows[] = {
        {"24-bit, bottom row first", 24, false},
        {"24-bit, top row first", 24, true},
        {"32-bit", 32, false},
        {"8-bit with a palette", 8, false},
        {"8-bit, top row first", 8, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Width 5 makes the padding matter: 15 bytes grow to 16 at 24 bits and 5 grow to 8 at 8
        // bits, while the 20 bytes of a 32-bit row need none.
        AviVideoData video = Video(5, 3, 3);
        video.bitsPerPixel = row.bits;
        video.topDown = row.topDown;
        // One palette serves the whole video, so it is gathered from the three frames together.
        if (row.bits == 8) video.palette = PaletteOf(video.frames);
        AviVideoStream stream;
        ASSERT_TRUE(Opens(stream, EncodeAvi(video)));
        AviFrameGetter frames;
        ASSERT_TRUE(frames.Open(&stream));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePicture(frames.GetFrame(i), video.frames[i])) << "frame " << i;
        // The valid indexes are 0 to 2; one past the end and a negative index must both give null.
        EXPECT_EQ(frames.GetFrame(3), nullptr);
        EXPECT_EQ(frames.GetFrame(-1), nullptr);
    }
}

TEST(AviReader, FramesAreFoundInRecordListsAndAfterAnAudioStream) {
    struct Row {
        const char* what;
        bool recordLists, audioFirst, index;
    };
    const Row rows[] = {
        {"record lists", true, false, true},
        {"audio stream first", false, true, true},
        {"both, no index", true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AviVideoData video = Video(4, 2, 3);
        video.recordLists = row.recordLists;
        // With audio first, the video is no longer the file's first stream, so a reader that
        // simply took the first one would fail here.
        video.audioStreamFirst = row.audioFirst;
        video.index = row.index;
        AviVideoStream stream;
        ASSERT_TRUE(Opens(stream, EncodeAvi(video)));
        ASSERT_EQ(stream.Length(), 3);
        AviFrameGetter frames;
        ASSERT_TRUE(frames.Open(&stream));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePicture(frames.GetFrame(i), video.frames[i])) << "frame " << i;
    }
}

TEST(AviReader, AnEmptyChunkShowsTheFrameBeforeItAgain) {
    AviVideoData video = Video(3, 3, 4);
    // A default RgbImage stands for a frame without data. Two in a row check that frame 3 reaches
    // back past the empty frame 2 to frame 1.
    video.frames[2] = RgbImage();
    video.frames[3] = RgbImage();
    AviVideoStream stream;
    ASSERT_TRUE(Opens(stream, EncodeAvi(video)));
    AviFrameGetter frames;
    ASSERT_TRUE(frames.Open(&stream));
    EXPECT_EQ(stream.Length(), 4);
    EXPECT_TRUE(SamePicture(frames.GetFrame(2), video.frames[1]));
    EXPECT_TRUE(SamePicture(frames.GetFrame(3), video.frames[1]));

    AviVideoData startsEmpty = Video(3, 3, 2);
    startsEmpty.frames[0] = RgbImage();
    // The same stream and getter are opened again on purpose: a picture kept from the first video
    // would appear as frame 0, which must be null.
    ASSERT_TRUE(Opens(stream, EncodeAvi(startsEmpty)));
    ASSERT_TRUE(frames.Open(&stream));
    EXPECT_EQ(frames.GetFrame(0), nullptr);  // nothing before it to show
    EXPECT_TRUE(SamePicture(frames.GetFrame(1), startsEmpty.frames[1]));
}

TEST(AviReader, TheLengthIsWhatTheHeaderDeclaresButNoMoreThanTheFileHolds) {
    // A declared 3 hides the last two of the five frames, 9 is cut to the 5 present, and 0 still
    // opens but has no frames. With -1 the length is the number of frames written.
    const struct {
        int64_t declared;
        int length;
    } rows[] = {{-1, 5}, {3, 3}, {9, 5}, {0, 0}};
    for (const auto& row : rows) {
        AviVideoData video = Video(2, 2, 5);
        video.declaredLength = row.declared;
        AviVideoStream stream;
        ASSERT_TRUE(Opens(stream, EncodeAvi(video)));
        EXPECT_EQ(stream.Length(), row.length) << row.declared;
    }
}

// Where a frame's chunk begins in the file: the n-th "00db" after the movie list's code.
size_t FrameChunkOffset(const std::vector<unsigned char>& bytes, int n) {
    // The search starts at the movie list so that matching bytes in the headers before it are not
    // counted. The result is 0 when no such chunk is found.
    size_t at = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "movi", 4) == 0) {
            at = i;
            break;
        }
    for (size_t i = at; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "00db", 4) == 0 && n-- == 0) return i;
    return 0;
}

TEST(AviReader, ACutFileKeepsTheFramesItHoldsWhole) {
    const AviVideoData video = Video(6, 4, 4);
    const std::vector<unsigned char> whole = EncodeAvi(video);
    const size_t frameBytes = 20 * 4;  // rows of 18 bytes padded to 20
    struct Row {
        const char* what;
        size_t keep;
        bool opens;
        int length;
    };
    // A chunk has an 8-byte head, four of code and four of size, before its data. Adding 8 + 80
    // therefore ends just after a frame, 8 + 40 ends halfway through it, and + 6 leaves two bytes
    // of the size. Going back 12 removes the list's own head: "LIST", its size and "movi".
    const Row rows[] = {
        {"without its index", FrameChunkOffset(whole, 3) + 8 + frameBytes, true, 4},
        {"in the last frame", FrameChunkOffset(whole, 3) + 8 + frameBytes / 2, true, 3},
        {"in a chunk's size", FrameChunkOffset(whole, 1) + 6, true, 1},
        {"before the movie list", FrameChunkOffset(whole, 0) - 12, true, 0},
        {"in the header list", 60, false, 0},
        {"in the RIFF header", 10, false, 0},
        {"empty", 0, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_LT(row.keep, whole.size());
        // The copy ends exactly at the cut, so the bytes that follow in the whole file are not in
        // the buffer given to Open().
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(row.keep));
        AviVideoStream stream;
        ASSERT_EQ(stream.Open(cut.data(), cut.size()), row.opens);
        EXPECT_EQ(stream.Length(), row.length);
        // Covers both the files that don't open and the one that opens without frames; there is no
        // last frame to compare.
        if (row.length == 0) continue;
        AviFrameGetter frames;
        ASSERT_TRUE(frames.Open(&stream));
        EXPECT_TRUE(SamePicture(frames.GetFrame(row.length - 1), video.frames[row.length - 1]));
        EXPECT_EQ(frames.GetFrame(row.length), nullptr);
    }
}

TEST(AviReader, CompressedAndOtherFramesAreRefusedByTheFrameGetterOnly) {
    AviVideoData compressed = Video(4, 4, 2);
    // Copied as bytes so that the four characters lie in memory in this order.
    std::memcpy(&compressed.compression, "MJPG", 4);
    AviVideoStream stream;
    ASSERT_TRUE(Opens(stream, EncodeAvi(compressed)));
    EXPECT_EQ(stream.Length(), 2);  // 'dc' chunks are frames of the stream too
    AviFrameGetter frames;
    // The stream can still report its length for a format that the getter does not decode. After
    // the refusal the getter must give null for a frame.
    EXPECT_FALSE(frames.Open(&stream));
    EXPECT_EQ(frames.GetFrame(0), nullptr);

    AviFrameGetter unopened;
    AviVideoStream closed;
    // A stream that was never opened and a null pointer are both refused.
    EXPECT_FALSE(unopened.Open(&closed));
    EXPECT_FALSE(unopened.Open(nullptr));
}

TEST(AviReader, FilesThatAreNotAviVideoDoNotOpen) {
    std::vector<unsigned char> wave = EncodeAvi(Video(2, 2, 1));
    // Bytes 8 to 11 of a RIFF file hold its form type, so this is still a RIFF file but no longer
    // an AVI one.
    std::memcpy(&wave[8], "WAVE", 4);
    std::vector<unsigned char> noVideo = EncodeAvi(Video(2, 2, 1));
    for (size_t i = 0; i + 4 <= noVideo.size(); ++i)
        if (std::memcmp(&noVideo[i], "vids", 4) == 0) std::memcpy(&noVideo[i], "txts", 4);
    std::vector<unsigned char> rateless = EncodeAvi(Video(2, 2, 1));
    // The stream header's rate sits 24 bytes after its "vids" code.
    for (size_t i = 0; i + 4 <= rateless.size(); ++i)
        if (std::memcmp(&rateless[i], "vids", 4) == 0) {
            // The rate is the divisor in the frame times, so with 0 no time could be worked out
            // and the file must not open.
            std::memset(&rateless[i + 24], 0, 4);
            break;
        }
    // Twelve bytes, as long as a RIFF head with its form type, so the text is not refused merely
    // for being shorter than that.
    std::vector<unsigned char> text = {'n', 'o', 't', ' ', 'a', 'v', 'i', 0, 0, 0, 0, 0};
    for (const auto* bytes : {&wave, &noVideo, &rateless, &text}) {
        AviVideoStream stream;
        EXPECT_FALSE(stream.Open(bytes->data(), bytes->size()));
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(stream.Length(), 0);
    }
    AviVideoStream missing;
    EXPECT_FALSE(missing.OpenFile("no/such/video.avi"));
}

TEST(AviReader, AnEmptyFrameRectangleStaysEmpty) {
    AviVideoData video = Video(7, 5, 1);
    video.frameRect = false;
    AviVideoStream stream;
    ASSERT_TRUE(Opens(stream, EncodeAvi(video)));
    // The header's rectangle and the format's size are read separately: an empty rectangle must
    // not be filled in from the 7 by 5 format.
    EXPECT_EQ(stream.Info().frame.right, 0);
    EXPECT_EQ(stream.Info().frame.bottom, 0);
    EXPECT_EQ(stream.Format().width, 7);
    EXPECT_EQ(stream.Format().height, 5);
}

AviPicture PictureOf(const RgbImage& image) {
    AviPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = image.At(x, y);
            picture.bgr.insert(picture.bgr.end(), {p[2], p[1], p[0]});
        }
    return picture;
}

// The bitmap's pixel at (x, y) counted from its top left corner, as R, G, B.
std::vector<unsigned char> BitmapPixel(const DibSection& bitmap, int x, int y) {
    // The bitmap stores its bottom row first. In the 8 by 6 bitmap with its 24-byte stride, pixel
    // (0, 0) is at byte 5 * 24 = 120 and pixel (7, 5) at byte 21.
    const unsigned char* p = &bitmap.pixels[static_cast<size_t>(bitmap.height - 1 - y) * bitmap.stride + x * 3];
    return {p[2], p[1], p[0]};
}

std::vector<unsigned char> ImagePixel(const RgbImage& image, int x, int y) {
    const unsigned char* p = image.At(x, y);
    return {p[0], p[1], p[2]};
}

TEST(AviStretch, EachBitmapPixelTakesTheSourcePixelUnderItsCentre) {
    const RgbImage source = Numbered(4, 2, 0);
    const AviPicture picture = PictureOf(source);
    DibSection* bitmap = CreateDibSection24(8, 6);  // rows of 24 bytes
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->stride, 24);
    VideoMemoryDC context;
    EXPECT_FALSE(DrawDibDraw(&context, 8, 6, picture, 4, 2));  // nothing selected
    // Returns the bitmap selected before, which is null the first time.
    EXPECT_EQ(SelectBitmap(&context, bitmap), nullptr);
    // The source position is that of the pixel's centre: x = 5 gives 5.5 * 4 / 8 = 2.75, column 2,
    // and y = 4 gives 4.5 * 2 / 6 = 1.5, row 1. That equals x / 2 and y / 3 below.
    ASSERT_TRUE(DrawDibDraw(&context, 8, 6, picture, 4, 2));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(BitmapPixel(*bitmap, x, y), ImagePixel(source, x / 2, y / 3)) << x << "," << y;

    // Shrinking picks every other pixel; a source rectangle larger than the picture is cut to it.
    const RgbImage large = Numbered(16, 12, 9);
    // 100 by 100 is cut to 16 by 12, so a centre falls at (x + 0.5) * 2 = 2x + 1, which is why the
    // odd columns and rows are expected.
    ASSERT_TRUE(DrawDibDraw(&context, 8, 6, PictureOf(large), 100, 100));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(BitmapPixel(*bitmap, x, y), ImagePixel(large, 2 * x + 1, 2 * y + 1)) << x << "," << y;

    // Only the top left part of the picture, when the rectangle says so.
    ASSERT_TRUE(DrawDibDraw(&context, 8, 6, PictureOf(large), 8, 6));
    EXPECT_EQ(BitmapPixel(*bitmap, 7, 5), ImagePixel(large, 7, 5));
    EXPECT_FALSE(DrawDibDraw(&context, 8, 6, picture, 0, 2));
    // Selecting null hands back the bitmap, so the context no longer refers to it when it is
    // deleted.
    DeleteDibSection(SelectBitmap(&context, nullptr));
    EXPECT_EQ(CreateDibSection24(0, 5), nullptr);
    // One above the largest allowed width is refused, like the zero width before it.
    EXPECT_EQ(CreateDibSection24(AVI_MAX_DIMENSION + 1, 5), nullptr);
}

}  // namespace
