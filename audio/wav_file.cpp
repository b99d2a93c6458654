// WAV reading through freealut's file loader.
#include "audio/wav_file.h"

#include <AL/alut.h>

#include <string>

#include "platform/files.h"

// freealut marks its WAV loader deprecated; it is still the reader the game uses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Bytes per sample frame of the formats freealut reports.
ALsizei WavFrameBytes(ALenum format) {
    switch (format) {
        case AL_FORMAT_MONO8: return 1;
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO8: return 2;
        case AL_FORMAT_STEREO16: return 4;
        default: return 1;
    }
}

}  // namespace

void ReadWavFile(const char* fileName, ALenum* format, ALvoid** data, ALsizei* size, ALsizei* frequency) {
    // freealut leaves format, size and rate untouched when it cannot read the file; a zero rate would
    // make alBufferData fail and leave an error that a later music check reports.
    *format = AL_FORMAT_MONO16;
    *frequency = 22050;
    *size = 0;
    *data = nullptr;
    std::string path = NativePath(fileName != nullptr ? fileName : "");
    ALboolean fileLoops = AL_FALSE;  // the file's own flag; callers decide the looping
    alutLoadWAVFile(reinterpret_cast<ALbyte*>(&path[0]), format, data, size, frequency, &fileLoops);
    // OpenAL refuses data that is not a whole number of sample frames and would leave an error behind;
    // a file with a stray last byte plays without it.
    if (*data != nullptr && *size > 0) *size -= *size % WavFrameBytes(*format);
    if (*data == nullptr || *size <= 0 || *frequency <= 0) {
        if (*data != nullptr) alutUnloadWAV(*format, *data, *size, *frequency);
        *format = AL_FORMAT_MONO16;
        *frequency = 22050;
        *size = 0;
        *data = nullptr;
    }
}

void FreeWavData(ALenum format, ALvoid* data, ALsizei size, ALsizei frequency) {
    if (data != nullptr) alutUnloadWAV(format, data, size, frequency);
}

#pragma GCC diagnostic pop
