// Image files into OpenGL textures: the TGA reader, the BMP tables, the start-up pictures and the loading screen.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/bmp_image.h"
#include "platform/gl.h"

constexpr int TGA_TEXTURE_COUNT = 11;
constexpr int TEXTURE_COUNT = 51;
constexpr int STARTUP_TEXTURE_COUNT = 4;
constexpr GLuint TEXTURE_NO_NAME = 0xFFFFFFFFu;  // a Texture that has not made its GL texture yet
constexpr size_t TEXTURE_MAX_FILE_BYTES = 256u * 1024 * 1024;

// One TGA picture and its OpenGL texture.
class Texture {
public:
    GLuint glName;
    int width;
    int height;
    unsigned char* pixels;  // R, G, B(, A) copy kept after the upload; owned, array new
    int components;         // 3 or 4; 0 before loading

    Texture();
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Deletes the GL texture when asked (and forgets its name), then frees the pixel copy.
    void Release(bool deleteGlName);
    // Reads a TGA and makes its mipmapped texture; filter 0 trilinear, 1 linear, 2 nearest,
    // anything else leaves OpenGL's defaults. A refused file leaves the object as it was.
    bool LoadTga(const char* file, int filter);
    // Writes a 24-bit TGA; swaps the caller's buffer to B, G, R in place, as the file wants.
    bool WriteTga(const char* file, int width, int height, unsigned char* rgb);
    // The name to bind: 0 while there is no texture.
    GLuint BindName() const { return glName == TEXTURE_NO_NAME ? 0 : glName; }
    void Bind() const { glBindTexture(GL_TEXTURE_2D, BindName()); }
};

extern Texture gTgaTextures[TGA_TEXTURE_COUNT];  // base/textures/texNN.tga; 1 the font atlas
extern Texture gSpareTexture;                    // constructed and destroyed, never loaded
// base/textures/texNN.bmp; 0 until LoadBmpTextures. The four start-up pictures share the textures
// of gStartupTextures when those are loaded.
extern GLuint gTextures[TEXTURE_COUNT];
extern GLuint gStartupTextures[STARTUP_TEXTURE_COUNT];  // tex42, tex41 (loading pictures), tex00, tex40
extern GLuint gSkyCubeMap;                       // made by LoadSkyCubeMap

// A decoded TGA: rows bottom row first as in the file, channels R, G, B(, A).
struct TgaPicture {
    int width = 0;
    int height = 0;
    int components = 0;
    std::unique_ptr<unsigned char[]> pixels;
};
// Accepts only type 2, 24 or 32 bits, no ID, no colour map, zero origin, with every pixel present.
bool DecodeTga(const unsigned char* bytes, size_t size, TgaPicture* picture);

void LoadTgaTextures();
void FreeTgaTextures();
AUX_RGBImageRec* LoadBmpImage(const char* file);  // null for a missing file, without a message
GLuint LoadBmpTexture(const char* file);          // 0 on failure
GLuint LoadTgaTexture(const char* file);          // 0 on failure
int LoadBmpTextures();                            // all 51 or none; 1 or 0
int LoadStartupTextures();                        // all four or none; 1 or 0
void DrawLoadingScreen(int stage);                // 0 first picture, 1 second with the notice
int LoadSkyCubeMap();                             // six faces from the working directory
