// libFuzzer entry point for the track-object reader: any bytes must fill the table or be refused.
#include <cstddef>
#include <cstdint>

#include "race/track_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ParseTrackObjects(data, size)) {
        // Walk what the count lets through, as the loops over the table do.
        volatile uint32_t sum = 0;
        for (int k = 0; k < gTrackObjectCount; ++k)
            sum = sum + static_cast<uint32_t>(gTrackObjects[k].x) + static_cast<uint32_t>(gTrackObjects[k].z);
        (void)sum;
    }
    return 0;
}
