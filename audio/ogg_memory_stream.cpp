// The in-memory Ogg stream: the file in one block, the decoder's callbacks over it, two buffers
// refilled on one source, and failures thrown as text.
#include "audio/ogg_memory_stream.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/files.h"

namespace {

// Plays an Ogg Vorbis file from a block of memory. Opening copies the bytes, opens the decoder
// over them, then makes two buffers and a source. Play decodes into the buffers and queues them,
// after which the caller must keep calling Update to refill what the source has finished. The
// decoder reads through the Vorbis callbacks, which share the block, its size and one read
// position with the object. Flags record whether the decoder and the OpenAL names exist, and
// cleanup follows them.
void ClearStaleAlError() { alGetError(); }

// Every link of a chained file is decoded into the first link's format.
bool LinksPlayable(OggVorbis_File* decoder) {
    // A chained file may change format at each link, while the stream keeps one format for all its
    // buffers. A stereo file with a mono second link is therefore refused before any OpenAL name
    // is made.
    const long links = ov_streams(decoder);
    const vorbis_info* first = ov_info(decoder, 0);
    if (!first) return false;
    for (long i = 0; i < links; ++i) {
        const vorbis_info* link = ov_info(decoder, static_cast<int>(i));
        if (!link || link->channels < 1 || link->channels > OGG_MEMORY_MAX_CHANNELS || link->rate <= 0 ||
            link->rate > INT32_MAX || link->channels != first->channels || link->rate != first->rate)
            return false;
    }
    return true;
}

}  // namespace

OggMemoryStream::OggMemoryStream()
    : data(nullptr),
      size(0),
      position(0),
      callbacks{VorbisRead, VorbisSeek, VorbisClose, VorbisTell},
      decoder(),
      info(nullptr),
      comment(nullptr),
      buffers{0, 0},
      source(0),
      format(AL_FORMAT_STEREO16),
      mDecoderOpen(false),
      mOpenAlOpen(false),
      mDataEnded(false) {}

OggMemoryStream::~OggMemoryStream() { FreeDecoderAndData(); }

void OggMemoryStream::FreeDecoderAndData() {
    // The flag decides whether ov_clear is due, so this can run again, or after a failed open,
    // without clearing a decoder twice.
    if (mDecoderOpen) ov_clear(&decoder);
    mDecoderOpen = false;
    info = nullptr;
    comment = nullptr;
    delete[] data;
    data = nullptr;
    size = 0;
    position = 0;
}

void OggMemoryStream::Open(std::string fileName) {
    std::vector<unsigned char> bytes;
    if (!ReadGameFile(fileName.c_str(), OGG_MEMORY_MAX_FILE_BYTES, &bytes)) {
        Release();
        throw std::string("Could not open Ogg file.");
    }
    OpenMemory(bytes.data(), bytes.size());
}

void OggMemoryStream::OpenMemory(const unsigned char* bytes, size_t byteCount) {
    Release();
    if (byteCount > OGG_MEMORY_MAX_FILE_BYTES || (byteCount > 0 && !bytes)) throw std::string("Could not open Ogg file.");
    // At least one byte is allocated, so an empty file still has a block; the decoder then finds
    // no header and the open fails as unreadable.
    data = new unsigned char[byteCount > 0 ? byteCount : 1];
    if (byteCount > 0) std::memcpy(data, bytes, byteCount);
    size = static_cast<int32_t>(byteCount);
    position = 0;
    mDataEnded = false;

    callbacks = ov_callbacks{VorbisRead, VorbisSeek, VorbisClose, VorbisTell};
    // The headers are read during this call, through the callbacks, so data, size and position
    // must be set before it.
    if (ov_open_callbacks(this, &decoder, nullptr, 0, callbacks) != 0) {
        // A failed open has cleared the decoder already.
        FreeDecoderAndData();
        throw std::string("Could not read Ogg file from memory");
    }
    mDecoderOpen = true;
    info = ov_info(&decoder, -1);
    comment = ov_comment(&decoder, -1);
    if (!info || !comment || !LinksPlayable(&decoder)) {
        FreeDecoderAndData();
        throw std::string("Could not read Ogg file from memory");
    }
    format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

    // An error an earlier call left behind is not this stream's failure.
    ClearStaleAlError();
    alGenBuffers(2, buffers);
    if (alGetError() != AL_NO_ERROR) {
        FreeDecoderAndData();
        throw std::string("OpenAL error was raised.");
    }
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(2, buffers);
        FreeDecoderAndData();
        throw std::string("OpenAL error was raised.");
    }
    // Set only once the buffers and the source exist; the failure paths above delete what they
    // made themselves, and Release skips OpenAL while this is false.
    mOpenAlOpen = true;
    // Music at the listener: never attenuated by distance.
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
}

