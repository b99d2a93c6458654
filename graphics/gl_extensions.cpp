// Finds the extensions the game needs in the extension string and fetches their entry points.
#include "graphics/gl_extensions.h"

#include <cstring>
#include <string>

#include "platform/win32.h"

namespace gl {
// Looks up OpenGL extension functions at run time and keeps them in the global pointers of
// namespace gl, which start null. Each SetUp function copies the extension string into a
// newline-separated list, checks it for the extensions it needs and only then fetches the entry
// points through wglGetProcAddress. That lookup needs a current rendering context, so a context
// must exist before any set-up runs. An override can stand in for the driver's string, which
// changes what the checks see but not where the pointers come from. ResetGlExtensions returns
// every pointer to null.
PFNGLMULTITEXCOORD1FARBPROC MultiTexCoord1fARB = nullptr;
PFNGLMULTITEXCOORD2FARBPROC MultiTexCoord2fARB = nullptr;
PFNGLMULTITEXCOORD3FARBPROC MultiTexCoord3fARB = nullptr;
PFNGLMULTITEXCOORD4FARBPROC MultiTexCoord4fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC ActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTextureARB = nullptr;

PFNGLCREATEPROGRAMOBJECTARBPROC CreateProgramObjectARB = nullptr;
PFNGLCREATESHADEROBJECTARBPROC CreateShaderObjectARB = nullptr;
PFNGLCOMPILESHADERARBPROC CompileShaderARB = nullptr;
PFNGLLINKPROGRAMARBPROC LinkProgramARB = nullptr;
PFNGLGETINFOLOGARBPROC GetInfoLogARB = nullptr;
PFNGLDELETEOBJECTARBPROC DeleteObjectARB = nullptr;
PFNGLUSEPROGRAMOBJECTARBPROC UseProgramObjectARB = nullptr;
PFNGLSHADERSOURCEARBPROC ShaderSourceARB = nullptr;
PFNGLATTACHOBJECTARBPROC AttachObjectARB = nullptr;
PFNGLGETOBJECTPARAMETERIVARBPROC GetObjectParameterivARB = nullptr;
PFNGLGETUNIFORMLOCATIONARBPROC GetUniformLocationARB = nullptr;
PFNGLUNIFORM4FARBPROC Uniform4fARB = nullptr;
PFNGLUNIFORM3FARBPROC Uniform3fARB = nullptr;
PFNGLUNIFORM2FARBPROC Uniform2fARB = nullptr;
PFNGLUNIFORM1FARBPROC Uniform1fARB = nullptr;
PFNGLUNIFORM1IARBPROC Uniform1iARB = nullptr;
PFNGLUNIFORMMATRIX4FVARBPROC UniformMatrix4fvARB = nullptr;

// These seven are set all together or not at all, so testing one of them tells whether framebuffer
// objects can be used.
PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
PFNGLISFRAMEBUFFERPROC IsFramebuffer = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC GetFramebufferAttachmentParameteriv = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
}  // namespace gl

namespace {

// While this is set, the override answers even when its text is empty or null; an empty text alone
// could not be told from no override.
bool gExtensionOverrideActive = false;
std::string gExtensionOverride;
// Kept apart from the text because a std::string cannot hold a null pointer, the answer
// glGetString gives on failure.
bool gExtensionOverrideNull = false;

// Fetches one entry point into a typed pointer; true when it was found.
template <typename Pointer>
bool Fetch(Pointer& out, const char* name) {
    // The result is stored even when the lookup fails, so a pointer from an earlier set-up is
    // replaced by null.
    out = reinterpret_cast<Pointer>(wglGetProcAddress(name));
    return out != nullptr;
}

}  // namespace

// Compares whole pieces between newlines, length first. In "GL_AB\nGL_A" the name "GL_A" skips the
// first piece, 5 characters against 4, and matches the second. Blanks do not split here, so a raw
// driver string has to pass through TokenList first.
bool HasExtensionToken(const char* list, const char* name) {
    if (!list || !name || name[0] == '\0') return false;
    const size_t length = std::strlen(name);
    const char* piece = list;
    for (;;) {
        const char* end = std::strchr(piece, '\n');
        const size_t pieceLength = end ? static_cast<size_t>(end - piece) : std::strlen(piece);
        if (pieceLength == length && std::memcmp(piece, name, length) == 0) return true;
        // The last piece has no newline after it and has just been compared, so the search ends
        // here.
        if (!end) return false;
        piece = end + 1;
    }
}

