// Renderer start-up under Xvfb: the generated programs, the fixed state, the render targets, the
// uniform interface, and every start-up failure with exactly its message boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/window.h"
#include "app/winmain.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "graphics/gl_extensions.h"
#include "graphics/renderer.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

// The vertex and fragment files of the three programs. MakeCaseFolder copies exactly these, and
// the line-end test rewrites each of them.
const char* SHADER_FILES[] = {"LightVS.glsl", "LightPS.glsl", "BlurVS.glsl",
                              "BlurPS.glsl",  "HDRVS.glsl",   "HDRPS.glsl"};

// Names for which LookupWithMissing answers null, as a driver does for an entry point it lacks.
std::set<std::string> gMissingProcs;

void* LookupWithMissing(const char* name) {
    if (gMissingProcs.count(name)) return nullptr;
    // The hook takes itself out while the real lookup runs, so wglGetProcAddress cannot lead back
    // into this function, and then puts itself in again for the next name.
    GlProcLookup self = SetGlProcLookup(nullptr);
    void* found = wglGetProcAddress(name);
    SetGlProcLookup(self);
    return found;
}

// From now on the context answers for every entry point but the one named (none when null).
void LookUpProcsWithout(const char* missingProc) {
    gMissingProcs.clear();
    // The null test is needed because a std::string cannot be made from a null pointer. With an
    // empty set the hook passes every name on.
    if (missingProc) gMissingProcs.insert(missingProc);
    SetGlProcLookup(LookupWithMissing);
}

// Start-up writes its results into globals, so the fixture first gives them values that a start-up
// would change. A test can then tell what a failed start reached from what it never touched.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        boxes.Clear();
        gMissingProcs.clear();
        gPlatformFaults = PlatformFaults{};
        ClearExtensionStringOverride();
        ResetGlExtensions();
        gDepthBits = 24;
        gScreenWidth = 800;
        gScreenHeight = 600;
        gPostTextureWidth = POST_TEXTURE_SIZE;
        gPostTextureHeight = POST_TEXTURE_SIZE;
        gGameState = STATE_RACE;  // InitRenderer puts the front end into its first state
        // 7 and 3 differ from the 0 and 1 that a start-up leaves, so a selection that was not
        // reset shows.
        gSelectedCar = 7;
        gSelectedRace = 3;
        // Zero stands for "not made": the failure tests read these names to see how far the start
        // came.
        gLightProgram = gBlurProgram = gHdrProgram = 0;
        gSceneTexture = gPostTexture = gBloomTexture = gReflectionTexture = 0;
        // Each byte becomes 0xFE, so each GLint reads -16843010. A lookup that ran gives -1 or
        // more, which makes an unfetched location recognisable.
        std::memset(&gLightUniforms, 0xFF - 1, sizeof gLightUniforms);  // neither a location nor -1
        std::memset(&gBlurUniforms, 0xFF - 1, sizeof gBlurUniforms);
        std::memset(&gHdrUniforms, 0xFF - 1, sizeof gHdrUniforms);
    }
    void TearDown() override {
        if (gWindow || gRenderContext) DestroyRenderWindow();
        SetGlProcLookup(nullptr);
        ClearExtensionStringOverride();
        ResetGlExtensions();
        ResetPlatformMessages();
        gGameState = STATE_MAIN_MENU;
        // A test that left early may still have its folder; a test that made none has an empty
        // path, which is skipped.
        if (!caseDir.empty()) fs::remove_all(caseDir);
    }

    // A working directory of its own holding a copy of the generated shaders.
    fs::path MakeCaseFolder(const std::string& name) {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        caseDir = fs::temp_directory_path() / ("vellrun_renderer_" + name + "_" + std::to_string(getpid()));
        // The same name may be used again within a test, as "stops_at_step" is for each of its
        // rows, so files removed or changed earlier must not carry over.
        fs::remove_all(caseDir);
        for (const char* file : SHADER_FILES)
            test_support::WriteText(caseDir / "base" / "shaders" / file,
                                    test_support::ReadText(fs::path(VELLRUN_BASE_DIR) / "shaders" / file));
        // Returns the shader folder for the caller to damage, while caseDir keeps the root that
        // StartInCaseFolder enters.
        return caseDir / "base" / "shaders";
    }

    bool Start(int width = 800, int height = 600) {
        return CreateRenderWindow("Vellrun", width, height, 32, false);
    }
    // Starts with the case folder as the working directory, where the game finds its base/.
    bool StartInCaseFolder() {
        // Lives until the return, so the whole creation, including the reading of the shaders,
        // runs in the case folder.
        test_support::WorkingDirectory inCase(caseDir);
        return Start();
    }

    // Each pair is the text first and the caption second.
    std::vector<std::pair<std::string, std::string>> Boxes() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const test_support::Box& box : boxes.Boxes()) out.push_back({box.text, box.caption});
        return out;
    }

    test_support::BoxRecorder boxes;
    fs::path caseDir;
};

