// Music sources streamed from Ogg Vorbis files, the buffer cache, the fade and the unused device routines.
#include "audio/music.h"

#include <vorbis/vorbisfile.h>

#include <cctype>
#include <climits>
#include <memory>
#include <new>

#include "app/frame.h"
#include "audio/wav_file.h"
#include "platform/files.h"
#include "platform/win32.h"

// Plays WAV and Ogg Vorbis files through OpenAL sources. Open creates a silent source and loads by
// file extension; an Ogg file is decoded either whole into one buffer or piece by piece into a
// short queue, which Update has to keep refilling while it plays. gAudioBufferCache holds the
// format and rate that FillBuffer needs for a buffer, and lets a file loaded whole be attached
// again without another upload. ApplyMusicFade raises the gain through one fade value shared by
// the music it is called for.
std::map<ALuint, AudioBufferRecord> gAudioBufferCache;
AudioSource gMenuMusic;
AudioSource gRaceMusic;
float gMusicFade = MUSIC_FADE_START;
bool gMenuMusicRestartPending = false;
ALCdevice* gAudioDevice = nullptr;
ALCcontext* gAudioContext = nullptr;

namespace {

// The decoder reads the member file through these.
size_t OggReadCallback(void* data, size_t size, size_t count, void* stream) {
    if (size == 0 || count == 0 || stream == nullptr) return 0;
    // Guards the product below against overflow.
    if (count > SIZE_MAX / size) return 0;
    // Items of one byte make the result a byte count, so a short read at the end of the file still
    // reports what it got.
    return std::fread(data, 1, size * count, static_cast<FILE*>(stream));
}

int OggSeekCallback(void* stream, ogg_int64_t offset, int whence) {
    FILE* in = static_cast<FILE*>(stream);
    if (in == nullptr) return -1;
    // An old error flag would otherwise make the ferror test below reject a seek that worked.
    std::clearerr(in);
    int origin;
    switch (whence) {
        case 0: origin = SEEK_SET; break;
        case 1: origin = SEEK_CUR; break;
        case 2: origin = SEEK_END; break;
        default: return -1;
    }
    // Positions are 32-bit signed; a larger offset cannot be a music file of ours.
    if (offset < INT32_MIN || offset > INT32_MAX) return -1;
    if (std::fseek(in, static_cast<long>(offset), origin) != 0 || std::ferror(in)) return -1;
    return 0;
}

int OggCloseCallback(void*) { return 0; }  // the file is closed by Release

long OggTellCallback(void* stream) {
    if (stream == nullptr) return -1;
    return std::ftell(static_cast<FILE*>(stream));
}

// Supplying seek and tell makes the stream seekable for the decoder, which ov_pcm_total and the
// rewinding with ov_pcm_seek depend on.
const ov_callbacks OGG_CALLBACKS = {OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback};

// Last record of the cache for the file, walking in key order; null when there is none.
const AudioBufferRecord* FindBufferRecord(const std::string& fileName) {
    const AudioBufferRecord* found = nullptr;
    for (const auto& entry : gAudioBufferCache) {
        if (entry.second.fileName == fileName) found = &entry.second;
    }
    return found;
}

// Samples are 16-bit: one channel takes 2 bytes per sample frame, two channels take 4.
int FrameBytes(ALenum format) { return format == AL_FORMAT_MONO16 ? 2 : 4; }

// Every buffer takes the format of the first link; a chained file whose later links have other
// channels or another rate would be decoded into it as noise.
bool LinksMatch(OggVorbis_File* decoder, const vorbis_info* first) {
    const long links = ov_streams(decoder);
    for (long i = 1; i < links; ++i) {
        const vorbis_info* link = ov_info(decoder, static_cast<int>(i));
        if (link == nullptr || link->channels != first->channels || link->rate != first->rate) return false;
    }
    return true;
}

}  // namespace

