// Music sources: Ogg Vorbis files streamed through two queued OpenAL buffers, the buffer cache and the fade.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

struct OggVorbis_File;
struct vorbis_comment;
struct vorbis_info;

constexpr int MUSIC_STREAM_BUFFER_BYTES = 262144;  // about 1.49 s of 44.1 kHz 16-bit stereo
constexpr int MUSIC_STREAM_BUFFER_COUNT = 2;
constexpr int MUSIC_WHOLE_FILE_FRAME_BYTES = 4;    // room per PCM frame when a file is decoded whole
constexpr float MUSIC_FADE_START = -1.5f;          // every start stays silent until the fade passes 0
constexpr float MUSIC_FADE_RATE = 0.004f;          // per unit of gFrameStep: 0.4 per second
constexpr int MUSIC_MAX_FAILED_READS = 64;         // damaged reads in a row that end a fill
constexpr int MUSIC_MAX_CHANNELS = 2;

// One buffer a music source created, with what it was filled from.
struct AudioBufferRecord {
    ALuint buffer;
    std::string fileName;
    ALsizei frequency;  // Hz
    ALenum format;
};

// Every buffer a music source created, by buffer name. Nothing is removed while the game runs.
extern std::map<ALuint, AudioBufferRecord> gAudioBufferCache;

// One OpenAL source fed from one file: an Ogg stream through two queued buffers (all the game's music),
// a whole decoded Ogg file, or a whole WAV file.
class AudioSource {
public:
    AudioSource();
    virtual ~AudioSource();  // closes the file only; the source and the decoder are given back by Release
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Opens the file at gain 0. False when the file is missing, not WAV or Ogg, or cannot be decoded.
    bool Open(const std::string& fileName, bool loopFlag, bool stream);
    // Play, Stop, Rewind and SetGain do nothing while no source is open.
    void Play();
    void Stop();
    void Rewind();  // stops, seeks the decoder to the first sample and rewinds the source
    void Update();  // refills the buffers the source has finished; never starts the source
    void Release(); // gives back the source and the decoder; the buffers stay in gAudioBufferCache
    void SetGain(float gain);
    bool IsOpen() const { return sourceOpen; }
    bool IsStreaming() const { return streaming; }
    void SetPositionVelocity(float x, float y, float z, float vx, float vy, float vz);

    bool LoadWav(const std::string& fileName);
    bool LoadOgg(const std::string& fileName, bool stream);
    // Decodes up to bytes into the buffer. True when the block was filled, false when the data ended.
    bool FillBuffer(ALuint buffer, int bytes);

    float velocity[3];        // given to the source at open; nothing changes it
    float position[3];
    ALuint sourceId;          // copy of source, written by a successful load
    bool loop;
    ALuint source;
    OggVorbis_File* decoder;  // null before the first Ogg open and after Release
    vorbis_comment* comment;  // kept, not used
    vorbis_info* info;        // channels and rate of the stream
    FILE* file;               // the file the decoder reads through the callbacks
    bool streaming;           // Update refills a buffer queue
    bool sourceOpen;          // a source exists that this object created and has not released
    uint64_t decodedBytes;    // PCM bytes decoded since Open
    int lastFillBytes;        // PCM bytes the last FillBuffer decoded

private:
    // Fills a stream buffer; when the stream ends, seeks back to the first sample, and fills again
    // when nothing at all was decoded, so a queued buffer always holds music. True when it wrapped.
    bool FillStreamBuffer(ALuint buffer);
    void CloseDecoder();
};

extern AudioSource gMenuMusic;  // opened at start-up, refilled in every menu frame
extern AudioSource gRaceMusic;  // opened at every race start, released at every race end

extern float gMusicFade;               // fade of the current stream; the gain is this clamped to 0..1
extern bool gMenuMusicRestartPending;  // the frame plays the menu music again once the frame rate allows

// Upper-case text after the last "." of the name; empty when there is none.
std::string GetFileExtension(const std::string& fileName);
// True when OpenAL holds no error; otherwise shows "OpenAL error: ..." and returns false.
bool CheckAlError();
// Forgets an error left by an earlier call nobody checked, so the next check reports only its own call.
void ClearAlError();

// The fade: one frame's step, and the gain of a fade value.
float MusicFadeStep(float fade, float frameStep);
float MusicFadeGain(float fade);
// Advances gMusicFade by gFrameStep and sets the gain on the stream; returns the gain.
float ApplyMusicFade(AudioSource& music);

// Device routines that the game does not call; WinMain opens its own device.
extern ALCdevice* gAudioDevice;    // the device of InitAudioDevice
extern ALCcontext* gAudioContext;  // its context
bool InitAudioDevice();
bool CheckAlcError();
void ShutdownAudioDevice();
std::string DescribeAudioDevice();