TEST_F(RendererTest, StartsWithTheGeneratedShaders) {
    // The text of the first box explains a failed start; the test for an empty list keeps the
    // index valid when no box was shown.
    ASSERT_TRUE(Start()) << (Boxes().empty() ? "" : Boxes()[0].first);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(gLightProgram, 0u);
    EXPECT_NE(gBlurProgram, 0u);
    EXPECT_NE(gHdrProgram, 0u);
    EXPECT_EQ(gGameState, STATE_MAIN_MENU);
    EXPECT_EQ(gSelectedCar, 0);
    EXPECT_EQ(gSelectedRace, 1);

    // Every uniform the game sets is live in the generated programs; cameraPos is never set.
    const GLint* light = reinterpret_cast<const GLint*>(&gLightUniforms);
    const int lightCount = sizeof gLightUniforms / sizeof(GLint);
    for (int i = 0; i < lightCount; ++i) {
        if (&light[i] == &gLightUniforms.cameraPos) continue;
        // 0 is a valid location, so the limit is 0 and not 1; both -1 and the fill value from
        // SetUp fail.
        EXPECT_GE(light[i], 0) << "Light uniform " << i;
    }
    EXPECT_GE(gBlurUniforms.texOffset, 0);
    EXPECT_GE(gBlurUniforms.decal, 0);
    EXPECT_GE(gHdrUniforms.exposure, 0);
    EXPECT_GE(gHdrUniforms.gamma, 0);
    EXPECT_GE(gHdrUniforms.decal, 0);
    EXPECT_GE(gHdrUniforms.decal2, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// What the fixed state does to drawing: back faces are dropped, an equal depth passes and a farther one
// does not, blending adds by alpha, and fog fades to its colour with distance as EXP2 of density 0.012.
TEST_F(RendererTest, FixedStateShapesWhatIsDrawn) {
    ASSERT_TRUE(Start());
    // Without a shader program the fixed pipeline draws, so the colours below come from glColor4f,
    // blending and fog alone.
    gl::UseProgramObjectARB(0);
    glDisable(GL_TEXTURE_2D);  // colours alone
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel of the 800 x 600 view, so the squares' coordinates are also those of
    // the pixels read. The depth range holds every distance used below.
    glOrtho(0, 800, 0, 600, 0.5, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A 100 x 100 square with its lower left corner at (x, y), at eye distance, wound as asked.
    auto square = [](float x, float y, float distance, bool clockwise) {
        // Listed counter-clockwise, which is the front by OpenGL's default. For the other winding,
        // (4 - i) % 4 takes the corners in the order 0, 3, 2, 1.
        const float corners[4][2] = {{x, y}, {x + 100, y}, {x + 100, y + 100}, {x, y + 100}};
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i) {
            const float* corner = corners[clockwise ? (4 - i) % 4 : i];
            // The eye looks along negative z, so a distance becomes a negative coordinate.
            glVertex3f(corner[0], corner[1], -distance);
        }
        glEnd();
    };
    auto pixel = [](int x, int y) {
        const std::vector<unsigned char> p = test_gl::ReadPixels(x, y, 1, 1);
        return std::vector<int>{p[0], p[1], p[2]};
    };

    // Fog would tint the colours, and the first checks want exact values.
    glDisable(GL_FOG);
    glColor4f(1, 0, 0, 1);
    square(50, 50, 10, false);
    square(200, 50, 10, true);
    EXPECT_EQ(pixel(100, 100), (std::vector<int>{255, 0, 0})) << "a front face";
    EXPECT_EQ(pixel(250, 100), (std::vector<int>{0, 0, 0})) << "a back face is culled";

    glColor4f(0, 1, 0, 1);
    // Green is drawn first, then blue at the same depth and white farther away. Blue at the end
    // shows both rules: a strict comparison would leave green, and no depth test would leave
    // white.
    square(350, 50, 10, false);
    glColor4f(0, 0, 1, 1);
    square(350, 50, 10, false);
    glColor4f(1, 1, 1, 1);
    square(350, 50, 20, false);
    EXPECT_EQ(pixel(400, 100), (std::vector<int>{0, 0, 255})) << "equal depth passes, farther does not";

    glColor4f(0, 0, 0.5f, 1);
    square(500, 50, 10, false);
    glEnable(GL_BLEND);
    // Red arrives as 1 x 0.5, about 128. The blue of 0.5 already there stays about 128; if the
    // destination were weighted by one minus alpha, it would drop to about 64.
    glColor4f(1, 0, 0, 0.5f);
    // Nearer than the blue square, so the depth test cannot reject it.
    square(500, 50, 9, false);
    glDisable(GL_BLEND);
    const std::vector<int> blended = pixel(550, 100);
    EXPECT_NEAR(blended[0], 128, 2) << "the source counts by its alpha";
    EXPECT_NEAR(blended[2], 128, 2) << "the destination counts whole";

    glEnable(GL_FOG);
    glColor4f(1, 1, 1, 1);
    const float distances[] = {20, 60, 150};
    for (int i = 0; i < 3; ++i) {
        square(50 + 150 * i, 300, distances[i], false);
        // White fades towards a fog whose red is 0.07. At distance 60 the product is 0.72, f is
        // about 0.595, and the expected red is 255 x (0.595 + 0.405 x 0.07), about 159.
        const double f = std::exp(-std::pow(0.012 * distances[i], 2.0));
        const double expected = 255.0 * (f + (1.0 - f) * 0.07);
        EXPECT_NEAR(pixel(100 + 150 * i, 350)[0], expected, 3.0) << "fog at " << distances[i];
    }
}

GLint Level0(GLenum target, GLuint name, GLenum what) {
    // A cube map is bound as a whole, but its sizes are asked for one face at a time, so a face
    // target needs a different target for the bind. The texture stays bound afterwards, and the
    // filter and wrap queries of the next test rely on that.
    glBindTexture(target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, name);
    GLint v = 0;
    glGetTexLevelParameteriv(target, 0, what, &v);
    return v;
}

TEST_F(RendererTest, RenderTargetsFollowTheResolution) {
    const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (const auto& size : sizes) {
        // Both the globals and the window get the size. The scene texture must follow it, while
        // the other targets keep their own sizes at every resolution.
        gScreenWidth = size[0];
        gScreenHeight = size[1];
        ASSERT_TRUE(Start(size[0], size[1]));
        struct Row {
            GLuint texture;
            int width, height;
        };
        const Row rows[] = {{gSceneTexture, size[0], size[1]},
                            {gPostTexture, 512, 512},
                            {gBloomTexture, 512, 512},
                            {gReflectionTexture, 256, 256}};
        // Four different names must be left at the end, so no two targets share a texture.
        std::set<GLuint> distinct;
        for (const Row& row : rows) {
            distinct.insert(row.texture);
            EXPECT_EQ(Level0(GL_TEXTURE_2D, row.texture, GL_TEXTURE_WIDTH), row.width) << size[0];
            EXPECT_EQ(Level0(GL_TEXTURE_2D, row.texture, GL_TEXTURE_HEIGHT), row.height) << size[0];
            EXPECT_EQ(Level0(GL_TEXTURE_2D, row.texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
            GLint v = 0;
            // Asks about the texture that the Level0 call above left bound.
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
            EXPECT_EQ(v, GL_LINEAR);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
            EXPECT_EQ(v, GL_LINEAR);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
            EXPECT_EQ(v, GL_CLAMP_TO_EDGE);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
            EXPECT_EQ(v, GL_CLAMP_TO_EDGE);
        }
        EXPECT_EQ(distinct.size(), 4u);
        for (int face = 0; face < 6; ++face) {
            // OpenGL numbers the six face targets consecutively, so the table must hold them in
            // that order.
            EXPECT_EQ(gCubeMapFaces[face], static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face));
            EXPECT_EQ(Level0(gCubeMapFaces[face], gEnvironmentCubeMap, GL_TEXTURE_WIDTH), 256);
            EXPECT_EQ(Level0(gCubeMapFaces[face], gEnvironmentCubeMap, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
        }
        // The next resolution needs a start-up of its own, as the targets are sized there.
        DestroyRenderWindow();
    }
}

TEST_F(RendererTest, EachStartUpFailureShowsExactlyItsMessages) {
    const std::string failed = "Initialization Failed.";
    const std::string link = "Error linking shaders...";
    struct Row {
        const char* name;
        const char* removeFile;     // a shader file that is missing
        const char* spoilFile;      // a shader file given the text below
        const char* spoilText;
        const char* extensions;     // replaces the context's extension string; "-" leaves it
        bool nullExtensions;
        const char* missingProc;    // an entry point the lookup does not find
        // The captions of the boxes in order of appearance. An empty list means that the start
        // must succeed.
        std::vector<std::string> captions;
    };
    const char* FULL = "GL_ARB_imaging GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_shader_objects "
                       "GL_ARB_shading_language_100";
    // A missing file or a missing capability gives the final box alone. A shader that does not
    // build gives the link box first, and an empty file belongs to that group and not to the
    // missing ones. A context without glMultiTexCoord2fARB must still start.
    const Row rows[] = {
        {"hdr_fragment_missing", "HDRPS.glsl", nullptr, nullptr, "-", false, nullptr, {"ERROR"}},
        {"light_vertex_missing", "LightVS.glsl", nullptr, nullptr, "-", false, nullptr, {"ERROR"}},
        {"light_fragment_syntax", nullptr, "LightPS.glsl", "void main() { gl_FragColor = vec4(1.0) }\n", "-", false,
         nullptr, {link, "ERROR"}},
        {"blur_vertex_syntax", nullptr, "BlurVS.glsl", "#version 110\nvoid main() { gl_Position = ; }\n", "-", false,
         nullptr, {link, "ERROR"}},
        {"hdr_vertex_empty", nullptr, "HDRVS.glsl", "", "-", false, nullptr, {link, "ERROR"}},
        {"no_shader_objects", nullptr, nullptr, nullptr,
         "GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_shading_language_100", false, nullptr, {"ERROR"}},
        {"no_shading_language", nullptr, nullptr, nullptr,
         "GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_shader_objects", false, nullptr, {"ERROR"}},
        {"no_multitexture", nullptr, nullptr, nullptr,
         "GL_EXT_texture_env_combine GL_ARB_shader_objects GL_ARB_shading_language_100", false, nullptr, {"ERROR"}},
        {"multitexture_lookalikes", nullptr, nullptr, nullptr,
         "GL_ARB_multitexture_foo XGL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_shader_objects "
         "GL_ARB_shading_language_100",
         false, nullptr, {"ERROR"}},
        {"no_env_combine", nullptr, nullptr, nullptr,
         "GL_ARB_multitexture GL_ARB_shader_objects GL_ARB_shading_language_100", false, nullptr, {"ERROR"}},
        // The shader extensions are matched as whole names too: a longer name that starts with one is not it.
        {"shader_objects_lookalike", nullptr, nullptr, nullptr,
         "GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_shader_objects_foo GL_ARB_shading_language_100", false,
         nullptr, {"ERROR"}},
        {"shading_language_lookalike", nullptr, nullptr, nullptr,
         "GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_shader_objects XGL_ARB_shading_language_100", false,
         nullptr, {"ERROR"}},
        {"null_extension_string", nullptr, nullptr, nullptr, nullptr, true, nullptr, {"ERROR"}},
        {"exactly_the_needed_tokens", nullptr, nullptr, nullptr, FULL, false, nullptr, {}},
        {"no_active_texture", nullptr, nullptr, nullptr, "-", false, "glActiveTextureARB", {"ERROR"}},
        {"no_multitexcoord_is_fine", nullptr, nullptr, nullptr, "-", false, "glMultiTexCoord2fARB", {}},
        {"no_create_program", nullptr, nullptr, nullptr, "-", false, "glCreateProgramObjectARB", {"ERROR"}},
        {"no_uniform_matrix", nullptr, nullptr, nullptr, "-", false, "glUniformMatrix4fvARB", {"ERROR"}},
        {"no_uniform_2f", nullptr, nullptr, nullptr, "-", false, "glUniform2fARB", {"ERROR"}},
        {"no_delete_object", nullptr, nullptr, nullptr, "-", false, "glDeleteObjectARB", {"ERROR"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path shaders = MakeCaseFolder(row.name);
        if (row.removeFile) fs::remove(shaders / row.removeFile);
        if (row.spoilFile) test_support::WriteText(shaders / row.spoilFile, row.spoilText);
        // Tested first because that row's extensions pointer is null, and strcmp must not be given
        // null.
        if (row.nullExtensions) {
            SetExtensionStringOverride(nullptr);
        } else if (std::strcmp(row.extensions, "-") != 0) {
            SetExtensionStringOverride(row.extensions);
        } else {
            ClearExtensionStringOverride();
        }
        LookUpProcsWithout(row.missingProc);
        boxes.Clear();
        // Forgets the entry points loaded for the row before; otherwise one that this row hides
        // could still be in place.
        ResetGlExtensions();
        const bool started = StartInCaseFolder();
        EXPECT_EQ(started, row.captions.empty());
        const auto shown = Boxes();
        // The sizes must agree before the loop indexes captions by the boxes shown.
        ASSERT_EQ(shown.size(), row.captions.size());
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].second, row.captions[i]) << i;
        if (!shown.empty()) {
            EXPECT_EQ(shown.back().first, failed);
        }
        // Two boxes occur just in the rows where a program fails to build.
        if (shown.size() == 2) {
            EXPECT_FALSE(shown[0].first.empty());  // the driver's log
        }
        for (const test_support::Box& box : boxes.Boxes()) {
            if (box.caption == link) {
                EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
            }
        }

        // A failed start has already torn its window down, so only a successful one is closed
        // here.
        if (started) DestroyRenderWindow();
        SetGlProcLookup(nullptr);
        ClearExtensionStringOverride();
        fs::remove_all(caseDir);
    }
}

// Each failure returns at its own step: what the steps before it made exists, nothing after it does.
TEST_F(RendererTest, EachFailureStopsAtItsStep) {
    struct Row {
        const char* name;
        const char* extensions;    // null leaves the context's string
        const char* missingProc;
        const char* removeFile;
        bool frontEndSet;          // step 11 ran
        bool targetsMade;          // step 13 ran
        // A program object exists before its files are read: with the Light vertex file missing
        // the count is 1 and not 0, and with the Blur fragment file missing it is 2, the HDR
        // object not being reached.
        int programsMade;          // Light, Blur, HDR objects created in step 17
    };
    const Row rows[] = {
        {"no multitexture: at once", "GL_EXT_texture_env_combine GL_ARB_shader_objects GL_ARB_shading_language_100",
         nullptr, nullptr, false, false, 0},
        {"no glActiveTextureARB: at once", nullptr, "glActiveTextureARB", nullptr, false, false, 0},
        {"no shader objects: after the targets",
         "GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_shading_language_100", nullptr, nullptr, true, true, 0},
        {"a shader entry point missing", nullptr, "glUniform1iARB", nullptr, true, true, 0},
        {"Light vertex file missing", nullptr, nullptr, "LightVS.glsl", true, true, 1},
        {"Blur fragment file missing", nullptr, nullptr, "BlurPS.glsl", true, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path shaders = MakeCaseFolder("stops_at_step");
        if (row.removeFile) fs::remove(shaders / row.removeFile);
        // Here null keeps the context's own string; the table of the test before uses "-" for that
        // and null for a missing string.
        if (row.extensions) {
            SetExtensionStringOverride(row.extensions);
        } else {
            ClearExtensionStringOverride();
        }
        LookUpProcsWithout(row.missingProc);
        ResetGlExtensions();
        // SetUp runs once for the whole test, so the starting values are set again for each row.
        // Otherwise a row could pass on what the previous one made.
        gGameState = STATE_RACE;
        gSelectedCar = 7;
        gLightProgram = gBlurProgram = gHdrProgram = 0;
        gSceneTexture = gPostTexture = gBloomTexture = gReflectionTexture = 0;
        EXPECT_FALSE(StartInCaseFolder());
        // Both values must have changed for the step to count as run. In the rows that fail at
        // once, state and car keep what was set above.
        EXPECT_EQ(gGameState == STATE_MAIN_MENU && gSelectedCar == 0, row.frontEndSet);
        EXPECT_EQ(gSceneTexture != 0 && gReflectionTexture != 0, row.targetsMade);
        // The count turns into one check for each program: with 1, Light must be nonzero and the
        // other two zero. The names are read after the failed start has torn its window down, so
        // that teardown must not zero them.
        EXPECT_EQ(gLightProgram != 0, row.programsMade >= 1);
        EXPECT_EQ(gBlurProgram != 0, row.programsMade >= 2);
        EXPECT_EQ(gHdrProgram != 0, row.programsMade >= 3);
        SetGlProcLookup(nullptr);
        ClearExtensionStringOverride();
        fs::remove_all(caseDir);
    }
}

TEST_F(RendererTest, AMissingLastFileStillBuildsTheFirstPrograms) {
    const fs::path shaders = MakeCaseFolder("hdr_missing_builds");
    // The last file in the list: Light and Blur are complete by then, so their locations must be
    // fetched although the start as a whole fails.
    fs::remove(shaders / "HDRPS.glsl");
    EXPECT_FALSE(StartInCaseFolder());
    EXPECT_NE(gLightProgram, 0u);
    EXPECT_NE(gBlurProgram, 0u);
    EXPECT_GE(gLightUniforms.lightPos, 0);
    EXPECT_GE(gBlurUniforms.texOffset, 0);
    // The HDR program's locations were never fetched.
    EXPECT_EQ(gHdrUniforms.exposure, gHdrUniforms.gamma);
    EXPECT_LT(gHdrUniforms.exposure, -1);
}

TEST_F(RendererTest, WindowsLineEndsInShaderFilesStillBuild) {
    const fs::path shaders = MakeCaseFolder("crlf");
    for (const char* file : SHADER_FILES) {
        std::string text = test_support::ReadText(shaders / file), crlf;
        for (char c : text) {
            // Puts a carriage return before each line feed and leaves the rest of the text as it
            // is, so a failure can only come from the line ends.
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        test_support::WriteText(shaders / file, crlf);
    }
    EXPECT_TRUE(StartInCaseFolder());
    EXPECT_TRUE(Boxes().empty());
}

// Types as the game's setters send them: glUniform4f to vec4, 3f to vec3, 1i to int and samplers, 1f to float.
TEST_F(RendererTest, ShaderUniformTypesMatchTheirSetters) {
    ASSERT_TRUE(Start());
    // These queries are looked up by the test itself, after Start, because wglGetProcAddress needs
    // a current context.
    auto getActive = reinterpret_cast<PFNGLGETACTIVEUNIFORMARBPROC>(wglGetProcAddress("glGetActiveUniformARB"));
    auto getUniformfv = reinterpret_cast<PFNGLGETUNIFORMFVARBPROC>(wglGetProcAddress("glGetUniformfvARB"));
    auto getUniformiv = reinterpret_cast<PFNGLGETUNIFORMIVARBPROC>(wglGetProcAddress("glGetUniformivARB"));
    ASSERT_TRUE(getActive && getUniformfv && getUniformiv);

    enum Setter { V4, V3, I1, F1 };
    struct Row {
        // The address of the handle and not its value, so each use below reads the global as it is
        // at that moment.
        GLhandleARB* program;
        const char* name;
        Setter setter;
    };
    const Row rows[] = {
        {&gLightProgram, "lightPos", V4},     {&gLightProgram, "lightColor", V4},
        {&gLightProgram, "lightOri", V3},     {&gLightProgram, "lightFocus", I1},
        {&gLightProgram, "light2Pos", V4},    {&gLightProgram, "light2Color", V4},
        {&gLightProgram, "light2Ori", V3},    {&gLightProgram, "light2Focus", I1},
        {&gLightProgram, "light3Pos", V4},    {&gLightProgram, "light3Color", V4},
        {&gLightProgram, "light3Ori", V3},    {&gLightProgram, "light3Focus", I1},
        {&gLightProgram, "light4Pos", V4},    {&gLightProgram, "light4Color", V4},
        {&gLightProgram, "light4Ori", V3},    {&gLightProgram, "light4Focus", I1},
        {&gLightProgram, "light5Pos", V4},    {&gLightProgram, "light5Color", V4},
        {&gLightProgram, "ambientColor", V4}, {&gLightProgram, "matAmbient", V4},
        {&gLightProgram, "matDiffuse", V4},   {&gLightProgram, "matSpecular", V4},
        {&gLightProgram, "emissive", V4},     {&gLightProgram, "shininess", F1},
        {&gLightProgram, "cameraOri", V3},    {&gLightProgram, "decal", I1},
        {&gLightProgram, "decal2", I1},       {&gLightProgram, "RefInt", F1},
        {&gBlurProgram, "texOffset", V4},     {&gBlurProgram, "decal", I1},
        {&gHdrProgram, "exposure", F1},       {&gHdrProgram, "gamma", F1},
        {&gHdrProgram, "decal", I1},          {&gHdrProgram, "decal2", I1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GLint location = gl::GetUniformLocationARB(*row.program, row.name);
        ASSERT_GE(location, 0);
        // The active-uniform type, found by name.
        GLint count = 0;
        gl::GetObjectParameterivARB(*row.program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
        GLenum type = 0;
        // The index of an active uniform is not its location, so the type is found by going
        // through all of them and comparing names. If none matches, type stays 0 and the type
        // checks fail.
        for (GLint i = 0; i < count; ++i) {
            char name[64];
            GLint size = 0;
            GLenum t = 0;
            getActive(*row.program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &t, name);
            if (std::strcmp(name, row.name) == 0) type = t;
        }
        // Setting through the game's setter lands: a wrong type would raise an error and keep 0.
        gl::UseProgramObjectARB(*row.program);
        // Empties the error queue, so the check at the end of the row sees errors of this row's
        // setter alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        GLfloat f[4] = {0, 0, 0, 0};
        GLint n = 0;
        switch (row.setter) {
        case V4:
            EXPECT_EQ(type, static_cast<GLenum>(GL_FLOAT_VEC4));
            // The last component is read back: f started as zeros, so 1.0 there means that the
            // whole vector arrived.
            gl::Uniform4fARB(location, 0.25f, 0.5f, 0.75f, 1.0f);
            getUniformfv(*row.program, location, f);
            EXPECT_FLOAT_EQ(f[3], 1.0f);
            break;
        case V3:
            EXPECT_EQ(type, static_cast<GLenum>(GL_FLOAT_VEC3));
            gl::Uniform3fARB(location, 0.25f, 0.5f, 0.75f);
            getUniformfv(*row.program, location, f);
            EXPECT_FLOAT_EQ(f[2], 0.75f);
            break;
        case I1:
            // Glsl samplers are set with the integer setter too, so either type suits it: a
            // texture unit for decal, a plain number for lightFocus.
            EXPECT_TRUE(type == GL_INT || type == GL_SAMPLER_2D) << type;
            gl::Uniform1iARB(location, 1);
            getUniformiv(*row.program, location, &n);
            EXPECT_EQ(n, 1);
            break;
        case F1:
            EXPECT_EQ(type, static_cast<GLenum>(GL_FLOAT));
            gl::Uniform1fARB(location, 0.5f);
            getUniformfv(*row.program, location, f);
            EXPECT_FLOAT_EQ(f[0], 0.5f);
            break;
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    gl::UseProgramObjectARB(0);
}

// Light and Blur both have a uniform called decal. Giving them different values shows that a
// location belongs to its program and that setting one does not change the other.
TEST_F(RendererTest, EachProgramKeepsItsOwnDecal) {
    ASSERT_TRUE(Start());
    auto getUniformiv = reinterpret_cast<PFNGLGETUNIFORMIVARBPROC>(wglGetProcAddress("glGetUniformivARB"));
    gl::UseProgramObjectARB(gLightProgram);
    gl::Uniform1iARB(gLightUniforms.decal, 1);
    gl::UseProgramObjectARB(gBlurProgram);
    gl::Uniform1iARB(gBlurUniforms.decal, 0);
    gl::UseProgramObjectARB(0);
    // Neither expected value is -1, so a query that writes nothing is noticed.
    GLint light = -1, blur = -1;
    // The query names its program, so it works although no program is in use any more.
    getUniformiv(gLightProgram, gLightUniforms.decal, &light);
    getUniformiv(gBlurProgram, gBlurUniforms.decal, &blur);
    EXPECT_EQ(light, 1);
    EXPECT_EQ(blur, 0);
}

TEST_F(RendererTest, MultitextureTestTakesBlankSeparatedTokens) {
    // A bare context is enough, as SetUpMultitexture is called directly without the window and the
    // rest of the start-up.
    test_gl::Context context;
    ASSERT_TRUE(context.Create(16, 16));
    struct Row {
        const char* extensions;
        bool passes;
    };
    // Both names must be present as whole tokens, in either order, and a blank at the end does no
    // harm. The fifth row fails because GL_EXT_texture_env_combine is absent.
    const Row rows[] = {
        {"GL_ARB_imaging GL_ARB_multitexture GL_EXT_texture_env_combine", true},
        {"GL_EXT_texture_env_combine GL_ARB_multitexture ", true},
        {"GL_ARB_multitexture_foo GL_EXT_texture_env_combine", false},
        {"XGL_ARB_multitexture GL_EXT_texture_env_combine", false},
        {"GL_ARB_multitexture", false},
        {"", false},
    };
    for (const Row& row : rows) {
        // Clears the entry point found by an earlier passing row; without this the check for a
        // null ActiveTextureARB would fail in the rows that follow.
        ResetGlExtensions();
        SetExtensionStringOverride(row.extensions);
        EXPECT_EQ(SetUpMultitexture(), row.passes) << row.extensions;
        EXPECT_EQ(gl::ActiveTextureARB != nullptr, row.passes) << row.extensions;
    }
    ClearExtensionStringOverride();
    EXPECT_TRUE(SetUpMultitexture());  // the context's own string
}

// A plain TEST without the fixture: the function works on its two strings and needs no context.
// Its separator is the newline, whereas the extension strings in the tests above are separated by
// blanks.
TEST(RendererExtensionToken, MatchesWholeNewlineSeparatedTokens) {
    struct Row {
        const char* list;
        const char* name;
        bool found;
    };
    const Row rows[] = {
        {"GL_A\nGL_B\nGL_C", "GL_B", true},
        {"GL_A\nGL_B\nGL_C", "GL_C", true},    // the last token, no newline after it
        {"GL_A\nGL_B\nGL_C\n", "GL_C", true},  // and with one
        {"GL_A\nGL_B\nGL_C", "GL_A", true},
        {"GL_AB\nGL_C", "GL_A", false},        // the beginning of a longer token
        {"XGL_A\nGL_C", "GL_A", false},        // its end
        {"GL_\nA", "GL_A", false},             // scattered over two
        {"GL_A GL_B", "GL_A", false},          // blanks are not separators here
        {"\n\nGL_A\n\n", "GL_A", true},
        {"\n\n", "", false},                   // empty pieces never match
        {"", "GL_A", false},
        {nullptr, "GL_A", false},              // no extension string counts as empty
        {"GL_A", nullptr, false},
    };
    // Null pointers are replaced by a text before printing, since a null char pointer must not be
    // streamed.
    for (const Row& row : rows)
        EXPECT_EQ(HasExtensionToken(row.list, row.name), row.found)
            << (row.list ? row.list : "(null)") << " / " << (row.name ? row.name : "(null)");
}

TEST(RendererReadTextFile, ReadsWholeTextsWithSingleNewlines) {
    test_support::ScratchDir scratch("renderer_read_text");
    const fs::path& dir = scratch.Path();
    // A long line with and without a newline after it: the reader must neither split it nor add a
    // newline at the end of the text.
    const std::string longLine(300, 'x');
    // The stored text and the expected one are built separately, 5000 lines each, so the whole
    // file has to be read and each line end reduced to one newline.
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + "\r\n";
    std::string bigRead;
    for (int i = 0; i < 5000; ++i) bigRead += "line " + std::to_string(i) + "\n";
    struct Row {
        std::string stored;
        std::string read;
    };
    // Only a carriage return directly before a newline is dropped, so "a\r\r\nb" keeps its first
    // one. The row with the zero byte gives its length of 5 explicitly, because a string made from
    // the plain literal would already stop at the zero.
    const Row rows[] = {
        {"", ""},
        {"a\nb\n", "a\nb\n"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\rb"},  // a lone carriage return stays
        {"a\r\r\nb", "a\r\nb"},
        {longLine + "\n" + longLine, longLine + "\n" + longLine},
        {std::string("ab\0cd", 5), "ab"},  // a zero byte ends the text
        {big, bigRead},
    };
    int i = 0;
    for (const Row& row : rows) {
        const fs::path path = dir / ("case" + std::to_string(i++) + ".glsl");
        test_support::WriteText(path, row.stored);
        char* text = ReadTextFile(path.string().c_str());
        // An empty file must give an empty text and not null, since null means that nothing could
        // be read.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), row.read) << path;
        // The caller owns the returned array and frees it with delete[]. The comparison above has
        // already copied the text into a std::string.
        delete[] text;
    }
    // A missing file and a null path both give null, so a caller has one failure value to test
    // for.
    EXPECT_EQ(ReadTextFile((dir / "none.glsl").string().c_str()), nullptr);
    EXPECT_EQ(ReadTextFile(nullptr), nullptr);
}

}  // namespace
