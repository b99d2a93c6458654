// libFuzzer entry point for the in-memory Ogg stream: any bytes must play or throw one of its
// texts, and free everything either way.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/ogg_memory_stream.h"

namespace {

// A loopback device mixes only when asked, so the fuzzer needs no sound hardware.
class LoopbackDevice {
public:
    LoopbackDevice() {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        mRender = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !mRender) return;
        mDevice = open(nullptr);
        if (!mDevice) return;
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT, ALC_FREQUENCY, 44100, 0};
        ALCcontext* context = alcCreateContext(mDevice, attributes);
        if (context) alcMakeContextCurrent(context);
    }
    void Render(int frames) {
        static short out[2 * 8192];
        if (mDevice && frames <= 8192) mRender(mDevice, out, frames);
    }

private:
    ALCdevice* mDevice = nullptr;
    LPALCRENDERSAMPLESSOFT mRender = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LoopbackDevice device;
    OggMemoryStream stream;
    try {
        stream.OpenMemory(data, size);
        if (stream.Play()) {
            // Enough rounds to decode a short stream to its end through every buffer.
            for (int round = 0; round < 64 && stream.Update(); ++round) device.Render(8192);
        }
        stream.Release();
    } catch (const std::string&) {
        try {
            stream.Release();
        } catch (const std::string&) {
        }
    }
    return 0;
}
