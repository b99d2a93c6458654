// Reads uncompressed AVI video: the RIFF lists, the first video stream's header and format, the
// index of its frame chunks, the decoding of frames and their stretch into a DIB section.
#include "platform/avi_video.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/files.h"

namespace {

// The first character lands in the lowest byte, so the result equals the four file bytes read as
// one little-endian number and can be compared with what U32 returns. "RIFF" becomes 0x46464952.
constexpr uint32_t FourCC(const char (&code)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[3])) << 24);
}

constexpr uint32_t ID_RIFF = FourCC("RIFF");
constexpr uint32_t ID_AVI = FourCC("AVI ");
constexpr uint32_t ID_LIST = FourCC("LIST");
constexpr uint32_t ID_HDRL = FourCC("hdrl");
constexpr uint32_t ID_AVIH = FourCC("avih");
constexpr uint32_t ID_STRL = FourCC("strl");
constexpr uint32_t ID_STRH = FourCC("strh");
constexpr uint32_t ID_STRF = FourCC("strf");
constexpr uint32_t ID_VIDS = FourCC("vids");
constexpr uint32_t ID_MOVI = FourCC("movi");
constexpr uint32_t ID_REC = FourCC("rec ");

constexpr size_t MAIN_HEADER_BYTES = 56;
constexpr size_t STREAM_HEADER_BYTES_BEFORE_RECT = 48;  // older writers leave the frame rectangle out
constexpr size_t BITMAP_HEADER_BYTES = 40;
constexpr int MAX_PALETTE_ENTRIES = 256;
constexpr int MAX_STREAMS = 100;        // chunk ids carry the stream number in two digits
constexpr int MAX_MOVIE_LIST_DEPTH = 4;  // 'rec ' lists sit one level deep; deeper nesting is not followed

// One chunk of a list: its id and the bytes it holds, cut to what the file has.
struct Chunk {
    uint32_t id = 0;
    bool cut = false;  // the file ends before the size the chunk declares
    ByteReader data{nullptr, 0};
};

// Takes the next chunk off the list and leaves the list at the one after it. Each success uses up
// at least the eight header bytes, so loops over it end; a tail shorter than that ends the list.
bool NextChunk(ByteReader& list, Chunk* chunk) {
    if (list.Remaining() < 8) return false;
    chunk->id = list.U32();
    const uint32_t declared = list.U32();
    const size_t available = std::min<size_t>(declared, list.Remaining());
    chunk->cut = available < declared;
    chunk->data = list.Take(available);
    // The padding byte is not part of the declared size: a chunk declaring 5 bytes occupies 6.
    // Without this step every later id would be read one byte off.
    if ((declared & 1u) != 0 && list.Remaining() > 0) list.Skip(1);  // chunks are padded to even sizes
    return true;
}

// "00db", "00dc" and so on: the frame chunks of stream number index.
uint32_t StreamChunkId(int index, char a, char b) {
    // The index must stay within 0 to 99, which MAX_STREAMS ensures; stream 7 gives "07db" for 'd'
    // and 'b'.
    const char code[5] = {static_cast<char>('0' + index / 10), static_cast<char>('0' + index % 10), a, b, '\0'};
    return FourCC(code);
}

// BROKEN_VIDEO is also the state in between: a stream known to be video stays there until its
// header proves usable.
enum class StreamKind { OTHER, VIDEO, BROKEN_VIDEO };

}  // namespace

bool AviVideoStream::OpenFile(const char* path) {
    Close();
    std::vector<unsigned char> bytes;
    if (!path || !ReadGameFile(path, AVI_MAX_FILE_BYTES, &bytes)) return false;
    mBytes.swap(bytes);
    // A failed parse can leave the format and some frames filled in, so Close runs again and a
    // failed open looks like a stream never opened.
    if (!Parse()) {
        Close();
        return false;
    }
    mOpen = true;
    return true;
}

