// Writing 16-bit PCM WAV files with the plain 44-byte header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a WAV file holding the interleaved samples; empty when the sizes do not fit a WAV file.
std::vector<unsigned char> EncodeWav16(const std::vector<int16_t>& samples, int channels, int sampleRate);
// Floating-point samples in -1..1, rounded and clipped to 16 bits.
std::vector<int16_t> ToPcm16(const std::vector<float>& samples);
// Writes the file unless it already holds the same bytes; false when it could not be written.
bool WriteWav16(const std::string& path, const std::vector<int16_t>& samples, int channels, int sampleRate);