// The null pointers and cleared flags let the other methods be called before Open; they return
// without touching OpenAL.
AudioSource::AudioSource()
    : velocity{0.0f, 0.0f, 0.0f},
      position{0.0f, 0.0f, 0.0f},
      sourceId(0),
      loop(false),
      source(0),
      decoder(nullptr),
      comment(nullptr),
      info(nullptr),
      file(nullptr),
      streaming(false),
      sourceOpen(false),
      decodedBytes(0),
      lastFillBytes(0) {}

// Closes just the file. The source and the decoder are given back by Release, which has to run
// while the OpenAL context exists; the global sources are destroyed after WinMain has closed it.
AudioSource::~AudioSource() {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
}

bool AudioSource::Open(const std::string& fileName, bool loopFlag, bool stream) {
    // Tried before anything is released, so a missing file leaves the music that is already open
    // untouched.
    FILE* probe = OpenGameFile(fileName.c_str(), "rb");
    if (probe == nullptr) return false;
    std::fclose(probe);
    // Opening over an open stream would lose its source and its decoder.
    if (sourceOpen || decoder != nullptr) Release();

    loop = loopFlag;
    decodedBytes = 0;
    lastFillBytes = 0;
    ClearAlError();
    alGenSources(1, &source);
    if (!CheckAlError()) return false;
    // Set before loading, so that Release deletes the source even if the load below fails.
    sourceOpen = true;
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, 0.0f);  // every music source starts silent; the fade brings it in
    alSourcefv(source, AL_POSITION, position);
    alSourcefv(source, AL_VELOCITY, velocity);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);

    const std::string extension = GetFileExtension(fileName);
    if (extension == "WAV") return LoadWav(fileName);
    if (extension == "OGG") {
        // Applies to Ogg files alone; a WAV file is loaded whole whatever the caller asked for.
        streaming = stream;
        return LoadOgg(fileName, stream);
    }
    return false;
}

// Also the way out of a failed LoadOgg. The decoder is cleared before its file is closed, and
// since its close callback does nothing, the file is closed here. The comment and info pointers
// refer to the decoder's own data and must not outlive it. The OpenAL source stays.
void AudioSource::CloseDecoder() {
    if (decoder != nullptr) {
        ov_clear(decoder);
        delete decoder;
        decoder = nullptr;
    }
    comment = nullptr;
    info = nullptr;
    streaming = false;
    if (file != nullptr) std::fclose(file);
    file = nullptr;
}

bool AudioSource::LoadOgg(const std::string& fileName, bool stream) {
    CloseDecoder();
    decoder = new (std::nothrow) OggVorbis_File();
    if (decoder == nullptr) return false;
    // Stays open as long as the decoder does, because each later ov_read pulls its data from it.
    file = OpenGameFile(fileName.c_str(), "rb");
    if (file == nullptr) {
        CloseDecoder();
        return false;
    }
    if (ov_open_callbacks(file, decoder, nullptr, -1, OGG_CALLBACKS) < 0) {
        // The failed open has cleared the handle already; ov_clear on it again does nothing.
        CloseDecoder();
        return false;
    }
    streaming = stream;

    comment = ov_comment(decoder, -1);
    info = ov_info(decoder, -1);
    const ogg_int64_t frames = ov_pcm_total(decoder, -1);
    // An empty stream has nothing to loop; more than two channels has no 16-bit OpenAL format here.
    if (info == nullptr || info->channels < 1 || info->channels > MUSIC_MAX_CHANNELS || info->rate <= 0 ||
        info->rate > INT_MAX || frames <= 0 || !LinksMatch(decoder, info)) {
        CloseDecoder();
        return false;
    }

    int bytes;
    int bufferCount;
    const AudioBufferRecord* cached = nullptr;
    if (stream) {
        bytes = MUSIC_STREAM_BUFFER_BYTES;
        bufferCount = MUSIC_STREAM_BUFFER_COUNT;
        alSourcei(source, AL_LOOPING, AL_FALSE);  // Update loops the queue, not OpenAL
    } else {
        // Keeps the byte count computed below within an int.
        if (frames > INT_MAX / MUSIC_WHOLE_FILE_FRAME_BYTES) {
            CloseDecoder();
            return false;
        }
        cached = FindBufferRecord(fileName);
        // An upper bound from a fixed frame size, whatever the channel count. FillBuffer stops at
        // the end of the stream and uploads just the bytes it decoded.
        bytes = static_cast<int>(frames) * MUSIC_WHOLE_FILE_FRAME_BYTES;
        bufferCount = 1;
    }

    AudioBufferRecord record;
    record.buffer = 0;
    record.frequency = static_cast<ALsizei>(info->rate);
    record.fileName = fileName;
    record.format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

    if (!stream && cached != nullptr) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(cached->buffer));
    } else {
        for (int i = 0; i < bufferCount; ++i) {
            ClearAlError();
            alGenBuffers(1, &record.buffer);
            if (!CheckAlError()) {
                CloseDecoder();
                return false;
            }
            // Has to come before the fill: FillBuffer takes format and rate from this record and
            // refuses a buffer that has none.
            gAudioBufferCache[record.buffer] = record;
            if (stream) {
                FillStreamBuffer(record.buffer);
                // A buffer that never received data cannot follow a filled one in the queue.
                if (lastFillBytes == 0) {
                    CloseDecoder();
                    return false;
                }
                alSourceQueueBuffers(source, 1, &record.buffer);
            } else {
                FillBuffer(record.buffer, bytes);
                alSourcei(source, AL_BUFFER, static_cast<ALint>(record.buffer));
            }
        }
    }
    sourceId = source;
    return true;
}

