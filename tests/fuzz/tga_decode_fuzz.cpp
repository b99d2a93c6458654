// libFuzzer entry point for the TGA reader: any bytes must decode or be refused, never overrun.
#include <cstddef>
#include <cstdint>

#include "graphics/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TgaPicture picture;
    if (DecodeTga(data, size, &picture)) {
        // Touch the last byte so a short allocation shows up under the sanitizer.
        const size_t bytes = static_cast<size_t>(picture.width) * picture.height * picture.components;
        volatile unsigned char last = picture.pixels[bytes - 1];
        (void)last;
    }
    return 0;
}
