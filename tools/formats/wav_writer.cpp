// 16-bit PCM WAV writer shared by the data generator and the tests' fixtures.
#include "tools/formats/wav_writer.h"

#include <cmath>

#include "tools/formats/output_file.h"

namespace {

// Turns 16-bit samples into a WAV file in memory, a 44-byte header followed by the data. Float
// samples have to go through ToPcm16 first. EncodeWav16 answers refused input with an empty
// result, which WriteWav16 can tell from success because even a file without samples has its
// header.
void PutU32(std::vector<unsigned char>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

void PutU16(std::vector<unsigned char>& out, uint16_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void PutTag(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

}  // namespace

std::vector<unsigned char> EncodeWav16(const std::vector<int16_t>& samples, int channels, int sampleRate) {
    std::vector<unsigned char> out;
    if (channels < 1 || channels > 8 || sampleRate < 1) return out;
    const uint64_t dataBytes = static_cast<uint64_t>(samples.size()) * 2;
    // The RIFF size below is 36 + dataBytes and would wrap beyond 32 bits.
    if (dataBytes > 0xFFFFFFFFull - 36) return out;
    const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
    out.reserve(44 + static_cast<size_t>(dataBytes));
    PutTag(out, "RIFF");
    // Counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data chunk
    // header, and the samples.
    PutU32(out, static_cast<uint32_t>(36 + dataBytes));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second: 44100 Hz in stereo gives 44100 * 4 = 176400.
    PutU32(out, static_cast<uint32_t>(sampleRate) * blockAlign);
    PutU16(out, static_cast<uint16_t>(blockAlign));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, static_cast<uint32_t>(dataBytes));
    for (int16_t sample : samples) PutU16(out, static_cast<uint16_t>(sample));
    return out;
}

std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Maps 1.0 to 32767 and -1.0 to -32767. The limits are applied before rounding, so the
        // result fits 16 bits.
        float value = samples[i] * 32767.0f;
        if (!(value > -32768.0f)) value = -32768.0f;  // also catches NaN
        if (value > 32767.0f) value = 32767.0f;
        out[i] = static_cast<int16_t>(std::lround(value));
    }
    return out;
}

bool WriteWav16(const std::string& path, const std::vector<int16_t>& samples, int channels, int sampleRate) {
    const std::vector<unsigned char> bytes = EncodeWav16(samples, channels, sampleRate);
    if (bytes.empty()) return false;
    return WriteFileIfChanged(path, bytes);
}
