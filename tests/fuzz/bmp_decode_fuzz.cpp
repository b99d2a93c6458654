// libFuzzer entry point for the BMP reader: any bytes must decode or be refused, never overrun.
#include <cstddef>
#include <cstdint>

#include "platform/bmp_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AUX_RGBImageRec* image = DecodeBmpImage(data, size);
    if (image != nullptr) {
        // Touch the last texel so a short allocation shows up under the sanitizer.
        const size_t bytes = static_cast<size_t>(image->sizeX) * image->sizeY * 3;
        volatile unsigned char last = image->data[bytes - 1];
        (void)last;
    }
    FreeBmpImage(image);
    return 0;
}
