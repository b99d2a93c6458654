// libFuzzer entry point for the effect-file reader: whatever it accepts must step and encode safely.
#include <cstddef>
#include <cstdint>

#include "graphics/particles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ParticleEmitter emitter;
    if (emitter.LoadFromMemory(data, size)) {
        // The file's counts, ranges and divisors drive every array index and remainder of a step.
        emitter.Update(1.0f, 100.0f, 0.0f, -120.0f);
        emitter.Update(20.0f, 0.0f, 0.0f, 0.0f);
        if (emitter.particleCount > 0) {
            volatile float last = emitter.life[emitter.particleCount - 1] + emitter.size[emitter.particleCount - 1];
            (void)last;
        }
        unsigned char out[EFFECT_FILE_BYTES];
        emitter.Encode(out);
    }
    return 0;
}
