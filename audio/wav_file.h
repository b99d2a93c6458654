// WAV files read with freealut, with the values a missing file gives.
#pragma once

#include <AL/al.h>

// Reads the file (the path may use backslashes). A file that cannot be read gives 16-bit mono at
// 22050 Hz, no data and size 0, which OpenAL accepts as an empty buffer.
void ReadWavFile(const char* fileName, ALenum* format, ALvoid** data, ALsizei* size, ALsizei* frequency);
// Frees what ReadWavFile returned; nothing happens for no data.
void FreeWavData(ALenum format, ALvoid* data, ALsizei size, ALsizei frequency);
