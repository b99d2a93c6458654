// 32-bit little-endian word I/O on C streams, in place of the C runtime's _getw/_putw.
#pragma once

#include <cstdint>
#include <cstdio>

// Reads one word; returns EOF with the stream's end or error flag set when four bytes are not there.
// A stored -1 also reads as EOF, so callers that must tell them apart use ReadWord.
int _getw(FILE* stream);
// Writes one word; returns the word, or EOF when it could not be written.
int _putw(int word, FILE* stream);

// Reads one word into *word; false at end of file or on error, leaving *word untouched.
bool ReadWord(FILE* stream, int32_t* word);
