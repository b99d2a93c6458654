// Music sources on an OpenAL Soft loopback device: opening, streaming and looping, rewinding, failures,
// the fade and the music rule of the whole game.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/frame.h"
#include "audio/music.h"
#include "audio/music_rule.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "platform/platform_hooks.h"
#include "tests/audio_loopback.h"
#include "tests/test_support.h"
#include "tools/formats/ogg_writer.h"

namespace {

using audio_test::LoopbackDevice;
using audio_test::SourceState;

// A stereo test tune of the given length in frames: a tone with a slow tremolo, whole cycles.
std::vector<float> Tune(int frames, int channels = 2) {
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / 44100.0f;
        const float v = 0.4f * std::sin(6.283185307f * 441.0f * t) * (0.8f + 0.2f * std::sin(6.283185307f * 2.0f * t));
        for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i) * channels + c] = v;
    }
    return samples;
}

bool WriteTune(const std::string& path, int frames, int channels = 2) {
    return WriteOggVorbis(path, Tune(frames, channels), channels, 44100, 0.0f, 4242u);
}

ALint SourceInt(ALuint source, ALenum what) {
    ALint value = -1;
    alGetSourcei(source, what, &value);
    return value;
}

float SourceGain(ALuint source) {
    float gain = -1.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    return gain;
}

// Releases a test's stream also when an assertion ends the test early (the destructor keeps the decoder).
struct ReleaseAtExit {
    AudioSource& music;
    ~ReleaseAtExit() { music.Release(); }
};

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.Ready());
        gAudioBufferCache.clear();  // names from an earlier test's device mean nothing here
    }
    void TearDown() override { gAudioBufferCache.clear(); }

    LoopbackDevice device;
    test_support::ScratchDir scratch{"music"};
    test_support::BoxRecorder boxes;
};

