// Textures: the TGA reader, the BMP texture tables, the start-up pictures and the loading screen.
#include "graphics/texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/text.h"
#include "platform/files.h"

// Turns TGA and BMP files into OpenGL textures and draws the loading pictures. TGA bytes pass
// through DecodeTga into a TgaPicture and then UploadTga; BMP records come from LoadBmpImage. Both
// end in BuildMipmaps, except the sky faces, which are uploaded as a single level. The upload
// helpers work on whichever texture is bound, so a name must be generated and bound first.
// LoadStartupTextures has to run before LoadBmpTextures for the table to share its textures; the
// shared names then stand in both arrays, and deleting one deletes the other's picture too.
Texture gTgaTextures[TGA_TEXTURE_COUNT];
Texture gSpareTexture;
GLuint gTextures[TEXTURE_COUNT];
GLuint gStartupTextures[STARTUP_TEXTURE_COUNT];
GLuint gSkyCubeMap;

namespace {

// DecodeTga compares these twelve bytes as a whole and WriteTga writes them as they are, so a file
// written here passes the reader's check. Size and depth follow in bytes 12 to 16.
const unsigned char TGA_HEADER[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The order matters: DrawLoadingScreen uses entries 0 and 1 by index. The spelling matters too,
// since LoadBmpTextures finds shared pictures by comparing these strings with the names it builds.
const char* const STARTUP_FILES[STARTUP_TEXTURE_COUNT] = {
    "base/textures/tex42.bmp", "base/textures/tex41.bmp", "base/textures/tex00.bmp", "base/textures/tex40.bmp"};
constexpr const char* LOADING_NOTICE = "          Loading, please wait...";

bool ReadTgaFile(const char* file, TgaPicture* picture) {
    if (file == nullptr) return false;
    std::vector<unsigned char> bytes;
    if (!ReadGameFile(file, TEXTURE_MAX_FILE_BYTES, &bytes)) return false;
    return DecodeTga(bytes.data(), bytes.size(), picture);
}

// Sets the bound 2D texture. Filter 0 samples the smaller levels, so it needs the full chain that
// BuildMipmaps makes.
void SetFilter(int filter) {
    GLint minFilter, magFilter;
    switch (filter) {
        case 0: minFilter = GL_LINEAR_MIPMAP_LINEAR; magFilter = GL_LINEAR; break;
        case 1: minFilter = GL_LINEAR; magFilter = GL_LINEAR; break;
        case 2: minFilter = GL_NEAREST; magFilter = GL_NEAREST; break;
        default: return;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}

// A tie goes up: 96 lies 32 from both 64 and 128 and gives 128, while 90 gives 64. An exact power
// returns itself, and zero or less gives 1, so the result can be used as a divisor.
int NearestPowerOfTwo(int value) {
    int upper = 1;
    while (upper < value && upper < (1 << 30)) upper <<= 1;
    const int lower = upper > 1 ? upper / 2 : 1;
    return value - lower >= upper - value ? upper : lower;
}

// Area-averaged resize of packed 8-bit pixels.
std::vector<unsigned char> Rescale(const unsigned char* in, int width, int height, int components, int newWidth,
                                   int newHeight) {
    std::vector<unsigned char> out(static_cast<size_t>(newWidth) * newHeight * components);
    // Source pixels per output pixel on each axis: above 1 when shrinking, below 1 when enlarging.
    const double sx = static_cast<double>(width) / newWidth, sy = static_cast<double>(height) / newHeight;
    for (int y = 0; y < newHeight; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < newWidth; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            // Four sums are the limit, so components must not exceed 4.
            double sum[4] = {0, 0, 0, 0}, weight = 0;
            for (int iy = static_cast<int>(y0); iy < height && iy < y1; ++iy) {
                const double wy = std::min(y1, iy + 1.0) - std::max(y0, static_cast<double>(iy));
                for (int ix = static_cast<int>(x0); ix < width && ix < x1; ++ix) {
                    // The weight is the area of the source pixel that lies under the output pixel.
                    // Going from 3 to 4 pixels, sx is 0.75 and output pixel 1 covers 0.75 to 1.5:
                    // source pixel 0 counts 0.25 and pixel 1 counts 0.5.
                    const double w = wy * (std::min(x1, ix + 1.0) - std::max(x0, static_cast<double>(ix)));
                    const unsigned char* p = in + (static_cast<size_t>(iy) * width + ix) * components;
                    for (int c = 0; c < components; ++c) sum[c] += p[c] * w;
                    weight += w;
                }
            }
            unsigned char* q = &out[(static_cast<size_t>(y) * newWidth + x) * components];
            // Dividing by the gathered weight instead of sx * sy keeps the average right where the
            // picture's edge cuts the area short. The 0.5 rounds to nearest.
            for (int c = 0; c < components; ++c) q[c] = static_cast<unsigned char>(sum[c] / weight + 0.5);
        }
    }
    return out;
}

// gluBuild2DMipmaps on packed rows. GLU's own power-of-two rescale loses the last row of an
// odd-width picture, so other sizes are brought to the nearest power of two here first.
void BuildMipmaps(GLint internalFormat, int width, int height, GLenum format, const unsigned char* pixels) {
    // GLU asks the context for its version first and crashes on the null answer of no context.
    if (glGetString(GL_VERSION) == nullptr) return;
    // Any format but GL_RGBA is taken as three bytes a pixel, so callers must pass packed RGB or
    // RGBA only.
    const int components = format == GL_RGBA ? 4 : 3;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of odd width are not padded
    const int newWidth = NearestPowerOfTwo(width), newHeight = NearestPowerOfTwo(height);
    if (newWidth == width && newHeight == height) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, format, GL_UNSIGNED_BYTE, pixels);
        return;
    }
    // GL keeps its own copy of the pixels, so the resized buffer may go when this function
    // returns.
    std::vector<unsigned char> resized = Rescale(pixels, width, height, components, newWidth, newHeight);
    gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, newWidth, newHeight, format, GL_UNSIGNED_BYTE, resized.data());
}