bool AviVideoStream::Open(const unsigned char* bytes, size_t size) {
    Close();
    if (!bytes || size > AVI_MAX_FILE_BYTES) return false;
    // The bytes are copied, so the caller may free its own once this returns.
    mBytes.assign(bytes, bytes + size);
    if (!Parse()) {
        Close();
        return false;
    }
    mOpen = true;
    return true;
}

void AviVideoStream::Close() {
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity. Pointers handed out by FrameData end here.
    std::vector<unsigned char>().swap(mBytes);
    std::vector<FrameChunk>().swap(mFrames);
    mInfo = AviStreamInfo{};
    mFormat = AviPictureFormat{};
    mStreamIndex = -1;
    mOpen = false;
}

// The header list has to come before the movie data, because frame chunks are recognised by the
// number of the stream chosen there; a movie list found earlier is skipped. A file with a good
// header and no frames still parses and has length 0.
bool AviVideoStream::Parse() {
    ByteReader file(mBytes.data(), mBytes.size());
    if (file.U32() != ID_RIFF) return false;
    // This size counts the four-byte form type read next, so the body is 4 less. With 1000
    // declared in a 600-byte file, 588 bytes remain after the 12 read, and the smaller of 996 and
    // 588 is used.
    const uint32_t riffSize = file.U32();
    if (file.U32() != ID_AVI || file.Failed()) return false;
    // A file cut short declares more than it holds: what is there is read.
    const size_t bodySize = riffSize < 4 ? 0 : std::min<size_t>(riffSize - 4, file.Remaining());
    ByteReader body = file.Take(bodySize);
    bool haveHeader = false;
    Chunk chunk;
    while (NextChunk(body, &chunk)) {
        // Index chunks outside the lists are passed over too: frame positions come from walking
        // the movie data itself.
        if (chunk.id != ID_LIST) continue;
        const uint32_t type = chunk.data.U32();
        if (type == ID_HDRL && !haveHeader) {
            if (!ParseHeaderList(chunk.data)) return false;
            haveHeader = true;
        } else if (type == ID_MOVI && haveHeader) {
            // Further movie lists append their frames to those already found.
            ScanMovieList(chunk.data, 0);
        }
    }
    return haveHeader;
}

bool AviVideoStream::ParseHeaderList(ByteReader& list) {
    bool mainHeader = false;
    int streams = 0;
    Chunk chunk;
    while (NextChunk(list, &chunk)) {
        if (chunk.id == ID_AVIH) {
            // Only the size of the main header is checked; none of its fields are used.
            mainHeader = chunk.data.Remaining() >= MAIN_HEADER_BYTES;
        } else if (chunk.id == ID_LIST && chunk.data.U32() == ID_STRL) {
            if (mStreamIndex < 0 && streams < MAX_STREAMS) {
                // The first video stream is the one played; a broken one is not passed over.
                if (!ParseStreamList(chunk.data, streams)) return false;
            }
            // Streams of every kind are counted, since chunk ids number them all: with sound first
            // and video second, the frames are "01db" or "01dc".
            ++streams;
        }
    }
    return mainHeader && mStreamIndex >= 0;
}

