// The in-memory Ogg stream on an OpenAL Soft loopback device: its error texts, playing to the end
// of the data, what Release gives back, and the decoder callbacks over the memory block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/ogg_memory_stream.h"
#include "tests/audio_loopback.h"
#include "tests/test_support.h"
#include "tools/formats/ogg_writer.h"

namespace {

using audio_test::LoopbackDevice;

// The value starts at -1, so a query that OpenAL refuses and leaves unanswered cannot pass for a
// count of 0.
ALint SourceInt(ALuint source, ALenum what) {
    ALint value = -1;
    alGetSourcei(source, what, &value);
    return value;
}

constexpr int RATE = 44100;

// A link of its own serial number can follow another in one file, as a chained stream.
std::vector<unsigned char> Tune(int frames, int channels = 2, int rate = RATE, uint32_t serial = 777u) {
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i) * channels + c] = 0.4f * std::sin(6.283185307f * 441.0f * i / rate);
    return EncodeOggVorbis(samples, channels, rate, 0.0f, serial);
}

std::vector<unsigned char> Chain(std::vector<unsigned char> first, const std::vector<unsigned char>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The text an operation threw, or "" when it threw nothing.
template <typename Operation>
std::string Thrown(Operation operation) {
    try {
        operation();
    } catch (const std::string& text) {
        return text;
    }
    return "";
}

class OggMemoryStreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Ready()); }
    std::string File(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = scratch.File(name);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Mixes until the source stops; the frames mixed, or -1 if it had not stopped after limit frames.
    int PlayOut(OggMemoryStream& stream, int limit, bool* updateEnded) {
        int mixed = 0;
        while (mixed < limit) {
            device.Render(1024);
            mixed += 1024;
            // Update runs after each step, before the source is asked, so that used buffers can be
            // filled again. Its false does not end the loop, because queued sound may still be
            // playing. The flag is only ever set here; the caller must start it at false.
            if (!stream.Update()) *updateEnded = true;
            if (!stream.IsPlaying()) return mixed;
        }
        return -1;
    }

    LoopbackDevice device;
    test_support::ScratchDir scratch{"ogg_memory"};
};

