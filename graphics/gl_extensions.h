// OpenGL extension entry points the game fetches at start-up: multitexture and the ARB shader objects.
#pragma once

#include "platform/gl.h"

// The fetched pointers live here rather than under their gl-prefixed names, which the system's
// GL headers already declare as functions; call sites read gl::ActiveTextureARB(...).
namespace gl {
extern PFNGLMULTITEXCOORD1FARBPROC MultiTexCoord1fARB;
extern PFNGLMULTITEXCOORD2FARBPROC MultiTexCoord2fARB;
extern PFNGLMULTITEXCOORD3FARBPROC MultiTexCoord3fARB;
extern PFNGLMULTITEXCOORD4FARBPROC MultiTexCoord4fARB;
extern PFNGLACTIVETEXTUREARBPROC ActiveTextureARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTextureARB;

extern PFNGLCREATEPROGRAMOBJECTARBPROC CreateProgramObjectARB;
extern PFNGLCREATESHADEROBJECTARBPROC CreateShaderObjectARB;
extern PFNGLCOMPILESHADERARBPROC CompileShaderARB;
extern PFNGLLINKPROGRAMARBPROC LinkProgramARB;
extern PFNGLGETINFOLOGARBPROC GetInfoLogARB;
extern PFNGLDELETEOBJECTARBPROC DeleteObjectARB;
extern PFNGLUSEPROGRAMOBJECTARBPROC UseProgramObjectARB;
extern PFNGLSHADERSOURCEARBPROC ShaderSourceARB;
extern PFNGLATTACHOBJECTARBPROC AttachObjectARB;
extern PFNGLGETOBJECTPARAMETERIVARBPROC GetObjectParameterivARB;
extern PFNGLGETUNIFORMLOCATIONARBPROC GetUniformLocationARB;
extern PFNGLUNIFORM4FARBPROC Uniform4fARB;
extern PFNGLUNIFORM3FARBPROC Uniform3fARB;
extern PFNGLUNIFORM2FARBPROC Uniform2fARB;
extern PFNGLUNIFORM1FARBPROC Uniform1fARB;
extern PFNGLUNIFORM1IARBPROC Uniform1iARB;
extern PFNGLUNIFORMMATRIX4FVARBPROC UniformMatrix4fvARB;

// Framebuffer objects: null without GL_ARB_framebuffer_object.
extern PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
extern PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
extern PFNGLISFRAMEBUFFERPROC IsFramebuffer;
extern PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
extern PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC GetFramebufferAttachmentParameteriv;
extern PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
extern PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;
}  // namespace gl

// True when name is one of the newline-separated tokens of list; a null list has no tokens.
bool HasExtensionToken(const char* list, const char* name);

// The context's extension string, or the one a test put in its place; may be null.
const char* GameExtensionString();
// Tests: answer GameExtensionString with text (null included) instead of asking the context.
void SetExtensionStringOverride(const char* text);
void ClearExtensionStringOverride();

// The multitexture extensions and their six entry points; false without the extensions or
// without glActiveTextureARB.
bool SetUpMultitexture();
// The seventeen shader-object entry points and both shader extensions; false when any is missing.
bool SetUpShaderObjects();
// The framebuffer-object entry points; false, with all of them null, without GL_ARB_framebuffer_object
// (the frame's passes then draw in the back buffer and copy).
bool SetUpFramebufferObjects();
// Forgets every fetched pointer (tests start each context from nothing).
void ResetGlExtensions();
