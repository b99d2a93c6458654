// OpenGL set-up: fixed state, extensions, textures, fonts, render targets and shader programs.
#include "graphics/renderer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_screens.h"
#include "graphics/gl_extensions.h"
#include "graphics/mesh_model.h"
#include "graphics/particles.h"
#include "graphics/text.h"
#include "graphics/texture.h"
#include "platform/files.h"
#include "platform/win32.h"

// Brings a fresh OpenGL context to the state the drawers rely on and holds the shared handles they
// use. InitRenderer runs the steps in order: multitexture, fixed-function state, textures and
// fonts, render targets, and last the three shader programs, whose uniform locations are read
// after each link. It stops with false at the first step that reports failure, leaving what was
// already set up in place. The remaining functions are its helpers for reading shader text,
// building programs and creating textures.
GLhandleARB gLightProgram = 0;
GLhandleARB gBlurProgram = 0;
GLhandleARB gHdrProgram = 0;
LightUniforms gLightUniforms;
BlurUniforms gBlurUniforms;
HdrUniforms gHdrUniforms;

GLuint gSceneTexture = 0;
GLuint gPostTexture = 0;
GLuint gBloomTexture = 0;
GLuint gReflectionTexture = 0;
// This and gReflectionViewTexture stay 0 without framebuffer objects; DrawIntoTexture refuses
// texture 0.
GLuint gPostTextureSpare = 0;
GLuint gReflectionViewTexture = 0;
GLuint gEnvironmentCubeMap = 0;
GLenum gCubeMapFaces[6];

neV3 gViewerPosition = {0.0f, 0.0f, 0.0f, 0.0f};
// Starts along negative Z, the way an identity modelview looks.
neV3 gViewDirection = {0.0f, 0.0f, -1.0f, 0.0f};
neV3 gCameraEye = {0.0f, 0.0f, 0.0f, 0.0f};

namespace {

// Counts the closing zero, so a log or the joined message holds at most 4095 characters.
const int INFO_LOG_BYTES = 4096;

// Needs a linked program: locations are assigned by the link and may change with another one. A
// uniform the linker dropped gives -1, and OpenGL ignores values set at -1, so the lighting code
// need not test for it.
void FetchLightUniforms(GLhandleARB program) {
    LightUniforms& u = gLightUniforms;
    auto at = [program](const char* name) { return gl::GetUniformLocationARB(program, name); };
    u.lightPos = at("lightPos");
    u.lightColor = at("lightColor");
    u.lightOri = at("lightOri");
    u.lightFocus = at("lightFocus");
    u.light2Pos = at("light2Pos");
    u.light2Color = at("light2Color");
    u.light2Ori = at("light2Ori");
    u.light2Focus = at("light2Focus");
    u.light3Pos = at("light3Pos");
    u.light3Color = at("light3Color");
    u.light3Ori = at("light3Ori");
    u.light3Focus = at("light3Focus");
    u.light4Pos = at("light4Pos");
    u.light4Color = at("light4Color");
    u.light4Ori = at("light4Ori");
    u.light4Focus = at("light4Focus");
    u.light5Pos = at("light5Pos");
    u.light5Color = at("light5Color");
    u.ambientColor = at("ambientColor");
    u.matAmbient = at("matAmbient");
    u.matDiffuse = at("matDiffuse");
    u.matSpecular = at("matSpecular");
    u.emissive = at("emissive");
    u.shininess = at("shininess");
    u.cameraPos = at("cameraPos");
    u.cameraOri = at("cameraOri");
    u.decal = at("decal");
    u.decal2 = at("decal2");
    u.RefInt = at("RefInt");
}

void FetchBlurUniforms(GLhandleARB program) {
    gBlurUniforms.texOffset = gl::GetUniformLocationARB(program, "texOffset");
    gBlurUniforms.decal = gl::GetUniformLocationARB(program, "decal");
}

void FetchHdrUniforms(GLhandleARB program) {
    gHdrUniforms.exposure = gl::GetUniformLocationARB(program, "exposure");
    gHdrUniforms.gamma = gl::GetUniformLocationARB(program, "gamma");
    gHdrUniforms.decal = gl::GetUniformLocationARB(program, "decal");
    gHdrUniforms.decal2 = gl::GetUniformLocationARB(program, "decal2");
}

// Appends an object's info log to text, bounded by the message's size.
void AppendInfoLog(GLhandleARB object, const char* heading, std::string& text) {
    char log[INFO_LOG_BYTES];
    GLsizei length = 0;
    // Keeps the buffer a valid empty string if the call writes nothing.
    log[0] = '\0';
    gl::GetInfoLogARB(object, INFO_LOG_BYTES, &length, log);
    if (length <= 0 || log[0] == '\0') return;
    // Keeps the closing zero inside the buffer: a length of 4096 becomes 4095, the last index.
    if (length >= INFO_LOG_BYTES) length = INFO_LOG_BYTES - 1;
    log[length] = '\0';
    if (heading) text += heading;
    text += log;
    // The cut falls at the end, so logs added first survive. With 4000 characters present, a
    // newline and a 500-character log make 4501, of which the last 406 are dropped.
    if (text.size() > INFO_LOG_BYTES - 1) text.resize(INFO_LOG_BYTES - 1);
}

// Compiles one shader from a file and attaches it; false when the file does not read.
bool AttachShaderFile(GLhandleARB program, const char* file, GLenum type, GLhandleARB* shaderOut) {
    char* source = ReadTextFile(file);
    // Nothing has been created or attached yet, and shaderOut is left as it was.
    if (!source) return false;
    GLhandleARB shader = gl::CreateShaderObjectARB(type);
    const GLcharARB* sources[1] = {source};
    gl::ShaderSourceARB(shader, 1, sources, nullptr);
    gl::CompileShaderARB(shader);
    GLint compiled = 0;
    gl::GetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    // A shader that failed to compile fails the link, which is where it is reported.
    gl::AttachObjectARB(program, shader);
    // OpenGL took its own copy of the text in ShaderSourceARB, so the buffer can go now.
    delete[] source;
    *shaderOut = shader;
    // True means read and attached, not compiled.
    return true;
}

// Works on the bound 2D texture. Linear filtering without mipmaps matters because the default
// minifying filter expects a full chain, and a texture with only level 0 would then count as
// incomplete. Clamping stops samples at the border from mixing in the opposite edge.
void SetUpRenderTargetParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

void CreateEnvironmentCubeMap() {
    const GLenum faces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    // Filled before the upload loop below, which takes its face targets from this table.
    for (int i = 0; i < 6; ++i) gCubeMapFaces[i] = faces[i];
    glEnable(GL_TEXTURE_CUBE_MAP);
    glGenTextures(1, &gEnvironmentCubeMap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, gEnvironmentCubeMap);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Set before the images are defined, since it is a change to level 0 that makes OpenGL derive
    // the smaller levels.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, GL_TRUE);
    // A null pointer reserves storage only; the texels are undefined until something is drawn or
    // copied in.
    for (int i = 0; i < 6; ++i)
        glTexImage2D(gCubeMapFaces[i], 0, GL_RGB, CUBE_MAP_FACE_SIZE, CUBE_MAP_FACE_SIZE, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, nullptr);
    // An enabled cube map takes precedence over GL_TEXTURE_2D on the same unit, so leaving it on
    // would hide ordinary textures.
    glDisable(GL_TEXTURE_CUBE_MAP);
}

}  // namespace