// True when the list is not a video stream, or is the first video stream and usable (it is then
// taken); false for a video stream whose header or format cannot be read.
bool AviVideoStream::ParseStreamList(ByteReader& list, int streamIndex) {
    // Results gather in locals and reach the members only at the end, when both header and format
    // are good. The two chunks may come in either order.
    StreamKind kind = StreamKind::OTHER;
    bool haveFormat = false;
    AviStreamInfo info = {};
    AviPictureFormat format = {};
    Chunk chunk;
    while (NextChunk(list, &chunk)) {
        ByteReader& in = chunk.data;
        if (chunk.id == ID_STRH && kind == StreamKind::OTHER) {
            if (in.Remaining() < 4) return true;
            if (in.U32() != ID_VIDS) return true;
            kind = StreamKind::BROKEN_VIDEO;
            // The 4 is the stream type already read. Leaving here keeps BROKEN_VIDEO, which makes
            // the whole list fail below.
            if (in.Remaining() + 4 < STREAM_HEADER_BYTES_BEFORE_RECT) continue;
            in.Skip(4 + 4 + 2 + 2 + 4);  // handler, flags, priority, language, initial frames
            info.scale = in.U32();
            info.rate = in.U32();
            in.Skip(4);  // start
            info.length = in.U32();
            in.Skip(4 + 4 + 4);  // suggested buffer size, quality, sample size
            if (in.Remaining() >= 8) {
                info.frame.left = static_cast<int16_t>(in.U16());
                info.frame.top = static_cast<int16_t>(in.U16());
                info.frame.right = static_cast<int16_t>(in.U16());
                info.frame.bottom = static_cast<int16_t>(in.U16());
            }
            // Frame rate is rate / scale, and SampleToTime divides by rate, so a zero in either
            // makes the stream unusable.
            if (!in.Failed() && info.scale > 0 && info.rate > 0) kind = StreamKind::VIDEO;
        } else if (chunk.id == ID_STRF && !haveFormat) {
            // Taken before the header size is read, because that size counts its own four bytes.
            const size_t chunkBytes = in.Remaining();
            const uint32_t headerSize = in.U32();
            if (headerSize < BITMAP_HEADER_BYTES || headerSize > chunkBytes) continue;
            format.width = in.I32();
            format.height = in.I32();
            format.planes = in.U16();
            format.bitCount = in.U16();
            format.compression = in.U32();
            in.Skip(4 + 4 + 4);  // image size, resolution
            const uint32_t colorsUsed = in.U32();
            // Leaves the reader at the palette. A 124-byte header has 84 bytes beyond the basic
            // 40, which are skipped as well.
            in.Skip(4 + (headerSize - BITMAP_HEADER_BYTES));  // important colours, the rest of a longer header
            if (in.Failed()) continue;
            size_t entries = std::min<size_t>(in.Remaining() / 4, MAX_PALETTE_ENTRIES);
            // Zero means no count was given, so as many entries as the chunk holds are read, up to
            // 256.
            if (colorsUsed > 0) entries = std::min<size_t>(entries, colorsUsed);
            for (size_t i = 0; i < entries; ++i) {
                // The declarators are evaluated from left to right, so the bytes are read in file
                // order. Red 0x12, green 0x34 and blue 0x56 are stored as 0x123456.
                const uint8_t blue = in.U8(), green = in.U8(), red = in.U8();
                in.Skip(1);
                format.palette.push_back((static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) |
                                         blue);
            }
            haveFormat = true;
        }
    }
    if (kind == StreamKind::OTHER) return true;
    if (kind != StreamKind::VIDEO || !haveFormat) return false;
    mInfo = info;
    mFormat = format;
    mStreamIndex = streamIndex;
    return true;
}

void AviVideoStream::ScanMovieList(ByteReader& list, int depth) {
    const uint32_t uncompressedId = StreamChunkId(mStreamIndex, 'd', 'b');
    const uint32_t compressedId = StreamChunkId(mStreamIndex, 'd', 'c');
    Chunk chunk;
    while (mFrames.size() < static_cast<size_t>(AVI_MAX_FRAMES) && NextChunk(list, &chunk)) {
        if (chunk.id == ID_LIST) {
            // The movie list itself is depth 0, so the limit of 4 bounds the recursion however the
            // file nests its lists.
            if (depth < MAX_MOVIE_LIST_DEPTH && chunk.data.U32() == ID_REC) ScanMovieList(chunk.data, depth + 1);
            continue;
        }
        if (chunk.id != uncompressedId && chunk.id != compressedId) continue;
        if (chunk.cut) return;  // half a frame is none, and the file ends with it
        const size_t size = chunk.data.Remaining();
        if (size == 0) {
            // An empty chunk shows the frame before it again.
            mFrames.push_back(mFrames.empty() ? FrameChunk{0, 0} : mFrames.back());
        } else {
            // An offset is kept, not a pointer; FrameData adds it to the start of mBytes. An empty
            // chunk ahead of any picture was stored with size 0, for which FrameData returns null.
            mFrames.push_back(FrameChunk{static_cast<size_t>(chunk.data.Here() - mBytes.data()), size});
        }
    }
}

