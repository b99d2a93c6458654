// Drawing straight into a texture through a framebuffer object, in place of drawing in the back
// buffer and copying the picture out. On the software renderer every copy waits until everything
// drawn before it is rasterised; a texture drawn into is read by the next step without that wait.
// Only screen-aligned quads are drawn this way: a 3D view drawn into a texture is rasterised the
// other way up from the window's and comes out a shade different.
#pragma once

#include "platform/gl.h"

// On by default; the frame's passes draw into their textures while it is on and the context has
// framebuffer objects. Tests switch it off to draw the copy way and compare.
extern bool gDrawIntoTextures;

// Whether the frame's passes draw into their textures now.
bool DrawingIntoTextures();

// A texture to draw into, without depth: the passes drawn this way are flat quads. Its framebuffer
// object is made at the first use and made again when it no longer holds the texture (a new
// context, a new texture name, another size).
struct TextureTarget {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    int width = 0, height = 0;
};

// Draws from now on into texture, whose level 0 becomes a width x height image of this internal
// format when it is not one already (as a copy of that size would redefine it). The 2D binding of
// the active unit is kept. False when the texture cannot be drawn into; drawing then still goes to
// the window.
bool DrawIntoTexture(TextureTarget& target, GLuint texture, int width, int height, GLenum internalFormat);
// Draws into the window's back buffer again.
void DrawIntoWindow();
// Copies the colour of the target drawn into (0, 0, width, height) into another target's texture
// at the same place, texel for texel, and draws into the window again.
void CopyTargetInto(const TextureTarget& from, const TextureTarget& to, int width, int height);