bool OggMemoryStream::FillBuffer(ALuint buffer) {
    if (!mDecoderOpen) return false;
    std::unique_ptr<char[]> block(new char[OGG_MEMORY_BUFFER_BYTES]);
    int decoded = 0;
    // One ov_read call usually returns far less than it is asked for, so it is repeated until the
    // block is full or the data ends. A full block is about 0.74 s of 44.1 kHz 16-bit stereo.
    while (decoded < OGG_MEMORY_BUFFER_BYTES) {
        int bitstream = 0;
        const long result = ov_read(&decoder, block.get() + decoded, OGG_MEMORY_BUFFER_BYTES - decoded, 0, 2, 1, &bitstream);
        if (result < 0) throw ErrorText(static_cast<int>(result));
        if (result == 0) break;
        decoded += static_cast<int>(result);
    }
    // Only a fill that got nothing marks the end. With 200000 bytes left, one fill takes 131072,
    // the next takes 68928 and still returns true, and the third sets mDataEnded.
    if (decoded == 0) {
        mDataEnded = true;
        return false;
    }
    ClearStaleAlError();
    alBufferData(buffer, format, block.get(), decoded, static_cast<ALsizei>(info->rate));
    CheckError();
    return true;
}

// Goes on from the decoder's present position, since nothing here seeks back; samples that were
// queued but unheard at a Stop are dropped.
bool OggMemoryStream::Play() {
    if (!mOpenAlOpen) return false;
    if (IsPlaying()) return true;
    // A stopped source still holds its played buffers, and a queued buffer cannot be refilled.
    EmptyQueue();
    if (!FillBuffer(buffers[0])) return false;
    // A stream shorter than one buffer plays from the first alone.
    const ALsizei filled = FillBuffer(buffers[1]) ? 2 : 1;
    alSourceQueueBuffers(source, filled, buffers);
    alSourcePlay(source);
    return true;
}

bool OggMemoryStream::Update() {
    if (!mOpenAlOpen) return false;
    // Once the data has ended every later call says so, whether or not a buffer finished meanwhile.
    bool result = !mDataEnded;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // The last refill decides the result. With two buffers finished and data for one, the first is
    // queued and still has to play, yet the call returns false. Nothing here restarts the source,
    // so calls must come before both buffers have played out.
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        ClearStaleAlError();
        alSourceUnqueueBuffers(source, 1, &buffer);
        CheckError();
        result = FillBuffer(buffer);
        if (result) {
            alSourceQueueBuffers(source, 1, &buffer);
            CheckError();
        }
    }
    return result;
}

bool OggMemoryStream::IsPlaying() {
    if (!mOpenAlOpen) return false;
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OggMemoryStream::Stop() {
    if (mOpenAlOpen) alSourceStop(source);
}

void OggMemoryStream::EmptyQueue() {
    if (!mOpenAlOpen) return;
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    // OpenAL unqueues only processed buffers, and stopping a source marks its whole queue so. On a
    // playing source an unfinished buffer raises an error and CheckError throws.
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        ClearStaleAlError();
        alSourceUnqueueBuffers(source, 1, &buffer);
        CheckError();
    }
}

void OggMemoryStream::ReleaseOpenAl() {
    if (!mOpenAlOpen) return;
    // Stopping comes first so that the queue can be emptied, and the source is deleted before the
    // buffers because OpenAL refuses to delete a buffer still attached to a source.
    alSourceStop(source);
    EmptyQueue();
    // The names are gone from here on, whatever OpenAL answers.
    mOpenAlOpen = false;
    ClearStaleAlError();
    alDeleteSources(1, &source);
    CheckError();
    alDeleteBuffers(2, buffers);
    CheckError();
}

