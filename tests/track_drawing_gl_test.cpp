// The compiled track under Xvfb: from every view, the same pixels and the same state as the model's
// own drawing, though the runs out of sight are left out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/mesh_model.h"
#include "platform/gl.h"
#include "race/race_start.h"
#include "race/track_drawing.h"
#include "tests/renderer_test_context.h"
#include "tests/ribbon_track.h"

namespace {

// Builds a small track model from the ribbon terrain, installs it as gTrackModel and compares two
// ways of drawing it: the model's Draw and the compiled DrawTrackModel. The fixture makes the GL
// context, the textures and the model before it compiles, and releases the compiled drawing before
// the model and the context go. One test reads back both pictures for each entry of VIEWS and
// wants them equal byte for byte; the other checks the GL state that DrawTrackModel leaves behind.
constexpr int WIDTH = 320, HEIGHT = 240;

// A two-by-two checker of two colours, so that texture coordinates show in the picture.
GLuint CheckerTexture(unsigned char r, unsigned char g, unsigned char b) {
    const unsigned char texels[4][4] = {{r, g, b, 255}, {40, 40, 40, 255}, {40, 40, 40, 255}, {r, g, b, 255}};
    return test_gl::TexelTexture(2, 2, texels[0]);
}

// The caller owns the new[] array. An empty table gives a zero-length array rather than a null
// pointer, which is what the group without triangles receives.
template <typename T>
T* CopyOf(const std::vector<T>& table) {
    T* copy = new T[table.size()];
    for (size_t i = 0; i < table.size(); ++i) copy[i] = table[i];
    return copy;
}

// The ribbon track as a drawn model: its triangles dealt in turn into three groups (textured red,
// textured blue, untextured), so that every group's runs spread over the whole loop, plus a group
// without triangles at the end, whose texture the drawing still binds.
void BuildRibbonModel(MeshModel& model, GLuint red, GLuint blue, GLuint last) {
    const TerrainFixture ribbon = RibbonTrack();
    std::vector<ModelVertex> vertices;
    for (const neV3& v : ribbon.vertices) vertices.push_back(ModelVertex{0, {v.x, v.y, v.z}});
    std::vector<ModelTriangle> triangles;
    for (const neTriangle& t : ribbon.triangles) {
        ModelTriangle triangle = {};
        for (int c = 0; c < 3; ++c) {
            const neV3& corner = ribbon.vertices[t.indices[c]];
            triangle.vertexIndices[c] = t.indices[c];
            triangle.normals[c][1] = 1.0f;
            // Texture coordinates come from the world position, one unit per 8 world units, so
            // triangles that meet at a corner agree there: a corner at x = -127 gets s = -15.875.
            triangle.s[c] = corner.x / 8.0f;
            triangle.t[c] = corner.z / 8.0f;
        }
        triangles.push_back(triangle);
    }
    constexpr int GROUPS = 4;
    std::vector<std::vector<int>> members(GROUPS);
    // Blocks of 50 triangles go round the first three groups: 0-49 to group 0, 50-99 to group 1,
    // 100-149 to group 2, 150-199 to group 0 again. The remainder is never 3, so members[3] stays
    // empty.
    for (int i = 0; i < static_cast<int>(triangles.size()); ++i) members[(i / 50) % 3].push_back(i);
    model.numVertices = static_cast<int>(vertices.size());
    model.vertices = CopyOf(vertices);
    model.numTriangles = static_cast<int>(triangles.size());
    model.triangles = CopyOf(triangles);
    model.numMaterials = GROUPS;
    model.materials = new ModelMaterial[GROUPS]();
    const GLuint textures[GROUPS] = {red, blue, 0, last};
    model.numGroups = GROUPS;
    model.groups = new ModelGroup[GROUPS]();
    for (int g = 0; g < GROUPS; ++g) {
        model.materials[g].texture = textures[g];
        model.groups[g].materialIndex = g;
        model.groups[g].numTriangles = static_cast<int>(members[g].size());
        model.groups[g].triangleIndices = CopyOf(members[g]);
    }
}

struct View {
    const char* name;
    double fieldOfView, aspect;
    float eye[3], target[3];
};

// The start of the ribbon lies at (-127, -8.2, 131.75), the loop heading +x and spanning about
// 860 x 540 units.
const View VIEWS[] = {
    {"along the road at the start", 60.0, 4.0 / 3.0, {-127.0f, -5.0f, 131.75f}, {0.0f, -5.0f, 131.75f}},
    {"back along the road", 60.0, 4.0 / 3.0, {-127.0f, -5.0f, 131.75f}, {-300.0f, -5.0f, 131.75f}},
    {"across the loop from high up", 75.0, 4.0 / 3.0, {-127.0f, 300.0f, 600.0f}, {-127.0f, 0.0f, -100.0f}},
    {"the reflection's square view", 90.0, 1.0, {-127.0f, -7.0f, 131.75f}, {-140.0f, -3.0f, 135.0f}},
    {"straight down onto the road", 60.0, 4.0 / 3.0, {-120.0f, 40.0f, 131.0f}, {-120.0f, -8.0f, 131.5f}},
    {"up from under the ground", 60.0, 4.0 / 3.0, {-127.0f, -80.0f, 131.75f}, {-60.0f, -8.0f, 131.75f}},
    {"away from the whole loop", 60.0, 4.0 / 3.0, {-127.0f, 50.0f, 2000.0f}, {-127.0f, 50.0f, 4000.0f}},
};

class TrackDrawingTest : public ::testing::Test {
protected:
    // The order matters: textures need a current context, and CompileTrackDrawing takes no
    // argument, so gTrackModel has to point at the finished model before the call.
    void SetUp() override {
        ASSERT_TRUE(context.Create(WIDTH, HEIGHT));
        glEnable(GL_DEPTH_TEST);
        // With GL_LEQUAL a later fragment at equal depth replaces the earlier one, so where
        // triangles coincide the picture also depends on the order they are drawn in.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_TEXTURE_2D);
        red = CheckerTexture(220, 30, 30);
        blue = CheckerTexture(30, 30, 220);
        last = CheckerTexture(30, 200, 30);
        model = new Ms3dModel;
        BuildRibbonModel(*model, red, blue, last);
        gTrackModel = model;
        CompileTrackDrawing();
    }
    // GL objects can only be released while their context is current, so the context goes last.
    // The global is cleared before the delete so that it never points at a freed model; model is
    // still null if SetUp stopped at the context.
    void TearDown() override {
        ReleaseTrackDrawing();
        gTrackModel = nullptr;
        delete model;
        context.Destroy();
    }

