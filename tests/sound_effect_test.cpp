// Sound effects on an OpenAL Soft loopback device: set-up of every effect, missing files, distance, release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "tests/audio_loopback.h"
#include "tests/test_support.h"
#include "tools/formats/wav_writer.h"

namespace {

using audio_test::LoopbackDevice;

// The generated file of a load-table name ("base/sound/x.wav").
std::string GeneratedFile(const std::string& tableName) {
    return std::string(VELLRUN_BASE_DIR) + tableName.substr(std::string("base").size());
}

class SoundEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.Ready());
        savedSoundOn = gSoundOn;
        gSoundOn = true;
    }
    void TearDown() override { gSoundOn = savedSoundOn; }

    LoopbackDevice device;
    bool savedSoundOn = true;
};

ALint SourceInt(ALuint source, ALenum what) {
    ALint value = -1;
    alGetSourcei(source, what, &value);
    return value;
}

float SourceFloat(ALuint source, ALenum what) {
    float value = -1.0f;
    alGetSourcef(source, what, &value);
    return value;
}

ALint BufferInt(ALuint buffer, ALenum what) {
    ALint value = -1;
    alGetBufferi(buffer, what, &value);
    return value;
}

// Every generated effect, loaded as the game loads it, has the source set-up of its table row.
TEST_F(SoundEffectTest, EveryGeneratedEffectIsSetUpAsItsRowSays) {
    for (const SoundEffectFile& row : SOUND_EFFECT_FILES) {
        SCOPED_TRACE(row.fileName);
        SoundEffect effect = {};
        effect.Load(GeneratedFile(row.fileName).c_str(), row.loop);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        EXPECT_NE(effect.source, 0u);
        EXPECT_EQ(effect.sourceId, effect.source);
        EXPECT_TRUE(alIsBuffer(effect.buffer));
        EXPECT_EQ(effect.pcmData, nullptr);
        EXPECT_EQ(SourceInt(effect.source, AL_LOOPING), row.loop ? AL_TRUE : AL_FALSE);
        EXPECT_EQ(SourceInt(effect.source, AL_BUFFER), static_cast<ALint>(effect.buffer));
        EXPECT_EQ(SourceInt(effect.source, AL_SOURCE_STATE), AL_INITIAL);
        EXPECT_FLOAT_EQ(SourceFloat(effect.source, AL_PITCH), 1.0f);
        EXPECT_FLOAT_EQ(SourceFloat(effect.source, AL_GAIN), 1.0f);
        EXPECT_FLOAT_EQ(SourceFloat(effect.source, AL_MAX_GAIN), 1.0f);
        EXPECT_FLOAT_EQ(SourceFloat(effect.source, AL_MAX_DISTANCE), 8.0f);
        EXPECT_FLOAT_EQ(SourceFloat(effect.source, AL_REFERENCE_DISTANCE), 10.0f);
        EXPECT_FLOAT_EQ(SourceFloat(effect.source, AL_ROLLOFF_FACTOR), 1.0f);
        // Only mono buffers are positioned by OpenAL.
        EXPECT_EQ(BufferInt(effect.buffer, AL_CHANNELS), 1);
        EXPECT_EQ(BufferInt(effect.buffer, AL_BITS), 16);
        EXPECT_GT(BufferInt(effect.buffer, AL_SIZE), 0);
        EXPECT_EQ(effect.size, BufferInt(effect.buffer, AL_SIZE));
        EXPECT_EQ(effect.frequency, BufferInt(effect.buffer, AL_FREQUENCY));
        effect.Release();
    }
}