void OggMemoryStream::Release() {
    try {
        ReleaseOpenAl();
    } catch (...) {
        // EmptyQueue can throw before the flag is cleared, so it is cleared here; the decoder and
        // memory are freed even then, and the caller still gets the message.
        mOpenAlOpen = false;
        FreeDecoderAndData();
        throw;
    }
    FreeDecoderAndData();
}

void OggMemoryStream::CheckError() {
    // alGetError also clears the error it returns, so one failure is thrown once.
    if (alGetError() != AL_NO_ERROR) throw std::string("OpenAL error was raised.");
}

std::string OggMemoryStream::ErrorText(int code) {
    switch (code) {
        case OV_EREAD: return "Read from media.";
        case OV_EFAULT: return "Internal logic fault (bug or heap/stack corruption.";
        case OV_ENOTVORBIS: return "Not Vorbis data.";
        case OV_EBADHEADER: return "Invalid Vorbis header.";
        case OV_EVERSION: return "Vorbis version mismatch.";
        default: return "Unknown Ogg error.";
    }
}

void OggMemoryStream::PrintInfo(std::ostream& out) {
    if (!info || !comment) return;
    out << "version         " << info->version << "\n"
        << "channels        " << info->channels << "\n"
        << "rate (hz)       " << info->rate << "\n"
        << "bitrate upper   " << info->bitrate_upper << "\n"
        << "bitrate nominal " << info->bitrate_nominal << "\n"
        << "bitrate lower   " << info->bitrate_lower << "\n"
        << "bitrate window  " << info->bitrate_window << "\n"
        << "\n"
        << "vendor " << (comment->vendor ? comment->vendor : "") << "\n";
    for (int i = 0; i < comment->comments; ++i)
        out << "   " << (comment->user_comments[i] ? comment->user_comments[i] : "") << "\n";
    out << std::endl;
}

size_t OggMemoryStream::VorbisRead(void* destination, size_t itemSize, size_t itemCount, void* object) {
    OggMemoryStream* stream = static_cast<OggMemoryStream*>(object);
    if (!stream || !destination || itemSize == 0 || itemCount == 0) return 0;
    // The product is capped instead of wrapping, so a huge request means everything left. With
    // size 100 and position 90, a request for 20 bytes copies 10, and the next returns 0, the end
    // of the file.
    const size_t wanted = itemCount > SIZE_MAX / itemSize ? SIZE_MAX : itemSize * itemCount;
    const size_t left = stream->position < stream->size ? static_cast<size_t>(stream->size - stream->position) : 0;
    const size_t copied = wanted < left ? wanted : left;
    if (copied > 0) std::memcpy(destination, stream->data + stream->position, copied);
    stream->position += static_cast<int32_t>(copied);
    return copied;
}

int OggMemoryStream::VorbisSeek(void* object, ogg_int64_t offset, int whence) {
    OggMemoryStream* stream = static_cast<OggMemoryStream*>(object);
    if (!stream) return 0;
    const ogg_int64_t end = stream->size;
    ogg_int64_t target;
    switch (whence) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR:
            // Kept inside 0..size before adding, so no offset can overflow the sum.
            target = offset > end ? end : (offset < -end ? -end : offset);
            target += stream->position;
            break;
        case SEEK_END: target = end; break;
        default:
            std::fputs("*** ERROR *** Unknown seek command in VorbisSeek\n", stdout);
            return 0;
    }
    // VorbisRead needs a position within 0..size. With size 100 and position 40, a relative seek
    // of -60 gives -20 and lands on 0.
    if (target > end) target = end;
    if (target < 0) target = 0;
    stream->position = static_cast<int32_t>(target);
    return 0;
}

// ov_clear calls this, but the block belongs to the object and FreeDecoderAndData frees it, so
// nothing is closed here.
int OggMemoryStream::VorbisClose(void*) { return 1; }

long OggMemoryStream::VorbisTell(void* object) {
    const OggMemoryStream* stream = static_cast<const OggMemoryStream*>(object);
    return stream ? stream->position : 0;
}
