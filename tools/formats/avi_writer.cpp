// Lays out RIFF AVI files: header list, one video stream (optionally after an audio stream), the
// movie list of frame chunks and the index.
#include "tools/formats/avi_writer.h"

#include <cstring>

#include "tools/formats/output_file.h"

namespace {

// Appends little-endian values and chunks whose sizes are filled in when they end.
class RiffBuilder {
public:
    // Everything written so far. Places in it are kept as offsets, not pointers, because the
    // vector may move as it grows.
    std::vector<unsigned char> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    // Low byte first: 0x1234 is stored as 34 12.
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    // Takes exactly four characters and leaves out the terminator, so shorter codes must be filled
    // up with spaces, as in "AVI ".
    void Code(const char* code) { bytes.insert(bytes.end(), code, code + 4); }
    void Code(uint32_t code) { U32(code); }
    void Bytes(const std::vector<unsigned char>& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }

    // Writes a zero where the size belongs and remembers the place. A Begin needs its own End, and
    // chunks may nest.
    void Begin(const char* id) {
        Code(id);
        mOpen.push_back(bytes.size());
        U32(0);
    }
    void BeginList(const char* id, const char* type) {
        Begin(id);
        // The type code comes after the size field, so it counts as part of the list's content.
        Code(type);
    }
    // Fills in the size and pads the chunk to an even length.
    void End() {
        const size_t at = mOpen.back();
        mOpen.pop_back();
        // The size leaves out the id and the size field itself. With the id at 0, at is 4; after
        // 101 data bytes the total is 109, and 109 - 4 - 4 = 101. Being odd, it gets a zero byte
        // that this size leaves out but the enclosing list's size takes in.
        const uint32_t size = static_cast<uint32_t>(bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(size >> (8 * i));
        if (size & 1u) U8(0);
    }

private:
    // Offsets of the size fields still to be filled in, innermost last, so End closes the chunk
    // opened most recently.
    std::vector<size_t> mOpen;
};

uint32_t CodeValue(const char* code) {
    uint32_t value;
    std::memcpy(&value, code, 4);  // little-endian machine, as the file is
    return value;
}

// Looks for an exact match with a palette entry of the form 0xRRGGBB; a colour that is not there
// becomes index 0.
int PaletteIndex(const std::vector<uint32_t>& palette, const unsigned char* rgb) {
    const uint32_t colour = (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i] == colour) return static_cast<int>(i);
    return 0;
}

// A frame's pixel rows as the file stores them.
std::vector<unsigned char> FrameBytes(const AviVideoData& video, const RgbImage& frame) {
    const int bytesPerPixel = video.bitsPerPixel / 8;
    // Rows are filled up to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, stored as 16. The
    // spare bytes stay zero from the vector's start value.
    const size_t stride = (static_cast<size_t>(video.width) * bytesPerPixel + 3) / 4 * 4;
    std::vector<unsigned char> out(stride * video.height, 0);
    for (int row = 0; row < video.height; ++row) {
        const int y = video.topDown ? row : video.height - 1 - row;  // bottom row first unless top-down
        unsigned char* line = out.data() + stride * row;
        for (int x = 0; x < video.width; ++x) {
            const unsigned char* rgb = frame.At(x, y);
            if (bytesPerPixel == 1) {
                line[x] = static_cast<unsigned char>(PaletteIndex(video.palette, rgb));
            } else {
                unsigned char* pixel = line + static_cast<size_t>(x) * bytesPerPixel;
                // Blue, green, red: the reverse of the order in the image.
                pixel[0] = rgb[2];
                pixel[1] = rgb[1];
                pixel[2] = rgb[0];
                if (bytesPerPixel == 4) pixel[3] = 0xFF;
            }
        }
    }
    return out;
}

// EncodeAvi relies on these checks: later it divides by rate and scale and narrows the dimensions
// to 16 bits.
bool Consistent(const AviVideoData& video) {
    if (video.width < 1 || video.height < 1 || video.width > 32767 || video.height > 32767) return false;
    if (video.bitsPerPixel != 8 && video.bitsPerPixel != 24 && video.bitsPerPixel != 32) return false;
    if (video.bitsPerPixel == 8 && (video.palette.empty() || video.palette.size() > 256)) return false;
    if (video.rate == 0 || video.scale == 0) return false;
    for (const RgbImage& frame : video.frames) {
        // A frame of width 0 stands for an empty chunk, so its size need not match.
        if (frame.width == 0) continue;
        if (frame.width != video.width || frame.height != video.height) return false;
    }
    return true;
}

struct IndexEntry {
    uint32_t id;
    uint32_t offset;  // from the movie list's type code
    uint32_t size;
};

}  // namespace

