// libFuzzer entry point for the waypoint reader: any bytes must fill the ring or be refused, and
// every index the race follows around the ring must stay inside it.
#include <cstddef>
#include <cstdint>

#include "race/waypoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!ParseWaypoints(data, size)) return 0;
    int index = 0;
    neV3 origin = {0, 0, 0, 0};
    for (int i = 0; i <= gWaypointCount; ++i) {
        (void)WaypointReached(origin, index);
        volatile float x = gWaypoints[PreviousWaypointIndex(index)].x;
        (void)x;
        index = NextWaypointIndex(index);
    }
    return 0;
}
