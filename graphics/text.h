// Bitmap text in the fixed 800x600 overlay: two fonts of display lists cut from the glyph atlas.
#pragma once

#include <cstdarg>

#include "platform/gl.h"

constexpr int FONT_GLYPH_COUNT = 256;     // display lists per font, one per cell of the 16x16 atlas
constexpr int TEXT_BUFFER_SIZE = 256;     // formatted text is cut at 255 characters
constexpr int SMALL_GLYPH_WIDTH = 19, SMALL_GLYPH_HEIGHT = 20, SMALL_GLYPH_ADVANCE = 10;
constexpr int LARGE_GLYPH_WIDTH = 25, LARGE_GLYPH_HEIGHT = 27, LARGE_GLYPH_ADVANCE = 13;

extern GLuint gSmallFontBase;  // first display list of the small font; 0 while there is none
extern GLuint gLargeFontBase;  // first display list of the large font; 0 while there is none
extern int gTextColor;         // 0 white, 1 red, 2 green; any other value keeps the current colour
extern float gTextAlpha;       // alpha of printed text; callers put it back to 1.0

void CreateSmallFont();
void CreateLargeFont();
void DeleteSmallFont();
void DeleteLargeFont();

// One printer call as the printer saw it, for the tests of what the screens print.
struct PrintedText {
    bool large;        // PrintLargeText rather than PrintText
    int x, y;          // as given
    int glyphSet;      // as given
    int colour;        // gTextColor at the call
    float alpha;       // gTextAlpha at the call
    const char* text;  // formatted and cut to the buffer; valid during the call only
};
using PrintObserver = void (*)(const PrintedText& printed);
extern PrintObserver gPrintObserver;  // shown every printed text before it is drawn; null in the game

// printf-style, at overlay (x, y) with y from the bottom; glyph set 0 or 1 (above 1 is 1, below 0 is 0).
void PrintText(int x, int y, float scale, int glyphSet, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void PrintLargeText(int x, int y, int glyphSet, const char* format, ...) __attribute__((format(printf, 4, 5)));

// Formats into TEXT_BUFFER_SIZE bytes and turns each printable character (32..127) into its
// glyph number in the set; other bytes are skipped. Returns the number of glyphs written to glyphs.
int FormatGlyphs(unsigned char* glyphs, int glyphSet, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