std::vector<unsigned char> EncodeAvi(const AviVideoData& video) {
    if (!Consistent(video)) return {};
    const int bytesPerPixel = video.bitsPerPixel / 8;
    // The same rounding as in FrameBytes; the two must agree, or the headers announce a size the
    // frames do not have.
    const uint32_t stride = static_cast<uint32_t>((video.width * bytesPerPixel + 3) / 4 * 4);
    const uint32_t imageBytes = stride * static_cast<uint32_t>(video.height);
    const uint32_t frames = static_cast<uint32_t>(video.frames.size());
    // A declaredLength of 0 or more replaces the true count in the video stream's header only; the
    // main header keeps the number of frames.
    const uint32_t length = video.declaredLength >= 0 ? static_cast<uint32_t>(video.declaredLength) : frames;
    const int videoStream = video.audioStreamFirst ? 1 : 0;
    // Stream number, then db for plain or dc for compressed frames: 00db for plain video alone,
    // 01dc for compressed video behind an audio stream.
    const char frameId[5] = {'0', static_cast<char>('0' + videoStream), 'd',
                             video.compression != 0 ? 'c' : 'b', '\0'};
    const uint16_t width = static_cast<uint16_t>(video.width);
    const uint16_t height = static_cast<uint16_t>(video.height);

    RiffBuilder riff;
    riff.BeginList("RIFF", "AVI ");
    riff.BeginList("LIST", "hdrl");
    riff.Begin("avih");
    // Microseconds per frame: rate 25 and scale 1 give 40000. The product is formed in 64 bits, so
    // a large scale does not overflow it.
    riff.U32(static_cast<uint32_t>(1000000ull * video.scale / video.rate));
    riff.U32(static_cast<uint32_t>(static_cast<uint64_t>(imageBytes) * video.rate / video.scale));
    riff.U32(0);                          // padding granularity
    riff.U32(video.index ? 0x10u : 0u);   // has an index
    riff.U32(frames);
    riff.U32(0);                          // initial frames
    riff.U32(video.audioStreamFirst ? 2u : 1u);
    riff.U32(imageBytes);
    riff.U32(static_cast<uint32_t>(video.width));
    riff.U32(static_cast<uint32_t>(video.height));
    for (int i = 0; i < 4; ++i) riff.U32(0);
    riff.End();

    // Streams are numbered in the order of their header lists, so writing audio first makes it 0
    // and video 1, in step with videoStream.
    if (video.audioStreamFirst) {
        riff.BeginList("LIST", "strl");
        riff.Begin("strh");
        riff.Code("auds");
        riff.U32(0);
        riff.U32(0);
        riff.U16(0);
        riff.U16(0);
        riff.U32(0);
        riff.U32(1);      // scale
        riff.U32(22050);  // rate
        riff.U32(0);
        riff.U32(22050);  // length in samples
        riff.U32(0);
        riff.U32(0xFFFFFFFFu);
        riff.U32(1);
        for (int i = 0; i < 4; ++i) riff.U16(0);
        riff.End();
        riff.Begin("strf");  // 8-bit mono PCM
        riff.U16(1);
        riff.U16(1);
        riff.U32(22050);
        riff.U32(22050);
        riff.U16(1);
        riff.U16(8);
        riff.End();
        riff.End();
    }

    riff.BeginList("LIST", "strl");
    riff.Begin("strh");
    riff.Code("vids");
    riff.Code(video.compression != 0 ? video.compression : CodeValue("DIB "));
    riff.U32(0);  // flags
    riff.U16(0);  // priority
    riff.U16(0);  // language
    riff.U32(0);  // initial frames
    riff.U32(video.scale);
    riff.U32(video.rate);
    riff.U32(0);  // start
    riff.U32(length);
    riff.U32(imageBytes);
    riff.U32(0xFFFFFFFFu);  // quality: default
    riff.U32(0);            // sample size: varies
    riff.U16(0);
    riff.U16(0);
    riff.U16(video.frameRect ? width : 0);
    riff.U16(video.frameRect ? height : 0);
    riff.End();
    riff.Begin("strf");
    riff.U32(40);
    riff.U32(static_cast<uint32_t>(video.width));
    // A negative height tells the reader that the top row comes first. FrameBytes orders its rows
    // by the same flag.
    riff.U32(static_cast<uint32_t>(video.topDown ? -video.height : video.height));
    riff.U16(1);
    riff.U16(static_cast<uint16_t>(video.bitsPerPixel));
    riff.U32(video.compression);
    riff.U32(imageBytes);
    riff.U32(2835);  // 72 dots per inch
    riff.U32(2835);
    riff.U32(video.bitsPerPixel == 8 ? static_cast<uint32_t>(video.palette.size()) : 0u);
    riff.U32(0);
    if (video.bitsPerPixel == 8) {
        // Palette entries are 0xRRGGBB, so going from the low byte up writes blue, green, red and
        // then a zero.
        for (uint32_t colour : video.palette) {
            riff.U8(static_cast<uint8_t>(colour));
            riff.U8(static_cast<uint8_t>(colour >> 8));
            riff.U8(static_cast<uint8_t>(colour >> 16));
            riff.U8(0);
        }
    }
    riff.End();
    riff.End();  // strl
    riff.End();  // hdrl

    std::vector<IndexEntry> index;
    riff.BeginList("LIST", "movi");
    // With the type code counted in, the first chunk straight after it has offset 4.
    const size_t movieStart = riff.bytes.size() - 4;  // index offsets count from the list's type code
    auto chunk = [&](const char* id, const std::vector<unsigned char>& data) {
        // Recorded before Begin, while the end of the bytes is still where the chunk's id will go.
        // The size is that of the data, without padding.
        index.push_back({CodeValue(id), static_cast<uint32_t>(riff.bytes.size() - movieStart),
                         static_cast<uint32_t>(data.size())});
        riff.Begin(id);
        riff.Bytes(data);
        riff.End();
    };
    // 0x80 is silence in 8-bit PCM. The odd length of 101 makes End add a padding byte before the
    // first frame.
    if (video.audioStreamFirst) chunk("00wb", std::vector<unsigned char>(101, 0x80));
    for (const RgbImage& frame : video.frames) {
        // An empty frame still gets a chunk of size 0 and an index entry, so the frame count stays
        // true.
        const std::vector<unsigned char> data = frame.width == 0 ? std::vector<unsigned char>() : FrameBytes(video, frame);
        // The index entry points at the frame's chunk inside the rec list, not at the list.
        if (video.recordLists) riff.BeginList("LIST", "rec ");
        chunk(frameId, data);
        if (video.recordLists) riff.End();
    }
    riff.End();  // movi

    if (video.index) {
        riff.Begin("idx1");
        for (const IndexEntry& entry : index) {
            riff.U32(entry.id);
            riff.U32(0x10);  // key frame
            riff.U32(entry.offset);
            riff.U32(entry.size);
        }
        riff.End();
    }
    riff.End();  // RIFF
    return riff.bytes;
}

bool WriteAviFile(const std::string& path, const AviVideoData& video) {
    const std::vector<unsigned char> bytes = EncodeAvi(video);
    // No bytes means the video failed Consistent; the file is then left untouched and the result
    // is false.
    return !bytes.empty() && WriteFileIfChanged(path, bytes);
}
