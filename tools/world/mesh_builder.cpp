// Triangles into a model description, sharing one vertex per distinct position.
#include "tools/world/mesh_builder.h"

#include <cstring>

namespace {

// Vertex and triangle indices are stored as uint16_t. With at most 65535 entries the highest index
// is 65534, so the casts below cannot wrap.
constexpr size_t MS3D_MAX_COUNT = 65535;

}  // namespace

Ms3dMaterial MakeMaterial(const std::string& name, const std::string& textureFile) {
    Ms3dMaterial material;
    material.name = name;
    for (int i = 0; i < 3; ++i) {
        material.ambient[i] = 0.5f;
        material.diffuse[i] = 1.0f;
    }
    material.textureFile = textureFile;
    return material;
}

// Hashes the raw float bits, with no rounding or tolerance: corners share a vertex only when their
// coordinates match exactly, and nearly equal ones stay separate.
size_t MeshBuilder::PositionHash::operator()(const Vec3& p) const {
    uint32_t bits[3];
    std::memcpy(&bits[0], &p.x, 4);
    std::memcpy(&bits[1], &p.y, 4);
    std::memcpy(&bits[2], &p.z, 4);
    size_t h = bits[0];
    h = h * 1000003u ^ bits[1];
    h = h * 1000003u ^ bits[2];
    return h;
}

int MeshBuilder::AddGroup(const std::string& name, const Ms3dMaterial& material) {
    return AddGroupWithMaterial(name, AddMaterial(material));
}

int MeshBuilder::AddMaterial(const Ms3dMaterial& material) {
    mModel.materials.push_back(material);
    return static_cast<int>(mModel.materials.size() - 1);
}

int MeshBuilder::AddGroupWithMaterial(const std::string& name, int material) {
    Ms3dGroup group;
    group.name = name;
    // The index is narrowed to a signed byte, so a material used by a group has to have an index
    // of 127 or less.
    group.materialIndex = static_cast<int8_t>(material);
    mModel.groups.push_back(group);
    return static_cast<int>(mModel.groups.size() - 1);
}

int MeshBuilder::AddPlainGroup(const std::string& name) {
    Ms3dGroup group;
    group.name = name;
    mModel.groups.push_back(group);
    return static_cast<int>(mModel.groups.size() - 1);
}

uint16_t MeshBuilder::Vertex(const Vec3& position) {
    auto found = mVertexIndex.find(position);
    if (found != mVertexIndex.end()) return found->second;
    if (mModel.vertices.size() >= MS3D_MAX_COUNT) {
        mOverflow = true;
        return 0;
    }
    Ms3dVertex vertex;
    vertex.position[0] = position.x;
    vertex.position[1] = position.y;
    vertex.position[2] = position.z;
    const uint16_t index = static_cast<uint16_t>(mModel.vertices.size());
    mModel.vertices.push_back(vertex);
    mVertexIndex.emplace(position, index);
    return index;
}

void MeshBuilder::Triangle(int group, const MeshCorner& a, const MeshCorner& b, const MeshCorner& c) {
    if (mModel.triangles.size() >= MS3D_MAX_COUNT) {
        mOverflow = true;
        return;
    }
    // Only the sign of the dot product matters. Corners (0,0,0), (1,0,0), (0,0,1) give a face of
    // (0,-1,0); with upward normals the product is -3, so b and c trade places. Swapping whole
    // corners keeps each normal and texture coordinate with its position.
    const Vec3 face = Cross(b.position - a.position, c.position - a.position);
    const Vec3 wanted = a.normal + b.normal + c.normal;
    const MeshCorner* corners[3] = {&a, &b, &c};
    if (Dot(face, wanted) < 0.0f) {
        corners[1] = &c;
        corners[2] = &b;
    }
    Ms3dTriangle triangle;
    for (int k = 0; k < 3; ++k) {
        const MeshCorner& corner = *corners[k];
        // Only the position is shared. Normals and texture coordinates stay with the triangle, so
        // faces meeting at a vertex can keep a hard edge.
        triangle.vertexIndices[k] = Vertex(corner.position);
        const Vec3 n = Normalized(corner.normal);
        triangle.normals[k][0] = n.x;
        triangle.normals[k][1] = n.y;
        triangle.normals[k][2] = n.z;
        triangle.s[k] = corner.s;
        triangle.t[k] = Ms3dFileT(corner.t);
    }
    // The size before the push is the new triangle's index, so this has to come first. The group
    // must be a result of one of the Add calls, as it is not checked here.
    mModel.groups[static_cast<size_t>(group)].triangleIndices.push_back(static_cast<uint16_t>(mModel.triangles.size()));
    mModel.triangles.push_back(triangle);
}

void MeshBuilder::Quad(int group, const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, const MeshCorner& d) {
    Triangle(group, a, b, c);
    Triangle(group, a, c, d);
}
