// Mesh models with a real OpenGL context: what Draw emits, its culling and texture state,
// the white texture of untextured groups, material textures, and the flattened table.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/gl_extensions.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"
#include "tools/formats/bmp_writer.h"
#include "tools/formats/ms3d_writer.h"
#include "tools/formats/output_file.h"
#include "tools/formats/tga_writer.h"

namespace {

// Builds small models in code, encodes them with WriteMs3d and parses the bytes back, so the model
// tests run on what the loader produces and not on hand-filled objects. Drawing is checked in two
// ways: feedback mode counts and orders the triangles handed to OpenGL, and pixel reads show the
// colours that land. The MeshModelTest cases share one fixture that gives each a new context and
// resets the globals Draw relies on. The plain TEST cases check tables and arithmetic and create
// no context. VIEW is both the window size and the projection size, so one model unit is one
// pixel.
const int VIEW = 64;

using test_support::VertexAt;

// A model of separate triangles, one per first corner given; the other two corners sit beside it.
// Triangle i is clockwise when i is odd, so culling would drop it.
Ms3dModelData Triangles(const std::vector<std::vector<float>>& firstCorners) {
    Ms3dModelData data;
    for (size_t i = 0; i < firstCorners.size(); ++i) {
        const float x = firstCorners[i][0], y = firstCorners[i][1], z = firstCorners[i][2];
        // Taken before the three pushes, so triangle i owns vertices 3i to 3i + 2 and shares none.
        // A test can therefore move one triangle's corners without disturbing another.
        const uint16_t base = static_cast<uint16_t>(data.vertices.size());
        data.vertices.push_back(VertexAt(x, y, z));
        data.vertices.push_back(VertexAt(x + 8, y, z));
        data.vertices.push_back(VertexAt(x, y + 8, z));
        Ms3dTriangle t;
        t.vertexIndices[0] = base;
        // Swapping the last two indices reverses the winding while index 0 keeps the given corner
        // first: triangle 0 uses vertices 0, 1, 2 and triangle 1 uses 3, 5, 4.
        t.vertexIndices[1] = static_cast<uint16_t>(i % 2 ? base + 2 : base + 1);
        t.vertexIndices[2] = static_cast<uint16_t>(i % 2 ? base + 1 : base + 2);
        data.triangles.push_back(t);
    }
    // All triangles start in one group in file order. Tests that need more groups cut down this
    // group's index list and append their own.
    Ms3dGroup group;
    for (size_t i = 0; i < firstCorners.size(); ++i) group.triangleIndices.push_back(static_cast<uint16_t>(i));
    data.groups.push_back(group);
    return data;
}

// Goes through the encoder and the parser in memory, with no file on disk. The result is false
// when the parser refuses the bytes, so callers assert it before touching the model.
bool Load(Ms3dModel& model, const Ms3dModelData& data) {
    const std::vector<unsigned char> bytes = WriteMs3d(data);
    return model.LoadFromMemory(bytes.data(), bytes.size());
}

// The triangles Draw hands to OpenGL, as window-space first corners, in order.
std::vector<std::vector<float>> Emitted(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 16);
    // The buffer has to be set before feedback mode is entered; OpenGL refuses the mode change
    // otherwise. A triangle takes 11 floats in GL_3D form, so 65536 leaves ample room for these
    // models.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    // In this mode nothing is rasterised: primitives that survive clipping and culling are written
    // to the buffer instead. That is why a culled triangle is simply absent from the result.
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving the mode returns how many values were written, or a negative number if the buffer
    // overflowed; the loop below then does not run and the result is empty.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<std::vector<float>> out;
    for (GLint i = 0; i < used;) {
        if (buffer[i] == GL_POLYGON_TOKEN) {
            // A polygon record is the token, a corner count, then x, y, z for each corner. The
            // count is read and not assumed to be three because clipping can add corners; a plain
            // triangle advances i by 2 + 9 = 11.
            const int corners = static_cast<int>(buffer[i + 1]);
            out.push_back({buffer[i + 2], buffer[i + 3]});
            i += 2 + 3 * corners;
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<std::vector<float>> Emitted(Ms3dModel& model, bool cullFar) {
    return Emitted([&] { model.Draw(cullFar); });
}

class MeshModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs GL calls
        // without a context.
        ASSERT_TRUE(context.Create(VIEW, VIEW));
        ResetGlExtensions();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Vertex (2, 2, 0) lands at window position (2, 2), which lets tests compare feedback and
        // pixel positions with model coordinates directly. Only z from -1 to 1 survives clipping.
        glOrtho(0, VIEW, 0, VIEW, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        // The viewer position is a global that the distance test moves, so it is put back for each
        // test.
        gViewerPosition.Set(0, 0, 0);
        // Needs the context created above, since a texture name belongs to the context that is
        // current when it is made.
        CreateWhiteTexture();
    }
    void TearDown() override {
        // The texture disappears with the context, so the global must not keep a name that means
        // nothing in the next one.
        gWhiteTexture = 0;
        ResetGlExtensions();
        // Objects local to a test body are destroyed before TearDown runs, so models release their
        // textures while this context still exists.
        context.Destroy();
    }
    test_gl::Context context;
};

TEST_F(MeshModelTest, DrawEmitsGroupsInOrderWithCullingLeftOff) {
    Ms3dModelData data = Triangles({{2, 2, 0}, {20, 2, 0}, {40, 2, 0}});
    // The order 2, 0 and then 1 in the second group differs from file order, so the expected x
    // values 40, 2, 20 can only come from walking the groups and their index lists.
    data.groups[0].triangleIndices = {2, 0};
    Ms3dGroup second;
    second.triangleIndices = {1};
    data.groups.push_back(second);
    Ms3dModel model;
    ASSERT_TRUE(Load(model, data));

    // Culling is on beforehand so that Draw has something to turn off; if it left the state alone,
    // only two triangles would come out.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const auto emitted = Emitted(model, false);
    ASSERT_EQ(emitted.size(), 3u);  // the clockwise triangle 1 is there: culling is off
    EXPECT_FLOAT_EQ(emitted[0][0], 40.0f);
    EXPECT_FLOAT_EQ(emitted[1][0], 2.0f);
    EXPECT_FLOAT_EQ(emitted[2][0], 20.0f);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(MeshModelTest, DrawnTrianglesCoverTheirPixels) {
    Ms3dModel model;
    ASSERT_TRUE(Load(model, Triangles({{4, 4, 0}, {30, 30, 0}})));
    glEnable(GL_CULL_FACE);
    // Without texturing, the fixture's white colour reaches the pixels unchanged, hence the
    // expected 255.
    glDisable(GL_TEXTURE_2D);
    model.Draw(false);
    const auto pixels = test_gl::ReadPixels(0, 0, VIEW, VIEW);
    // Pixels are four bytes each with the bottom row first, so red(5, 5) reads byte (5 * 64 + 5) *
    // 4 = 1300.
    auto red = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * VIEW + x) * 4]; };
    // The first triangle's long side is x + y = 16. The centre of pixel (5, 5) sums to 11 and is
    // inside; that of (11, 11) sums to 23 and is outside.
    EXPECT_EQ(red(5, 5), 255);    // inside the counter-clockwise triangle
    EXPECT_EQ(red(31, 31), 255);  // inside the clockwise one
    EXPECT_EQ(red(20, 20), 0);
    EXPECT_EQ(red(11, 11), 0);    // beyond the first triangle's long side
}