TEST_F(OggMemoryStreamTest, FilesThatCannotBePlayedThrowTheirTextAndKeepNothing) {
    std::vector<unsigned char> cut = Tune(20000);
    // An Ogg page header takes 27 bytes before its segment table, so 30 bytes keep the start of
    // the first page and lose nearly all of its contents.
    cut.resize(30);
    const struct {
        const char* what;
        std::string file;
        const char* text;
    } rows[] = {
        {"missing", scratch.File("missing.ogg"), "Could not open Ogg file."},
        {"a folder", scratch.File(""), "Could not open Ogg file."},
        {"text", File("text.ogg", {'n', 'o', 't', ' ', 'o', 'g', 'g'}), "Could not read Ogg file from memory"},
        {"empty", File("empty.ogg", {}), "Could not read Ogg file from memory"},
        {"cut in its headers", File("cut.ogg", cut), "Could not read Ogg file from memory"},
        {"three channels", File("three.ogg", Tune(20000, 3)), "Could not read Ogg file from memory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OggMemoryStream stream;
        EXPECT_EQ(Thrown([&] { stream.Open(row.file); }), row.text);
        EXPECT_EQ(stream.data, nullptr);
        EXPECT_EQ(stream.size, 0);
        EXPECT_FALSE(stream.Play());
        EXPECT_FALSE(stream.Update());
        EXPECT_EQ(Thrown([&] { stream.Release(); }), "");
    }
    // OpenAL keeps the first error until it is read, so this one check covers all six rows.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Without a current context OpenAL refuses the buffers; the decoder and the memory go with them.
TEST_F(OggMemoryStreamTest, AnOpenAlFailureDuringOpenFreesWhatOpenMade) {
    const std::string path = File("tune.ogg", Tune(20000));
    ALCcontext* context = alcGetCurrentContext();
    alcMakeContextCurrent(nullptr);
    OggMemoryStream stream;
    // Thrown catches the text, so the next line runs and the context is current again before the
    // checks and before the fixture takes the device down.
    const std::string text = Thrown([&] { stream.Open(path); });
    alcMakeContextCurrent(context);
    EXPECT_EQ(text, "OpenAL error was raised.");
    EXPECT_EQ(stream.data, nullptr);
    EXPECT_EQ(stream.info, nullptr);
    EXPECT_FALSE(stream.Play());
}

TEST_F(OggMemoryStreamTest, PlaysEveryBufferOnceAndUpdateSaysWhenTheDataHasEnded) {
    // A stereo 16-bit frame takes 4 bytes. Two buffers for 65536 frames means 131072 bytes, or
    // 32768 frames, in each. So 100000 frames need 400000 / 131072 = 3.05, which is four fills,
    // the last of them short, and 20000 frames fill 80000 bytes of one.
    const struct {
        const char* what;
        int frames;
    } rows[] = {
        {"several buffers", 100000},     // 400000 bytes: four fills
        {"shorter than a buffer", 20000},  // one fill, which plays on its own
        {"exactly two buffers", 65536},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OggMemoryStream stream;
        ASSERT_EQ(Thrown([&] { stream.Open(File("tune.ogg", Tune(row.frames))); }), "");
        EXPECT_EQ(stream.format, AL_FORMAT_STEREO16);
        ASSERT_TRUE(stream.Play());
        EXPECT_TRUE(stream.IsPlaying());
        EXPECT_TRUE(stream.Play());  // already playing
        bool ended = false;
        // Twice the length is room enough for a stream that ends. One that looped would run into
        // the limit and return -1, which fails the lower bound below.
        const int mixed = PlayOut(stream, row.frames * 2, &ended);
        EXPECT_TRUE(ended);
        // It stops once what was decoded has played, within one mixing step: no loop, no early end.
        EXPECT_GE(mixed, row.frames);
        // PlayOut sees the stop only at the end of a step: 20000 frames end within the 20th, so
        // mixed is 20480, and 100000 within the 98th, so 100352.
        EXPECT_LE(mixed, row.frames + 1024);
        EXPECT_FALSE(stream.Update());  // and stays so: the data does not start again
        EXPECT_EQ(stream.position, stream.size);
        EXPECT_EQ(Thrown([&] { stream.Release(); }), "");
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Every link of a chained file is played in the first link's format, so links that differ in it
// are refused at the open; links alike play one after the other. (The first link fills several
// pages: libvorbisfile 1.3.7 starts a chain whose first link fits one page at its second link.)
TEST_F(OggMemoryStreamTest, AChainOfLinksOpensOnlyWhenTheLinksAgree) {
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        bool opens;
    } rows[] = {
        {"two stereo links", Chain(Tune(100000), Tune(30000, 2, RATE, 778u)), true},
        {"a mono link after a stereo one", Chain(Tune(100000), Tune(30000, 1, RATE, 778u)), false},
        {"a link at another rate", Chain(Tune(100000), Tune(30000, 2, 22050, 778u)), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OggMemoryStream stream;
        const std::string text = Thrown([&] { stream.Open(File("chain.ogg", row.bytes)); });
        if (!row.opens) {
            EXPECT_EQ(text, "Could not read Ogg file from memory");
            EXPECT_EQ(stream.data, nullptr);
            EXPECT_FALSE(stream.Play());
            continue;
        }
        ASSERT_EQ(text, "");
        ASSERT_TRUE(stream.Play());
        bool ended = false;
        const int mixed = PlayOut(stream, 300000, &ended);
        EXPECT_GE(mixed, 130000);  // both links
        EXPECT_LE(mixed, 130000 + 1024);
        stream.Release();
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// An error some other OpenAL call left behind is not the stream's: each step clears it first.
TEST_F(OggMemoryStreamTest, AnErrorLeftByAnotherOpenAlCallIsNotTheStreams) {
    auto leaveAnError = [] {
        ALint state = 0;
        alGetSourcei(0, AL_SOURCE_STATE, &state);  // source 0 is no source
    };
    OggMemoryStream stream;
    leaveAnError();
    EXPECT_EQ(Thrown([&] { stream.Open(File("tune.ogg", Tune(100000))); }), "") << "open";
    leaveAnError();
    EXPECT_EQ(Thrown([&] { EXPECT_TRUE(stream.Play()); }), "") << "play";
    device.Render(40000);  // the first buffer has played
    ASSERT_GT(SourceInt(stream.source, AL_BUFFERS_PROCESSED), 0);
    leaveAnError();
    EXPECT_EQ(Thrown([&] { EXPECT_TRUE(stream.Update()); }), "") << "update";
    stream.Stop();
    leaveAnError();
    EXPECT_EQ(Thrown([&] { EXPECT_TRUE(stream.Play()); }), "") << "play after a stop";
    leaveAnError();
    EXPECT_EQ(Thrown([&] { stream.Release(); }), "") << "release";
    OggMemoryStream unplayed;  // nothing queued to unqueue before its names go
    unplayed.Open(File("tune.ogg", Tune(20000)));
    leaveAnError();
    EXPECT_EQ(Thrown([&] { unplayed.Release(); }), "") << "release of a stream never played";
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// A fill decodes 131072 bytes, or what is left when less is.
TEST_F(OggMemoryStreamTest, EachBufferHoldsOneFillOf131072Bytes) {
    const struct {
        int frames, channels;
        ALint first, second;  // bytes in the two buffers after Play
    } rows[] = {
        {100000, 2, 131072, 131072},
        {20000, 2, 80000, 0},  // the whole tune in the first
        {50000, 1, 100000, 0},
        {49152, 2, 131072, 65536},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.frames << " frames of " << row.channels);
        OggMemoryStream stream;
        stream.Open(File("tune.ogg", Tune(row.frames, row.channels)));
        ASSERT_TRUE(stream.Play());
        ALint first = -1, second = -1;
        alGetBufferi(stream.buffers[0], AL_SIZE, &first);
        alGetBufferi(stream.buffers[1], AL_SIZE, &second);
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(second, row.second);
        EXPECT_EQ(SourceInt(stream.source, AL_BUFFERS_QUEUED), row.second > 0 ? 2 : 1);
        stream.Release();
    }
}

TEST_F(OggMemoryStreamTest, PlayAfterStopGoesOnWithoutAnError) {
    OggMemoryStream stream;
    stream.Open(File("tune.ogg", Tune(100000)));
    ASSERT_TRUE(stream.Play());
    // 2048 frames are far less than the first buffer holds, so Stop comes while sound is still
    // queued and more is left to decode.
    device.Render(2048);
    stream.Stop();
    EXPECT_FALSE(stream.IsPlaying());
    std::string text = Thrown([&] { EXPECT_TRUE(stream.Play()); });
    EXPECT_EQ(text, "");
    EXPECT_TRUE(stream.IsPlaying());
    stream.Release();
}

TEST_F(OggMemoryStreamTest, ReleaseLeavesNoSourceOrBufferAndAReopenReleasesFirst) {
    const std::string path = File("tune.ogg", Tune(50000, 1));
    OggMemoryStream stream;
    stream.Open(path);
    EXPECT_EQ(stream.format, AL_FORMAT_MONO16);
    ASSERT_TRUE(stream.Play());
    const ALuint source = stream.source;
    const ALuint first = stream.buffers[0], second = stream.buffers[1];
    ASSERT_TRUE(alIsSource(source));

    stream.Open(path);  // over an open stream
    // OpenAL may hand a freed name out again; a name still alive must be one of the new stream's.
    EXPECT_EQ(alIsSource(source) == AL_TRUE, source == stream.source);
    for (ALuint old : {first, second})
        EXPECT_EQ(alIsBuffer(old) == AL_TRUE, old == stream.buffers[0] || old == stream.buffers[1]);
    EXPECT_EQ(SourceInt(stream.source, AL_BUFFERS_QUEUED), 0);
    EXPECT_FALSE(stream.IsPlaying());

    const ALuint again = stream.source;
    // Both variables start at values the checks reject, so a failed query cannot pass. A rolloff
    // of 0 keeps distance from weakening the sound, and a relative source is placed relative to
    // the listener.
    float rolloff = -1;
    ALint relative = 0;
    alGetSourcef(again, AL_ROLLOFF_FACTOR, &rolloff);
    alGetSourcei(again, AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(rolloff, 0.0f);
    EXPECT_EQ(relative, AL_TRUE);
    stream.Release();
    EXPECT_FALSE(alIsSource(again));
    EXPECT_FALSE(alIsBuffer(stream.buffers[0]));
    EXPECT_FALSE(alIsBuffer(stream.buffers[1]));
    EXPECT_EQ(stream.data, nullptr);
    stream.Release();  // twice is nothing
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// A page lost from the middle of the stream leaves a hole, which the decoder reports.
TEST_F(OggMemoryStreamTest, DamagedDataThrowsTheDecodersErrorText) {
    std::vector<unsigned char> bytes = Tune(200000);
    const std::string capture = "OggS";
    // The search starts at the middle, so the headers at the front stay whole and Open succeeds.
    // Erasing the one byte 'O' spoils the page's capture pattern, the decoder skips on to the next
    // page, and the gap in the page numbers is the hole.
    const auto page = std::search(bytes.begin() + static_cast<long>(bytes.size() / 2), bytes.end(), capture.begin(),
                                  capture.end());
    ASSERT_NE(page, bytes.end());
    bytes.erase(page);
    OggMemoryStream stream;
    stream.Open(File("damaged.ogg", bytes));
    const std::string text = Thrown([&] {
        stream.Play();
        bool ended = false;
        PlayOut(stream, 400000, &ended);
    });
    EXPECT_EQ(text, "Unknown Ogg error.");  // a hole in the data
    stream.Release();
}

TEST(OggMemoryStreamText, EachDecoderCodeHasItsText) {
    const struct {
        int code;
        const char* text;
    } rows[] = {
        {OV_EREAD, "Read from media."},
        {OV_EFAULT, "Internal logic fault (bug or heap/stack corruption."},
        {OV_ENOTVORBIS, "Not Vorbis data."},
        {OV_EBADHEADER, "Invalid Vorbis header."},
        {OV_EVERSION, "Vorbis version mismatch."},
        {OV_HOLE, "Unknown Ogg error."},
        {-130, "Unknown Ogg error."},
        {0, "Unknown Ogg error."},
    };
    for (const auto& row : rows) EXPECT_EQ(OggMemoryStream::ErrorText(row.code), row.text) << row.code;
}

TEST(OggMemoryStreamCallbacks, ReadSeekAndTellStayInsideTheBlock) {
    OggMemoryStream stream;
    unsigned char block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    stream.data = block;
    stream.size = 10;
    unsigned char out[16] = {};
    // The result counts bytes, not items as fread does: 2 items of 4 bytes give 8, and 2 of the 10
    // bytes remain.
    EXPECT_EQ(OggMemoryStream::VorbisRead(out, 4, 2, &stream), 8u);
    EXPECT_EQ(out[7], 7);
    EXPECT_EQ(OggMemoryStream::VorbisRead(out, 1, 16, &stream), 2u);  // only what is left
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(OggMemoryStream::VorbisRead(out, 1, 16, &stream), 0u);
    EXPECT_EQ(OggMemoryStream::VorbisRead(out, SIZE_MAX, 2, &stream), 0u);

    // Targets are cut to 0..10: SEEK_SET 30 gives 10, and SEEK_CUR -9 from 5 gives 0. In the
    // INT64_MAX row a plain signed sum with 5 would overflow. Both SEEK_END rows land on 10, with
    // offset -4 as with 0.
    const struct {
        int32_t from;
        ogg_int64_t offset;
        int whence;
        int32_t to;
    } seeks[] = {
        {5, 3, SEEK_SET, 3},   {5, 30, SEEK_SET, 10}, {5, -3, SEEK_SET, 0},
        {5, 3, SEEK_CUR, 8},   {5, -3, SEEK_CUR, 2},  {5, 9, SEEK_CUR, 10}, {5, -9, SEEK_CUR, 0},
        {5, INT64_MAX, SEEK_CUR, 10}, {5, INT64_MIN, SEEK_CUR, 0},
        {5, -4, SEEK_END, 10}, {2, 0, SEEK_END, 10},
    };
    for (const auto& seek : seeks) {
        stream.position = seek.from;
        EXPECT_EQ(OggMemoryStream::VorbisSeek(&stream, seek.offset, seek.whence), 0);
        EXPECT_EQ(stream.position, seek.to) << seek.from << " " << seek.offset << " " << seek.whence;
        EXPECT_EQ(OggMemoryStream::VorbisTell(&stream), seek.to);
    }
    stream.position = 4;
    // An unknown whence prints a message, still returns 0 and leaves the position at 4. The
    // capture must begin before the call, or the text goes to the real output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(OggMemoryStream::VorbisSeek(&stream, 1, 7), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** ERROR *** Unknown seek command in VorbisSeek\n");
    EXPECT_EQ(stream.position, 4);
    EXPECT_EQ(OggMemoryStream::VorbisClose(&stream), 1);
    stream.data = nullptr;  // the block is the test's
    stream.size = 0;
}

TEST_F(OggMemoryStreamTest, PrintInfoDescribesTheStream) {
    OggMemoryStream stream;
    stream.Open(File("tune.ogg", Tune(20000)));
    std::ostringstream out;
    stream.PrintInfo(out);
    const std::string text = out.str();
    // rfind with start 0 can match only at the front, so this tests a prefix. The bitrate value
    // after it is left open.
    EXPECT_EQ(text.rfind("version         0\nchannels        2\nrate (hz)       44100\nbitrate upper   ", 0), 0u);
    EXPECT_NE(text.find("\nbitrate window  0\n\nvendor "), std::string::npos);
    EXPECT_NE(text.find("\n   ENCODER=vellrun_datagen\n\n"), std::string::npos);
    stream.Release();
}

}  // namespace
