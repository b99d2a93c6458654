// Stencil shadow volumes: the mesh copy and its connectivity, which edges bound a volume, the light
// transform, and under Xvfb a cube's shadow on a floor read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/window.h"
#include "frontend/data_files.h"
#include "graphics/mesh_model.h"
#include "graphics/shadow_volume.h"
#include "platform/gl.h"
#include "platform/platform_hooks.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"
#include "tools/formats/ms3d_writer.h"

namespace {

struct Point {
    float x, y, z;
};

// A model of the given corners and triangles (each wound to face its front).
std::unique_ptr<Ms3dModel> Model(const std::vector<Point>& corners, const std::vector<std::vector<int>>& triangles) {
    Ms3dModelData data;
    for (const Point& p : corners) {
        Ms3dVertex vertex;
        vertex.position[0] = p.x;
        vertex.position[1] = p.y;
        vertex.position[2] = p.z;
        data.vertices.push_back(vertex);
    }
    Ms3dGroup group;
    group.name = "all";
    for (const std::vector<int>& t : triangles) {
        Ms3dTriangle triangle;
        for (int c = 0; c < 3; ++c) triangle.vertexIndices[c] = static_cast<uint16_t>(t[c]);
        group.triangleIndices.push_back(static_cast<uint16_t>(data.triangles.size()));
        data.triangles.push_back(triangle);
    }
    data.groups.push_back(group);
    const std::vector<unsigned char> bytes = WriteMs3d(data);
    std::unique_ptr<Ms3dModel> model(new Ms3dModel);
    EXPECT_TRUE(model->LoadFromMemory(bytes.data(), bytes.size()));
    return model;
}

// A unit cube standing on y = 0 around the y axis, its triangles facing out.
std::unique_ptr<Ms3dModel> Cube() {
    const std::vector<Point> corners = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f},
                                        {-0.5f, 1, -0.5f}, {0.5f, 1, -0.5f}, {0.5f, 1, 0.5f}, {-0.5f, 1, 0.5f}};
    return Model(corners, {{4, 7, 6}, {4, 6, 5},     // top
                           {0, 1, 2}, {0, 2, 3},     // bottom
                           {3, 2, 6}, {3, 6, 7},     // +z
                           {1, 0, 4}, {1, 4, 5},     // -z
                           {2, 1, 5}, {2, 5, 6},     // +x
                           {0, 3, 7}, {0, 7, 4}});   // -x
}

// A flat square of cells x cells quads on y = 0, facing up.
std::unique_ptr<Ms3dModel> Grid(int cells) {
    std::vector<Point> corners;
    std::vector<std::vector<int>> triangles;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) corners.push_back({static_cast<float>(i), 0, static_cast<float>(j)});
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            triangles.push_back({a, c, b});
            triangles.push_back({b, c, d});
        }
    return Model(corners, triangles);
}

std::unique_ptr<ShadowMesh> MeshOf(const MeshModel& model) {
    std::unique_ptr<ShadowMesh> mesh(new ShadowMesh());
    EXPECT_EQ(BuildShadowMesh(&model, mesh.get()), 1);
    BuildShadowConnectivity(mesh.get());
    return mesh;
}

int SilhouetteEdges(const ShadowMesh& mesh) {
    int edges = 0;
    for (int f = 0; f < static_cast<int>(mesh.faceCount); ++f)
        for (int e = 0; e < 3; ++e) edges += IsSilhouetteEdge(mesh, f, e) ? 1 : 0;
    return edges;
}

TEST(ShadowMesh, ACubeIsClosedWithOutwardPlanes) {
    const std::unique_ptr<Ms3dModel> cube = Cube();
    const std::unique_ptr<ShadowMesh> mesh = MeshOf(*cube);
    ASSERT_EQ(mesh->faceCount, 12u);
    ASSERT_EQ(mesh->vertexCount, 8u);
    for (int f = 0; f < 12; ++f) {
        const ShadowFace& face = mesh->faces[f];
        for (int e = 0; e < 3; ++e) {
            const int n = face.neighbours[e];
            ASSERT_GE(n, 1) << f;
            ASSERT_LE(n, 12) << f;
            // The neighbour holds the same two corners the other way round.
            const ShadowFace& other = mesh->faces[n - 1];
            const int a = face.vertexIndices[e], b = face.vertexIndices[(e + 1) % 3];
            bool found = false;
            for (int k = 0; k < 3; ++k)
                found |= other.vertexIndices[k] == b && other.vertexIndices[(k + 1) % 3] == a;
            EXPECT_TRUE(found) << f << " edge " << e;
        }
        // The cube's centre (0, 0.5, 0) lies behind every face.
        EXPECT_NEAR(face.plane[1] * 0.5f + face.plane[3], -0.5f, 1e-5) << f;
        EXPECT_NEAR(std::hypot(face.plane[0], face.plane[1], face.plane[2]), 1.0f, 1e-5) << f;
    }
    EXPECT_FLOAT_EQ(mesh->faces[0].plane[1], 1.0f);  // the top faces up
}