TEST_F(MeshModelTest, CullFarSkipsByTheFirstCornersHorizontalDistance) {
    struct Row {
        float viewerX, firstX, firstY, firstZ;
        bool drawn;
    };
    // The limit is 400 units measured over x and z. For example, 282 on both axes gives 398.8 and
    // is drawn, a viewer at -2 with a corner at 399 gives 401 and is not, and a viewer at 500 with
    // a corner at 401 gives only 99.
    const Row rows[] = {
        {0, 401, 0, 0, false},
        {0, 399, 0, 0, true},
        {0, 400, 0, 0, true},      // exactly 400 units is not beyond
        {0, 0, 5000, 0, true},     // height never culls
        {0, 283, 0, 283, false},   // 400.2 units diagonally
        {0, 282, 0, 282, true},
        {500, 401, 0, 0, true},    // distances are measured from the viewer
        {-2, 399, 0, 0, false},
    };
    for (const Row& row : rows) {
        Ms3dModel model;
        ASSERT_TRUE(Load(model, Triangles({{row.firstX, row.firstY, row.firstZ}})));
        // The other corners stay near whatever the first does: only the first corner decides.
        model.vertices[1].position[0] = row.viewerX;
        model.vertices[2].position[0] = row.viewerX;
        model.vertices[1].position[2] = 0;
        model.vertices[2].position[2] = 0;
        // The viewer's height of 77 matches no corner, so a distance that included y would come
        // out different.
        gViewerPosition.Set(row.viewerX, 77, 0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The volume is wide enough for every row, including the corner at height 5000, so a
        // missing triangle is due to the distance test and not to clipping.
        glOrtho(-1000, 1000, -10000, 10000, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        EXPECT_EQ(Emitted(model, true).size(), row.drawn ? 1u : 0u) << row.firstX << " " << row.firstZ;
        // The same model with the flag off is the control: it must be emitted however far away it
        // is.
        EXPECT_EQ(Emitted(model, false).size(), 1u);
    }
}

TEST_F(MeshModelTest, DrawRestoresTexturingAsItWas) {
    Ms3dModel model;
    ASSERT_TRUE(Load(model, Triangles({{2, 2, 0}})));
    // Both starting states are tried, because a Draw that simply left texturing on, or off, would
    // pass one of them.
    for (bool before : {true, false}) {
        if (before) glEnable(GL_TEXTURE_2D); else glDisable(GL_TEXTURE_2D);
        model.Draw(false);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, before);
    }
}

// A red textured group and then two untextured ones (no material, and a material whose texture
// did not load), drawn through a shader that samples unit 0 whatever the texture switch says.
TEST_F(MeshModelTest, UntexturedGroupsSampleWhiteInAShader) {
    // Has to succeed before any of the gl:: shader calls below are made.
    ASSERT_TRUE(SetUpShaderObjects());
    Ms3dModelData data = Triangles({{2, 2, 0}, {20, 2, 0}, {40, 2, 0}});
    data.groups[0].triangleIndices = {0};
    data.groups[0].materialIndex = 0;
    Ms3dGroup bare;
    bare.triangleIndices = {1};
    Ms3dGroup missing;
    missing.triangleIndices = {2};
    missing.materialIndex = 1;
    data.groups.push_back(bare);
    data.groups.push_back(missing);
    // Material 1 keeps no texture name, which stands for a texture that failed to load.
    data.materials.resize(2);
    Ms3dModel model;
    ASSERT_TRUE(Load(model, data));
    // Set after loading because a GL name is not part of the file data. The model owns it from
    // here and deletes it.
    model.materials[0].texture = test_gl::SolidTexture(255, 0, 0);

    const char* vs = "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }";
    // The sampler is never assigned; uniforms start at 0 after linking, so it reads texture unit
    // 0.
    const char* fs = "uniform sampler2D decal; void main() { gl_FragColor = texture2D(decal, gl_TexCoord[0].st); }";
    GLhandleARB program = gl::CreateProgramObjectARB();
    for (auto [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER_ARB, vs}, {GL_FRAGMENT_SHADER_ARB, fs}}) {
        GLhandleARB shader = gl::CreateShaderObjectARB(type);
        gl::ShaderSourceARB(shader, 1, &source, nullptr);
        gl::CompileShaderARB(shader);
        gl::AttachObjectARB(program, shader);
    }
    gl::LinkProgramARB(program);
    GLint linked = 0;
    // Checking the link is enough, since a program with a shader that failed to compile does not
    // link.
    gl::GetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    ASSERT_TRUE(linked);
    gl::UseProgramObjectARB(program);
    glEnable(GL_TEXTURE_2D);
    model.Draw(false);
    gl::UseProgramObjectARB(0);

    const auto pixels = test_gl::ReadPixels(0, 0, VIEW, VIEW);
    auto rgb = [&](int x, int y) {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * VIEW + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(3, 3), (std::vector<int>{255, 0, 0}));
    // If Draw left the red texture bound, this would read red; with no texture bound, the shader
    // would sample black.
    EXPECT_EQ(rgb(21, 3), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(41, 3), (std::vector<int>{255, 255, 255}));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(MeshModelTest, MaterialTexturesChooseTheLoaderByACaseSensitiveTga) {
    test_support::ScratchDir scratch("mesh_model_textures");
    const std::string dir = scratch.Path().string();
    TgaImage tga(4, 4, 3);
    RgbImage bmp(4, 4);
    // Several names disagree with their contents on purpose, so whether a texture appears tells
    // which reader was chosen.
    ASSERT_TRUE(WriteFileIfChanged(dir + "/pic.tga", EncodeTga(tga)));
    ASSERT_TRUE(WriteFileIfChanged(dir + "/tga_inside.TGA", EncodeTga(tga)));
    ASSERT_TRUE(WriteFileIfChanged(dir + "/bmp_inside.TGA", EncodeBmp24(bmp)));
    ASSERT_TRUE(WriteFileIfChanged(dir + "/pic.tga.bmp", EncodeTga(tga)));
    ASSERT_TRUE(WriteFileIfChanged(dir + "/pic.bmp", EncodeBmp24(bmp)));

    struct Row {
        std::string name;
        bool made;
    };
    const Row rows[] = {
        {"", false},
        {dir + "/pic.tga", true},
        {dir + "/tga_inside.TGA", false},  // read as a BMP, which it is not
        {dir + "/bmp_inside.TGA", true},   // read as a BMP, which it is
        {dir + "/pic.tga.bmp", true},      // holds ".tga": read as the TGA it is
        {dir + "/pic.bmp", true},
        {dir + "/none.bmp", false},
        {dir + "/none.tga", false},
    };
    Ms3dModelData data = Triangles({{2, 2, 0}});
    // Materials are added in row order, so materials[i] belongs to rows[i] in the checks below.
    for (const Row& row : rows) {
        Ms3dMaterial material;
        material.textureFile = row.name;
        data.materials.push_back(material);
    }
    // Allocated on the heap so that the test can destroy it while the context is alive and then
    // ask about its textures.
    Ms3dModel* model = new Ms3dModel;
    ASSERT_TRUE(Load(*model, data));
    {
        test_support::BoxRecorder boxes;
        model->CreateMaterialTextures();
        // The BMP reader reports the one existing file it cannot decode; missing files pass silently.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    }
    // The names are copied out because the material list goes away with the model.
    std::vector<GLuint> names;
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(model->materials[i].texture != 0, rows[i].made) << rows[i].name;
        if (model->materials[i].texture) names.push_back(model->materials[i].texture);
    }
    delete model;  // the model owns its textures
    for (GLuint name : names) EXPECT_FALSE(glIsTexture(name));
}

// The drawers no screen calls yet: what each sends, and the state each leaves for the next drawer.
TEST_F(MeshModelTest, DormantDrawersSendTheirTrianglesAndRestoreTheState) {
    ASSERT_TRUE(SetUpMultitexture());
    // Three triangles in two groups: the first two with a textured, opaque material, the third with a
    // see-through one.
    Ms3dModelData data = Triangles({{2, 2, 0}, {20, 2, 0}, {40, 2, 0}});
    data.groups[0].triangleIndices = {0, 1};
    data.groups[0].materialIndex = 0;
    Ms3dGroup seeThrough;
    seeThrough.triangleIndices = {2};
    seeThrough.materialIndex = 1;
    data.groups.push_back(seeThrough);
    data.materials.resize(2);
    data.materials[1].transparency = 0.5f;
    Ms3dModel model;
    ASSERT_TRUE(Load(model, data));
    GLuint texture = 0;
    // The name gets no image. Feedback mode records geometry only, so a nonzero name is all that
    // is needed to mark the material as textured.
    glGenTextures(1, &texture);
    model.materials[0].texture = texture;
    // Two of the drawers below read the flat table and not the groups, so it must be built first.
    model.BuildFlatTriangles();
    ASSERT_EQ(model.numFlatTriangles, 3);

    struct Row {
        const char* name;
        std::function<void()> draw;
        size_t triangles;
    };
    // Two passes over three flat triangles give 6. The sphere-mapped drawer skips the see-through
    // group and so sends only 2 of the 3.
    const Row rows[] = {
        {"flat triangles in two passes", [&] { model.DrawFlatTrianglesTwoPass(); }, 6},
        {"reflective groups", [&] { model.DrawReflective(); }, 3},
        {"sphere-mapped opaque groups", [&] { model.DrawSphereMapped(); }, 2},
        {"reflective flat triangles", [&] { model.DrawFlatTrianglesReflective(); }, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        glDisable(GL_CULL_FACE);  // every triangle of the fixture is seen, whichever way it winds
        // Each row starts from the same known state, so the checks after it show what that drawer
        // left and not what the previous one did.
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        EXPECT_EQ(Emitted(row.draw).size(), row.triangles);
        GLint depth = 0, unit = 0;
        glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        EXPECT_EQ(depth, 1) << "the texture matrix is popped";
        EXPECT_EQ(unit, GL_TEXTURE0) << "the first texture unit is active again";
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    glDeleteTextures(1, &texture);
    // The test has already deleted this texture, so the field is cleared to leave the model's
    // destructor no stale name.
    model.materials[0].texture = 0;
}

TEST(MeshFlatTriangles, FollowGroupOrderWithCornersAndCentroids) {
    Ms3dModelData data;
    // Vertex k is (k, 2k, -k), so a position identifies its vertex. Triangle i uses vertices 3i to
    // 3i + 2, whose mean is exactly vertex 3i + 1.
    for (int i = 0; i < 9; ++i) data.vertices.push_back(VertexAt(float(i), float(2 * i), float(-i)));
    for (int i = 0; i < 3; ++i) {
        Ms3dTriangle t;
        for (int c = 0; c < 3; ++c) {
            t.vertexIndices[c] = static_cast<uint16_t>(3 * i + c);
            t.s[c] = 0.1f * c + i;
            t.t[c] = 0.0f;
            t.normals[c][0] = float(c);
        }
        data.triangles.push_back(t);
    }
    Ms3dGroup a, b;
    // The first group holds the last triangle, so a table built in file order would not match
    // fileOrder.
    a.triangleIndices = {2};
    a.materialIndex = 0;
    b.triangleIndices = {0, 1};
    b.materialIndex = -1;
    data.groups = {a, b};
    data.materials.resize(1);
    Ms3dModel model;
    ASSERT_TRUE(Load(model, data));
    model.BuildFlatTriangles();
    ASSERT_EQ(model.numFlatTriangles, 3);
    const int fileOrder[] = {2, 0, 1};
    const int materials[] = {0, -1, -1};
    for (int k = 0; k < 3; ++k) {
        const FlatTriangle& flat = model.flatTriangles[k];
        const int i = fileOrder[k];
        EXPECT_EQ(flat.materialIndex, materials[k]);
        EXPECT_FLOAT_EQ(flat.centroid[0], float(3 * i + 1));
        EXPECT_FLOAT_EQ(flat.centroid[1], float(2 * (3 * i + 1)));
        EXPECT_FLOAT_EQ(flat.centroid[2], float(-(3 * i + 1)));
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(flat.corners[c].position[0], float(3 * i + c));
            EXPECT_FLOAT_EQ(flat.corners[c].s, 0.1f * c + i);
            // The data held t = 0 and the table holds 1: the vertical texture coordinate arrives
            // flipped, while s is unchanged.
            EXPECT_FLOAT_EQ(flat.corners[c].t, 1.0f);
            EXPECT_FLOAT_EQ(flat.corners[c].normal[0], float(c));
        }
    }
    model.BuildFlatTriangles();  // flattening again gives the same table
    // Rebuilding must replace the table; appending would give 6. The first entry is still file
    // triangle 2, whose centroid x is 3 * 2 + 1 = 7.
    EXPECT_EQ(model.numFlatTriangles, 3);
    EXPECT_FLOAT_EQ(model.flatTriangles[0].centroid[0], 7.0f);
}

TEST(MeshFlatTriangles, StopAtTheTableCapacity) {
    Ms3dModelData data;
    data.vertices = {VertexAt(0, 0, 0), VertexAt(1, 0, 0), VertexAt(0, 1, 0)};
    Ms3dGroup group;
    // Seven triangles more than the table takes; flattening must drop the excess and not write
    // past the end.
    for (int i = 0; i < MAX_FLAT_TRIANGLES + 7; ++i) {
        data.triangles.push_back(test_support::TriangleOf(0, 1, 2));
        group.triangleIndices.push_back(static_cast<uint16_t>(i));
    }
    data.groups = {group};
    Ms3dModel* model = new Ms3dModel;
    ASSERT_TRUE(Load(*model, data));
    EXPECT_TRUE(model->flatTriangles.empty()) << "a model holds no table until it is flattened";
    model->BuildFlatTriangles();
    EXPECT_EQ(model->numFlatTriangles, MAX_FLAT_TRIANGLES);
    EXPECT_EQ(model->flatTriangles.size(), static_cast<size_t>(MAX_FLAT_TRIANGLES));
    // Shows that the last slot was really filled: the corner x values 0, 1, 0 average to one
    // third.
    EXPECT_FLOAT_EQ(model->flatTriangles.back().centroid[0], 1.0f / 3.0f);
    delete model;
}

TEST(MeshSortFlatTriangles, PutsTheFarthestFirst) {
    Ms3dModel model;
    // The order 10, 30, 20 is neither ascending nor descending, so a table left alone or merely
    // reversed would fail.
    ASSERT_TRUE(Load(model, Triangles({{10, 0, 0}, {30, 0, 0}, {20, 0, 0}})));
    model.BuildFlatTriangles();
    model.SortFlatTriangles(0, 0, 0);
    EXPECT_FLOAT_EQ(model.flatTriangles[0].corners[0].position[0], 30.0f);
    EXPECT_FLOAT_EQ(model.flatTriangles[1].corners[0].position[0], 20.0f);
    EXPECT_FLOAT_EQ(model.flatTriangles[2].corners[0].position[0], 10.0f);
    // Sorting also fills in each entry's distance from the given point, larger meaning farther.
    // Drawing in this order lets nearer blended triangles cover farther ones.
    EXPECT_GT(model.flatTriangles[0].distance, model.flatTriangles[1].distance);
}

TEST(MeshClassifyTransparency, ByTheGroupMaterial) {
    const struct {
        float transparency;
        int expected;
    } rows[] = {{0.05f, 0}, {0.1f, 1}, {0.332f, 1}, {0.333f, 2}, {0.665f, 2}, {0.666f, 3}, {1.0f, 3}, {1.5f, 0}};
    for (const auto& row : rows) {
        Ms3dModelData data = Triangles({{0, 0, 0}});
        data.groups[0].materialIndex = 0;
        data.materials.resize(1);
        data.materials[0].transparency = row.transparency;
        Ms3dModel model;
        ASSERT_TRUE(Load(model, data));
        model.ClassifyTransparency();
        // The class is stored on the triangle, although the value comes from the material of the
        // group that lists it.
        EXPECT_EQ(model.triangles[0].transparencyClass, row.expected) << row.transparency;
    }
}

TEST(MeshTransposeMatrix, SwapsRowsAndColumnsInPlaceToo) {
    float m[16];
    // Each element holds its own index, so a misplaced one is visible: out[1] must be 4 and out[4]
    // must be 1.
    for (int i = 0; i < 16; ++i) m[i] = float(i);
    float out[16];
    TransposeMatrix(m, out);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(out[4 * r + c], m[4 * c + r]);
    // Source and destination are the same array here. Plain element-by-element copying would fail:
    // once m[1] became 4, m[4] would read that 4 and not the original 1.
    TransposeMatrix(m, m);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], out[i]);
}

}  // namespace
