// Encoding Ogg Vorbis files with libvorbisenc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes interleaved samples in -1..1 at the given VBR quality (-0.1..1). The serial number fixes the
// stream so that the same samples always give the same bytes. Empty on failure.
std::vector<unsigned char> EncodeOggVorbis(const std::vector<float>& samples, int channels, int sampleRate,
                                           float quality, uint32_t serial);
// Writes the file unless it already holds the same bytes; false when encoding or writing failed.
bool WriteOggVorbis(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                    float quality, uint32_t serial);
