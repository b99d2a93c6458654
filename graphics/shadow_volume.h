// Shadows a mesh casts from a point light, by the two-pass stencil method: a copy of a model's mesh
// with face planes and edge neighbours, the pass that marks the shadow volume in the stencil
// buffer, and the overlay quad that darkens the marked pixels. Nothing in the running game draws one.
#pragma once

#include <cstdint>

class MeshModel;

constexpr int MAX_SHADOW_VERTICES = 5000;
constexpr int MAX_SHADOW_FACES = 10000;
constexpr int SHADOW_MESH_COUNT = 5;           // one per car body shape
constexpr float SHADOW_EXTRUSION = 100.0f;     // volumes reach this many light-to-vertex distances past the mesh

struct ShadowFace {
    int vertexIndices[3];  // into the mesh's vertices
    float normals[3][3];   // corner normals; the pass does not use them
    int neighbours[3];     // across edge j (corner j to corner j + 1): the face's number from 1; 0 = none
    float plane[4];        // a x + b y + c z + d = 0, (a, b, c) toward the face's front
    bool visible;          // lit by the light of the last pass
};

struct ShadowMesh {
    uint32_t faceCount;
    uint32_t vertexCount;
    float vertices[MAX_SHADOW_VERTICES][3];  // object space
    ShadowFace faces[MAX_SHADOW_FACES];
};

extern ShadowMesh gShadowMeshes[SHADOW_MESH_COUNT];  // the car body shapes' meshes; nothing fills them
extern float gShadowLightPosition[4];                // the last light TransformShadowLight computed

// Copies the model's vertex positions and its triangles' corners and normals; planes, neighbours and
// visibility are left alone. 1, or 0 with an empty mesh for a model that does not fit.
int BuildShadowMesh(const MeshModel* model, ShadowMesh* out);
// Each face's plane from its corners, and its neighbours: the face holding the same edge the other
// way round, vertices at the same place counting as one.
void BuildShadowConnectivity(ShadowMesh* mesh);
// light = matrix x light, the matrix in OpenGL's column-major order; also copied to gShadowLightPosition.
void TransformShadowLight(const float matrix[16], float light[4]);

// Marks the faces whose front the light (object space, w included) is on.
void MarkLitFaces(ShadowMesh* mesh, const float light[4]);
// A lit face's edge with no neighbour, or an unlit one, bounds the shadow volume.
bool IsSilhouetteEdge(const ShadowMesh& mesh, int face, int edge);
// Clears the stencil, marks the mesh's shadow volume from the light in it, and darkens every
// marked pixel through a quad over the whole view. Needs a stencil buffer of several bits.
void DrawShadowVolume(ShadowMesh* mesh, const float light[4]);
