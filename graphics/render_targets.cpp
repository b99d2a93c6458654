// Textures drawn into through framebuffer objects.
#include "graphics/render_targets.h"

#include "graphics/gl_extensions.h"

// Lets the passes draw into a texture by binding a framebuffer object kept in the caller's
// TextureTarget. DrawIntoTexture first gives the texture the wanted size and format, then reuses
// the framebuffer object if it still fits or makes another. Success leaves that object bound, so
// drawing must be ended by DrawIntoWindow or CopyTargetInto, which both bind framebuffer 0.
bool gDrawIntoTextures = true;

namespace {

// Asks about the texture bound on the active unit, so the caller binds it first.
GLint Parameter(GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

// Redefines level 0 of the bound texture unless it already has this size and format.
void ShapeBoundTexture(int width, int height, GLenum internalFormat) {
    // A matching image is kept, contents included. A texture created as GL_RGBA but wanted as
    // GL_LUMINANCE is redefined once and matches on later calls.
    if (Parameter(GL_TEXTURE_WIDTH) == width && Parameter(GL_TEXTURE_HEIGHT) == height &&
        Parameter(GL_TEXTURE_INTERNAL_FORMAT) == static_cast<GLint>(internalFormat))
        return;
    const GLenum format = internalFormat == GL_LUMINANCE ? GL_LUMINANCE : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE,
                 nullptr);
}

// Whether the bound framebuffer object is still the target's, holding what it was given.
bool StillHolds(const TextureTarget& target, GLuint texture, int width, int height) {
    if (target.texture != texture || target.width != width || target.height != height) return false;
    GLint attached = 0;
    // The remembered fields alone are not enough: a new context can hand out the same framebuffer
    // number for another object, so OpenGL is asked what is attached to the one bound now.
    gl::GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                            &attached);
    return attached == static_cast<GLint>(texture);
}

}  // namespace

bool DrawingIntoTextures() { return gDrawIntoTextures && gl::BindFramebuffer != nullptr; }

bool DrawIntoTexture(TextureTarget& target, GLuint texture, int width, int height, GLenum internalFormat) {
    if (!DrawingIntoTextures() || texture == 0) return false;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    ShapeBoundTexture(width, height, internalFormat);
    // The caller's binding comes back before any drawing, as it may be the picture the pass reads.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));

    if (target.framebuffer != 0 && gl::IsFramebuffer(target.framebuffer)) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        if (StillHolds(target, texture, width, height)) return true;
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Made anew; the names of a context that has gone are simply forgotten.
    gl::GenFramebuffers(1, &target.framebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    target.texture = texture;
    target.width = width;
    target.height = height;
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    DrawIntoWindow();
    // Forgetting the rejected object makes the next call start from an empty target.
    target = TextureTarget{};
    return false;
}

void DrawIntoWindow() {
    // The check lets this be called in a context without framebuffer objects.
    if (gl::BindFramebuffer) gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Both targets must already hold a framebuffer object. Equal rectangles and GL_NEAREST keep the
// copy unscaled.
void CopyTargetInto(const TextureTarget& from, const TextureTarget& to, int width, int height) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer);
    gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}
