// The post-processing pass: HDR and Blur over the scene copy, results in gPostTexture and gBloomTexture.
#include "graphics/post_process.h"

#include <utility>

#include "app/winmain.h"
#include "frontend/data_files.h"
#include "graphics/corner_clear.h"
#include "graphics/gl_extensions.h"
#include "graphics/render_targets.h"
#include "graphics/renderer.h"
#include "platform/gl.h"

bool gBackBufferHoldsScene = false;

namespace {

void UseBlur(int pass) {
    gl::UseProgramObjectARB(gBlurProgram);
    gl::Uniform1iARB(gBlurUniforms.decal, 0);
    // Even passes blur across, odd passes up and down; past the last directed pass the previous
    // direction stays.
    if (pass >= 0 && pass <= BLUR_LAST_DIRECTED_PASS) {
        const bool across = pass % 2 == 0;
        gl::Uniform4fARB(gBlurUniforms.texOffset, BLUR_TEXEL_OFFSET, BLUR_TEXEL_OFFSET, across ? 1.0f : 0.0f,
                         across ? 0.0f : 1.0f);
    }
}

void UseHdr() {
    gl::UseProgramObjectARB(gHdrProgram);
    gl::Uniform1iARB(gHdrUniforms.decal, 0);
    gl::Uniform1iARB(gHdrUniforms.decal2, 1);
    gl::Uniform1fARB(gHdrUniforms.exposure, HDR_EXPOSURE);
    gl::Uniform1fARB(gHdrUniforms.gamma, HDR_GAMMA);
    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gBloomTexture);
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);
}

}  // namespace

void CopyBackBufferToBoundTexture(GLenum internalFormat, int width, int height) {
    GLint imageWidth = 0, imageHeight = 0, imageFormat = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &imageWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &imageHeight);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &imageFormat);
    if (imageWidth == width && imageHeight == height && imageFormat == static_cast<GLint>(internalFormat)) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    } else {
        glCopyTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 0, 0, width, height, 0);
    }
}

int PostSquareHeight(int windowHeight) {
    return windowHeight > 0 && windowHeight < gPostTextureHeight ? windowHeight : gPostTextureHeight;
}

namespace {

// Where a pass puts its square: the back buffer, cleared whole or only in the square, and then
// copied out; or straight into the result texture.
enum class PassTarget { WHOLE_BUFFER, SQUARE, TEXTURE };

TextureTarget sPostTargets[2];  // one for gPostTexture, one for gPostTextureSpare, whichever names they have now
TextureTarget sBloomTarget;

TextureTarget& PostTargetFor(GLuint texture) {
    for (TextureTarget& target : sPostTargets)
        if (target.texture == texture) return target;
    for (TextureTarget& target : sPostTargets)
        if (target.texture != gPostTexture && target.texture != gPostTextureSpare) return target;
    return sPostTargets[0];
}

void RunPass(PostProgram program, int pass, PassTarget where) {
    int screenWidth = 0, screenHeight = 0;
    const bool sized = ResolutionSize(gResolutionIndex, &screenWidth, &screenHeight);
    // At 640x480 a 512-pixel square would reach 32 rows above the window, where the back buffer
    // holds nothing defined; the square is cut to the window, so the copies hold the whole source
    // picture in fewer rows and every reader, which maps the texture 0..1, sees all of it.
    const int squareWidth = gPostTextureWidth;
    const int squareHeight = sized ? PostSquareHeight(screenHeight) : gPostTextureHeight;
    const GLuint source = pass == 0 ? gSceneTexture : gPostTexture;
    // Drawn into textures, a pass that reads the latest result cannot draw into it too.
    const GLuint result = pass == 0 ? gPostTexture : gPostTextureSpare;
    TextureTarget& target = PostTargetFor(result);
    if (where == PassTarget::TEXTURE && !DrawIntoTexture(target, result, squareWidth, squareHeight, GL_RGBA))
        where = PassTarget::WHOLE_BUFFER;
    if (where != PassTarget::TEXTURE) gBackBufferHoldsScene = false;
    if (where == PassTarget::SQUARE) ClearBottomLeftCorner(squareWidth, squareHeight);
    else glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (sized) glOrtho(0.0, screenWidth, 0.0, screenHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    if (program == POST_BLUR) UseBlur(pass);
    else if (program == POST_HDR) UseHdr();

    glBindTexture(GL_TEXTURE_2D, source);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(static_cast<float>(squareWidth), 0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(static_cast<float>(squareWidth), static_cast<float>(squareHeight), 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(0.0f, static_cast<float>(squareHeight), 0.0f);
    glEnd();
    gl::UseProgramObjectARB(0);

    const bool bloom = program == POST_BLUR && pass == BLUR_BLOOM_PASS;
    if (where == PassTarget::TEXTURE) {
        if (result != gPostTexture) std::swap(gPostTexture, gPostTextureSpare);
        glBindTexture(GL_TEXTURE_2D, gPostTexture);
        if (bloom && DrawIntoTexture(sBloomTarget, gBloomTexture, squareWidth, squareHeight, GL_LUMINANCE)) {
            CopyTargetInto(target, sBloomTarget, squareWidth, squareHeight);
        } else if (bloom) {
            // Without a luminance target, the copy out of the result's own buffer.
            DrawIntoTexture(target, result, squareWidth, squareHeight, GL_RGBA);
            glBindTexture(GL_TEXTURE_2D, gBloomTexture);
            CopyBackBufferToBoundTexture(GL_LUMINANCE, squareWidth, squareHeight);
        }
        if (bloom) glBindTexture(GL_TEXTURE_2D, gBloomTexture);
        DrawIntoWindow();
    } else {
        glBindTexture(GL_TEXTURE_2D, gPostTexture);
        CopyBackBufferToBoundTexture(GL_RGBA, squareWidth, squareHeight);
        if (bloom) {
            glBindTexture(GL_TEXTURE_2D, gBloomTexture);
            CopyBackBufferToBoundTexture(GL_LUMINANCE, squareWidth, squareHeight);
        }
    }
    if (program == POST_HDR) {
        gl::ActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

void PostProcessPass(PostProgram program, int pass) { RunPass(program, pass, PassTarget::WHOLE_BUFFER); }

void RunPostProcessChain(const PostStep* steps, int count) {
    // Each pass leaves the back buffer cleared but for its square, so after the first pass a
    // clear of the square leaves the buffer as a whole clear would.
    for (int i = 0; i < count; ++i)
        RunPass(steps[i].program, steps[i].pass, i == 0 ? PassTarget::WHOLE_BUFFER : PassTarget::SQUARE);
}

void PostProcessScene(const PostStep* steps, int count) {
    int width = 800, height = 600;
    ResolutionSize(gResolutionIndex, &width, &height);
    glBindTexture(GL_TEXTURE_2D, gSceneTexture);
    CopyBackBufferToBoundTexture(GL_RGBA, width, height);
    gBackBufferHoldsScene = true;
    if (!DrawingIntoTextures()) {
        RunPostProcessChain(steps, count);
        return;
    }
    for (int i = 0; i < count; ++i) RunPass(steps[i].program, steps[i].pass, PassTarget::TEXTURE);
}
