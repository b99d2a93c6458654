// libFuzzer entry point for the pedestrian spawn-point reader: any bytes must fill the table or be
// refused, never reach past it.
#include <cstddef>
#include <cstdint>

#include "race/pedestrian_spawns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ParseSpawnPoints(data, size)) {
        // Walk what the count lets through, as the sort and the respawn do.
        volatile float sum = 0.0f;
        for (int k = 0; k < gSpawnPointCount; ++k)
            sum = sum + gSpawnPoints[k].x + gSpawnPoints[k].y + gSpawnPoints[k].z + (gSpawnPoints[k].used ? 1.0f : 0.0f);
        (void)sum;
    }
    return 0;
}
