// The real game under Xvfb with OpenAL Soft's wave backend: the recorded mix is silent through the
// loading screens and the start of the fade, then holds the menu music.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/game_process.h"
#include "tests/test_support.h"

namespace {

constexpr int RATE = 44100;

// The samples recorded so far, mixed down to mono; the header's sizes are ignored because the file is
// still being written.
struct Recording {
    bool valid = false;
    std::vector<float> mono;
    double Seconds() const { return static_cast<double>(mono.size()) / RATE; }
};

uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<unsigned char>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

Recording ReadRecording(const std::filesystem::path& path) {
    Recording out;
    const std::vector<unsigned char> b = test_support::ReadBytes(path);
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return out;
    size_t at = 12;
    int channels = 0, bits = 0, code = 0;
    uint32_t rate = 0;
    while (at + 8 <= b.size()) {
        const uint32_t size = U32(b, at + 4);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && at + 8 + 16 <= b.size()) {
            code = U16(b, at + 8);
            channels = U16(b, at + 10);
            rate = U32(b, at + 12);
            bits = U16(b, at + 22);
            if (code == 0xFFFE && size >= 40 && at + 8 + 26 <= b.size()) code = U16(b, at + 8 + 24);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (channels < 1 || rate != RATE) return out;
            const size_t start = at + 8;
            const size_t bytesPerFrame = static_cast<size_t>(channels) * bits / 8;
            if (bytesPerFrame == 0) return out;
            const size_t frames = (b.size() - start) / bytesPerFrame;
            out.mono.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c) {
                    const size_t p = start + f * bytesPerFrame + static_cast<size_t>(c) * bits / 8;
                    if (code == 3 && bits == 32) {
                        float v;
                        std::memcpy(&v, b.data() + p, 4);
                        sum += v;
                    } else if (code == 1 && bits == 16) {
                        sum += static_cast<int16_t>(U16(b, p)) / 32768.0f;
                    } else {
                        return Recording{};
                    }
                }
                out.mono[f] = sum / channels;
            }
            out.valid = true;
            return out;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

double Rms(const Recording& r, double from, double to) {
    const size_t a = static_cast<size_t>(std::max(0.0, from) * RATE);
    const size_t b = std::min(r.mono.size(), static_cast<size_t>(to * RATE));
    if (b <= a) return 0.0;
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(r.mono[i]) * r.mono[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

// First time at which a 100 ms window holds more than a whisper; negative when there is none.
double Onset(const Recording& r) {
    const double window = 0.1;
    for (double t = 0.0; t + window <= r.Seconds(); t += window) {
        if (Rms(r, t, t + window) > 0.002) return t;
    }
    return -1.0;
}

TEST(AudioEndToEnd, MenuMusicFadesInAfterTheLoadingScreens) {
    GameProcess game("audio", VELLRUN_RACE_BINARY);
    // 800x600, 32-bit colour, 24-bit depth, sound on, music on.
    const unsigned char settings[24] = {1, 0, 0, 0, 32, 0, 0, 0, 24, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    ASSERT_TRUE(test_support::WriteBytes(game.Dir() / "base" / "menu.inf",
                                         std::vector<unsigned char>(settings, settings + sizeof settings)));
    const std::filesystem::path output = game.Dir() / "mix.wav";
    const std::filesystem::path config = game.Dir() / "alsoft.conf";
    ASSERT_TRUE(test_support::WriteText(config, "[general]\nsample-type = float32\nchannels = stereo\n"
                                                "frequency = 44100\n[wave]\nfile = " + output.string() + "\n"));
    ASSERT_TRUE(game.Start({"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + config.string()}));

    // Loading takes at least 8 s of frame time and the fade keeps the music silent 3.75 s more; under
    // the sanitizers the game may be slow, so wait generously for the music and then 6 s beyond it.
    Recording recording;
    double onset = -1.0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (std::chrono::steady_clock::now() < deadline && game.Running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        recording = ReadRecording(output);
        if (!recording.valid) continue;
        onset = Onset(recording);
        if (onset >= 0.0 && recording.Seconds() > onset + 6.5) break;
    }
    const bool stillRunning = game.Running();
    game.Signal(SIGTERM);
    game.Wait(60.0);
    game.Kill();
    ASSERT_TRUE(stillRunning) << "the game ended by itself";
    ASSERT_TRUE(recording.valid) << "no wave output was recorded";
    ASSERT_GE(onset, 0.0) << "no music within " << recording.Seconds() << " s of recording";

    // Silent through the loading phase and the silent part of the fade: game time never runs ahead of
    // real time by more than a little, so nothing sounds in the first 10 s.
    EXPECT_GE(onset, 10.0);
    float loudest = 0.0f;
    for (size_t i = 0; i < static_cast<size_t>(std::min(onset, 10.0) * RATE); ++i)
        loudest = std::fmax(loudest, std::fabs(recording.mono[i]));
    EXPECT_LT(loudest, 1e-4f);

    // Then music: clearly audible, and louder once the fade has risen than when it began.
    const double full = Rms(recording, onset + 4.0, onset + 6.0);
    EXPECT_GT(full, 0.02);
    EXPECT_LT(Rms(recording, onset, onset + 0.5), full);
}

}  // namespace
