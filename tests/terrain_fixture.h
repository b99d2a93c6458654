// Terrain built in a test or a benchmark: vertex and triangle tables and the kit's view of them.
#pragma once

#include <vector>

#include "physics/tokamak.h"

struct TerrainFixture {
    std::vector<neV3> vertices;
    std::vector<neTriangle> triangles;

    // Flipped, the triangle is wound the other way.
    void AddTriangle(int a, int b, int c, bool flip = false) {
        neTriangle t;
        t.indices[0] = a;
        t.indices[1] = flip ? c : b;
        t.indices[2] = flip ? b : c;
        triangles.push_back(t);
    }
    // The simulator copies the mesh, so this view may go once SetTerrainMesh returns.
    neTriangleMesh Mesh() {
        neTriangleMesh mesh;
        mesh.vertices = vertices.data();
        mesh.vertexCount = static_cast<s32>(vertices.size());
        mesh.triangles = triangles.data();
        mesh.triangleCount = static_cast<s32>(triangles.size());
        return mesh;
    }
};

// A square of side 2 x half around (x, z) at height y, cut into cells x cells quads, each as two
// triangles wound to face up or down.
inline TerrainFixture FlatTerrain(float x, float z, float half, float y, int cells, bool faceUp = true) {
    TerrainFixture terrain;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            terrain.vertices.push_back(neV3::Make(x - half + 2 * half * i / cells, y, z - half + 2 * half * j / cells));
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            // (a, c, b) faces +y: (c - a) x (b - a) = +z x +x = +y.
            terrain.AddTriangle(a, c, b, !faceUp);
            terrain.AddTriangle(b, c, d, !faceUp);
        }
    return terrain;
}
