// Lays out MilkShape 3D version 4 files from an in-memory description, and checks data-folder models.
#include "tools/formats/ms3d_writer.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "tools/formats/output_file.h"

namespace {

// Lays a model description out as a MilkShape file in memory, and separately judges whether it is
// fit for the data folder. WriteMs3d works out the exact file size, then fills a ByteSink front to
// back with header, vertices, triangles, groups, materials and an empty animation section. It also
// accepts models that Ms3dModelProblem rejects, which lets a caller produce faulty files on
// purpose. WriteMs3dFile runs the check first and writes only a model that passes.
const size_t NAME_FIELD = 32;
const size_t FILE_FIELD = 128;
// The file stores its counts in 16 bits, so this is the largest it can state.
const size_t MAX_COUNT = 65535;

// Writes little-endian values into a buffer sized beforehand for exactly what goes into it.
class ByteSink {
public:
    explicit ByteSink(size_t size) : mBytes(size, 0) {}
    void U8(uint8_t v) { mBytes[mAt++] = v; }
    void U16(uint16_t v) {
        mBytes[mAt++] = static_cast<unsigned char>(v & 0xFF);
        mBytes[mAt++] = static_cast<unsigned char>(v >> 8);
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) mBytes[mAt++] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void Floats(const float* v, int n) {
        for (int i = 0; i < n; ++i) F32(v[i]);
    }
    // A fixed-size field: the bytes given, cut to the field, the rest zeros (already there).
    void Field(const std::string& text, size_t size) {
        const size_t used = text.size() < size ? text.size() : size;
        if (used > 0) std::memcpy(&mBytes[mAt], text.data(), used);
        mAt += size;
    }
    // A name that always keeps its terminating zero.
    void Name(const std::string& text) { Field(text.substr(0, NAME_FIELD - 1), NAME_FIELD); }
    std::vector<unsigned char> Take() { return std::move(mBytes); }

private:
    std::vector<unsigned char> mBytes;
    // Offset of the next byte. The buffer never grows, so a field added to a record must also be
    // added to the size sum in WriteMs3d.
    size_t mAt = 0;
};

// Clamps where a plain cast would wrap: 65536 becomes 65535, not 0, and the loops then write just
// that many records.
uint16_t Count(size_t n) { return static_cast<uint16_t>(n > MAX_COUNT ? MAX_COUNT : n); }

// Lowers only the letters of text, so tail must be given in lower case: "A.TGA" ends with ".tga".
bool EndsWithIgnoringCase(const std::string& text, const char* tail) {
    size_t n = std::strlen(tail);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = text[text.size() - n + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != tail[i]) return false;
    }
    return true;
}

// Returns the first problem found, or "". An empty name passes, so a material can go without a
// texture. A name must be shorter than its field to leave room for the terminating zero: 127 bytes
// pass, 128 do not.
std::string TextureNameProblem(const std::string& name) {
    if (name.empty()) return "";
    if (name.size() >= FILE_FIELD) return "texture name too long: " + name;
    if (name.find('\0') != std::string::npos) return "texture name holds a zero byte";
    if (name.find('\\') != std::string::npos) return "texture name with a backslash: " + name;
    if (name[0] == '/' || name.find(':') != std::string::npos) return "texture name not relative: " + name;
    // Refuses two adjacent dots anywhere, so "a..b.tga" fails as well as "../b.tga".
    if (name.find("..") != std::string::npos) return "texture name leaves the working directory: " + name;
    // The first test ignores case and the second does not: "wall.TGA" is reported, "wall.tga" and
    // "wall.bmp" pass.
    if (EndsWithIgnoringCase(name, ".tga") && name.compare(name.size() - 4, 4, ".tga") != 0)
        return "TGA texture name without a lower-case .tga: " + name;
    return "";
}

}  // namespace