TEST(ShadowMesh, SilhouetteEdgesBoundTheLitFaces) {
    const std::unique_ptr<Ms3dModel> cube = Cube();
    const std::unique_ptr<Ms3dModel> lone = Model({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 2}});
    const std::unique_ptr<Ms3dModel> grid = Grid(3);
    struct Row {
        const char* what;
        const MeshModel* model;
        float light[4];
        int edges;
    };
    const Row rows[] = {
        {"a lone lit face", lone.get(), {0, 5, 0, 1}, 3},
        {"a lone face lit from behind", lone.get(), {0, -5, 0, 1}, 0},
        {"a cube lit from above", cube.get(), {0, 5, 0, 1}, 4},
        {"a cube lit by a direction from above", cube.get(), {0, 1, 0, 0}, 4},
        {"a cube lit from above and beside", cube.get(), {-3, 3, 0, 1}, 6},
        {"a cube lit from a corner", cube.get(), {5, 5, 5, 1}, 6},
        {"a grid: only its rim", grid.get(), {1.5f, 4, 1.5f, 1}, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<ShadowMesh> mesh = MeshOf(*row.model);
        MarkLitFaces(mesh.get(), row.light);
        EXPECT_EQ(SilhouetteEdges(*mesh), row.edges);
    }

    // The grid's middle cell: every neighbour of its two faces is lit, so they add no side.
    const std::unique_ptr<ShadowMesh> mesh = MeshOf(*grid);
    const float above[4] = {1.5f, 4, 1.5f, 1};
    MarkLitFaces(mesh.get(), above);
    for (int face : {8, 9})
        for (int e = 0; e < 3; ++e) EXPECT_FALSE(IsSilhouetteEdge(*mesh, face, e)) << face << " " << e;

    // With every plane zero no face is lit; a neighbour number naming no face counts as none.
    for (uint32_t f = 0; f < mesh->faceCount; ++f)
        for (float& p : mesh->faces[f].plane) p = 0.0f;
    MarkLitFaces(mesh.get(), above);
    EXPECT_EQ(SilhouetteEdges(*mesh), 0);
    mesh->faces[0].plane[1] = 1.0f;
    mesh->faces[0].neighbours[0] = 5000;
    mesh->faces[0].neighbours[1] = -3;
    MarkLitFaces(mesh.get(), above);
    EXPECT_TRUE(IsSilhouetteEdge(*mesh, 0, 0));
    EXPECT_TRUE(IsSilhouetteEdge(*mesh, 0, 1));
    EXPECT_FALSE(IsSilhouetteEdge(*mesh, 1, 0));
    EXPECT_FALSE(IsSilhouetteEdge(*mesh, 0, 3));
    EXPECT_FALSE(IsSilhouetteEdge(*mesh, -1, 0));
}

TEST(ShadowMesh, CornersAtOnePlaceJoinTheirFaces) {
    // Two triangles of a square, each with corners of its own: by place they share the diagonal.
    const std::unique_ptr<Ms3dModel> split =
        Model({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 1, 2}, {3, 4, 5}});
    const std::unique_ptr<ShadowMesh> mesh = MeshOf(*split);
    EXPECT_EQ(mesh->faces[0].neighbours[1], 2);
    EXPECT_EQ(mesh->faces[1].neighbours[0], 1);
    const float above[4] = {0.5f, 3, 0.5f, 1};
    MarkLitFaces(mesh.get(), above);
    EXPECT_EQ(SilhouetteEdges(*mesh), 4);
}