// Decodes up to the given number of bytes and uploads them in one call. False means the stream
// ended or nothing could be done; lastFillBytes tells how much was stored. A stream that ends
// exactly with the full buffer still gives true, and the next fill then gets 0 bytes, the case
// FillStreamBuffer handles.
bool AudioSource::FillBuffer(ALuint buffer, int bytes) {
    lastFillBytes = 0;
    if (bytes < 1 || decoder == nullptr) return false;
    const auto record = gAudioBufferCache.find(buffer);
    if (record == gAudioBufferCache.end()) return false;
    std::unique_ptr<char[]> block(new (std::nothrow) char[static_cast<size_t>(bytes)]);
    if (!block) return false;

    int decoded = 0;
    int failedReads = 0;
    bool ended = false;
    while (decoded < bytes) {
        int link = 0;
        // Asks for little-endian, 2-byte, signed samples, as the 16-bit OpenAL formats expect on
        // Windows. One call often returns less than requested, hence the loop.
        const long got = ov_read(decoder, block.get() + decoded, bytes - decoded, 0, 2, 1, &link);
        if (got == 0) {
            ended = true;
            break;
        }
        if (got < 0) {
            // A hole or damaged data: skip it, but a stream that only fails must still end the fill.
            if (++failedReads >= MUSIC_MAX_FAILED_READS) {
                ended = true;
                break;
            }
            continue;
        }
        // Failures count only in an unbroken run, so a long file with scattered damage plays on.
        failedReads = 0;
        if (got > bytes - decoded) break;  // never trust a count beyond the room asked for
        decoded += static_cast<int>(got);
    }

    const ALenum format = record->second.format;
    // In stereo, 4098 decoded bytes are cut to 4096.
    decoded -= decoded % FrameBytes(format);  // OpenAL takes whole sample frames only
    // After an empty fill the buffer keeps its earlier contents, so callers look at lastFillBytes.
    if (decoded > 0) {
        ClearAlError();
        alBufferData(buffer, format, block.get(), decoded, record->second.frequency);
        CheckAlError();
    }
    lastFillBytes = decoded;
    decodedBytes += static_cast<uint64_t>(decoded);
    return !ended;
}

// Returns true when the stream reached its end and the decoder went back to the start. With a
// stream of two and a half buffers, the third fill stores the half, returns true, and the fourth
// begins at the first sample again. The short buffer is not topped up, since OpenAL plays buffers
// of different lengths one after another.
bool AudioSource::FillStreamBuffer(ALuint buffer) {
    if (FillBuffer(buffer, MUSIC_STREAM_BUFFER_BYTES)) return false;
    ov_pcm_seek(decoder, 0);
    if (lastFillBytes == 0) {
        // The stream's length is a whole number of buffers: this one starts the next pass.
        if (!FillBuffer(buffer, MUSIC_STREAM_BUFFER_BYTES)) ov_pcm_seek(decoder, 0);
    }
    return true;
}

