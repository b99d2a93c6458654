// Stencil shadow volumes: the mesh copy and its connectivity, silhouette edges, the two stencil
// passes and the darkening overlay.
#include "graphics/shadow_volume.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "graphics/mesh_model.h"
#include "platform/gl.h"

ShadowMesh gShadowMeshes[SHADOW_MESH_COUNT];
float gShadowLightPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};

namespace {

int UsedFaces(const ShadowMesh& mesh) {
    return mesh.faceCount > static_cast<uint32_t>(MAX_SHADOW_FACES) ? MAX_SHADOW_FACES : static_cast<int>(mesh.faceCount);
}

int UsedVertices(const ShadowMesh& mesh) {
    return mesh.vertexCount > static_cast<uint32_t>(MAX_SHADOW_VERTICES) ? MAX_SHADOW_VERTICES
                                                                          : static_cast<int>(mesh.vertexCount);
}

// The mesh fields are public; a face naming a vertex the mesh does not hold is left out.
bool FaceInRange(const ShadowMesh& mesh, const ShadowFace& face) {
    for (int corner : face.vertexIndices)
        if (corner < 0 || corner >= UsedVertices(mesh)) return false;
    return true;
}

// One side of the volume: the edge A B and its copies pushed away from the light.
void SendSilhouetteStrip(const float* a, const float* b, const float* light) {
    float farA[3], farB[3];
    for (int axis = 0; axis < 3; ++axis) {
        farA[axis] = a[axis] + (a[axis] - light[axis]) * SHADOW_EXTRUSION;
        farB[axis] = b[axis] + (b[axis] - light[axis]) * SHADOW_EXTRUSION;
    }
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3fv(a);
    glVertex3fv(farA);
    glVertex3fv(b);
    glVertex3fv(farB);
    glEnd();
}

void SendShadowVolume(const ShadowMesh& mesh, const float* light) {
    for (int f = 0; f < UsedFaces(mesh); ++f) {
        const ShadowFace& face = mesh.faces[f];
        if (!face.visible || !FaceInRange(mesh, face)) continue;
        for (int edge = 0; edge < 3; ++edge) {
            if (!IsSilhouetteEdge(mesh, f, edge)) continue;
            SendSilhouetteStrip(mesh.vertices[face.vertexIndices[edge]],
                                mesh.vertices[face.vertexIndices[(edge + 1) % 3]], light);
        }
    }
}

// A quad over the whole view in an overlay of its own, whatever the projection, and in front of
// whatever depth the scene left.
void SendDarkeningQuad() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(1.0f, 0.0f);
    glEnd();
    if (depthTest) glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace

int BuildShadowMesh(const MeshModel* model, ShadowMesh* out) {
    if (!out) return 0;
    out->vertexCount = 0;
    out->faceCount = 0;
    if (!model || model->numVertices > MAX_SHADOW_VERTICES || model->numTriangles > MAX_SHADOW_FACES) return 0;
    for (int i = 0; i < model->numVertices; ++i)
        std::memcpy(out->vertices[i], model->vertices[i].position, sizeof out->vertices[i]);
    for (int i = 0; i < model->numTriangles; ++i) {
        const ModelTriangle& triangle = model->triangles[i];
        ShadowFace& face = out->faces[i];
        std::memcpy(face.vertexIndices, triangle.vertexIndices, sizeof face.vertexIndices);
        std::memcpy(face.normals, triangle.normals, sizeof face.normals);
    }
    out->vertexCount = static_cast<uint32_t>(model->numVertices);
    out->faceCount = static_cast<uint32_t>(model->numTriangles);
    return 1;
}

void BuildShadowConnectivity(ShadowMesh* mesh) {
    if (!mesh) return;
    const int faces = UsedFaces(*mesh);
    const int vertices = UsedVertices(*mesh);

    // Models repeat a corner where its texture coordinates differ; by place it is one vertex.
    std::map<std::array<float, 3>, int> byPlace;
    std::vector<int> same(static_cast<size_t>(vertices));
    for (int v = 0; v < vertices; ++v) {
        const std::array<float, 3> place = {mesh->vertices[v][0], mesh->vertices[v][1], mesh->vertices[v][2]};
        // A place that is not a number compares with nothing, and stays a vertex of its own.
        const bool comparable = !std::isnan(place[0]) && !std::isnan(place[1]) && !std::isnan(place[2]);
        same[static_cast<size_t>(v)] = comparable ? byPlace.emplace(place, v).first->second : v;
    }
    auto edgeKey = [&](int from, int to) {
        return (static_cast<uint64_t>(same[static_cast<size_t>(from)]) << 32) |
               static_cast<uint32_t>(same[static_cast<size_t>(to)]);
    };

    std::unordered_map<uint64_t, int> edgeOwner;  // directed edge -> face number from 1
    for (int f = 0; f < faces; ++f) {
        ShadowFace& face = mesh->faces[f];
        for (int& n : face.neighbours) n = 0;
        for (float& p : face.plane) p = 0.0f;
        if (!FaceInRange(*mesh, face)) continue;
        const float* p0 = mesh->vertices[face.vertexIndices[0]];
        const float* p1 = mesh->vertices[face.vertexIndices[1]];
        const float* p2 = mesh->vertices[face.vertexIndices[2]];
        const float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        float normal[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        if (length > 0.0f) {  // a face without area keeps a zero plane and is never lit
            for (float& component : normal) component /= length;
            face.plane[0] = normal[0];
            face.plane[1] = normal[1];
            face.plane[2] = normal[2];
            face.plane[3] = -(normal[0] * p0[0] + normal[1] * p0[1] + normal[2] * p0[2]);
        }
        for (int edge = 0; edge < 3; ++edge)
            edgeOwner.emplace(edgeKey(face.vertexIndices[edge], face.vertexIndices[(edge + 1) % 3]), f + 1);
    }
    for (int f = 0; f < faces; ++f) {
        ShadowFace& face = mesh->faces[f];
        if (!FaceInRange(*mesh, face)) continue;
        for (int edge = 0; edge < 3; ++edge) {
            const auto across = edgeOwner.find(edgeKey(face.vertexIndices[(edge + 1) % 3], face.vertexIndices[edge]));
            if (across != edgeOwner.end() && across->second != f + 1) face.neighbours[edge] = across->second;
        }
    }
}

void TransformShadowLight(const float matrix[16], float light[4]) {
    float result[4];
    for (int row = 0; row < 4; ++row) {
        result[row] = 0.0f;
        for (int column = 0; column < 4; ++column) result[row] += matrix[column * 4 + row] * light[column];
    }
    for (int i = 0; i < 4; ++i) {
        light[i] = result[i];
        gShadowLightPosition[i] = result[i];
    }
}

void MarkLitFaces(ShadowMesh* mesh, const float light[4]) {
    for (int f = 0; f < UsedFaces(*mesh); ++f) {
        ShadowFace& face = mesh->faces[f];
        const float* p = face.plane;
        face.visible = p[0] * light[0] + p[1] * light[1] + p[2] * light[2] + p[3] * light[3] > 0.0f;
    }
}

bool IsSilhouetteEdge(const ShadowMesh& mesh, int face, int edge) {
    if (face < 0 || face >= UsedFaces(mesh) || edge < 0 || edge > 2) return false;
    const ShadowFace& lit = mesh.faces[face];
    if (!lit.visible) return false;
    const int neighbour = lit.neighbours[edge];
    if (neighbour < 1 || neighbour > UsedFaces(mesh)) return true;  // 0, or a number that names no face
    return !mesh.faces[neighbour - 1].visible;
}

void DrawShadowVolume(ShadowMesh* mesh, const float light[4]) {
    if (!mesh) return;
    MarkLitFaces(mesh, light);
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);

    // A stencil left marked by earlier drawing would darken pixels outside this volume.
    glStencilMask(~0u);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);

    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, ~0u);
    // Each pass must see only the sides facing its way, or the two would cancel everywhere.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    // Sides facing the viewer in front of the scene count up, those facing away count down: what
    // stays above 0 lies inside the volume.
    glFrontFace(GL_CCW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    SendShadowVolume(*mesh, light);
    glFrontFace(GL_CW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    SendShadowVolume(*mesh, light);

    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(0.0f, 0.0f, 0.0f, 0.1f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    SendDarkeningQuad();

    if (!culling) glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glDisable(GL_STENCIL_TEST);
    glShadeModel(GL_SMOOTH);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
}