// An overridden result points into gExtensionOverride and holds only until the override is next
// set or cleared.
const char* GameExtensionString() {
    if (gExtensionOverrideActive) return gExtensionOverrideNull ? nullptr : gExtensionOverride.c_str();
    return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

void SetExtensionStringOverride(const char* text) {
    gExtensionOverrideActive = true;
    gExtensionOverrideNull = text == nullptr;
    // The text is copied, so the caller's buffer may go away afterwards. Null is stored as empty
    // text, with the flag above remembering the difference.
    gExtensionOverride = text ? text : "";
}

void ClearExtensionStringOverride() {
    gExtensionOverrideActive = false;
    gExtensionOverrideNull = false;
    gExtensionOverride.clear();
}

// The extension string with its blanks turned into the newlines HasExtensionToken splits at.
static std::string TokenList() {
    const char* extensions = GameExtensionString();
    // Works on a copy, since the driver's string is read-only. Null becomes an empty list, in
    // which no name is found, so every set-up then returns false.
    std::string list = extensions ? extensions : "";
    for (char& c : list)
        if (c == ' ') c = '\n';
    return list;
}

bool SetUpMultitexture() {
    const std::string list = TokenList();
    if (!HasExtensionToken(list.c_str(), "GL_ARB_multitexture") ||
        !HasExtensionToken(list.c_str(), "GL_EXT_texture_env_combine"))
        return false;
    Fetch(gl::MultiTexCoord1fARB, "glMultiTexCoord1fARB");
    Fetch(gl::MultiTexCoord2fARB, "glMultiTexCoord2fARB");
    Fetch(gl::MultiTexCoord3fARB, "glMultiTexCoord3fARB");
    Fetch(gl::MultiTexCoord4fARB, "glMultiTexCoord4fARB");
    Fetch(gl::ActiveTextureARB, "glActiveTextureARB");
    Fetch(gl::ClientActiveTextureARB, "glClientActiveTextureARB");
    // The answer rests on ActiveTextureARB alone; true does not promise the other five pointers.
    return gl::ActiveTextureARB != nullptr;
}

bool SetUpShaderObjects() {
    // Whole tokens: a longer extension that merely starts with the name does not count.
    const std::string list = TokenList();
    if (!HasExtensionToken(list.c_str(), "GL_ARB_shading_language_100") ||
        !HasExtensionToken(list.c_str(), "GL_ARB_shader_objects"))
        return false;
    bool all = true;
    // &= does not short-circuit as && would: after one failed lookup the rest are still fetched.
    // On false, the pointers that were found stay set.
    all &= Fetch(gl::CreateProgramObjectARB, "glCreateProgramObjectARB");
    all &= Fetch(gl::CreateShaderObjectARB, "glCreateShaderObjectARB");
    all &= Fetch(gl::CompileShaderARB, "glCompileShaderARB");
    all &= Fetch(gl::LinkProgramARB, "glLinkProgramARB");
    all &= Fetch(gl::GetInfoLogARB, "glGetInfoLogARB");
    all &= Fetch(gl::DeleteObjectARB, "glDeleteObjectARB");
    all &= Fetch(gl::UseProgramObjectARB, "glUseProgramObjectARB");
    all &= Fetch(gl::ShaderSourceARB, "glShaderSourceARB");
    all &= Fetch(gl::AttachObjectARB, "glAttachObjectARB");
    all &= Fetch(gl::GetObjectParameterivARB, "glGetObjectParameterivARB");
    all &= Fetch(gl::GetUniformLocationARB, "glGetUniformLocationARB");
    all &= Fetch(gl::Uniform4fARB, "glUniform4fARB");
    all &= Fetch(gl::Uniform3fARB, "glUniform3fARB");
    all &= Fetch(gl::Uniform2fARB, "glUniform2fARB");
    all &= Fetch(gl::Uniform1fARB, "glUniform1fARB");
    all &= Fetch(gl::Uniform1iARB, "glUniform1iARB");
    all &= Fetch(gl::UniformMatrix4fvARB, "glUniformMatrix4fvARB");
    return all;
}

namespace {

void ForgetFramebufferObjects() {
    gl::GenFramebuffers = nullptr;
    gl::BindFramebuffer = nullptr;
    gl::IsFramebuffer = nullptr;
    gl::FramebufferTexture2D = nullptr;
    gl::GetFramebufferAttachmentParameteriv = nullptr;
    gl::CheckFramebufferStatus = nullptr;
    gl::BlitFramebuffer = nullptr;
}

}  // namespace

bool SetUpFramebufferObjects() {
    // Cleared before the check, so that a repeated set-up without the extension leaves no pointers
    // from the earlier one.
    ForgetFramebufferObjects();
    const std::string list = TokenList();
    if (!HasExtensionToken(list.c_str(), "GL_ARB_framebuffer_object")) return false;
    bool all = true;
    all &= Fetch(gl::GenFramebuffers, "glGenFramebuffers");
    all &= Fetch(gl::BindFramebuffer, "glBindFramebuffer");
    all &= Fetch(gl::IsFramebuffer, "glIsFramebuffer");
    all &= Fetch(gl::FramebufferTexture2D, "glFramebufferTexture2D");
    all &= Fetch(gl::GetFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameteriv");
    all &= Fetch(gl::CheckFramebufferStatus, "glCheckFramebufferStatus");
    all &= Fetch(gl::BlitFramebuffer, "glBlitFramebuffer");
    // A partial set is dropped whole, which keeps the all-or-none rule.
    if (!all) ForgetFramebufferObjects();
    return all;
}

// Leaves the extension string override as it is; ClearExtensionStringOverride ends that
// separately. Until the set-ups run again, no call may go through these pointers.
void ResetGlExtensions() {
    ForgetFramebufferObjects();
    gl::MultiTexCoord1fARB = nullptr;
    gl::MultiTexCoord2fARB = nullptr;
    gl::MultiTexCoord3fARB = nullptr;
    gl::MultiTexCoord4fARB = nullptr;
    gl::ActiveTextureARB = nullptr;
    gl::ClientActiveTextureARB = nullptr;
    gl::CreateProgramObjectARB = nullptr;
    gl::CreateShaderObjectARB = nullptr;
    gl::CompileShaderARB = nullptr;
    gl::LinkProgramARB = nullptr;
    gl::GetInfoLogARB = nullptr;
    gl::DeleteObjectARB = nullptr;
    gl::UseProgramObjectARB = nullptr;
    gl::ShaderSourceARB = nullptr;
    gl::AttachObjectARB = nullptr;
    gl::GetObjectParameterivARB = nullptr;
    gl::GetUniformLocationARB = nullptr;
    gl::Uniform4fARB = nullptr;
    gl::Uniform3fARB = nullptr;
    gl::Uniform2fARB = nullptr;
    gl::Uniform1fARB = nullptr;
    gl::Uniform1iARB = nullptr;
    gl::UniformMatrix4fvARB = nullptr;
}