TEST_F(MusicTest, OpenQueuesTwoSilentBuffersAndGrowsTheCache) {
    const std::string path = scratch.File("tune.ogg");
    ASSERT_TRUE(WriteTune(path, 100000));
    AudioSource music;
    ReleaseAtExit release{music};
    const size_t before = gAudioBufferCache.size();
    ASSERT_TRUE(music.Open(path, true, true));
    EXPECT_TRUE(music.IsOpen());
    EXPECT_TRUE(music.IsStreaming());
    EXPECT_EQ(music.sourceId, music.source);
    EXPECT_EQ(SourceInt(music.source, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceInt(music.source, AL_LOOPING), AL_FALSE);  // the queue is looped by Update
    EXPECT_EQ(SourceState(music.source), AL_INITIAL);
    EXPECT_FLOAT_EQ(SourceGain(music.source), 0.0f);
    ASSERT_EQ(gAudioBufferCache.size(), before + 2);
    for (const auto& entry : gAudioBufferCache) {
        EXPECT_EQ(entry.second.buffer, entry.first);
        EXPECT_EQ(entry.second.fileName, path);
        EXPECT_EQ(entry.second.frequency, 44100);
        EXPECT_EQ(entry.second.format, AL_FORMAT_STEREO16);
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(boxes.Boxes().empty());
    music.Release();
    // Release keeps the buffers and their records.
    EXPECT_EQ(gAudioBufferCache.size(), before + 2);
    EXPECT_FALSE(music.IsOpen());
    EXPECT_EQ(music.decoder, nullptr);
}

// Over several passes through the file, every byte decoded is accounted for: whole passes of the
// stream's length plus the decoder's position. Rows cover a stream shorter than one buffer (the
// first fill meets the end), exact multiples of the buffer and an ordinary length.
TEST_F(MusicTest, LoopingStreamDecodesWholePassesWithoutRunningDry) {
    const int rows[] = {30000, 65536, 131072, 100000};
    for (int frames : rows) {
        SCOPED_TRACE(frames);
        const std::string path = scratch.File("loop" + std::to_string(frames) + ".ogg");
        ASSERT_TRUE(WriteTune(path, frames));
        AudioSource music;
        ReleaseAtExit release{music};
        ASSERT_TRUE(music.Open(path, true, true));
        ASSERT_EQ(ov_pcm_total(music.decoder, -1), frames);
        const uint64_t length = static_cast<uint64_t>(frames) * 4;
        music.SetGain(1.0f);
        music.Play();
        uint64_t passes = 0;
        int steps = 0;
        while (passes < 3 && steps < 2000) {
            const uint64_t position = static_cast<uint64_t>(ov_pcm_tell(music.decoder)) * 4;
            ASSERT_GE(music.decodedBytes, position);
            ASSERT_EQ((music.decodedBytes - position) % length, 0u) << "bytes lost or repeated";
            passes = (music.decodedBytes - position) / length;
            device.Render(4096);  // a frame's worth of mixing
            music.Update();
            ASSERT_EQ(SourceState(music.source), AL_PLAYING) << "the stream ran dry at step " << steps;
            ASSERT_EQ(SourceInt(music.source, AL_BUFFERS_QUEUED), 2);
            ++steps;
        }
        EXPECT_GE(passes, 3u);
        // The output is music, not a queue of empty buffers.
        EXPECT_GT(audio_test::Rms(device.Render(8192)), 0.05);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        EXPECT_TRUE(boxes.Boxes().empty());
        music.Release();
    }
}

TEST_F(MusicTest, RewindLeavesTheSourceInitialAndTheDecoderAtTheStart) {
    const std::string path = scratch.File("rewind.ogg");
    ASSERT_TRUE(WriteTune(path, 200000));
    AudioSource music;
    ReleaseAtExit release{music};
    ASSERT_TRUE(music.Open(path, true, true));
    music.Play();
    for (int i = 0; i < 30; ++i) {
        device.Render(4096);
        music.Update();
    }
    ASSERT_GT(ov_pcm_tell(music.decoder), 0);
    music.Rewind();
    EXPECT_EQ(SourceState(music.source), AL_INITIAL);
    EXPECT_EQ(ov_pcm_tell(music.decoder), 0);
    EXPECT_EQ(SourceInt(music.source, AL_BUFFERS_QUEUED), 2);
    // Playing again works and the refills go on from the start of the stream.
    music.Play();
    EXPECT_EQ(SourceState(music.source), AL_PLAYING);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    music.Release();
}

TEST_F(MusicTest, FilesThatCannotBeStreamedAreRefused) {
    const std::string valid = scratch.File("valid.ogg");
    ASSERT_TRUE(WriteTune(valid, 50000));
    {
        using test_support::WriteText;
        ASSERT_TRUE(WriteText(scratch.File("text.ogg"), "this is not an Ogg Vorbis stream\n"));
        ASSERT_TRUE(WriteText(scratch.File("empty.ogg"), ""));
        const std::string bytes = test_support::ReadText(valid);
        ASSERT_TRUE(WriteText(scratch.File("tune.mp3"), bytes));
        ASSERT_TRUE(WriteText(scratch.File("headless.ogg"), bytes.substr(200)));
        ASSERT_TRUE(WriteTune(scratch.File("surround.ogg"), 20000, 3));
    }
    struct Row {
        const char* name;
        bool sourceCreated;  // the file exists, so a source was made before the decoder failed
    };
    const Row rows[] = {
        {"missing.ogg", false}, {"text.ogg", true},     {"empty.ogg", true},
        {"tune.mp3", true},     {"headless.ogg", true}, {"surround.ogg", true},  // three channels
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AudioSource music;
        EXPECT_FALSE(music.Open(scratch.File(row.name), true, true));
        EXPECT_EQ(music.IsOpen(), row.sourceCreated);
        EXPECT_EQ(music.decoder, nullptr);
        EXPECT_FALSE(music.IsStreaming());
        // The half-open object is harmless to drive.
        music.Play();
        music.Update();
        music.Rewind();
        music.SetGain(0.5f);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        music.Release();
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Damaged pages inside the stream are skipped; the fill always ends and the music goes on.
TEST_F(MusicTest, DamagedDataIsSkipped) {
    const std::string path = scratch.File("damaged.ogg");
    ASSERT_TRUE(WriteTune(path, 300000));
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        std::string junk(2000, '\x5a');
        file.seekp(size / 2);
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    AudioSource music;
    ReleaseAtExit release{music};
    ASSERT_TRUE(music.Open(path, true, true));
    music.SetGain(1.0f);
    music.Play();
    for (int i = 0; i < 400; ++i) {
        device.Render(4096);
        music.Update();
    }
    EXPECT_EQ(SourceState(music.source), AL_PLAYING);
    EXPECT_GT(music.decodedBytes, 300000u * 4u);  // it came round past the damage
    music.Release();
}

// A file that can no longer be read (here it turns into a directory under the decoder) ends every
// fill, and the queue keeps its two buffers.
TEST_F(MusicTest, UnreadableFileEndsTheFill) {
    const std::string path = scratch.File("unreadable.ogg");
    ASSERT_TRUE(WriteTune(path, 400000));
    AudioSource music;
    ReleaseAtExit release{music};
    ASSERT_TRUE(music.Open(path, true, true));
    const int directory = open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    ASSERT_GE(dup2(directory, fileno(music.file)), 0);
    close(directory);

    ALuint spare = 0;
    alGenBuffers(1, &spare);
    gAudioBufferCache[spare] = AudioBufferRecord{spare, path, 44100, AL_FORMAT_STEREO16};
    EXPECT_FALSE(music.FillBuffer(spare, MUSIC_STREAM_BUFFER_BYTES));  // ended, not hung
    EXPECT_LT(music.lastFillBytes, MUSIC_STREAM_BUFFER_BYTES);
    EXPECT_FALSE(music.FillBuffer(spare, MUSIC_STREAM_BUFFER_BYTES));
    EXPECT_EQ(music.lastFillBytes, 0);  // nothing more could be read at all

    music.SetGain(1.0f);
    music.Play();
    for (int i = 0; i < 100; ++i) {
        device.Render(4096);
        music.Update();
        ASSERT_EQ(SourceInt(music.source, AL_BUFFERS_QUEUED), 2);
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(boxes.Boxes().empty());
    music.Release();
}

// A decoder whose every read fails (libvorbisfile answers OV_EINVAL while it is not open) must not
// hold the fill forever: a run of failures ends it as the end of the data would.
TEST_F(MusicTest, ReadsThatKeepFailingEndTheFill) {
    const std::string path = scratch.File("failing.ogg");
    ASSERT_TRUE(WriteTune(path, 200000));
    AudioSource music;
    ReleaseAtExit release{music};
    ASSERT_TRUE(music.Open(path, true, true));
    ALuint spare = 0;
    alGenBuffers(1, &spare);
    gAudioBufferCache[spare] = AudioBufferRecord{spare, path, 44100, AL_FORMAT_STEREO16};
    char probe[4];
    int link = 0;
    const int openState = music.decoder->ready_state;
    music.decoder->ready_state = 0;  // not open: every ov_read fails
    ASSERT_LT(ov_read(music.decoder, probe, sizeof probe, 0, 2, 1, &link), 0);
    EXPECT_FALSE(music.FillBuffer(spare, MUSIC_STREAM_BUFFER_BYTES));
    EXPECT_EQ(music.lastFillBytes, 0);
    music.decoder->ready_state = openState;
    // Once the decoder reads again, so does the fill.
    EXPECT_TRUE(music.FillBuffer(spare, MUSIC_STREAM_BUFFER_BYTES));
    EXPECT_EQ(music.lastFillBytes, MUSIC_STREAM_BUFFER_BYTES);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(boxes.Boxes().empty());
    music.Release();
}

// A stream opened without looping plays to its end once and is rewound, also when both buffers ran
// out in one frame; nothing is unqueued from the rewound source.
TEST_F(MusicTest, NonLoopingStreamEndsRewoundWithoutAnError) {
    const std::string path = scratch.File("once.ogg");
    ASSERT_TRUE(WriteTune(path, 50000));
    AudioSource music;
    ReleaseAtExit release{music};
    ASSERT_TRUE(music.Open(path, false, true));
    music.SetGain(1.0f);
    music.Play();
    device.Render(120000);  // longer than both queued buffers
    ASSERT_EQ(SourceInt(music.source, AL_BUFFERS_PROCESSED), 2);
    music.Update();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(SourceState(music.source), AL_INITIAL);
    EXPECT_EQ(ov_pcm_tell(music.decoder), 0);
    EXPECT_EQ(SourceInt(music.source, AL_BUFFERS_QUEUED), 2);
    // It stays silent until played again, and then plays.
    music.Update();
    EXPECT_EQ(SourceState(music.source), AL_INITIAL);
    music.Play();
    EXPECT_GT(audio_test::Rms(device.Render(8192)), 0.05);
    EXPECT_TRUE(boxes.Boxes().empty());
    music.Release();
}

// An error some other call left behind does not stop the refill or show a box.
TEST_F(MusicTest, StaleErrorDoesNotStopTheRefill) {
    const std::string path = scratch.File("stale_refill.ogg");
    ASSERT_TRUE(WriteTune(path, 300000));
    AudioSource music;
    ReleaseAtExit release{music};
    ASSERT_TRUE(music.Open(path, true, true));
    music.Play();
    device.Render(70000);  // the first buffer has played
    ASSERT_GE(SourceInt(music.source, AL_BUFFERS_PROCESSED), 1);
    const uint64_t before = music.decodedBytes;
    alSourcef(0xBADu, AL_GAIN, 1.0f);
    music.Update();
    EXPECT_GT(music.decodedBytes, before);
    EXPECT_EQ(SourceInt(music.source, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceInt(music.source, AL_BUFFERS_PROCESSED), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    music.Release();
}

// Chained files: every buffer takes the first link's format, so links must agree on channels and rate.
TEST_F(MusicTest, ChainedFilesStreamOnlyWhenTheirLinksAgree) {
    auto chain = [&](const std::string& name, int secondChannels, int secondRate, uint32_t serial) {
        std::vector<unsigned char> bytes = EncodeOggVorbis(Tune(40000), 2, 44100, 0.0f, 11u);
        const std::vector<unsigned char> second =
            EncodeOggVorbis(Tune(40000, secondChannels), secondChannels, secondRate, 0.0f, serial);
        bytes.insert(bytes.end(), second.begin(), second.end());
        test_support::WriteBytes(scratch.File(name), bytes);
        return scratch.File(name);
    };
    struct Row {
        const char* name;
        int channels, rate;
        bool opens;
    };
    const Row rows[] = {{"same.ogg", 2, 44100, true}, {"mono_link.ogg", 1, 44100, false},
                        {"slow_link.ogg", 2, 22050, false}, {"surround_link.ogg", 3, 44100, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = chain(row.name, row.channels, row.rate, 12u);
        AudioSource music;
        ReleaseAtExit release{music};
        EXPECT_EQ(music.Open(path, true, true), row.opens);
        EXPECT_EQ(music.decoder != nullptr, row.opens);
        if (row.opens) {
            EXPECT_EQ(ov_streams(music.decoder), 2);
            EXPECT_EQ(ov_pcm_total(music.decoder, -1), 80000);
            EXPECT_EQ(SourceInt(music.source, AL_BUFFERS_QUEUED), 2);
        }
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        music.Release();
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MusicTest, NeverOpenedOrReleasedSourcesIgnoreEveryCall) {
    AudioSource never;
    never.Play();
    never.Stop();
    never.Rewind();
    never.SetGain(0.7f);
    never.Update();
    never.Release();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    const std::string path = scratch.File("released.ogg");
    ASSERT_TRUE(WriteTune(path, 50000));
    AudioSource released;
    ASSERT_TRUE(released.Open(path, true, true));
    const ALuint source = released.source;
    released.Release();
    EXPECT_FALSE(alIsSource(source));
    released.Play();
    released.Stop();
    released.Rewind();
    released.SetGain(0.7f);
    released.Update();
    released.Release();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(boxes.Boxes().empty());
    // Opened again after release, it streams as before.
    EXPECT_TRUE(released.Open(path, true, true));
    EXPECT_EQ(SourceInt(released.source, AL_BUFFERS_QUEUED), 2);
    released.Release();
}

// Position and velocity go to the source only; the fields given at open stay zero.
TEST_F(MusicTest, SetPositionVelocityMovesTheSourceOnly) {
    const std::string path = scratch.File("placed.ogg");
    ASSERT_TRUE(WriteTune(path, 50000));
    AudioSource music;
    ReleaseAtExit release{music};
    ASSERT_TRUE(music.Open(path, true, true));
    music.SetPositionVelocity(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
    float position[3] = {}, velocity[3] = {};
    alGetSourcefv(music.source, AL_POSITION, position);
    alGetSourcefv(music.source, AL_VELOCITY, velocity);
    EXPECT_FLOAT_EQ(position[1], 2.0f);
    EXPECT_FLOAT_EQ(velocity[2], 6.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(music.position[i], 0.0f);
        EXPECT_EQ(music.velocity[i], 0.0f);
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    music.Release();
}

TEST_F(MusicTest, CheckAlErrorShowsTheErrorInABox) {
    EXPECT_TRUE(CheckAlError());
    EXPECT_TRUE(boxes.Boxes().empty());
    alSourcePlay(0xBADu);  // no such source
    EXPECT_FALSE(CheckAlError());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const test_support::Box& box = boxes.Boxes()[0];
    EXPECT_EQ(box.text, std::string("OpenAL error: ") + alGetString(AL_INVALID_NAME));
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
    EXPECT_TRUE(CheckAlError());  // reading the error cleared it
}

// An error left by a call nobody checked is not blamed on the music.
TEST_F(MusicTest, StaleErrorDoesNotFailTheNextOpen) {
    const std::string path = scratch.File("stale.ogg");
    ASSERT_TRUE(WriteTune(path, 50000));
    alSourcef(0xBADu, AL_GAIN, 1.0f);
    AudioSource music;
    EXPECT_TRUE(music.Open(path, true, true));
    EXPECT_TRUE(boxes.Boxes().empty());
    music.Release();
}

// The two whole-file kinds: an Ogg file decoded into one buffer and a WAV file, each looped by OpenAL
// and each taken from the buffer cache when the same file is opened again.
TEST_F(MusicTest, WholeFilesUseOneCachedBuffer) {
    const std::string ogg = scratch.File("whole.ogg");
    ASSERT_TRUE(WriteTune(ogg, 40000));
    const std::string wav = VELLRUN_BASE_DIR + std::string("/sound/point.wav");
    struct Row {
        std::string path;
        float maxGain;
        ALint channels;
    };
    const Row rows[] = {{ogg, 1.0f, 2}, {wav, 0.8f, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const size_t before = gAudioBufferCache.size();
        AudioSource first, second;
        ReleaseAtExit releaseFirst{first}, releaseSecond{second};
        ASSERT_TRUE(first.Open(row.path, true, false));
        EXPECT_FALSE(first.IsStreaming());
        EXPECT_EQ(gAudioBufferCache.size(), before + 1);
        const ALint buffer = SourceInt(first.source, AL_BUFFER);
        EXPECT_EQ(static_cast<ALuint>(buffer), gAudioBufferCache.rbegin()->first);
        EXPECT_EQ(SourceInt(first.source, AL_LOOPING), AL_TRUE);
        EXPECT_EQ(SourceInt(first.source, AL_BUFFERS_QUEUED), 1);
        float maxGain = 0.0f;
        alGetSourcef(first.source, AL_MAX_GAIN, &maxGain);
        EXPECT_FLOAT_EQ(maxGain, row.maxGain);
        ALint channels = 0, size = 0;
        alGetBufferi(static_cast<ALuint>(buffer), AL_CHANNELS, &channels);
        alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
        EXPECT_EQ(channels, row.channels);
        EXPECT_GT(size, 0);
        ASSERT_TRUE(second.Open(row.path, true, false));
        EXPECT_EQ(gAudioBufferCache.size(), before + 1);
        EXPECT_EQ(SourceInt(second.source, AL_BUFFER), buffer);
        first.SetGain(1.0f);
        first.Play();
        EXPECT_GT(audio_test::Rms(device.Render(8192)), 0.01);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The device routines the game keeps but does not call, on the default (null) device.
TEST(MusicDevice, OpensDescribesAndClosesTheDefaultDevice) {
    test_support::BoxRecorder boxes;
    ASSERT_TRUE(InitAudioDevice());
    EXPECT_EQ(alcGetCurrentContext(), gAudioContext);
    float orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_FLOAT_EQ(orientation[2], -1.0f);
    EXPECT_FLOAT_EQ(orientation[4], 1.0f);
    EXPECT_TRUE(CheckAlcError());
    const std::string description = DescribeAudioDevice();
    EXPECT_EQ(description.rfind("ALC info: \nDEFAULT_DEVICE_SPECIFIER: ", 0), 0u);
    EXPECT_NE(description.find("\n\nAL info: \nVERSION: "), std::string::npos);
    EXPECT_EQ(description.back(), '\0');
    ShutdownAudioDevice();
    EXPECT_EQ(gAudioDevice, nullptr);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(MusicFileExtension, IsTheUpperCaseTextAfterTheLastDot) {
    struct Row {
        const char* name;
        const char* extension;
    };
    const Row rows[] = {
        {".\\base\\music\\menu.ogg", "OGG"}, {"base/sound/gear.Wav", "WAV"}, {"archive.tar.gz", "GZ"},
        {"no_dot", ""}, {"", ""}, {"trailing.", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(GetFileExtension(row.name), row.extension) << row.name;
}

// The fade as the frame applies it: 3.75 s of silence after every start, then 2.5 s up to full gain,
// whatever the (steady) frame step.
TEST(MusicFade, SilentForThreeAndAHalfSecondsThenRisesInTwoAndAHalf) {
    const float steps[] = {0.5f, 1.0f, 1.6f, 4.0f};
    for (float step : steps) {
        SCOPED_TRACE(step);
        float fade = MUSIC_FADE_START;
        double seconds = 0.0;
        double firstSound = -1.0, fullGain = -1.0;
        float previous = 0.0f;
        while (seconds < 8.0) {
            fade = MusicFadeStep(fade, step);
            seconds += 0.01 * step;
            const float gain = MusicFadeGain(fade);
            ASSERT_GE(gain, previous);
            ASSERT_LE(gain, 1.0f);
            if (gain > 0.0f && firstSound < 0.0) firstSound = seconds;
            if (gain >= 1.0f && fullGain < 0.0) fullGain = seconds;
            previous = gain;
        }
        EXPECT_NEAR(firstSound, 3.75, 0.011 * step + 1e-3);
        EXPECT_NEAR(fullGain, 6.25, 0.011 * step + 1e-3);
    }
    EXPECT_FLOAT_EQ(MusicFadeGain(-0.2f), 0.0f);
    EXPECT_FLOAT_EQ(MusicFadeGain(0.3f), 0.3f);
    EXPECT_FLOAT_EQ(MusicFadeGain(2.0f), 1.0f);
}

// The music rule of the whole game, driven as a script of the events that trigger its rows, on the
// generated music; each step checks both streams and the fade.
class MusicRuleTest : public MusicTest {
protected:
    void SetUp() override {
        MusicTest::SetUp();
        gMusicOn = true;
        gSoundOn = true;
        gLoadingPhase = true;
        gGameState = STATE_MAIN_MENU;
        gFrameStep = 1.0f;
        gMusicFade = MUSIC_FADE_START;
        gMenuMusicRestartPending = false;
        gWaypointSound = SoundEffect{};
        gWaypointSound.Load((std::string(VELLRUN_BASE_DIR) + "/sound/point.wav").c_str(), false);
        // The menu frame places the two menu sounds.
        for (SoundEffect* sound : {&gMenuClickSound, &gMenuHoverSound}) {
            *sound = SoundEffect{};
            sound->Load((std::string(VELLRUN_BASE_DIR) + "/sound/menu1.wav").c_str(), false);
        }
    }
    void TearDown() override {
        gRaceMusic.Release();
        gMenuMusic.Release();
        gWaypointSound.Release();
        gWaypointSound = SoundEffect{};
        for (SoundEffect* sound : {&gMenuClickSound, &gMenuHoverSound}) {
            sound->Release();
            *sound = SoundEffect{};
        }
        gMusicFade = MUSIC_FADE_START;
        gMenuMusicRestartPending = false;
        MusicTest::TearDown();
    }
    void MenuFrames(int count) {
        for (int i = 0; i < count; ++i) {
            device.Render(441);
            UpdateMenuMusic();
            RestartPendingMenuMusic();
        }
    }
    void RaceFrames(int count) {
        for (int i = 0; i < count; ++i) {
            device.Render(441);
            UpdateRaceMusic();
            RestartPendingMenuMusic();
        }
    }
    ALint Menu() { return SourceState(gMenuMusic.source); }
    ALint Race() { return SourceState(gRaceMusic.source); }

    test_support::KeepGlobals<bool, bool, bool, float, float, GameState> keep{
        gMusicOn, gSoundOn, gLoadingPhase, gFramesPerSecond, gFrameStep, gGameState};
};

TEST_F(MusicRuleTest, ARaceStartedWhileTheMenuMusicWaitsForQuickFramesKeepsItSilent) {
    OpenMenuMusic();
    gLoadingPhase = false;
    gFramesPerSecond = 2.0f;  // menus at a crawl: the restart after loading is still waiting
    StartMenuMusicAfterLoading();
    MenuFrames(5);
    ASSERT_TRUE(gMenuMusicRestartPending);

    gGameState = STATE_RACE;
    StartRaceMusic(0);
    gFramesPerSecond = 60.0f;  // the race runs quickly
    RaceFrames(20);
    EXPECT_EQ(Menu(), AL_INITIAL);
    EXPECT_EQ(Race(), AL_PLAYING);
}

TEST_F(MusicRuleTest, ScriptedSessionFollowsTheRule) {
    // Start-up: the menu stream is opened silent and not started.
    OpenMenuMusic();
    ASSERT_TRUE(gMenuMusic.IsOpen());
    EXPECT_EQ(Menu(), AL_INITIAL);
    EXPECT_FLOAT_EQ(SourceGain(gMenuMusic.source), 0.0f);

    // The window's first activation comes during the loading screens: no music.
    ResumeMusicOnActivate();
    EXPECT_EQ(Menu(), AL_INITIAL);
    EXPECT_FALSE(gMenuMusicRestartPending);

    // End of loading: the menu music starts, silent for now, and a restart is asked for.
    gLoadingPhase = false;
    gFramesPerSecond = 2.0f;  // the loading frame was slow
    StartMenuMusicAfterLoading();
    EXPECT_EQ(Menu(), AL_PLAYING);
    EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);
    EXPECT_TRUE(gMenuMusicRestartPending);

    // Slow frames keep the request; the first quick frame restarts the music with a new fade.
    MenuFrames(10);
    EXPECT_TRUE(gMenuMusicRestartPending);
    EXPECT_NEAR(gMusicFade, MUSIC_FADE_START + 10 * MUSIC_FADE_RATE, 1e-4);
    gFramesPerSecond = 60.0f;
    RestartPendingMenuMusic();
    EXPECT_FALSE(gMenuMusicRestartPending);
    EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);
    EXPECT_EQ(Menu(), AL_PLAYING);

    // 3.7 s of menu frames: still silent; 6.3 s: full gain, and still streaming.
    MenuFrames(370);
    EXPECT_FLOAT_EQ(SourceGain(gMenuMusic.source), 0.0f);
    MenuFrames(260);
    EXPECT_FLOAT_EQ(SourceGain(gMenuMusic.source), 1.0f);
    EXPECT_EQ(Menu(), AL_PLAYING);

    // Focus lost: silenced and rewound, a restart asked for.
    SilenceMusicOnDeactivate();
    EXPECT_EQ(Menu(), AL_INITIAL);
    EXPECT_FLOAT_EQ(SourceGain(gMenuMusic.source), 0.0f);
    EXPECT_EQ(ov_pcm_tell(gMenuMusic.decoder), 0);
    EXPECT_TRUE(gMenuMusicRestartPending);
    EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);

    // Focus regained: playing again, with a fresh fade.
    MenuFrames(50);
    ResumeMusicOnActivate();
    EXPECT_EQ(Menu(), AL_PLAYING);
    EXPECT_TRUE(gMenuMusicRestartPending);
    EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);
    MenuFrames(1);
    EXPECT_FALSE(gMenuMusicRestartPending);

    // Options: music off rewinds it; nothing restarts it while off, yet the fade still runs.
    gMusicOn = false;
    MusicSwitchedOff();
    EXPECT_EQ(Menu(), AL_INITIAL);
    gMenuMusicRestartPending = true;
    const float fadeBefore = gMusicFade;
    MenuFrames(20);
    EXPECT_EQ(Menu(), AL_INITIAL);
    EXPECT_GT(gMusicFade, fadeBefore);
    SilenceMusicOnDeactivate();  // with music off, focus changes leave the music alone
    ResumeMusicOnActivate();
    EXPECT_EQ(Menu(), AL_INITIAL);

    // Options: music on plays it after a new fade.
    gMusicOn = true;
    MusicSwitchedOn();
    EXPECT_EQ(Menu(), AL_PLAYING);
    EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);
    MenuFrames(1);

    // Race start: menu rewound, race stream opened on one of the four files and started.
    const size_t cacheBefore = gAudioBufferCache.size();
    gGameState = STATE_RACE;
    StartRaceMusic(2);
    EXPECT_EQ(Menu(), AL_INITIAL);
    ASSERT_TRUE(gRaceMusic.IsOpen());
    EXPECT_EQ(Race(), AL_PLAYING);
    EXPECT_EQ(gAudioBufferCache.size(), cacheBefore + 2);
    EXPECT_EQ(std::count_if(gAudioBufferCache.begin(), gAudioBufferCache.end(),
                            [](const auto& entry) { return entry.second.fileName == ".\\base\\music\\3.ogg"; }),
              2);
    EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);

    // Race frames fade the race music; the waypoint sound takes the same gain.
    RaceFrames(500);
    const float raceGain = SourceGain(gRaceMusic.source);
    EXPECT_GT(raceGain, 0.0f);
    EXPECT_FLOAT_EQ(raceGain, MusicFadeGain(gMusicFade));
    float waypointGain = -1.0f;
    alGetSourcef(gWaypointSound.source, AL_GAIN, &waypointGain);
    EXPECT_FLOAT_EQ(waypointGain, raceGain);
    EXPECT_EQ(Race(), AL_PLAYING);
    EXPECT_EQ(Menu(), AL_INITIAL);

    // Esc pauses: race music stopped; Continue plays it with a new fade.
    PauseRaceMusic();
    gGameState = STATE_PAUSE;
    EXPECT_EQ(Race(), AL_STOPPED);
    gGameState = STATE_RACE;
    ContinueRaceMusic();
    EXPECT_EQ(Race(), AL_PLAYING);
    EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);

    // Focus lost and regained in the race: the race stream, not the menu's.
    RaceFrames(100);
    SilenceMusicOnDeactivate();
    EXPECT_EQ(Race(), AL_INITIAL);
    EXPECT_FLOAT_EQ(SourceGain(gRaceMusic.source), 0.0f);
    EXPECT_EQ(ov_pcm_tell(gRaceMusic.decoder), 0);
    ResumeMusicOnActivate();
    EXPECT_EQ(Race(), AL_PLAYING);
    EXPECT_EQ(Menu(), AL_INITIAL);
    EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);

    // Race end back to the menus: race stream released, menu music asked back.
    gMenuMusicRestartPending = false;
    gGameState = STATE_MAIN_MENU;
    EndRaceMusic();
    EXPECT_FALSE(gRaceMusic.IsOpen());
    EXPECT_EQ(gRaceMusic.decoder, nullptr);
    EXPECT_TRUE(gMenuMusicRestartPending);
    gRaceMusic.Rewind();  // harmless once released
    gRaceMusic.Update();
    MenuFrames(1);
    EXPECT_EQ(Menu(), AL_PLAYING);
    EXPECT_FALSE(gMenuMusicRestartPending);
    EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);

    // The next race opens the race stream again.
    gGameState = STATE_RACE;
    StartRaceMusic(0);
    EXPECT_EQ(Race(), AL_PLAYING);
    EXPECT_EQ(gAudioBufferCache.size(), cacheBefore + 4);

    // Pause, then Restart: the state is the race again before the race ends, so the menu music is not
    // asked back, and the new race plays its own stream.
    RaceFrames(20);
    PauseRaceMusic();
    gGameState = STATE_PAUSE;
    gGameState = STATE_RACE;
    gMenuMusicRestartPending = false;
    EndRaceMusic();
    EXPECT_FALSE(gRaceMusic.IsOpen());
    EXPECT_FALSE(gMenuMusicRestartPending);
    StartRaceMusic(3);
    EXPECT_EQ(Race(), AL_PLAYING);
    EXPECT_EQ(Menu(), AL_INITIAL);
    RaceFrames(5);
    EXPECT_FALSE(gMenuMusicRestartPending);
    gGameState = STATE_MAIN_MENU;
    EndRaceMusic();
    EXPECT_TRUE(gMenuMusicRestartPending);
    MenuFrames(50);
    EXPECT_EQ(Menu(), AL_PLAYING);

    // Music switched off while the menu music plays (the options screen rewinds it; here it is left
    // playing to show that a race leaves it alone): a race start opens the race stream but plays
    // nothing and does not touch the menu music; the fade still runs; the race end asks for nothing.
    gMusicOn = false;
    const size_t cacheBeforeSilentRace = gAudioBufferCache.size();
    gGameState = STATE_RACE;
    StartRaceMusic(1);
    EXPECT_TRUE(gRaceMusic.IsOpen());
    EXPECT_EQ(gAudioBufferCache.size(), cacheBeforeSilentRace + 2);
    EXPECT_EQ(Race(), AL_INITIAL);
    EXPECT_EQ(Menu(), AL_PLAYING) << "the menu music was rewound with music off";
    EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);
    RaceFrames(30);
    EXPECT_EQ(Race(), AL_INITIAL);
    EXPECT_NEAR(gMusicFade, MUSIC_FADE_START + 30 * MUSIC_FADE_RATE, 1e-4);
    ContinueRaceMusic();
    EXPECT_EQ(Race(), AL_INITIAL);
    gGameState = STATE_MAIN_MENU;
    gMenuMusicRestartPending = false;
    EndRaceMusic();
    EXPECT_FALSE(gRaceMusic.IsOpen());
    EXPECT_FALSE(gMenuMusicRestartPending);
    gMusicOn = true;

    // Shutdown.
    ReleaseMenuMusic();
    EXPECT_FALSE(gMenuMusic.IsOpen());
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Switching away and back in the pause menu plays the menu music; Continue leaves only the race music,
// also after the menu music had faded in and while its restart is still asked for.
TEST_F(MusicRuleTest, ContinueAfterAFocusChangeLeavesNoMenuMusic) {
    gLoadingPhase = false;
    gFramesPerSecond = 60.0f;
    OpenMenuMusic();
    gGameState = STATE_RACE;
    StartRaceMusic(1);
    RaceFrames(50);
    PauseRaceMusic();
    gGameState = STATE_PAUSE;
    SilenceMusicOnDeactivate();
    ResumeMusicOnActivate();
    EXPECT_EQ(Menu(), AL_PLAYING);
    gFramesPerSecond = 10.0f;  // slow frames: the restart request stays
    MenuFrames(700);
    ASSERT_GT(SourceGain(gMenuMusic.source), 0.0f);
    ASSERT_TRUE(gMenuMusicRestartPending);

    gGameState = STATE_RACE;
    ContinueRaceMusic();
    EXPECT_EQ(Menu(), AL_INITIAL);
    EXPECT_EQ(Race(), AL_PLAYING);
    gFramesPerSecond = 60.0f;
    RaceFrames(20);
    EXPECT_EQ(Menu(), AL_INITIAL) << "nothing asks the menu music back during the race";
    EXPECT_EQ(Race(), AL_PLAYING);
    gGameState = STATE_MAIN_MENU;
    EndRaceMusic();
}

uint64_t gMusicClockNanoseconds = 0;
uint64_t MusicTestClock() { return gMusicClockNanoseconds; }

// The frame driver carries out its rows: nothing sounds or restarts during the loading screens, the
// loading frame starts the menu music and asks for a restart (also with music off, which then plays
// nothing), quick frames restart it, and the menu frames refill it and fade it in.
TEST_F(MusicRuleTest, FrameDriverStartsRestartsAndFadesTheMenuMusic) {
    const ClockSource oldClock = SetClockSource(MusicTestClock);
    struct Row {
        bool musicOn;
    };
    const Row rows[] = {{true}, {false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.musicOn ? "music on" : "music off");
        gMusicOn = row.musicOn;
        gGameState = STATE_MAIN_MENU;
        gMenuMusicRestartPending = false;
        gMusicFade = 0.25f;
        gMusicClockNanoseconds = 5'000'000'000ull;
        ResetFrameDriver();
        StartFrameTimer();
        OpenMenuMusic();
        ASSERT_TRUE(gMenuMusic.IsOpen());
        auto frame = [&]() {
            gMusicClockNanoseconds += 10'020'000ull;  // about 100 frames per second
            device.Render(441);
            RunFrame();
        };
        int frames = 0;
        while (gLoadingPhase && frames < 2000) {
            EXPECT_EQ(Menu(), AL_INITIAL);
            EXPECT_FALSE(gMenuMusicRestartPending);
            EXPECT_FLOAT_EQ(gMusicFade, 0.25f);  // no fade step in a loading frame
            frame();
            ++frames;
        }
        ASSERT_FALSE(gLoadingPhase);
        EXPECT_EQ(Menu(), row.musicOn ? AL_PLAYING : AL_INITIAL);
        EXPECT_FLOAT_EQ(gMusicFade, MUSIC_FADE_START);
        EXPECT_TRUE(gMenuMusicRestartPending);

        frame();  // quick frames: the restart runs at the end of the frame, after the fade step
        EXPECT_EQ(gMenuMusicRestartPending, !row.musicOn);
        double expected = row.musicOn ? MUSIC_FADE_START : MUSIC_FADE_START + MUSIC_FADE_RATE * gFrameStep;
        EXPECT_NEAR(gMusicFade, expected, 1e-5);
        // Each menu frame fades by its own step; silent until the fade passes 0, full at 1.
        double seconds = 0.0, firstSound = -1.0;
        while (expected < 1.05 && seconds < 10.0) {
            frame();
            expected += MUSIC_FADE_RATE * gFrameStep;
            seconds += 0.01002;
            ASSERT_NEAR(gMusicFade, expected, 1e-3);
            const float gain = SourceGain(gMenuMusic.source);
            EXPECT_FLOAT_EQ(gain, MusicFadeGain(gMusicFade));
            if (gain > 0.0f && firstSound < 0.0) firstSound = seconds;
        }
        EXPECT_FLOAT_EQ(SourceGain(gMenuMusic.source), 1.0f);
        EXPECT_NEAR(firstSound, 3.75, 0.1);
        EXPECT_EQ(Menu(), row.musicOn ? AL_PLAYING : AL_INITIAL);
        if (row.musicOn) {
            EXPECT_GT(audio_test::Rms(device.Render(8192)), 0.02);
        }
        ReleaseMenuMusic();
        EXPECT_FALSE(gMenuMusic.IsOpen());
    }
    SetClockSource(oldClock);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Every piece of generated music streams and loops as the game plays it.
TEST_F(MusicTest, GeneratedMusicIsLongStereoAndNotAWholeNumberOfBuffers) {
    const char* files[] = {"menu.ogg", "1.ogg", "2.ogg", "3.ogg", "4.ogg"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        AudioSource music;
        ReleaseAtExit release{music};
        ASSERT_TRUE(music.Open(std::string(VELLRUN_BASE_DIR) + "/music/" + name, true, true));
        ASSERT_NE(music.info, nullptr);
        EXPECT_EQ(music.info->channels, 2);
        EXPECT_EQ(music.info->rate, 44100);
        const ogg_int64_t frames = ov_pcm_total(music.decoder, -1);
        EXPECT_GE(frames, 20 * 44100);
        EXPECT_NE((frames * 4) % MUSIC_STREAM_BUFFER_BYTES, 0);
        music.Release();
    }
}

// The generated music is listenable: no sample reaches full scale and no channel sits off zero.
TEST(MusicData, IsNotClippedAndHasNoOffset) {
    const char* files[] = {"menu.ogg", "1.ogg", "2.ogg", "3.ogg", "4.ogg"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        OggVorbis_File file;
        ASSERT_EQ(ov_fopen((std::string(VELLRUN_BASE_DIR) + "/music/" + name).c_str(), &file), 0);
        double sum[2] = {0.0, 0.0};
        double squares = 0.0;
        float peak = 0.0f;
        long frames = 0;
        float** pcm = nullptr;
        int link = 0;
        long got;
        while ((got = ov_read_float(&file, &pcm, 4096, &link)) > 0) {
            for (int c = 0; c < 2; ++c) {
                for (long i = 0; i < got; ++i) {
                    sum[c] += pcm[c][i];
                    squares += static_cast<double>(pcm[c][i]) * pcm[c][i];
                    peak = std::fmax(peak, std::fabs(pcm[c][i]));
                }
            }
            frames += got;
        }
        ov_clear(&file);
        ASSERT_GT(frames, 0);
        EXPECT_LT(peak, 0.99f);  // headroom: the 16-bit decode never clips
        EXPECT_GT(std::sqrt(squares / (2.0 * frames)), 0.05);  // and it is not faint
        for (int c = 0; c < 2; ++c) EXPECT_LT(std::fabs(sum[c] / frames), 0.001) << "offset on channel " << c;
    }
}

// The generated loops have no click where the end meets the start: the jump across the loop point is
// no larger than the jumps inside the music.
TEST(MusicData, LoopPointIsSeamless) {
    const char* files[] = {"menu.ogg", "1.ogg", "2.ogg", "3.ogg", "4.ogg"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        OggVorbis_File file;
        ASSERT_EQ(ov_fopen((std::string(VELLRUN_BASE_DIR) + "/music/" + name).c_str(), &file), 0);
        std::vector<int16_t> pcm;
        char block[8192];
        int link = 0;
        long got;
        while ((got = ov_read(&file, block, sizeof block, 0, 2, 1, &link)) > 0) {
            const int16_t* samples = reinterpret_cast<const int16_t*>(block);
            pcm.insert(pcm.end(), samples, samples + got / 2);
        }
        ov_clear(&file);
        ASSERT_GT(pcm.size(), 4u);
        const size_t frames = pcm.size() / 2;
        for (int c = 0; c < 2; ++c) {
            // The step between neighbouring samples that only one in a hundred exceeds.
            std::vector<size_t> histogram(65536, 0);
            for (size_t i = 1; i < frames; ++i) ++histogram[std::abs(pcm[2 * i + c] - pcm[2 * (i - 1) + c])];
            size_t seen = 0;
            int typicalLoud = 0;
            while (typicalLoud < 65535 && (seen += histogram[typicalLoud]) < (frames - 1) * 99 / 100) ++typicalLoud;
            const int seam = std::abs(pcm[c] - pcm[2 * (frames - 1) + c]);
            EXPECT_LE(seam, typicalLoud) << "channel " << c;
        }
    }
}

}  // namespace
