// Screen-space passes after the 3D scene: each draws a source picture through the HDR or Blur
// program into the bottom-left square of the back buffer and copies that square into gPostTexture.
#pragma once

#include "platform/gl.h"

enum PostProgram {
    POST_BLUR = 2,  // Blur; the pass parity gives the direction, pass 2 also keeps the bloom copy
    POST_HDR = 3,   // HDR over the source and the last bloom
};

constexpr float BLUR_TEXEL_OFFSET = 0.0039f;  // sampling step of the blur, in texture units
constexpr float HDR_EXPOSURE = 0.14f;
constexpr float HDR_GAMMA = 1.5f;
constexpr int BLUR_BLOOM_PASS = 2;     // the one pass that refreshes gBloomTexture
constexpr int BLUR_LAST_DIRECTED_PASS = 6;  // later passes keep the direction set before

// Pass 0 reads gSceneTexture, every other pass gPostTexture. Needs texturing on unit 0 and the
// programs; leaves no program in use, the projection as it was, the modelview the identity, the
// colour white, the last copy's target bound on unit 0, and only the pass's square in the back buffer.
void PostProcessPass(PostProgram program, int pass);

struct PostStep {
    PostProgram program;
    int pass;
};
// The passes in order, leaving the back buffer, the textures and the state as PostProcessPass on
// each would, with less to clear.
void RunPostProcessChain(const PostStep* steps, int count);

// After the frame's 3D scene: the back buffer copied into gSceneTexture, then the chain. With
// framebuffer objects (graphics/render_targets.h) the passes draw straight into their textures and
// leave the back buffer alone; their results take turns in two textures (gPostTexture names the
// latest), the same texels as the copies. The scene itself stays in the back buffer: drawn into a
// texture, the software renderer rasterises it the other way up, a shade different.
void PostProcessScene(const PostStep* steps, int count);
// Whether the back buffer still holds the scene the last PostProcessScene copied into
// gSceneTexture: true once every pass has drawn into its texture, false after any pass in the back
// buffer. Drawing the copy back over it would then change no pixel.
extern bool gBackBufferHoldsScene;

// Height of the pass square in a window this high: the post texture's, cut to the window so that
// no copy reads rows above it.
int PostSquareHeight(int windowHeight);

// Copies the back buffer's square (0, 0, width, height) into the bound texture as level 0 with
// this internal format, as glCopyTexImage2D does. When the image already has that size and
// format the copy goes into it instead (glCopyTexSubImage2D): the same texels, without the
// software renderer allocating a new image every frame.
void CopyBackBufferToBoundTexture(GLenum internalFormat, int width, int height);
