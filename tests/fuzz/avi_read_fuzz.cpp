// libFuzzer entry point for the AVI reader: any bytes must open or be refused, and every frame of
// a stream it opens must decode or be refused, never overrun.
#include <cstddef>
#include <cstdint>

#include "platform/avi_video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AviVideoStream stream;
    if (!stream.Open(data, size)) return 0;
    const int length = stream.Length();
    (void)stream.SampleToTime(length);
    AviFrameGetter frames;
    if (!frames.Open(&stream)) return 0;
    static DibSection* bitmap = CreateDibSection24(64, 64);
    VideoMemoryDC context;
    SelectBitmap(&context, bitmap);
    const AviStreamInfo& info = stream.Info();
    // Every frame of a short stream, the ends of a long one, as the player would ask for them.
    for (int frame = 0; frame < length; frame = (frame < 8 || frame + 1 >= length) ? frame + 1 : length - 1) {
        const AviPicture* picture = frames.GetFrame(frame);
        if (picture) DrawDibDraw(&context, 64, 64, *picture, info.frame.right - info.frame.left,
                                 info.frame.bottom - info.frame.top);
    }
    return 0;
}