int AviVideoStream::Length() const {
    if (!mOpen) return 0;
    // The header may promise more frames than were found, or fewer: 300 declared and 280 present
    // gives 280.
    return static_cast<int>(std::min<size_t>(mInfo.length, mFrames.size()));
}

// Start of a frame in milliseconds, rounded down. With scale 1001 and rate 30000, frame 100 is
// 100100 ticks: 3 whole seconds and 10100 left, giving 3000 + 336 = 3336.
int64_t AviVideoStream::SampleToTime(int frame) const {
    if (!mOpen || mInfo.rate == 0 || frame <= 0) return 0;
    const uint64_t ticks = static_cast<uint64_t>(frame) * mInfo.scale;  // below 2^63
    const uint64_t whole = ticks / mInfo.rate;
    const uint64_t rest = ticks % mInfo.rate;
    // Splitting off whole seconds keeps the multiplication by 1000 in range; the spare 1 in the
    // limit leaves room for the fraction, which is below 1000.
    if (whole > static_cast<uint64_t>(INT64_MAX / 1000 - 1)) return INT64_MAX;
    return static_cast<int64_t>(whole * 1000 + rest * 1000 / mInfo.rate);
}

const unsigned char* AviVideoStream::FrameData(int frame, size_t* size) const {
    if (frame < 0 || frame >= Length()) return nullptr;
    const FrameChunk& chunk = mFrames[static_cast<size_t>(frame)];
    if (chunk.size == 0) return nullptr;
    if (size) *size = chunk.size;
    return mBytes.data() + chunk.offset;
}

// The getter keeps the pointer without owning the stream, which must outlive it. The format is
// checked only here, and GetFrame relies on those checks.
bool AviFrameGetter::Open(const AviVideoStream* stream) {
    Close();
    if (!stream || !stream->IsOpen()) return false;
    const AviPictureFormat& format = stream->Format();
    // Negative height marks rows stored from the top. Widening before the negation matters, as the
    // lowest 32-bit value has no positive counterpart.
    const int64_t rows = format.height < 0 ? -static_cast<int64_t>(format.height) : format.height;
    if (format.compression != AVI_COMPRESSION_RGB || format.planes != 1) return false;
    if (format.bitCount != 8 && format.bitCount != 24 && format.bitCount != 32) return false;
    if (format.bitCount == 8 && format.palette.empty()) return false;
    if (format.width < 1 || format.width > AVI_MAX_DIMENSION || rows < 1 || rows > AVI_MAX_DIMENSION) return false;
    mStream = stream;
    return true;
}

void AviFrameGetter::Close() {
    mStream = nullptr;
    mPicture = AviPicture{};
}

// Returns the getter's own picture, rows from the top, three bytes a pixel in blue, green, red
// order and no padding. The next successful call overwrites it, and Close empties it.
const AviPicture* AviFrameGetter::GetFrame(int frame) {
    if (!mStream) return nullptr;
    size_t size = 0;
    const unsigned char* data = mStream->FrameData(frame, &size);
    if (!data) return nullptr;
    const AviPictureFormat& format = mStream->Format();
    const bool topDown = format.height < 0;
    const int width = format.width;
    const int rows = topDown ? -format.height : format.height;
    const int bytesPerPixel = format.bitCount / 8;
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    // Stored rows are padded to multiples of 4 bytes. At 5 pixels of 24 bits, 15 bytes become 16,
    // so three rows need at least 16 * 2 + 15 = 47 bytes.
    const size_t stride = (rowBytes + 3) / 4 * 4;
    // The last row's padding may be left out.
    if (size < stride * static_cast<size_t>(rows - 1) + rowBytes) return nullptr;

    mPicture.width = width;
    mPicture.height = rows;
    mPicture.bgr.resize(static_cast<size_t>(width) * rows * 3);
    for (int y = 0; y < rows; ++y) {
        // Bottom-up files hold the last row first: of three rows, output row 0 is stored row 2.
        const int stored = topDown ? y : rows - 1 - y;
        const unsigned char* in = data + stride * static_cast<size_t>(stored);
        unsigned char* out = mPicture.bgr.data() + static_cast<size_t>(y) * width * 3;
        if (bytesPerPixel == 3) {
            std::memcpy(out, in, rowBytes);
        } else if (bytesPerPixel == 4) {
            // The fourth byte of each stored pixel is dropped.
            for (int x = 0; x < width; ++x) std::memcpy(out + x * 3, in + x * 4, 3);
        } else {
            const std::vector<uint32_t>& palette = format.palette;
            for (int x = 0; x < width; ++x) {
                // An index past the colours the file gives is black.
                const uint32_t colour = in[x] < palette.size() ? palette[in[x]] : 0;
                out[x * 3 + 0] = static_cast<unsigned char>(colour);
                out[x * 3 + 1] = static_cast<unsigned char>(colour >> 8);
                out[x * 3 + 2] = static_cast<unsigned char>(colour >> 16);
            }
        }
    }
    return &mPicture;
}