// Takes back each buffer that has finished playing, refills it and queues it again. It must run
// before the whole queue has been played: a source that runs dry stops, and queuing more data does
// not start it again.
void AudioSource::Update() {
    if (!streaming || decoder == nullptr || !sourceOpen) return;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        ClearAlError();
        alSourceUnqueueBuffers(source, 1, &buffer);
        // A failed unqueue gives no valid buffer name, so nothing may be refilled or queued with
        // it.
        if (!CheckAlError()) return;
        const bool wrapped = FillStreamBuffer(buffer);
        ClearAlError();
        alSourceQueueBuffers(source, 1, &buffer);
        if (!CheckAlError()) return;
        if (wrapped && !loop) {
            // The rewound source holds no processed buffer; unqueuing another would be an error.
            Rewind();
            return;
        }
    }
}

void AudioSource::Play() {
    if (!sourceOpen) return;
    alSourcePlay(source);
}

void AudioSource::Stop() {
    if (!sourceOpen) return;
    alSourceStop(source);
}

void AudioSource::Rewind() {
    if (!sourceOpen) return;
    alSourceStop(source);
    if (decoder != nullptr) ov_pcm_seek(decoder, 0);
    alSourceRewind(source);
}

void AudioSource::SetGain(float gain) {
    if (!sourceOpen) return;
    alSourcef(source, AL_GAIN, gain);
}

void AudioSource::SetPositionVelocity(float x, float y, float z, float vx, float vy, float vz) {
    if (!sourceOpen) return;
    const float where[3] = {x, y, z};
    const float speed[3] = {vx, vy, vz};
    alSourcefv(source, AL_POSITION, where);
    alSourcefv(source, AL_VELOCITY, speed);
}

// Deletes the source but not its buffers, which stay in gAudioBufferCache; ShutdownAudioDevice
// deletes those. A second call finds nothing left to release, and Open calls this itself before it
// reuses the object.
void AudioSource::Release() {
    if (sourceOpen) {
        alSourceStop(source);
        if (alIsSource(source)) alDeleteSources(1, &source);
    }
    sourceOpen = false;
    CloseDecoder();
}

bool AudioSource::LoadWav(const std::string& fileName) {
    AudioBufferRecord record;
    const AudioBufferRecord* cached = FindBufferRecord(fileName);
    if (cached != nullptr) {
        record = *cached;
    } else {
        ClearAlError();
        alGenBuffers(1, &record.buffer);
        if (!CheckAlError()) return false;
        ALvoid* data = nullptr;
        ALsizei size = 0;
        ReadWavFile(fileName.c_str(), &record.format, &data, &size, &record.frequency);
        record.fileName = fileName;
        alBufferData(record.buffer, record.format, data, size, record.frequency);
        // alBufferData has copied the samples by now, so the file's data can go at once, whether
        // or not the upload succeeded.
        FreeWavData(record.format, data, size, record.frequency);
        if (!CheckAlError()) return false;
        gAudioBufferCache[record.buffer] = record;
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(record.buffer));
    // Under the inverse distance model chosen in WinMain, a mono sound of gain 1 is heard at 10 /
    // distance: 0.5 at 20 units. Closer than 12.5 units the limit of 0.8 takes over.
    alSourcef(source, AL_MAX_GAIN, 0.8f);
    alSourcef(source, AL_MAX_DISTANCE, 8.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, 10.0f);
    sourceId = source;
    return true;
}

// Returns the part after the last dot in capitals, so "theme.ogg" gives "OGG" and Open matches it
// in either case. A name without a dot, or ending in one, gives an empty string, and Open then
// fails.
std::string GetFileExtension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return std::string();
    std::string extension = fileName.substr(dot + 1);
    // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
    // can hold.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

// Reading the error also resets it. Called ahead of an operation, this makes the following
// CheckAlError judge that operation and not an older one.
void ClearAlError() { alGetError(); }