// Three components give RGB and anything else RGBA, the two layouts DecodeTga produces.
void UploadTga(const TgaPicture& picture) {
    const GLenum format = picture.components == 3 ? GL_RGB : GL_RGBA;
    BuildMipmaps(format, picture.width, picture.height, format, picture.pixels.get());
}

// Mipmapped RGB texture from a BMP record, as the menus and the head-up display want it.
void UploadBmpMipmapped(const AUX_RGBImageRec* image) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // The 3 is OpenGL's old way of naming an internal format by its component count, here RGB.
    BuildMipmaps(3, image->sizeX, image->sizeY, GL_RGB, image->data);
}

// Loads every file or none: on success gives each file a texture name in names. A file whose
// texture already exists, made the same way (shared[i] not 0), takes that texture's name instead of
// a second copy of the same picture; it must still load, so that the set stays all or nothing.
int LoadBmpSet(const char* const* files, int count, GLuint* names, bool nearestSkyFaces, const GLuint* shared) {
    // Entries start as null because loading stops at the first failure, while the release loop at
    // the end visits the whole vector.
    std::vector<AUX_RGBImageRec*> images(static_cast<size_t>(count), nullptr);
    int result = 1;
    for (int i = 0; i < count; ++i) {
        images[i] = LoadBmpImage(files[i]);
        if (images[i] == nullptr) {
            result = 0;
            break;
        }
    }
    // No texture is made until every picture is in memory, so a failure leaves names as it was and
    // no GL texture behind.
    if (result == 1) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int i = 0; i < count; ++i) {
            // Entries 1 to 5 when the caller asks for it. They never take a shared texture, since
            // that one was made with mipmaps and linear filters.
            const bool skyFace = nearestSkyFaces && i >= 1 && i <= 5;
            if (shared && shared[i] != 0 && !skyFace) {
                names[i] = shared[i];
                continue;
            }
            glGenTextures(1, &names[i]);
            glBindTexture(GL_TEXTURE_2D, names[i]);
            if (skyFace) {  // the sky-box faces: one level, no blur at the seams
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexImage2D(GL_TEXTURE_2D, 0, 3, images[i]->sizeX, images[i]->sizeY, 0, GL_RGB,
                             GL_UNSIGNED_BYTE, images[i]->data);
            } else {
                UploadBmpMipmapped(images[i]);
            }
        }
    }
    for (AUX_RGBImageRec* image : images) FreeBmpImage(image);
    return result;
}

// The corners match the 800x600 projection set by DrawLoadingScreen. Texture t = 0 is at the
// bottom, where OpenGL expects the first row of the upload.
void FullOverlayQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(800.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(800.0f, 600.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(0.0f, 600.0f, 0.0f);
    glEnd();
}

}  // namespace