TEST(ShadowMesh, AModelTooLargeIsRefusedWithAnEmptyMesh) {
    std::vector<Point> corners(MAX_SHADOW_VERTICES + 1, Point{0, 0, 0});
    for (size_t i = 0; i < corners.size(); ++i) corners[i].x = static_cast<float>(i);
    const std::unique_ptr<Ms3dModel> large = Model(corners, {{0, 1, 2}});
    std::unique_ptr<ShadowMesh> mesh(new ShadowMesh());
    mesh->faceCount = 3;
    EXPECT_EQ(BuildShadowMesh(large.get(), mesh.get()), 0);
    EXPECT_EQ(mesh->faceCount, 0u);
    EXPECT_EQ(mesh->vertexCount, 0u);
    EXPECT_EQ(BuildShadowMesh(nullptr, mesh.get()), 0);
}

TEST(ShadowMesh, TheLightIsCarriedIntoObjectSpaceByTheMatrix) {
    // Column-major: a translation by (1, 2, 3) after a quarter turn about y.
    const float matrix[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    float point[4] = {1, 0, 0, 1};
    TransformShadowLight(matrix, point);
    EXPECT_FLOAT_EQ(point[0], 1);
    EXPECT_FLOAT_EQ(point[1], 2);
    EXPECT_FLOAT_EQ(point[2], 2);
    EXPECT_FLOAT_EQ(point[3], 1);
    EXPECT_FLOAT_EQ(gShadowLightPosition[2], 2);
    float direction[4] = {1, 0, 0, 0};  // a direction is turned, not moved
    TransformShadowLight(matrix, direction);
    EXPECT_FLOAT_EQ(direction[0], 0);
    EXPECT_FLOAT_EQ(direction[2], -1);
    EXPECT_FLOAT_EQ(gShadowLightPosition[0], 0);
}

TEST(ShadowPixelFormat, TheGameAsksForEightStencilBits) {
    test_support::BoxRecorder boxes;
    gPlatformFaults = PlatformFaults{};
    gPlatformFaults.choosePixelFormat = true;  // the format is filled in, then refused
    EXPECT_FALSE(CreateRenderWindow("Vellrun", 64, 64, 32, false));
    gPlatformFaults = PlatformFaults{};
    EXPECT_EQ(gPixelFormat.cStencilBits, 8);
}

constexpr int SCREEN = 128;
const std::vector<unsigned char> FLOOR = {128, 128, 128}, BOX = {204, 204, 204}, DARK = {0, 0, 0};

class ShadowSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(SCREEN, SCREEN));
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        ASSERT_GE(bits, 8);
        cube = Cube();
        mesh = MeshOf(*cube);
    }

    // A grey floor and a lighter cube on it, seen from above and to the side.
    void DrawScene() {
        glViewport(0, 0, SCREEN, SCREEN);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(6, 8, 6, 1, 0, 0, 0, 1, 0);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 1, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3ub(FLOOR[0], FLOOR[1], FLOOR[2]);
        glBegin(GL_QUADS);
        glVertex3f(-10, 0, -10);
        glVertex3f(-10, 0, 10);
        glVertex3f(10, 0, 10);
        glVertex3f(10, 0, -10);
        glEnd();
        glColor3ub(BOX[0], BOX[1], BOX[2]);
        cube->Draw(false);
    }

    // The colour on the screen at a point of the world.
    std::vector<unsigned char> At(double x, double y, double z) {
        double model[16], projection[16], wx, wy, wz;
        GLint view[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, view);
        gluProject(x, y, z, model, projection, view, &wx, &wy, &wz);
        const std::vector<unsigned char> pixel = test_gl::ReadPixels(static_cast<int>(wx), static_cast<int>(wy), 1, 1);
        return {pixel[0], pixel[1], pixel[2]};
    }

    void ExpectShadowOfTheCube() {
        EXPECT_EQ(At(2, 0, 0), DARK) << "behind the cube, seen from the light";
        EXPECT_EQ(At(1.2, 0, 0), DARK);
        EXPECT_EQ(At(1.5, 0, 0.3), DARK);
        EXPECT_EQ(At(-2, 0, 0), FLOOR) << "between the light and the cube";
        EXPECT_EQ(At(4.6, 0, 0), FLOOR) << "past the end of the shadow";
        EXPECT_EQ(At(1.5, 0, 2), FLOOR) << "beside it";
        EXPECT_EQ(At(0, 1, 0), BOX) << "the lit top of the cube";
    }

    test_gl::Context context;
    std::unique_ptr<Ms3dModel> cube;
    std::unique_ptr<ShadowMesh> mesh;
    const float light[4] = {-3, 3, 0, 1};
};