struct WavFile {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Reads a plain 44-byte-header PCM file, checking every field the game's files must have.
bool ReadPlainWav(const std::string& path, WavFile* out) {
    const std::vector<unsigned char> b = test_support::ReadBytes(path);
    if (b.size() < 44) return false;
    auto u32 = [&](size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24); };
    auto u16 = [&](size_t at) { return b[at] | (b[at + 1] << 8); };
    if (std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt ")
        return false;
    if (u32(4) != b.size() - 8 || u32(16) != 16 || u16(20) != 1) return false;
    if (std::string(b.begin() + 36, b.begin() + 40) != "data" || u32(40) != b.size() - 44) return false;
    out->channels = u16(22);
    out->rate = static_cast<int>(u32(24));
    out->bits = u16(34);
    if (u16(32) != out->channels * out->bits / 8 || u32(28) != u32(24) * u16(32)) return false;
    out->samples.resize((b.size() - 44) / 2);
    for (size_t i = 0; i < out->samples.size(); ++i) out->samples[i] = static_cast<int16_t>(u16(44 + 2 * i));
    return true;
}

// Normalised correlation of two signals over the first one's length; the second is zero past its end.
double Correlation(const std::vector<float>& a, const std::vector<float>& b) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double y = i < b.size() ? b[i] : 0.0;
        ab += a[i] * y;
        aa += static_cast<double>(a[i]) * a[i];
        bb += y * y;
    }
    return (aa > 0.0 && bb > 0.0) ? ab / std::sqrt(aa * bb) : 0.0;
}

// A file's samples at the loopback rate, linearly interpolated, as many as given.
std::vector<float> AtLoopbackRate(const WavFile& wav, size_t count) {
    std::vector<float> out(count, 0.0f);
    for (size_t k = 0; k < count; ++k) {
        const double at = static_cast<double>(k) * wav.rate / audio_test::LOOPBACK_RATE;
        const size_t i = static_cast<size_t>(at);
        if (i + 1 >= wav.samples.size()) break;
        const double t = at - static_cast<double>(i);
        out[k] = static_cast<float>((1.0 - t) * wav.samples[i] + t * wav.samples[i + 1]);
    }
    return out;
}

// The game's load gives each effect the sound of its own file: played alone, what its source renders
// follows that file more closely than any other, and the looping ones loop. Release gives them all back.
TEST_F(SoundEffectTest, LoadingGivesEachEffectItsOwnFile) {
    struct Row {
        SoundEffect* effect;
        const char* file;
        bool loop;
    };
    const Row rows[] = {
        {&gEngineSounds[0], "en1.wav", true},    {&gEngineSounds[1], "en2.wav", true},
        {&gEngineSounds[2], "en3.wav", true},    {&gEngineSounds[3], "en4.wav", true},
        {&gCrashSound0, "cr0.wav", false},       {&gCrashSound1, "cr1.wav", false},
        {&gCrashSound2, "cr2.wav", false},       {&gCrashSound3, "cr3.wav", false},
        {&gSkidSound, "st.wav", true},           {&gWaypointSound, "point.wav", false},
        {&gEngineCoastSound, "en_pass.wav", true}, {&gGearSound, "gear.wav", false},
        {&gNitroSound, "nitro.wav", true},       {&gWindSound, "wind.wav", true},
        {&gMenuClickSound, "menu1.wav", false},  {&gMenuHoverSound, "menu2.wav", false},
    };
    constexpr int FRAMES = 8192;
    std::vector<std::vector<float>> files;
    for (const Row& row : rows) {
        WavFile wav;
        ASSERT_TRUE(ReadPlainWav(std::string(VELLRUN_BASE_DIR) + "/sound/" + row.file, &wav)) << row.file;
        files.push_back(AtLoopbackRate(wav, FRAMES));
    }
    test_support::ScratchDir folder("sound_load");
    test_support::LinkGeneratedData(folder.Path());
    {
        test_support::WorkingDirectory inFolder(folder.Path());
        LoadSoundEffects();
    }
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.file);
        ASSERT_TRUE(alIsSource(row.effect->source));
        EXPECT_EQ(SourceInt(row.effect->source, AL_LOOPING), row.loop ? AL_TRUE : AL_FALSE);
        row.effect->Play();
        const std::vector<float> stereo = device.Render(FRAMES);
        row.effect->Stop();
        std::vector<float> heard(FRAMES);
        for (int k = 0; k < FRAMES; ++k) heard[k] = stereo[2 * k] + stereo[2 * k + 1];
        size_t closest = 0;
        for (size_t j = 1; j < files.size(); ++j)
            if (Correlation(heard, files[j]) > Correlation(heard, files[closest])) closest = j;
        EXPECT_EQ(rows[closest].file, std::string(row.file));
        EXPECT_GT(Correlation(heard, files[i]), 0.9);
    }
    ReleaseSoundEffects();
    for (const Row& row : rows) EXPECT_FALSE(alIsSource(row.effect->source)) << row.file;
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// The generated files: mono 16-bit with the plain header; loops run seamlessly across their end, and
// one-shots start and end in silence, so neither clicks.
TEST(SoundEffectData, GeneratedFilesAreMonoAndLoopWithoutASeam) {
    for (const SoundEffectFile& row : SOUND_EFFECT_FILES) {
        SCOPED_TRACE(row.fileName);
        WavFile wav;
        ASSERT_TRUE(ReadPlainWav(GeneratedFile(row.fileName), &wav));
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_GE(wav.rate, 11025);
        ASSERT_GT(wav.samples.size(), 100u);
        const std::vector<int16_t>& s = wav.samples;
        double meanStep = 0.0, peak = 0.0;
        for (size_t i = 1; i < s.size(); ++i) {
            meanStep += std::abs(s[i] - s[i - 1]);
            peak = std::fmax(peak, std::abs(static_cast<int>(s[i])));
        }
        meanStep /= static_cast<double>(s.size() - 1);
        EXPECT_GT(peak, 3000.0);  // audible, not an empty placeholder
        EXPECT_LT(peak, 32767.0);  // not clipped
        if (row.loop) {
            const double seam = std::abs(s.front() - s.back());
            EXPECT_LT(seam, 4.0 * meanStep + 200.0);
            // No kink either: the bend of the wave across the loop point is one the loop itself makes.
            const size_t n = s.size();
            auto bend = [&](size_t i) {
                return std::abs(static_cast<int>(s[(i + 1) % n]) - 2 * s[i] + s[(i + n - 1) % n]);
            };
            std::vector<int> bends(n);
            for (size_t i = 0; i < n; ++i) bends[i] = bend(i);
            std::sort(bends.begin(), bends.end());
            const int usual = bends[n * 999 / 1000];
            EXPECT_LE(bend(0), usual);
            EXPECT_LE(bend(n - 1), usual);
        } else {
            EXPECT_LT(std::abs(static_cast<int>(s.front())), 200);
            EXPECT_LT(std::abs(static_cast<int>(s.back())), 200);
        }
    }
}