bool DecodeTga(const unsigned char* bytes, size_t size, TgaPicture* picture) {
    // 18 is the full header length; the check also keeps size - 18 below from wrapping around.
    if (bytes == nullptr || size < 18) return false;
    if (std::memcmp(bytes, TGA_HEADER, sizeof TGA_HEADER) != 0) return false;
    // The low byte comes first: bytes 0x20 and 0x03 give 0x0320, or 800.
    const int width = bytes[12] | (bytes[13] << 8);
    const int height = bytes[14] | (bytes[15] << 8);
    const int depth = bytes[16];
    if (depth != 24 && depth != 32) return false;
    if (width == 0 || height == 0) return false;
    const int bytesPerPixel = depth / 8;
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel;
    if (pixelBytes > size - 18) return false;  // a short file is refused, not padded

    std::unique_ptr<unsigned char[]> pixels(new unsigned char[pixelBytes]);
    std::memcpy(pixels.get(), bytes + 18, pixelBytes);
    // The file stores blue first. Swapping bytes 0 and 2 of each pixel gives red first; the step
    // skips over alpha in 32-bit pictures.
    for (size_t i = 0; i < pixelBytes; i += bytesPerPixel) {
        unsigned char blue = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = blue;
    }
    // The picture is written only after every check has passed, so a refused file leaves it
    // untouched.
    picture->width = width;
    picture->height = height;
    picture->components = bytesPerPixel == 3 ? 3 : 4;
    picture->pixels = std::move(pixels);
    return true;
}

Texture::Texture() : glName(TEXTURE_NO_NAME), width(0), height(0), pixels(nullptr), components(0) {}

// An object without a GL name makes no GL call here. The global textures outlive main, so
// FreeTgaTextures clears their names while the context still exists.
Texture::~Texture() { Release(true); }

// With false, the GL texture and its name live on and only the pixel copy goes. Width, height and
// components keep their last values either way.
void Texture::Release(bool deleteGlName) {
    if (deleteGlName && glName != TEXTURE_NO_NAME) {
        glDeleteTextures(1, &glName);
        glName = TEXTURE_NO_NAME;  // a second release must not delete a name reused by someone else
    }
    delete[] pixels;
    pixels = nullptr;
}

bool Texture::LoadTga(const char* file, int filter) {
    TgaPicture picture;
    // Decoding comes before Release, so the old texture survives when the new file is missing or
    // refused.
    if (!ReadTgaFile(file, &picture)) return false;
    Release(true);  // a reload replaces the old texture instead of leaking it
    width = picture.width;
    height = picture.height;
    components = picture.components;
    glGenTextures(1, &glName);
    glBindTexture(GL_TEXTURE_2D, glName);
    SetFilter(filter);
    UploadTga(picture);
    // Ownership passes to the object here, and Release frees it with delete[]. The upload has to
    // come first, because picture holds no pixels afterwards.
    pixels = picture.pixels.release();
    return true;
}

bool Texture::WriteTga(const char* file, int imageWidth, int imageHeight, unsigned char* rgb) {
    // The header has two bytes for each side, so 65535 is the largest size it can state.
    if (file == nullptr || rgb == nullptr || imageWidth <= 0 || imageHeight <= 0 || imageWidth > 0xFFFF ||
        imageHeight > 0xFFFF)
        return false;
    FILE* stream = OpenGameFile(file, "wb");
    if (stream == nullptr) return false;
    unsigned char header[18];
    std::memcpy(header, TGA_HEADER, sizeof TGA_HEADER);
    header[12] = static_cast<unsigned char>(imageWidth & 0xFF);
    header[13] = static_cast<unsigned char>(imageWidth >> 8);
    header[14] = static_cast<unsigned char>(imageHeight & 0xFF);
    header[15] = static_cast<unsigned char>(imageHeight >> 8);
    header[16] = 24;
    header[17] = 0;
    const size_t pixelBytes = static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight) * 3;
    // This runs only once the file is open, and the buffer stays swapped on return. Writing the
    // same buffer again would exchange red and blue.
    for (size_t i = 0; i < pixelBytes; i += 3) {
        unsigned char red = rgb[i];
        rgb[i] = rgb[i + 2];
        rgb[i + 2] = red;
    }
    bool ok = std::fwrite(header, 1, sizeof header, stream) == sizeof header &&
              std::fwrite(rgb, 1, pixelBytes, stream) == pixelBytes;
    // fclose stands first so that the stream is closed even after a failed write. Its own result
    // counts because buffered data may fail only when flushed.
    ok = std::fclose(stream) == 0 && ok;
    return ok;
}

void LoadTgaTextures() {
    for (int i = 0; i < TGA_TEXTURE_COUNT; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "base/textures/tex%02d.tga", i);
        // The result is not looked at: a slot whose file fails keeps what it had, which on a first
        // load means BindName gives 0.
        gTgaTextures[i].LoadTga(file, 0);
    }
}

void FreeTgaTextures() {
    for (Texture& texture : gTgaTextures) texture.Release(true);
}

