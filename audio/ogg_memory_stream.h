// An Ogg Vorbis file read whole into memory and streamed through two OpenAL buffers on one source
// at the listener. Failures throw their message text as a std::string; nothing in the running game
// uses this class (the music goes through AudioSource).
#pragma once

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

constexpr int OGG_MEMORY_BUFFER_BYTES = 131072;  // decoded bytes per buffer fill
constexpr size_t OGG_MEMORY_MAX_FILE_BYTES = 256u * 1024u * 1024u;  // larger files do not open
constexpr int OGG_MEMORY_MAX_CHANNELS = 2;  // OpenAL's 16-bit formats here are mono and stereo

class OggMemoryStream {
public:
    OggMemoryStream();
    // Frees the memory and the decoder a missing Release left; OpenAL names are only given back
    // by Release, as the context may be gone by now.
    ~OggMemoryStream();
    OggMemoryStream(const OggMemoryStream&) = delete;  // the decoder reads from this very object
    OggMemoryStream& operator=(const OggMemoryStream&) = delete;

    // Reads the file into memory, opens the decoder on it and makes the buffers and the source.
    // Throws "Could not open Ogg file.", "Could not read Ogg file from memory" or "OpenAL error was
    // raised.", having freed whatever it had made. An open stream is released first.
    void Open(std::string fileName);
    // The same over bytes already in memory (copied).
    void OpenMemory(const unsigned char* bytes, size_t byteCount);
    // Fills and queues the buffers and starts the source; true when it plays, false when there was
    // nothing to decode.
    bool Play();
    // Refills and queues again each buffer the source has finished; false once the data has ended,
    // and from then on.
    bool Update();
    bool IsPlaying();
    void Stop();
    // Gives back the source, the buffers, the decoder and the memory; nothing when not open.
    void Release();
    // Writes the stream's version, channels, rate, bit rates, vendor and comments.
    void PrintInfo(std::ostream& out = std::cout);

    // Decodes up to OGG_MEMORY_BUFFER_BYTES into the buffer; false when nothing was left.
    bool FillBuffer(ALuint buffer);
    void EmptyQueue();  // unqueues every queued buffer
    void CheckError();  // throws "OpenAL error was raised." when OpenAL holds an error
    static std::string ErrorText(int code);

    // The decoder's callbacks over data, size and position.
    static size_t VorbisRead(void* destination, size_t itemSize, size_t itemCount, void* object);
    static int VorbisSeek(void* object, ogg_int64_t offset, int whence);
    static int VorbisClose(void* object);
    static long VorbisTell(void* object);

    unsigned char* data;  // the whole file; owned
    int32_t size;         // bytes in data
    int32_t position;     // the decoder's read position, 0..size
    ov_callbacks callbacks;
    OggVorbis_File decoder;
    vorbis_info* info;
    vorbis_comment* comment;
    ALuint buffers[2];
    ALuint source;
    ALenum format;

private:
    void FreeDecoderAndData();
    void ReleaseOpenAl();
    bool mDecoderOpen;
    bool mOpenAlOpen;  // the buffers and the source exist
    bool mDataEnded;   // a fill found nothing left to decode
};