    // The up vector is +y, which must not be parallel to the line of sight. That is why the view
    // straight down moves its target from z = 131.0 to 131.5. Modelview is left as the current
    // matrix mode.
    static void Look(const View& view) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(view.fieldOfView, view.aspect, 0.1, 8000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(view.eye[0], view.eye[1], view.eye[2], view.target[0], view.target[1], view.target[2], 0.0, 1.0,
                  0.0);
    }
    // Colour, depth, matrices and current colour are set afresh for each picture, so the second
    // drawing is not tested against the depths of the first and does not inherit its colour.
    template <typename Draw>
    static std::vector<unsigned char> Picture(const View& view, Draw draw) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Look(view);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        draw();
        return test_gl::ReadPixels(0, 0, WIDTH, HEIGHT);
    }
    static size_t LitPixels(const std::vector<unsigned char>& rgba) {
        size_t lit = 0;
        // Adds 1 for each pixel whose red, green and blue sum is above zero; alpha is ignored.
        for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 0;
        return lit;
    }

    test_gl::Context context;
    Ms3dModel* model = nullptr;
    GLuint red = 0, blue = 0, last = 0;
};

TEST_F(TrackDrawingTest, EveryViewShowsWhatTheModelItselfDraws) {
    size_t viewsWithRoad = 0;
    for (const View& view : VIEWS) {
        const std::vector<unsigned char> expected = Picture(view, [&] { model->Draw(false); });
        const std::vector<unsigned char> compiled = Picture(view, [] { DrawTrackModel(); });
        size_t differing = 0;
        // Counts differing colour channels, not pixels: one wrong pixel can add up to 4.
        for (size_t i = 0; i < expected.size(); ++i) differing += expected[i] != compiled[i];
        EXPECT_EQ(differing, 0u) << view.name;
        // A view counts when more than 3840 of the 76800 pixels are lit. Without this check two
        // black pictures would match and the comparison would prove nothing.
        viewsWithRoad += LitPixels(expected) > static_cast<size_t>(WIDTH * HEIGHT / 20);
    }
    EXPECT_GE(viewsWithRoad, 4u);  // the views do look at the track
}

TEST_F(TrackDrawingTest, LeavesTheStateOfTheModelsDrawing) {
    for (const bool textured : {true, false}) {
        if (textured) glEnable(GL_TEXTURE_2D);
        else glDisable(GL_TEXTURE_2D);
        // Culling is switched on first, so finding it off afterwards shows that the drawing itself
        // turned it off. Texturing, by contrast, must come back as it was set, on or off.
        glEnable(GL_CULL_FACE);
        Look(VIEWS[0]);
        DrawTrackModel();
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), textured ? GL_TRUE : GL_FALSE);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), last);  // the last group's, though it has no triangles
    }
}

}  // namespace
