// Collects triangles into a MilkShape model description: named groups, materials, shared corners.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "tools/formats/ms3d_writer.h"
#include "tools/world/world_math.h"

// One triangle corner: where it is, which way it faces, and its texture coordinate (OpenGL's t, up).
struct MeshCorner {
    Vec3 position;
    Vec3 normal;
    float s = 0.0f, t = 0.0f;
};

// A plain opaque material; the texture file may be empty.
Ms3dMaterial MakeMaterial(const std::string& name, const std::string& textureFile);

class MeshBuilder {
public:
    // Adds a material and a group drawn with it; the result names the group in the calls below.
    int AddGroup(const std::string& name, const Ms3dMaterial& material);
    // Adds a material for several groups, and a group drawn with a material added before.
    int AddMaterial(const Ms3dMaterial& material);
    int AddGroupWithMaterial(const std::string& name, int material);
    // A group without material (collision models need none).
    int AddPlainGroup(const std::string& name);

    // Wound so that its face normal agrees with the corners' normals.
    void Triangle(int group, const MeshCorner& a, const MeshCorner& b, const MeshCorner& c);
    // Corners in order round the quad; split along a-c.
    void Quad(int group, const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, const MeshCorner& d);

    size_t TriangleCount() const { return mModel.triangles.size(); }
    size_t VertexCount() const { return mModel.vertices.size(); }
    // True once more than 65535 vertices or triangles were asked for; the model is then incomplete.
    bool Overflowed() const { return mOverflow; }
    const Ms3dModelData& Model() const { return mModel; }

private:
    uint16_t Vertex(const Vec3& position);

    struct PositionHash {
        size_t operator()(const Vec3& p) const;
    };
    struct PositionEqual {
        bool operator()(const Vec3& a, const Vec3& b) const { return a.x == b.x && a.y == b.y && a.z == b.z; }
    };
    Ms3dModelData mModel;
    std::unordered_map<Vec3, uint16_t, PositionHash, PositionEqual> mVertexIndex;
    bool mOverflow = false;
};