// The caller owns the record and gives it back with FreeBmpImage.
AUX_RGBImageRec* LoadBmpImage(const char* file) {
    if (file == nullptr) return nullptr;
    FILE* probe = OpenGameFile(file, "r");
    if (probe == nullptr) return nullptr;  // a missing file never reaches the reader, so no message
    std::fclose(probe);
    return auxDIBImageLoadA(file);
}

GLuint LoadBmpTexture(const char* file) {
    AUX_RGBImageRec* image = LoadBmpImage(file);
    if (image == nullptr) return 0;
    // A record can arrive without pixels; it still has to be freed.
    if (image->data == nullptr) {
        FreeBmpImage(image);
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    BuildMipmaps(3, image->sizeX, image->sizeY, GL_RGB, image->data);
    FreeBmpImage(image);
    return name;
}

// The decoded pixels are dropped on return, unlike in Texture::LoadTga, which keeps them. The
// caller owns the name, and the texture is left bound.
GLuint LoadTgaTexture(const char* file) {
    TgaPicture picture;
    if (!ReadTgaFile(file, &picture)) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    SetFilter(0);
    UploadTga(picture);
    return name;
}

int LoadBmpTextures() {
    // files points into these buffers, so they must live until LoadBmpSet returns.
    char names[TEXTURE_COUNT][40];
    const char* files[TEXTURE_COUNT];
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        std::snprintf(names[i], sizeof names[i], "base/textures/tex%02d.bmp", i);
        files[i] = names[i];
    }
    // The start-up pictures are among the 51, uploaded the same way: the table shares their
    // textures rather than hold two copies of the two full-screen loading pictures.
    GLuint shared[TEXTURE_COUNT] = {};
    // With all four start-up pictures loaded, entries 42, 41, 0 and 40 take start-up names 0, 1, 2
    // and 3. glIsTexture leaves out names whose texture has been deleted since.
    for (int i = 0; i < TEXTURE_COUNT; ++i)
        for (int k = 0; k < STARTUP_TEXTURE_COUNT; ++k)
            if (gStartupTextures[k] != 0 && glIsTexture(gStartupTextures[k]) && std::strcmp(files[i], STARTUP_FILES[k]) == 0)
                shared[i] = gStartupTextures[k];
    return LoadBmpSet(files, TEXTURE_COUNT, gTextures, true, shared);
}

int LoadStartupTextures() {
    // The null means nothing is shared: each successful call makes four new textures and
    // overwrites the old names.
    return LoadBmpSet(STARTUP_FILES, STARTUP_TEXTURE_COUNT, gStartupTextures, false, nullptr);
}

// Draws into the current buffer only; showing the frame is left to the caller. A stage other than
// 0 or 1 draws nothing.
void DrawLoadingScreen(int stage) {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    // Only the projection is saved. The quad goes through the modelview matrix as the caller left
    // it, and that matrix is the identity on return.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 800.0, 0.0, 600.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    if (stage == 0) {
        glBindTexture(GL_TEXTURE_2D, gStartupTextures[0]);
        FullOverlayQuad();
    } else if (stage == 1) {
        glBindTexture(GL_TEXTURE_2D, gStartupTextures[1]);
        FullOverlayQuad();
        glEnable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        // The notice needs the small font and its atlas, so both must be loaded before stage 1.
        // PrintText sets up and pops its own overlay matrices.
        PrintText(160, 10, 1.0f, 1, "%s", LOADING_NOTICE);
        glDisable(GL_BLEND);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

int LoadSkyCubeMap() {
    // The order follows OpenGL's consecutive face targets +X, -X, +Y, -Y, +Z, -Z, because the loop
    // adds the index to the first. So back.bmp lands on +Z.
    static const char* const FACES[6] = {"right.bmp", "left.bmp", "top.bmp", "bottom.bmp", "back.bmp", "front.bmp"};
    glEnable(GL_TEXTURE_CUBE_MAP);
    glGenTextures(1, &gSkyCubeMap);
    glBindTexture(GL_TEXTURE_CUBE_MAP, gSkyCubeMap);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded. The default minifying filter wants mipmaps and would leave the
    // cube map incomplete.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int result = 1;
    for (int face = 0; face < 6; ++face) {
        AUX_RGBImageRec* image = LoadBmpImage(FACES[face]);
        if (image == nullptr) {
            result = 0;
            // The remaining faces are still loaded after a failure, and gSkyCubeMap keeps its name
            // even when the result is 0.
            continue;
        }
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGB8, image->sizeX, image->sizeY, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, image->data);
        FreeBmpImage(image);
    }
    // An enabled cube map takes precedence over a 2D texture in fixed-function drawing, so leaving
    // it on would hide the ordinary textures.
    glDisable(GL_TEXTURE_CUBE_MAP);
    glEnable(GL_TEXTURE_2D);
    return result;
}
