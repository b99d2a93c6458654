// An OpenAL Soft loopback device for the audio tests: it mixes only when asked, so tests run at fixed steps.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace audio_test {

constexpr int LOOPBACK_RATE = 44100;

class LoopbackDevice {
public:
    // A return before the context is made leaves mContext null, so Ready() gives false when either
    // extension function is missing or when the device or the context can't be made.
    LoopbackDevice() {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        mRender = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (open == nullptr || mRender == nullptr) return;
        mDevice = open(nullptr);
        if (mDevice == nullptr) return;
        // Float stereo has to match Render(), which passes a buffer of two floats for a frame. The
        // final 0 ends the list.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT, ALC_FREQUENCY, LOOPBACK_RATE, 0};
        mContext = alcCreateContext(mDevice, attributes);
        if (mContext == nullptr) return;
        alcMakeContextCurrent(mContext);
        alDistanceModel(AL_INVERSE_DISTANCE);
        // Reading the error clears it, so a test's first alGetError() doesn't report one left from
        // this setup.
        alGetError();
    }
    ~LoopbackDevice() {
        // The order matters: the context is released as current before it is destroyed, and it is
        // destroyed before its device closes.
        alcMakeContextCurrent(nullptr);
        if (mContext != nullptr) alcDestroyContext(mContext);
        if (mDevice != nullptr) alcCloseDevice(mDevice);
    }
    LoopbackDevice(const LoopbackDevice&) = delete;
    LoopbackDevice& operator=(const LoopbackDevice&) = delete;

    bool Ready() const { return mContext != nullptr; }

    // Mixes the given number of frames; interleaved stereo floats.
    std::vector<float> Render(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
        // A non-null mDevice implies a non-null mRender, because the constructor opens the device
        // after both functions are found. Without a device the result is silence of the requested
        // length.
        if (mDevice != nullptr && frames > 0) mRender(mDevice, out.data(), frames);
        return out;
    }

private:
    ALCdevice* mDevice = nullptr;
    ALCcontext* mContext = nullptr;
    LPALCRENDERSAMPLESSOFT mRender = nullptr;
};

inline double Rms(const std::vector<float>& samples) {
    // Avoids dividing by zero below.
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / samples.size());
}

inline float Peak(const std::vector<float>& samples) {
    float most = 0.0f;
    for (float s : samples) most = std::fmax(most, std::fabs(s));
    return most;
}

inline ALint SourceState(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace audio_test
