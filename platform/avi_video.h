// Our stand-in for Video for Windows and the GDI bitmap it draws into: reads the first video stream
// of an uncompressed AVI file, decodes its frames and stretches them into a 24-bit bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32.h"

class ByteReader;

constexpr size_t AVI_MAX_FILE_BYTES = 256u * 1024u * 1024u;  // larger files are refused before reading
constexpr int AVI_MAX_DIMENSION = 4096;                     // larger pictures are refused
constexpr int AVI_MAX_FRAMES = 100000;                      // frames past this are not indexed
constexpr uint32_t AVI_COMPRESSION_RGB = 0;                 // BI_RGB: rows of plain pixels

// The video stream's header values.
struct AviStreamInfo {
    uint32_t scale;   // rate / scale frames per second
    uint32_t rate;
    uint32_t length;  // frames, as the header declares them
    RECT frame;       // the frame rectangle; may be empty
};

// The stream's picture format (the BITMAPINFOHEADER of its format chunk and the colours after it).
struct AviPictureFormat {
    int32_t width;
    int32_t height;  // negative: rows are stored top row first
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    std::vector<uint32_t> palette;  // 0x00RRGGBB entries, as many as the chunk holds (at most 256)
};

// One decoded frame: rows top row first, 8-bit B, G, R per pixel, no padding.
struct AviPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgr;
};

// The first 'vids' stream of a RIFF AVI file, with where the data of each of its frames lies
// (AVIStreamOpenFromFile and friends). Frame chunks are found in the movie list, also inside
// 'rec ' lists; a chunk of size zero repeats the frame before it.
class AviVideoStream {
public:
    // False for a file that is missing, larger than AVI_MAX_FILE_BYTES, not an AVI file, or has no
    // video stream with a usable header; the stream is then closed.
    bool OpenFile(const char* path);
    bool Open(const unsigned char* bytes, size_t size);  // copies the bytes
    void Close();
    bool IsOpen() const { return mOpen; }

    const AviStreamInfo& Info() const { return mInfo; }
    const AviPictureFormat& Format() const { return mFormat; }
    // Frames that can be asked for: the header's length, but no more than the file holds.
    int Length() const;
    // Milliseconds from the start of the stream to a frame: frame x scale x 1000 / rate.
    int64_t SampleToTime(int frame) const;
    // The bytes of a frame (those of the last non-empty chunk at or before it); null when the
    // frame is outside the stream or no chunk before it holds data.
    const unsigned char* FrameData(int frame, size_t* size) const;

private:
    struct FrameChunk {
        size_t offset;  // into mBytes
        size_t size;    // 0: no data
    };
    bool Parse();
    bool ParseHeaderList(ByteReader& list);
    bool ParseStreamList(ByteReader& list, int streamIndex);
    void ScanMovieList(ByteReader& list, int depth);

    std::vector<unsigned char> mBytes;
    std::vector<FrameChunk> mFrames;
    AviStreamInfo mInfo = {};
    AviPictureFormat mFormat = {};
    int mStreamIndex = -1;  // the video stream's number among the file's streams
    bool mOpen = false;
};

// Decodes the frames of an uncompressed stream (AVIStreamGetFrameOpen / AVIStreamGetFrame):
// 24-bit rows padded to four bytes, 32-bit with the fourth byte unused, or 8-bit with a palette,
// bottom row first or, with a negative height, top row first.
class AviFrameGetter {
public:
    // False for a stream that is not open or whose pictures are compressed or of another depth.
    bool Open(const AviVideoStream* stream);
    void Close();
    bool IsOpen() const { return mStream != nullptr; }
    // The decoded frame, valid until the next call; null when the frame cannot be had (outside the
    // stream, no data, or a chunk shorter than the picture).
    const AviPicture* GetFrame(int frame);

private:
    const AviVideoStream* mStream = nullptr;
    AviPicture mPicture;
};

// A 24-bit DIB section: rows bottom row first, B, G, R per pixel, each row padded to four bytes.
struct DibSection {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<unsigned char> pixels;
};

// A memory device context: whatever is drawn into it lands in the bitmap selected into it.
struct VideoMemoryDC {
    DibSection* selected = nullptr;
};

// A zeroed DIB section of the size; null for a size outside 1..AVI_MAX_DIMENSION.
DibSection* CreateDibSection24(int width, int height);
void DeleteDibSection(DibSection* bitmap);
// Selects a bitmap into the context and returns the one it replaces.
DibSection* SelectBitmap(VideoMemoryDC* context, DibSection* bitmap);

// DrawDibDraw: stretches the picture's rectangle (0, 0) to (sourceWidth, sourceHeight), measured
// from its top left corner, over (0, 0) to (width, height) of the context's bitmap, nearest pixel
// for pixel. The rectangles are cut to the picture and the bitmap. False when there is nothing to
// draw into or from.
bool DrawDibDraw(VideoMemoryDC* context, int width, int height, const AviPicture& picture, int sourceWidth,
                 int sourceHeight);