TEST_F(ShadowSceneTest, ACubeDarkensTheFloorBehindItAndNothingElse) {
    DrawScene();
    EXPECT_EQ(At(2, 0, 0), FLOOR);
    DrawShadowVolume(mesh.get(), light);
    ExpectShadowOfTheCube();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Whatever the stencil and the culling held before, the pass starts afresh and puts culling back.
TEST_F(ShadowSceneTest, AMarkedStencilAndCullingOffChangeNothing) {
    DrawScene();
    glClearStencil(1);
    glClear(GL_STENCIL_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    DrawShadowVolume(mesh.get(), light);
    ExpectShadowOfTheCube();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);

    DrawScene();
    glEnable(GL_CULL_FACE);
    DrawShadowVolume(mesh.get(), light);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

// In a wide view the shadow reaches far from the middle of the screen, where a quad just in front
// of the near plane would not cover it.
TEST_F(ShadowSceneTest, TheDarkeningCoversAWideView) {
    DrawScene();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4, 0.4, -0.4, 0.4, 0.1, 100.0);  // 40 units each way at a distance of 10
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 10, 0, 0, 0, 0, 0, 0, -1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3ub(FLOOR[0], FLOOR[1], FLOOR[2]);
    glBegin(GL_QUADS);
    glVertex3f(-40, 0, -40);
    glVertex3f(-40, 0, 40);
    glVertex3f(40, 0, 40);
    glVertex3f(40, 0, -40);
    glEnd();
    const float lowLight[4] = {-30, 3, 0, 1};  // a long shadow from x 0.5 to 15.75
    DrawShadowVolume(mesh.get(), lowLight);
    EXPECT_EQ(At(14, 0, 0), DARK) << "a third of the way from the middle to the edge";
    EXPECT_EQ(At(5, 0, 0), DARK);
    EXPECT_EQ(At(-8, 0, 0), FLOOR);
    EXPECT_EQ(At(14, 0, 3), FLOOR);
}

// A face that names a vertex the mesh does not hold gets no plane and no neighbours, and a pass
// leaves it out even when it is marked lit: the cube casts the same shadow with it as without.
TEST_F(ShadowSceneTest, AFaceNamingAVertexOutsideTheMeshIsLeftOut) {
    DrawScene();
    DrawShadowVolume(mesh.get(), light);
    const std::vector<unsigned char> cubeAlone = test_gl::ReadPixels(0, 0, SCREEN, SCREEN);
    const struct {
        const char* what;
        int index;
    } rows[] = {{"just past the vertices in use", 8},
                {"before the first", -1},
                {"past the table", MAX_SHADOW_VERTICES},
                {"far past it", 1 << 30}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<ShadowMesh> withStray = MeshOf(*cube);
        ASSERT_EQ(withStray->vertexCount, 8u);
        // Were it used, this corner would throw a long shadow across the floor.
        withStray->vertices[8][0] = 1.5f;
        withStray->vertices[8][1] = 2.5f;
        withStray->vertices[8][2] = 1.5f;
        ShadowFace& stray = withStray->faces[12];
        stray.vertexIndices[0] = 4;
        stray.vertexIndices[1] = 5;
        stray.vertexIndices[2] = row.index;
        withStray->faceCount = 13;
        BuildShadowConnectivity(withStray.get());
        for (int j = 0; j < 3; ++j) EXPECT_EQ(stray.neighbours[j], 0);
        for (float p : stray.plane) EXPECT_EQ(p, 0.0f);
        for (int f = 0; f < 12; ++f)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(withStray->faces[f].neighbours[j], mesh->faces[f].neighbours[j]) << f;

        const float facingTheLight[4] = {0, 1, 0, 0};
        std::copy(facingTheLight, facingTheLight + 4, stray.plane);
        DrawScene();
        DrawShadowVolume(withStray.get(), light);
        EXPECT_TRUE(stray.visible);
        EXPECT_TRUE(test_gl::ReadPixels(0, 0, SCREEN, SCREEN) == cubeAlone);
    }
}

TEST_F(ShadowSceneTest, WithNoFaceLitOnlyTheQuadIsDrawnAndItDarkensNothing) {
    DrawScene();
    for (uint32_t f = 0; f < mesh->faceCount; ++f)
        for (float& p : mesh->faces[f].plane) p = 0.0f;
    const std::vector<unsigned char> before = test_gl::ReadPixels(0, 0, SCREEN, SCREEN);
    glClearStencil(1);
    glClear(GL_STENCIL_BUFFER_BIT);
    DrawShadowVolume(mesh.get(), light);
    EXPECT_EQ(test_gl::ReadPixels(0, 0, SCREEN, SCREEN), before);
}

}  // namespace