char* ReadTextFile(const char* path) {
    if (!path) return nullptr;
    // Binary mode delivers the same bytes on every platform; line ends are converted by hand
    // below.
    FILE* file = OpenGameFile(path, "rb");
    if (!file) return nullptr;
    std::string text;
    char chunk[4096];
    bool ended = false;
    size_t got;
    while (!ended && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            // The result is used as a zero-terminated string, so nothing after this byte could be
            // seen. The flag also ends the outer loop before another read.
            if (chunk[i] == '\0') {
                ended = true;
                break;
            }
            text.push_back(chunk[i]);
        }
    }
    std::fclose(file);
    // Text mode on Windows delivers single newlines; do the same for files written there.
    size_t out = 0;
    // Compacts in place, which works because out never passes i. The four bytes a, CR, LF, b
    // become a, LF, b with out at 3. A CR without an LF after it is kept, also as the last byte.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[out++] = text[i];
    }
    text.resize(out);
    // The extra byte holds the closing zero, so an empty file gives an empty string rather than
    // null. Null here means the memory ran out.
    char* buffer = new (std::nothrow) char[text.size() + 1];
    if (!buffer) return nullptr;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return buffer;
}

bool BuildShaderProgram(const char* vertexFile, const char* fragmentFile, GLhandleARB* program) {
    *program = gl::CreateProgramObjectARB();
    // The program handle is already stored by now, so callers must judge success by the return
    // value and not by a nonzero handle.
    GLhandleARB vertexShader = 0;
    GLhandleARB fragmentShader = 0;
    // A file that does not read returns without a message box; only a failed link shows one.
    if (!AttachShaderFile(*program, vertexFile, GL_VERTEX_SHADER_ARB, &vertexShader)) return false;
    if (!AttachShaderFile(*program, fragmentFile, GL_FRAGMENT_SHADER_ARB, &fragmentShader)) return false;
    gl::LinkProgramARB(*program);
    GLint linked = 0;
    gl::GetObjectParameterivARB(*program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (linked == 0) {
        // Some drivers only say that a shader did not compile; the compile logs say why.
        std::string text;
        // The program's log goes first, so the size limit cuts into the shader logs before it.
        AppendInfoLog(*program, nullptr, text);
        AppendInfoLog(vertexShader, "\n", text);
        AppendInfoLog(fragmentShader, "\n", text);
        MessageBoxA(nullptr, text.c_str(), "Error linking shaders...", MB_OK);
        return false;
    }
    return true;
}

// Leaves the new texture bound on the active unit. The caller owns the name.
GLuint CreateRenderTarget(int width, int height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, name);
    SetUpRenderTargetParameters();
    // Zero-filled rather than undefined: the first race frame's HDR passes read the bloom target
    // before anything was copied into it.
    const std::vector<unsigned char> black(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Four bytes per texel: a 256 x 256 target takes 262144 zeros, alpha included. OpenGL copies
    // them during the call, so the vector may be freed on return.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
    return name;
}

bool InitRenderer() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    StartFrameTimer();
    if (!SetUpMultitexture()) return false;
    LoadTgaTextures();

    // The fixed state every drawer assumes and restores.
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    // Additive blending: the source scaled by its alpha is added to what is there. It takes effect
    // only while GL_BLEND is enabled.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    // Accepts equal depth, so a surface can be drawn again over itself in a further pass.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    const GLfloat lightAmbient[4] = {0.15f, 0.15f, 0.2f, 1.0f};
    const GLfloat lightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat lightSpecular[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glLightfv(GL_LIGHT1, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, lightSpecular);
    // OpenGL transforms the position by the modelview matrix current at this call and keeps the
    // result in eye space; later matrix changes do not move the light.
    glLightfv(GL_LIGHT1, GL_POSITION, gRaceLightPosition);
    glEnable(GL_LIGHT1);

    // With this on, glColor sets the ambient and diffuse material. The mode is chosen before
    // enabling, so the current colour does not first overwrite the default material parameters.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    // Rescales normals to unit length after the modelview, so scaled models are not lit too bright
    // or too dark.
    glEnable(GL_NORMALIZE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);

    const GLfloat fogColour[4] = {0.07f, 0.07f, 0.07f, 0.55f};
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogfv(GL_FOG_COLOR, fogColour);
    // GL_EXP2 uses only this density: at distance 100 the exponent is (0.012 x 100) squared, 1.44,
    // leaving about 24% of the surface's own colour. Start and end count only in GL_LINEAR mode.
    glFogf(GL_FOG_DENSITY, 0.012f);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glFogf(GL_FOG_START, 20.0f);
    glFogf(GL_FOG_END, 250.0f);
    glEnable(GL_FOG);

    // Chooses how S and T would be generated; generation itself is switched on separately through
    // GL_TEXTURE_GEN_S and GL_TEXTURE_GEN_T.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);

    LoadStartupTextures();
    CreateSmallFont();
    CreateLargeFont();

    gGameState = STATE_MAIN_MENU;
    gSelectedCar = 0;
    gSelectedRace = 1;
    gMenuClock = MENU_CLOCK_START;

    CreateEnvironmentCubeMap();

    glEnable(GL_TEXTURE_2D);
    // When the window copy has this size and format, CopyBackBufferToBoundTexture writes into this
    // image instead of allocating another.
    gSceneTexture = CreateRenderTarget(gScreenWidth, gScreenHeight);
    gPostTexture = CreateRenderTarget(gPostTextureWidth, gPostTextureHeight);
    gBloomTexture = CreateRenderTarget(gPostTextureWidth, gPostTextureHeight);
    gReflectionTexture = CreateRenderTarget(REFLECTION_TEXTURE_SIZE, REFLECTION_TEXTURE_SIZE);
    // Cleared first, so a run without framebuffer objects keeps no names from an earlier context.
    gPostTextureSpare = gReflectionViewTexture = 0;
    if (SetUpFramebufferObjects()) {
        gPostTextureSpare = CreateRenderTarget(gPostTextureWidth, gPostTextureHeight);
        gReflectionViewTexture = CreateRenderTarget(REFLECTION_TEXTURE_SIZE, REFLECTION_TEXTURE_SIZE);
    }
    CreateWhiteTexture();

    LoadCarEffectEmitters();

    // Must come before the first BuildShaderProgram, which calls the shader object functions.
    if (!SetUpShaderObjects()) return false;
    if (!BuildShaderProgram("base/shaders/LightVS.glsl", "base/shaders/LightPS.glsl", &gLightProgram)) return false;
    // Follows the successful link, without which there are no locations to read.
    FetchLightUniforms(gLightProgram);
    if (!BuildShaderProgram("base/shaders/BlurVS.glsl", "base/shaders/BlurPS.glsl", &gBlurProgram)) return false;
    FetchBlurUniforms(gBlurProgram);
    if (!BuildShaderProgram("base/shaders/HDRVS.glsl", "base/shaders/HDRPS.glsl", &gHdrProgram)) return false;
    FetchHdrUniforms(gHdrProgram);
    return true;
}