std::vector<unsigned char> WriteMs3d(const Ms3dModelData& model) {
    const size_t vertexCount = Count(model.vertices.size());
    const size_t triangleCount = Count(model.triangles.size());
    const size_t groupCount = Count(model.groups.size());
    const size_t materialCount = Count(model.materials.size());

    // 0xFF remains for a triangle that no group lists.
    std::vector<uint8_t> groupOfTriangle(triangleCount, 0xFF);
    std::vector<int> references(vertexCount, 0);
    // Runs from the last group down, so the lowest group listing a triangle is stored last and
    // wins: listed by groups 3 and 1, it ends with 1. Numbers above 254 are stored as 254, which
    // keeps 0xFF free for ungrouped triangles.
    for (size_t g = groupCount; g-- > 0;) {
        for (uint16_t index : model.groups[g].triangleIndices)
            if (index < triangleCount) groupOfTriangle[index] = static_cast<uint8_t>(g > 254 ? 254 : g);
    }
    // Counts triangle corners per vertex. A corner outside the vertex list is skipped here, though
    // its index is still written to the file.
    for (size_t i = 0; i < triangleCount; ++i)
        for (uint16_t v : model.triangles[i].vertexIndices)
            if (v < vertexCount) ++references[v];

    // Header, four counts, the records, and the empty animation section at the end.
    size_t size = 14 + 8 + vertexCount * 15 + triangleCount * 70 + materialCount * 361 + 14;
    // A group takes 1 + 32 + 2 + 1 = 36 bytes plus two per index. In the sum above, a vertex is 1
    // + 12 + 1 + 1 = 15, a triangle 2 + 6 + 36 + 12 + 12 + 1 + 1 = 70, and a material 32 + 64 + 8
    // + 1 + 256 = 361.
    for (size_t g = 0; g < groupCount; ++g) size += 36 + 2 * Count(model.groups[g].triangleIndices.size());
    ByteSink out(size);
    out.Field("MS3D000000", 10);
    out.U32(static_cast<uint32_t>(model.version));

    out.U16(static_cast<uint16_t>(vertexCount));
    for (size_t i = 0; i < vertexCount; ++i) {
        const Ms3dVertex& v = model.vertices[i];
        out.U8(0);
        out.Floats(v.position, 3);
        out.U8(v.boneId);
        // Held at 255 because the field is one byte: 300 uses would otherwise be stored as 44.
        out.U8(static_cast<uint8_t>(references[i] > 255 ? 255 : references[i]));
    }

    out.U16(static_cast<uint16_t>(triangleCount));
    for (size_t i = 0; i < triangleCount; ++i) {
        const Ms3dTriangle& t = model.triangles[i];
        out.U16(0);
        for (uint16_t v : t.vertexIndices) out.U16(v);
        for (const float* n : t.normals) out.Floats(n, 3);
        out.Floats(t.s, 3);
        out.Floats(t.t, 3);
        out.U8(t.smoothingGroup);
        out.U8(groupOfTriangle[i]);
    }

    out.U16(static_cast<uint16_t>(groupCount));
    for (size_t g = 0; g < groupCount; ++g) {
        const Ms3dGroup& group = model.groups[g];
        const size_t n = Count(group.triangleIndices.size());
        out.U8(0);
        out.Name(group.name);
        out.U16(static_cast<uint16_t>(n));
        for (size_t i = 0; i < n; ++i) out.U16(group.triangleIndices[i]);
        // A material index of -1 becomes the byte 0xFF.
        out.U8(static_cast<uint8_t>(group.materialIndex));
    }

    out.U16(static_cast<uint16_t>(materialCount));
    for (size_t m = 0; m < materialCount; ++m) {
        const Ms3dMaterial& material = model.materials[m];
        out.Name(material.name);
        out.Floats(material.ambient, 4);
        out.Floats(material.diffuse, 4);
        out.Floats(material.specular, 4);
        out.Floats(material.emissive, 4);
        out.F32(material.shininess);
        out.F32(material.transparency);
        out.U8(0);
        out.Field(material.textureFile, FILE_FIELD);
        out.Field(material.alphaMapFile, FILE_FIELD);
    }

    // Animation header with no joints, as MilkShape writes it for a static model.
    out.F32(24.0f);
    out.F32(0.0f);
    out.U32(30);
    out.U16(0);
    return out.Take();
}

std::string Ms3dModelProblem(const Ms3dModelData& model) {
    char text[160];
    if (model.version != 4) return "version is not 4";
    if (model.vertices.size() > MAX_COUNT || model.triangles.size() > MAX_COUNT ||
        model.groups.size() > MAX_COUNT || model.materials.size() > MAX_COUNT)
        return "more than 65535 vertices, triangles, groups or materials";
    // A triangle's group byte can tell groups 0 to 254 apart, since 0xFF means none.
    if (model.groups.size() > 255) return "more than 255 groups";
    for (size_t i = 0; i < model.triangles.size(); ++i) {
        for (uint16_t v : model.triangles[i].vertexIndices) {
            if (v >= model.vertices.size()) {
                std::snprintf(text, sizeof text, "triangle %zu names vertex %u of %zu", i, v, model.vertices.size());
                return text;
            }
        }
    }
    // Counts how often each triangle is listed, repeats within one group included. Anything but 1
    // is reported below, so both 0 and 2 fail.
    std::vector<int> owners(model.triangles.size(), 0);
    for (size_t g = 0; g < model.groups.size(); ++g) {
        const Ms3dGroup& group = model.groups[g];
        if (group.triangleIndices.size() > MAX_COUNT) return "group with more than 65535 triangles";
        // The cast keeps the comparison signed; against a size_t, -1 would turn into a huge number
        // and be refused.
        if (group.materialIndex < -1 || group.materialIndex >= static_cast<int>(model.materials.size())) {
            std::snprintf(text, sizeof text, "group %zu names material %d of %zu", g, group.materialIndex,
                          model.materials.size());
            return text;
        }
        for (uint16_t index : group.triangleIndices) {
            if (index >= model.triangles.size()) {
                std::snprintf(text, sizeof text, "group %zu names triangle %u of %zu", g, index,
                              model.triangles.size());
                return text;
            }
            ++owners[index];
        }
    }
    for (size_t i = 0; i < owners.size(); ++i) {
        if (owners[i] != 1) {
            std::snprintf(text, sizeof text, "triangle %zu is in %d groups", i, owners[i]);
            return text;
        }
    }
    for (const Ms3dMaterial& material : model.materials) {
        if (material.transparency != 1.0f) return "material " + material.name + " is not opaque";
        std::string problem = TextureNameProblem(material.textureFile);
        if (problem.empty()) problem = TextureNameProblem(material.alphaMapFile);
        if (!problem.empty()) return problem;
    }
    return "";
}

// A rejected model leaves a file already at path as it was, since the check comes before any
// writing.
bool WriteMs3dFile(const std::string& path, const Ms3dModelData& model) {
    std::string problem = Ms3dModelProblem(model);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    return WriteFileIfChanged(path, WriteMs3d(model));
}
