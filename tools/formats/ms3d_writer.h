// MilkShape 3D model files: an in-memory model description and the writer that lays it out as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Ms3dVertex {
    float position[3] = {0.0f, 0.0f, 0.0f};
    uint8_t boneId = 0xFF;  // 0xFF: no bone
};

// Texture coordinates as MilkShape stores them: t runs downwards, so the game reads 1 - t.
// Ms3dFileT converts an OpenGL t into the stored value.
struct Ms3dTriangle {
    uint16_t vertexIndices[3] = {0, 0, 0};
    float normals[3][3] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    float s[3] = {0.0f, 0.0f, 0.0f};
    float t[3] = {0.0f, 0.0f, 0.0f};
    uint8_t smoothingGroup = 1;
};

struct Ms3dGroup {
    std::string name;                       // cut to 31 characters in the file
    std::vector<uint16_t> triangleIndices;  // into the model's triangles
    int8_t materialIndex = -1;              // -1: no material
};

struct Ms3dMaterial {
    std::string name;  // cut to 31 characters in the file
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float emissive[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f;
    float transparency = 1.0f;
    // Written into a 128-byte field as given: up to 127 bytes get a terminating zero, 128 bytes fill
    // the field without one, embedded zeros stay. Longer names are cut at 128 bytes.
    std::string textureFile;
    std::string alphaMapFile;
};

struct Ms3dModelData {
    int32_t version = 4;
    std::vector<Ms3dVertex> vertices;
    std::vector<Ms3dTriangle> triangles;
    std::vector<Ms3dGroup> groups;
    std::vector<Ms3dMaterial> materials;
};

inline float Ms3dFileT(float openGlT) { return 1.0f - openGlT; }

// Lays the description out as a MilkShape 3D file, exactly as given (counts above 65535 are cut,
// which Ms3dModelProblem reports). Each triangle's group byte names the first group listing it.
std::vector<unsigned char> WriteMs3d(const Ms3dModelData& model);

// What is wrong with a model meant for the game's data folder, or "" when nothing is: version 4,
// counts that fit, indices in range, every triangle in exactly one group, texture names that fit,
// relative, with forward slashes and a lower-case ".tga" for TGA files, transparency 1.0.
std::string Ms3dModelProblem(const Ms3dModelData& model);

// Checks the model with Ms3dModelProblem and writes it with WriteFileIfChanged; false on either failure
// (the problem goes to stderr).
bool WriteMs3dFile(const std::string& path, const Ms3dModelData& model);
