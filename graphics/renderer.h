// OpenGL set-up: fixed state, extensions, textures, fonts, render targets and shader programs.
#pragma once

#include "physics/ne_math.h"
#include "platform/gl.h"

// Uniform locations of the Light program, named after their uniforms; -1 when the shader lacks one.
struct LightUniforms {
    GLint lightPos, lightColor, lightOri, lightFocus;
    GLint light2Pos, light2Color, light2Ori, light2Focus;
    GLint light3Pos, light3Color, light3Ori, light3Focus;
    GLint light4Pos, light4Color, light4Ori, light4Focus;
    GLint light5Pos, light5Color;
    GLint ambientColor, matAmbient, matDiffuse, matSpecular, emissive, shininess;
    GLint cameraPos, cameraOri;
    GLint decal, decal2;
    GLint RefInt;
};

struct BlurUniforms {
    GLint texOffset, decal;
};

struct HdrUniforms {
    GLint exposure, gamma, decal, decal2;
};

constexpr int REFLECTION_TEXTURE_SIZE = 256;
constexpr int CUBE_MAP_FACE_SIZE = 256;

extern GLhandleARB gLightProgram;  // per-pixel lamp lighting of track, cars and garage
extern GLhandleARB gBlurProgram;   // the blur pass
extern GLhandleARB gHdrProgram;    // the HDR pass
extern LightUniforms gLightUniforms;
extern BlurUniforms gBlurUniforms;
extern HdrUniforms gHdrUniforms;

extern GLuint gSceneTexture;       // screen-sized copy of the rendered 3D frame
extern GLuint gPostTexture;        // post-texture-sized result of each post-processing pass
extern GLuint gBloomTexture;       // the blurred copy the HDR pass adds
extern GLuint gReflectionTexture;  // 256x256 car-paint reflection
// Drawn into textures (graphics/render_targets.h), a pass that reads the latest post-processing
// result draws into this one, which then takes gPostTexture's name and gives its own; the race
// reflection's view goes into gReflectionViewTexture before its mirror goes into gReflectionTexture.
extern GLuint gPostTextureSpare;
extern GLuint gReflectionViewTexture;
extern GLuint gEnvironmentCubeMap; // empty 256x256 RGB cube map for the reflective drawers
extern GLenum gCubeMapFaces[6];    // cube-map face targets, +X -X +Y -Y +Z -Z

// The viewer the scene is lit and culled for: set by the chase camera in a race and by the
// garage scene in the menus; read by lamp selection, lighting and far culling.
extern neV3 gViewerPosition;
extern neV3 gViewDirection;  // unit direction the viewer looks in
// The chase camera's eye in a race, kept in the menus: billboards, glows and particles face it.
extern neV3 gCameraEye;

// Runs once with the new context current; false when the extensions, a shader file or a link fail.
bool InitRenderer();

// The whole text of a file in a new zero-terminated buffer (delete[] it), CRLF turned into LF,
// ended early by a zero byte; null when the file does not open.
char* ReadTextFile(const char* path);

// Builds one program from two GLSL files; false when a file does not read, or after showing the
// link log when the link fails. The shaders stay attached for the program's life.
bool BuildShaderProgram(const char* vertexFile, const char* fragmentFile, GLhandleARB* program);

// A black RGBA render target of the given size, GL_LINEAR and clamped, level 0 only.
GLuint CreateRenderTarget(int width, int height);