DibSection* CreateDibSection24(int width, int height) {
    if (width < 1 || height < 1 || width > AVI_MAX_DIMENSION || height > AVI_MAX_DIMENSION) return nullptr;
    DibSection* bitmap = new DibSection;
    bitmap->width = width;
    bitmap->height = height;
    // Rows are padded as in the file: 10 pixels take 30 bytes and get a stride of 32.
    bitmap->stride = (width * 3 + 3) / 4 * 4;
    bitmap->pixels.assign(static_cast<size_t>(bitmap->stride) * height, 0);
    return bitmap;
}

void DeleteDibSection(DibSection* bitmap) { delete bitmap; }

// The context only borrows the bitmap. The previous one is returned so the caller can put it back
// or delete it; a bitmap must be deselected before deletion, since DrawDibDraw writes through this
// pointer.
DibSection* SelectBitmap(VideoMemoryDC* context, DibSection* bitmap) {
    if (!context) return nullptr;
    DibSection* previous = context->selected;
    context->selected = bitmap;
    return previous;
}

bool DrawDibDraw(VideoMemoryDC* context, int width, int height, const AviPicture& picture, int sourceWidth,
                 int sourceHeight) {
    if (!context || !context->selected) return false;
    DibSection& target = *context->selected;
    if (picture.width < 1 || picture.height < 1 ||
        picture.bgr.size() < static_cast<size_t>(picture.width) * picture.height * 3)
        return false;
    // Clamping changes the scale and does not crop: 800 wanted on a 640-wide target still squeezes
    // the whole source width into 640. Target pixels beyond the drawn area stay as they were.
    width = std::min(width, target.width);
    height = std::min(height, target.height);
    sourceWidth = std::min(sourceWidth, picture.width);
    sourceHeight = std::min(sourceHeight, picture.height);
    if (width < 1 || height < 1 || sourceWidth < 1 || sourceHeight < 1) return false;
    for (int y = 0; y < height; ++y) {
        // Each target pixel takes the source pixel under its centre; y counts from the top, the
        // bitmap's rows from the bottom.
        const int sourceY = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * sourceHeight / (2 * height));
        const unsigned char* in = picture.bgr.data() + static_cast<size_t>(sourceY) * picture.width * 3;
        // Row 0 goes to the last stored row, so a drawing lower than the target sits at its top
        // edge.
        unsigned char* out = target.pixels.data() + static_cast<size_t>(target.height - 1 - y) * target.stride;
        for (int x = 0; x < width; ++x) {
            // Shrinking 4 pixels to 2 takes source pixels 1 and 3; stretching 2 to 4 takes 0, 0,
            // 1, 1. The result stays below sourceWidth, because (2x + 1) is less than 2 * width.
            const int sourceX = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * sourceWidth / (2 * width));
            std::memcpy(out + x * 3, in + sourceX * 3, 3);
        }
    }
    return true;
}