// A missing file gives an empty effect: no OpenAL error is left for the music's first check, and
// playing it is silent.
TEST_F(SoundEffectTest, MissingFilePlaysSilentlyAndLeavesNoError) {
    test_support::BoxRecorder boxes;
    alGetError();
    SoundEffect effect = {};
    effect.Load("base/sound/no_such_effect.wav", false);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(effect.format, AL_FORMAT_MONO16);
    EXPECT_EQ(effect.frequency, 22050);
    EXPECT_EQ(effect.size, 0);
    EXPECT_EQ(BufferInt(effect.buffer, AL_SIZE), 0);
    EXPECT_EQ(SourceInt(effect.source, AL_BUFFER), static_cast<ALint>(effect.buffer));
    EXPECT_FLOAT_EQ(SourceFloat(effect.source, AL_REFERENCE_DISTANCE), 10.0f);
    effect.Play();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(audio_test::Peak(device.Render(4096)), 0.0f);
    EXPECT_EQ(SourceInt(effect.source, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // The check after the next music call finds nothing to report.
    EXPECT_TRUE(CheckAlError());
    EXPECT_TRUE(boxes.Boxes().empty());
    effect.Release();
}

// The bytes of a WAV file with the given header fields and data length, for damaged-file rows.
std::vector<unsigned char> WavBytes(uint32_t fmtLength, int code, int channels, uint32_t rate, int bits,
                                    uint32_t dataLength, size_t dataBytes) {
    std::vector<unsigned char> b;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    put(static_cast<uint32_t>(36 + dataBytes), 4);
    tag("WAVE");
    tag("fmt ");
    put(fmtLength, 4);
    put(static_cast<uint32_t>(code), 2);
    put(static_cast<uint32_t>(channels), 2);
    put(rate, 4);
    put(rate * static_cast<uint32_t>(channels * bits / 8), 4);
    put(static_cast<uint32_t>(channels * bits / 8), 2);
    put(static_cast<uint32_t>(bits), 2);
    tag("data");
    put(dataLength, 4);
    for (size_t i = 0; i < dataBytes; ++i) b.push_back(static_cast<unsigned char>(i * 37u));
    return b;
}

// Damaged WAV files never crash and never leave an OpenAL error for the music's next check: what the
// reader cannot use gives the silent effect of a missing file, and data with a stray last byte plays
// without that byte.
TEST_F(SoundEffectTest, DamagedFilesLeaveNoError) {
    test_support::ScratchDir scratch("sound_damaged");
    struct Row {
        const char* name;
        std::vector<unsigned char> bytes;
        ALsizei size;  // what the buffer holds
    };
    const Row rows[] = {
        {"empty", {}, 0},
        {"riff_only", {'R', 'I', 'F', 'F'}, 0},
        {"short_fmt", WavBytes(8, 1, 1, 22050, 16, 1000, 1000), 0},
        {"no_channels", WavBytes(16, 1, 0, 22050, 16, 1000, 1000), 0},
        {"three_channels", WavBytes(16, 1, 3, 22050, 16, 1200, 1200), 0},
        {"24_bit", WavBytes(16, 1, 1, 22050, 24, 1200, 1200), 0},
        {"no_rate", WavBytes(16, 1, 1, 0, 16, 1000, 1000), 0},
        {"truncated_data", WavBytes(16, 1, 1, 22050, 16, 100000, 1000), 0},
        {"huge_data", WavBytes(16, 1, 1, 22050, 16, 0xFFFFFFF0u, 1000), 0},
        {"odd_mono16", WavBytes(16, 1, 1, 22050, 16, 1001, 1001), 1000},
        {"odd_stereo16", WavBytes(16, 1, 2, 22050, 16, 1002, 1002), 1000},
        {"odd_stereo8", WavBytes(16, 1, 2, 8000, 8, 1001, 1001), 1000},
        {"whole_mono16", WavBytes(16, 1, 1, 22050, 16, 1000, 1000), 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = scratch.File(std::string(row.name) + ".wav");
        ASSERT_TRUE(test_support::WriteBytes(path, row.bytes));
        alGetError();
        SoundEffect effect = {};
        effect.Load(path.c_str(), false);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        EXPECT_EQ(effect.size, row.size);
        EXPECT_EQ(BufferInt(effect.buffer, AL_SIZE), row.size);
        EXPECT_GT(effect.frequency, 0);
        if (row.size == 0) {
            EXPECT_EQ(effect.format, AL_FORMAT_MONO16);
            EXPECT_EQ(effect.frequency, 22050);
        }
        effect.Play();
        device.Render(2048);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        effect.Release();
    }
}

class SoundEffectDistanceTest : public SoundEffectTest {
protected:
    void SetUp() override {
        SoundEffectTest::SetUp();
        // One second of a 1 kHz tone: whole cycles, so it loops without a seam.
        std::vector<float> tone(audio_test::LOOPBACK_RATE);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(6.283185307f * 1000.0f * i / audio_test::LOOPBACK_RATE);
        ASSERT_TRUE(WriteWav16(scratch.File("tone.wav"), ToPcm16(tone), 1, audio_test::LOOPBACK_RATE));
    }

    // Output level of the tone straight ahead of the listener at the given distance.
    double LevelAt(float distance) {
        SoundEffect effect = {};
        effect.Load(scratch.File("tone.wav").c_str(), true);
        effect.SetPositionVelocity(0.0f, 0.0f, -distance, 0.0f, 0.0f, 0.0f);
        effect.Play();
        device.Render(8192);  // let the gain ramp settle
        const double level = audio_test::Rms(device.Render(22050));
        effect.Stop();
        effect.Release();
        return level;
    }

    test_support::ScratchDir scratch{"sound_distance"};
};

// Inverse distance with reference 10: full gain (capped at 1) inside 10 units, then 10 / distance.
TEST_F(SoundEffectDistanceTest, GainFallsAsTenOverDistance) {
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    const double reference = LevelAt(10.0f);
    ASSERT_GT(reference, 0.05);
    struct Row {
        float distance;
        double gain;
    };
    const Row rows[] = {{5.0f, 1.0}, {20.0f, 0.5}, {40.0f, 0.25}};
    for (const Row& row : rows) {
        EXPECT_NEAR(LevelAt(row.distance) / reference, row.gain, 0.03 * row.gain) << row.distance;
    }
}

TEST_F(SoundEffectTest, ReleaseFreesSourceAndBuffer) {
    SoundEffect effect = {};
    effect.Load(GeneratedFile("base/sound/gear.wav").c_str(), false);
    const ALuint source = effect.source, buffer = effect.buffer;
    ASSERT_TRUE(alIsSource(source));
    ASSERT_TRUE(alIsBuffer(buffer));
    effect.Play();
    effect.Release();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_FALSE(alIsSource(source));
    EXPECT_FALSE(alIsBuffer(buffer));
    EXPECT_EQ(effect.source, source);  // the fields keep their values
    EXPECT_EQ(effect.buffer, buffer);
}

// With sound switched off nothing starts, but gains, positions and stops still apply.
TEST_F(SoundEffectTest, SoundSwitchGuardsStartsOnly) {
    SoundEffect effect = {};
    effect.Load(GeneratedFile("base/sound/cr1.wav").c_str(), false);
    gSoundOn = false;
    effect.Play();
    EXPECT_EQ(SourceInt(effect.source, AL_SOURCE_STATE), AL_INITIAL);
    effect.SetGain(0.25f);
    effect.SetPositionVelocity(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
    effect.Stop();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_FLOAT_EQ(SourceFloat(effect.source, AL_GAIN), 0.25f);
    float position[3] = {}, velocity[3] = {};
    alGetSourcefv(effect.source, AL_POSITION, position);
    alGetSourcefv(effect.source, AL_VELOCITY, velocity);
    EXPECT_FLOAT_EQ(position[2], 3.0f);
    EXPECT_FLOAT_EQ(velocity[0], 4.0f);
    gSoundOn = true;
    effect.Play();
    EXPECT_EQ(SourceInt(effect.source, AL_SOURCE_STATE), AL_PLAYING);
    effect.Release();
}

// The helpers no screen calls still do what they say: the listener's position and its orientation
// (facing direction first, then up), and a source made relative to the listener.
TEST_F(SoundEffectTest, ListenerHelpersAndRelativeSources) {
    SetListenerPosition(1.0f, 2.0f, 3.0f);
    SetListenerOrientation(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    float position[3] = {}, orientation[6] = {};
    alGetListenerfv(AL_POSITION, position);
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[2], 3.0f);
    const float expected[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(orientation[i], expected[i]) << i;
    SoundEffect effect = {};
    effect.Load(GeneratedFile("base/sound/menu1.wav").c_str(), false);
    EXPECT_EQ(SourceInt(effect.source, AL_SOURCE_RELATIVE), AL_FALSE);
    effect.MakeRelative();
    EXPECT_EQ(SourceInt(effect.source, AL_SOURCE_RELATIVE), AL_TRUE);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    effect.Release();
    SetListenerPosition(0.0f, 0.0f, 0.0f);
    SetListenerOrientation(0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f);
}

// A crash sound started again while it plays begins again from its first sample.
TEST_F(SoundEffectTest, RestartWhilePlayingBeginsAgain) {
    SoundEffect effect = {};
    effect.Load(GeneratedFile("base/sound/cr3.wav").c_str(), false);
    effect.Play();
    device.Render(4410);
    EXPECT_GT(SourceInt(effect.source, AL_SAMPLE_OFFSET), 1000);
    effect.Play();
    EXPECT_EQ(SourceInt(effect.source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_LT(SourceInt(effect.source, AL_SAMPLE_OFFSET), 100);
    effect.Release();
}

}  // namespace
