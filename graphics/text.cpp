// The two bitmap fonts and their printers.
#include "graphics/text.h"

#include <cstdio>

#include "graphics/texture.h"

// Draws printf-style text as textured quads, one display list per glyph. A call to a printer is
// formatted by PrepareText, shown to the observer, turned into glyph bytes by GlyphsOfText, and
// drawn by DrawGlyphs, which calls the lists with the font's base added to each byte. Colour and
// alpha come from the globals at the moment of the call. A font must be built before its printer
// puts anything on the screen, and the atlas in gTgaTextures[1] must be loaded for the quads to
// show letters.
GLuint gSmallFontBase = 0;
GLuint gLargeFontBase = 0;
int gTextColor = 0;
float gTextAlpha = 1.0f;
PrintObserver gPrintObserver = nullptr;

namespace {

constexpr float CELL = 0.0625f;  // one atlas cell in s and t

// Glyph g takes atlas column g % 16 and row g / 16. For g = 33 that is column 1, row 2: left
// 0.0625, top 0.875, bottom 0.8125.
GLuint BuildFont(int width, int height, int advance) {
    GLuint base = glGenLists(FONT_GLYPH_COUNT);
    // This bind stays outside the lists, so they hold no texture; DrawGlyphs binds the atlas
    // itself before calling them.
    glBindTexture(GL_TEXTURE_2D, gStartupTextures[2]);
    for (int g = 0; g < FONT_GLYPH_COUNT; ++g) {
        // Rows are counted from the top of the picture, where t is 1.
        const float left = static_cast<float>(g % 16) / 16.0f;
        const float top = 1.0f - static_cast<float>(g / 16) / 16.0f;
        const float bottom = top - CELL;
        const float right = left + CELL;
        glNewList(base + g, GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(left, bottom); glVertex2i(0, 0);
        glTexCoord2f(right, bottom); glVertex2i(width, 0);
        glTexCoord2f(right, top); glVertex2i(width, height);
        glTexCoord2f(left, top); glVertex2i(0, height);
        glEnd();
        // The move is part of the list, so each glyph leaves the pen where the next one starts.
        // The advance is smaller than the quad's width, so neighbouring quads overlap.
        glTranslated(advance, 0, 0);
        glEndList();
    }
    return base;
}

void DeleteFont(GLuint* base) {
    if (*base == 0) return;  // never built: deleting from 0 would take lists that belong to others
    glDeleteLists(*base, FONT_GLYPH_COUNT);
    *base = 0;
}

void SetTextColour() {
    switch (gTextColor) {
        case 0: glColor4f(1.0f, 1.0f, 1.0f, gTextAlpha); break;
        case 1: glColor4f(1.0f, 0.0f, 0.0f, gTextAlpha); break;
        case 2: glColor4f(0.0f, 1.0f, 0.0f, gTextAlpha); break;
        default: {
            // Only alpha changes here: the red, green and blue that the caller set last are read
            // back and kept.
            GLfloat current[4];
            glGetFloatv(GL_CURRENT_COLOR, current);
            glColor4f(current[0], current[1], current[2], gTextAlpha);
        }
    }
}

// Draws glyph numbers with one font, the pen starting at overlay (x, y).
void DrawGlyphs(GLuint fontBase, int x, int y, const unsigned char* glyphs, int count) {
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    // Both matrices are pushed because the glyph lists move the modelview matrix and the overlay
    // replaces the projection; both are popped below.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 800.0, 0.0, 600.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(x, y, 0);
    glListBase(fontBase);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    SetTextColour();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gTgaTextures[1].Bind();
    // A base of 0 means the font was never built, and calling lists from there would run lists
    // that belong to others.
    if (count > 0 && fontBase != 0) glCallLists(count, GL_UNSIGNED_BYTE, glyphs);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    // The earlier state is not restored: every print ends with depth test on, blending off and
    // additive blend factors, whatever was set before.
    glBlendFunc(GL_ONE, GL_ONE);
}

}  // namespace

void CreateSmallFont() { gSmallFontBase = BuildFont(SMALL_GLYPH_WIDTH, SMALL_GLYPH_HEIGHT, SMALL_GLYPH_ADVANCE); }
void CreateLargeFont() { gLargeFontBase = BuildFont(LARGE_GLYPH_WIDTH, LARGE_GLYPH_HEIGHT, LARGE_GLYPH_ADVANCE); }
void DeleteSmallFont() { DeleteFont(&gSmallFontBase); }
void DeleteLargeFont() { DeleteFont(&gLargeFontBase); }

namespace {

// The glyph numbers of a formatted text in a glyph set; bytes outside 32..127 have no cell and are skipped.
int GlyphsOfText(const char* text, int glyphSet, unsigned char* glyphs) {
    const int set = glyphSet < 0 ? 0 : (glyphSet > 1 ? 1 : glyphSet);
    int count = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const int c = static_cast<unsigned char>(*p);
        if (c < 32 || c > 127) continue;
        // 'A' is 65, so it becomes 33 in set 0 and 128 + 33 = 161 in set 1. The highest result is
        // 223, which fits a byte.
        glyphs[count++] = static_cast<unsigned char>(128 * set + c - 32);
    }
    return count;
}

}  // namespace

int FormatGlyphs(unsigned char* glyphs, int glyphSet, const char* format, va_list arguments) {
    char text[TEXT_BUFFER_SIZE];
    int written = std::vsnprintf(text, sizeof text, format, arguments);
    if (written < 0) return 0;
    // The count comes from the cut text, not from written, which can exceed the buffer. At most
    // 255 glyphs result.
    return GlyphsOfText(text, glyphSet, glyphs);
}

namespace {

// Formats, shows the observer and turns the text into glyphs; the count of glyphs.
int PrepareText(bool large, int x, int y, int glyphSet, unsigned char* glyphs, const char* format, va_list arguments)
    __attribute__((format(printf, 6, 0)));
int PrepareText(bool large, int x, int y, int glyphSet, unsigned char* glyphs, const char* format, va_list arguments) {
    char text[TEXT_BUFFER_SIZE];
    if (std::vsnprintf(text, sizeof text, format, arguments) < 0) text[0] = '\0';
    // The observer sees the text before unprintable bytes are dropped. The text lives on this
    // stack frame, so a pointer kept after the call would dangle.
    if (gPrintObserver) gPrintObserver({large, x, y, glyphSet, gTextColor, gTextAlpha, text});
    return GlyphsOfText(text, glyphSet, glyphs);
}

}  // namespace

void PrintText(int x, int y, float scale, int glyphSet, const char* format, ...) {
    (void)scale;  // every caller passes 1.0
    if (format == nullptr) return;
    unsigned char glyphs[TEXT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    int count = PrepareText(false, x, y, glyphSet, glyphs, format, arguments);
    va_end(arguments);
    DrawGlyphs(gSmallFontBase, x, y - 3, glyphs, count);
    // Back to opaque white for whatever is drawn next; PrintLargeText leaves its colour in place.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void PrintLargeText(int x, int y, int glyphSet, const char* format, ...) {
    if (format == nullptr) return;
    unsigned char glyphs[TEXT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    int count = PrepareText(true, x, y, glyphSet, glyphs, format, arguments);
    va_end(arguments);
    DrawGlyphs(gLargeFontBase, x, y, glyphs, count);
}