// Consumes the error it reports, and the message box holds up the calling thread until it is
// dismissed.
bool CheckAlError() {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    const char* text = alGetString(error);
    char message[256];
    std::snprintf(message, sizeof message, "OpenAL error: %s", text != nullptr ? text : "unknown");
    MessageBoxA(nullptr, message, "Error", MB_ICONEXCLAMATION | MB_OK);
    return false;
}

float MusicFadeStep(float fade, float frameStep) { return fade + MUSIC_FADE_RATE * frameStep; }

// The fade value itself keeps growing and is limited only here: 1.3 plays at full gain, and a
// negative value is silent until the steps have brought it above zero.
float MusicFadeGain(float fade) {
    if (fade < 0.0f) return 0.0f;
    if (fade > 1.0f) return 1.0f;
    return fade;
}

// Meant for one call per frame, as each call moves the shared fade by a whole gFrameStep; two
// calls in a frame would double its speed.
float ApplyMusicFade(AudioSource& music) {
    gMusicFade = MusicFadeStep(gMusicFade, gFrameStep);
    const float gain = MusicFadeGain(gMusicFade);
    music.SetGain(gain);
    return gain;
}

bool InitAudioDevice() {
    gAudioDevice = alcOpenDevice(nullptr);
    if (gAudioDevice == nullptr) {
        MessageBoxA(nullptr, "Default sound device not present", "Error", MB_ICONEXCLAMATION | MB_OK);
        return false;
    }
    gAudioContext = alcCreateContext(gAudioDevice, nullptr);
    if (!CheckAlcError()) return false;
    alcMakeContextCurrent(gAudioContext);
    alGetError();
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    // The first three numbers are the viewing direction, the last three the up vector: the
    // listener looks along negative z with y upward.
    const float orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_POSITION, zero);
    alListenerfv(AL_VELOCITY, zero);
    alListenerfv(AL_ORIENTATION, orientation);
    return true;
}

bool CheckAlcError() {
    const ALCenum error = alcGetError(gAudioDevice);
    if (error == ALC_NO_ERROR) return true;
    const char* text = alcGetString(gAudioDevice, error);
    char message[256];
    std::snprintf(message, sizeof message, "ALC error: %s", text != nullptr ? text : "unknown");
    MessageBoxA(nullptr, message, "Error", MB_ICONEXCLAMATION | MB_OK);
    return false;
}

// Buffers are deleted first because that needs the current context. OpenAL refuses to delete a
// buffer still attached to a source, so the sources have to be released before this is called.
void ShutdownAudioDevice() {
    for (auto& entry : gAudioBufferCache) {
        ALuint buffer = entry.first;
        alDeleteBuffers(1, &buffer);
    }
    alcMakeContextCurrent(nullptr);
    if (gAudioContext != nullptr) alcDestroyContext(gAudioContext);
    if (gAudioDevice != nullptr) alcCloseDevice(gAudioDevice);
    gAudioContext = nullptr;
    gAudioDevice = nullptr;
}

std::string DescribeAudioDevice() {
    // OpenAL returns null for a string it cannot supply, for instance without a current context,
    // and a std::string must not be built from null.
    auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    std::string out = "ALC info: \n";
    out += "DEFAULT_DEVICE_SPECIFIER: " + text(alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER)) + "\n";
    out += "DEVICE_SPECIFIER: " + text(alcGetString(gAudioDevice, ALC_DEVICE_SPECIFIER)) + "\n";
    out += "EXTENSIONS: " + text(alcGetString(gAudioDevice, ALC_EXTENSIONS)) + "\n\n";
    out += "AL info: \n";
    out += "VERSION: " + text(alGetString(AL_VERSION)) + "\n";
    out += "RENDERER: " + text(alGetString(AL_RENDERER)) + "\n";
    out += "VENDOR: " + text(alGetString(AL_VENDOR)) + "\n";
    out += "EXTENSIONS: " + text(alGetString(AL_EXTENSIONS)) + "\n";
    // The terminator becomes part of the string, so its size is one more than the visible text.
    out.push_back('\0');
    return out;
}
