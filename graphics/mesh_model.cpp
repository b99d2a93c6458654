// MilkShape 3D reader, material textures, immediate-mode drawing and the flattened triangle table.
#include "graphics/mesh_model.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/gl_extensions.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/gl.h"

// Reads MilkShape 3D models into arrays the model owns, and draws them in immediate mode with
// several texture and blend effects. LoadFromMemory runs one parser per section over a single
// reader, and a failure anywhere leaves the model empty. CreateMaterialTextures follows as a
// separate step and needs a GL context. For blended drawing, BuildFlatTriangles copies the groups
// into one table, SortFlatTriangles orders it from far to near, and the flat draws send it in that
// order. The Begin and End functions for cube and sphere mapping switch shared GL state and must
// be paired.
uint32_t gWhiteTexture = 0;

namespace {

// Record sizes as packed in the file, which sizeof of the structs need not match. The header is a
// 10-byte mark and a 4-byte version.
const size_t MS3D_HEADER_BYTES = 14;
const size_t MS3D_VERTEX_BYTES = 15;
// 2 skipped bytes, three 2-byte indices, 9 normal floats, 6 texture floats and 2 skipped bytes: 2
// + 6 + 36 + 24 + 2 = 70.
const size_t MS3D_TRIANGLE_BYTES = 70;
const size_t MS3D_GROUP_FIXED_BYTES = 36;  // flags, name, count, material
const size_t MS3D_MATERIAL_BYTES = 361;
const size_t MS3D_NAME_BYTES = 128;

// Reads a section's record count and makes its array; an empty section owns none. False when the
// records could not fit in what is left of the file or the array cannot be had.
template <typename T>
bool BeginSection(ByteReader& in, size_t recordBytes, T*& records, size_t& count) {
    count = in.U16();
    // A count of at most 65535 times the largest record, 361 bytes, is about 23.7 million, so the
    // product cannot overflow. Checking before the allocation keeps a bad count from claiming
    // memory.
    if (in.Failed() || count * recordBytes > in.Remaining()) return false;
    if (count == 0) return true;
    records = new (std::nothrow) T[count];
    return records != nullptr;
}

bool ParseVertices(ByteReader& in, MeshModel& model) {
    size_t count = 0;
    if (!BeginSection(in, MS3D_VERTEX_BYTES, model.vertices, count)) return false;
    model.numVertices = static_cast<int>(count);
    for (size_t i = 0; i < count; ++i) {
        ModelVertex& v = model.vertices[i];
        in.Skip(1);
        in.Floats(v.position, 3);
        v.boneId = in.U8();
        in.Skip(1);
    }
    return !in.Failed();
}

bool ParseTriangles(ByteReader& in, MeshModel& model) {
    size_t count = 0;
    if (!BeginSection(in, MS3D_TRIANGLE_BYTES, model.triangles, count)) return false;
    model.numTriangles = static_cast<int>(count);
    for (size_t i = 0; i < count; ++i) {
        ModelTriangle& t = model.triangles[i];
        in.Skip(2);
        for (int c = 0; c < 3; ++c) {
            t.vertexIndices[c] = in.U16();
            // The drawing code uses these indices unchecked, so a bad one has to end the load
            // here. The test needs numVertices, hence the vertices are parsed first.
            if (t.vertexIndices[c] >= model.numVertices) return false;
        }
        for (int c = 0; c < 3; ++c) in.Floats(t.normals[c], 3);
        in.Floats(t.s, 3);
        in.Floats(t.t, 3);
        // Flips t: 0.25 in the file becomes 0.75.
        for (int c = 0; c < 3; ++c) t.t[c] = 1.0f - t.t[c];
        t.transparencyClass = 0;
        in.Skip(2);
        if (in.Failed()) return false;
    }
    return true;
}

bool ParseGroups(ByteReader& in, MeshModel& model) {
    size_t count = 0;
    if (!BeginSection(in, MS3D_GROUP_FIXED_BYTES, model.groups, count)) return false;
    // The pointers are cleared before numGroups is set. If a later group fails to parse,
    // ReleaseAll runs delete[] on all numGroups pointers, and an unset one would be garbage.
    for (size_t g = 0; g < count; ++g) {
        model.groups[g].materialIndex = -1;
        model.groups[g].numTriangles = 0;
        model.groups[g].triangleIndices = nullptr;
    }
    model.numGroups = static_cast<int>(count);
    for (size_t g = 0; g < count; ++g) {
        ModelGroup& group = model.groups[g];
        in.Skip(1 + 32);
        const size_t n = in.U16();
        // BeginSection counted only the fixed part of a group. Its n indices take n * 2 bytes and
        // the material byte one more, so n = 3 needs 7 bytes.
        if (in.Failed() || n * 2 + 1 > in.Remaining()) return false;
        group.triangleIndices = new (std::nothrow) int[n];
        if (!group.triangleIndices) return false;
        group.numTriangles = static_cast<int>(n);
        for (size_t i = 0; i < n; ++i) {
            group.triangleIndices[i] = in.U16();
            if (group.triangleIndices[i] >= model.numTriangles) return false;
        }
        // The byte is signed: 255 becomes -1, a group without material. Other values from 128 up
        // also turn negative, and SetGroupTexture treats them the same.
        group.materialIndex = static_cast<int8_t>(in.U8());
        if (in.Failed()) return false;
    }
    return true;
}

bool ParseMaterials(ByteReader& in, MeshModel& model) {
    size_t count = 0;
    if (!BeginSection(in, MS3D_MATERIAL_BYTES, model.materials, count)) return false;
    // Cleared before numMaterials is set, because ReleaseAll deletes each name and each non-zero
    // texture it finds.
    for (size_t m = 0; m < count; ++m) {
        model.materials[m].texture = 0;
        model.materials[m].textureFile = nullptr;
    }
    model.numMaterials = static_cast<int>(count);
    for (size_t m = 0; m < count; ++m) {
        ModelMaterial& material = model.materials[m];
        in.Skip(32);
        in.Floats(material.ambient, 4);
        in.Floats(material.diffuse, 4);
        in.Floats(material.specular, 4);
        in.Floats(material.emissive, 4);
        material.shininess = in.F32();
        material.transparency = in.F32();
        in.Skip(1);
        // The name is read through a bare pointer, which the reader does not guard, so both
        // 128-byte fields must be there first.
        if (!in.Has(MS3D_NAME_BYTES * 2)) return false;
        const char* name = reinterpret_cast<const char*>(in.Here());
        const void* end = std::memchr(name, 0, MS3D_NAME_BYTES);
        if (!end) return false;  // a name that fills its field has no end we could trust
        const size_t length = static_cast<size_t>(static_cast<const char*>(end) - name);
        material.textureFile = new (std::nothrow) char[length + 1];
        if (!material.textureFile) return false;
        std::memcpy(material.textureFile, name, length);
        material.textureFile[length] = '\0';
        in.Skip(MS3D_NAME_BYTES * 2);
    }
    return !in.Failed();
}

// Groups come before the materials in the file, so their material indices are checked last.
bool GroupMaterialsExist(const MeshModel& model) {
    // A negative index passes: it means no material.
    for (int g = 0; g < model.numGroups; ++g)
        if (model.groups[g].materialIndex >= model.numMaterials) return false;
    return true;
}

// Sends count of a group's triangles from the first, with their normals and texture coordinates.
// With cullFar, a triangle whose first corner lies beyond the cull distance of the viewer, measured
// across the ground, is left out.
void SendGroup(const MeshModel& model, const ModelGroup& group, int first, int count, bool cullFar) {
    const float viewerX = gViewerPosition.x;
    const float viewerZ = gViewerPosition.z;
    // One glBegin covers the whole batch, and a culled triangle just sends nothing. The range is
    // not checked, so first + count must stay within group.numTriangles.
    glBegin(GL_TRIANGLES);
    for (int i = first; i < first + count; ++i) {
        const ModelTriangle& triangle = model.triangles[group.triangleIndices[i]];
        if (cullFar) {
            const float* corner = model.vertices[triangle.vertexIndices[0]].position;
            const float dx = corner[0] - viewerX;
            const float dz = corner[2] - viewerZ;
            if (dx * dx + dz * dz > CULL_FAR_DISTANCE_SQ) continue;
        }
        for (int c = 0; c < 3; ++c) {
            // glVertex3fv emits the corner with the current normal and texture coordinate, so it
            // has to come last.
            glNormal3fv(triangle.normals[c]);
            glTexCoord2f(triangle.s[c], triangle.t[c]);
            glVertex3fv(model.vertices[triangle.vertexIndices[c]].position);
        }
    }
    glEnd();
}

// Puts 2D texturing back as a draw found it.
void SetTexturing(GLboolean enabled) {
    if (enabled) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

}  // namespace

MeshModel::MeshModel()
    : numFlatTriangles(0), numGroups(0), groups(nullptr), numMaterials(0), materials(nullptr), numTriangles(0),
      triangles(nullptr), numVertices(0), vertices(nullptr) {}

MeshModel::~MeshModel() { ReleaseAll(); }

void MeshModel::ReleaseAll() {
    // Inner arrays and textures go first, while the counts and outer arrays that lead to them
    // still exist. Deleting textures needs the GL context, so textured models must be released
    // before it closes.
    if (groups) {
        for (int g = 0; g < numGroups; ++g) delete[] groups[g].triangleIndices;
    }
    if (materials) {
        for (int m = 0; m < numMaterials; ++m) {
            if (materials[m].texture != 0) {
                GLuint name = materials[m].texture;
                glDeleteTextures(1, &name);
            }
            delete[] materials[m].textureFile;
        }
    }
    numGroups = 0;
    delete[] groups;
    groups = nullptr;
    numMaterials = 0;
    delete[] materials;
    materials = nullptr;
    numTriangles = 0;
    delete[] triangles;
    triangles = nullptr;
    numVertices = 0;
    delete[] vertices;
    vertices = nullptr;
    std::vector<FlatTriangle>().swap(flatTriangles);  // gives the memory back, not just the entries
    numFlatTriangles = 0;
}

// The base destructor calls ReleaseAll again, which finds only null pointers and zero counts.
Ms3dModel::~Ms3dModel() { ReleaseAll(); }

// The old contents go first, so a failed load leaves an empty model, not the previous one.
bool Ms3dModel::LoadFromMemory(const unsigned char* bytes, size_t size) {
    ReleaseAll();
    if (!bytes || size < MS3D_HEADER_BYTES) return false;
    if (std::memcmp(bytes, "MS3D000000", 10) != 0) return false;
    ByteReader in(bytes, size);
    in.Skip(10);
    const int32_t version = in.I32();
    if (version < 3 || version > 4) return false;
    // The order is that of the sections in the file: each parser starts where the one before
    // stopped, and && ends the chain at the first failure.
    if (ParseVertices(in, *this) && ParseTriangles(in, *this) && ParseGroups(in, *this) &&
        ParseMaterials(in, *this) && GroupMaterialsExist(*this))
        return true;
    ReleaseAll();
    return false;
}

bool Ms3dModel::Load(const char* path) {
    ReleaseAll();
    if (!path) return false;
    // The buffer lives only for this call, which works because the parsers copy what they keep,
    // texture names included.
    std::vector<unsigned char> bytes;
    return ReadGameFile(path, static_cast<size_t>(MS3D_MAX_FILE_BYTES), &bytes) &&
           LoadFromMemory(bytes.data(), bytes.size());
}

void MeshModel::CreateMaterialTextures() {
    // Call it once after a load: a texture made earlier would be overwritten here without being
    // deleted.
    for (int m = 0; m < numMaterials; ++m) {
        ModelMaterial& material = materials[m];
        const char* file = material.textureFile;
        if (!file || file[0] == '\0') {
            material.texture = 0;
        } else if (std::strstr(file, ".tga")) {
            material.texture = LoadTgaTexture(file);
        } else {
            material.texture = LoadBmpTexture(file);
        }
    }
}

void CreateWhiteTexture() {
    static const unsigned char WHITE[4] = {255, 255, 255, 255};
    GLuint name = 0;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, WHITE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    gWhiteTexture = name;
}

void MeshModel::SetGroupTexture(int group) const {
    const int m = groups[group].materialIndex;
    // Covers a group without a material as well as a material whose texture name is 0. Texturing
    // is left on or off accordingly; Draw restores it, but a caller of this method alone has to do
    // so itself.
    if (m >= 0 && m < numMaterials && materials[m].texture != 0) {
        glBindTexture(GL_TEXTURE_2D, materials[m].texture);
        glEnable(GL_TEXTURE_2D);
    } else {
        // Fixed-function drawing ignores the binding once texturing is off; a shader does not.
        if (gWhiteTexture != 0) glBindTexture(GL_TEXTURE_2D, gWhiteTexture);
        glDisable(GL_TEXTURE_2D);
    }
}

// Sends geometry only: call SetGroupTexture first, and keep first + count within the group.
void MeshModel::SendGroupTriangles(int group, int first, int count) const {
    SendGroup(*this, groups[group], first, count, false);
}

void MeshModel::Draw(bool cullFar) {
    // Both sides of a triangle are drawn, and culling stays off afterwards.
    glDisable(GL_CULL_FACE);
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    for (int g = 0; g < numGroups; ++g) {
        SetGroupTexture(g);
        SendGroup(*this, groups[g], 0, groups[g].numTriangles, cullFar);
    }
    SetTexturing(textured);
}

void MeshModel::BuildFlatTriangles() {
    // Every group triangle, up to the table's capacity.
    int count = 0;
    for (int g = 0; g < numGroups && count < MAX_FLAT_TRIANGLES; ++g) count += groups[g].numTriangles;
    if (count > MAX_FLAT_TRIANGLES) count = MAX_FLAT_TRIANGLES;
    // Set before the allocation, so if that fails the draws see an empty table.
    numFlatTriangles = 0;
    try {
        flatTriangles.assign(static_cast<size_t>(count), FlatTriangle{});
    } catch (const std::bad_alloc&) {
        std::vector<FlatTriangle>().swap(flatTriangles);
        return;  // no table: nothing is built from it
    }
    int k = 0;
    for (int g = 0; g < numGroups; ++g) {
        const ModelGroup& group = groups[g];
        for (int i = 0; i < group.numTriangles && k < count; ++i) {
            const ModelTriangle& triangle = triangles[group.triangleIndices[i]];
            FlatTriangle& flat = flatTriangles[k];
            flat.materialIndex = group.materialIndex;
            for (int axis = 0; axis < 3; ++axis) flat.centroid[axis] = 0.0f;
            for (int c = 0; c < 3; ++c) {
                FlatCorner& corner = flat.corners[c];
                const float* p = vertices[triangle.vertexIndices[c]].position;
                for (int axis = 0; axis < 3; ++axis) {
                    corner.position[axis] = p[axis];
                    corner.normal[axis] = triangle.normals[c][axis];
                }
                corner.s = triangle.s[c];
                corner.t = triangle.t[c];
            }
            for (int axis = 0; axis < 3; ++axis)
                flat.centroid[axis] = (flat.corners[0].position[axis] + flat.corners[1].position[axis] +
                                       flat.corners[2].position[axis]) / 3.0f;
            ++k;
        }
    }
    numFlatTriangles = k;
}

void MeshModel::ClassifyTransparency() {
    for (int g = 0; g < numGroups; ++g) {
        const ModelGroup& group = groups[g];
        const int m = group.materialIndex;
        int transparencyClass = 0;
        if (m >= 0 && m < numMaterials) {
            const float t = materials[m].transparency;
            // Each lower bound is inclusive: 0.1 gives 1, 0.333 gives 2, 0.666 gives 3. A value
            // below 0.1, above 1 or NaN stays 0.
            if (t >= 0.1f && t < 0.333f) {
                transparencyClass = 1;
            } else if (t >= 0.333f && t < 0.666f) {
                transparencyClass = 2;
            } else if (t >= 0.666f && t <= 1.0f) {
                transparencyClass = 3;
            }
        }
        for (int i = 0; i < group.numTriangles; ++i)
            triangles[group.triangleIndices[i]].transparencyClass = transparencyClass;
    }
}

void MeshModel::SortFlatTriangles(float x, float y, float z) {
    const int count = numFlatTriangles;
    for (int i = 0; i < count; ++i) {
        FlatTriangle& flat = flatTriangles[i];
        const float dx = x - flat.centroid[0];
        const float dy = y - flat.centroid[1];
        const float dz = z - flat.centroid[2];
        flat.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Farthest first, so that nearer triangles blend over farther ones: distances 2, 5, 3 become
    // 5, 2, 3 and then 5, 3, 2. Each pair is compared, so 1000 triangles cost 499500 comparisons.
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (flatTriangles[i].distance < flatTriangles[j].distance) {
                FlatTriangle swap = flatTriangles[i];
                flatTriangles[i] = flatTriangles[j];
                flatTriangles[j] = swap;
            }
        }
    }
}

void MeshModel::SendFlatTriangle(const FlatTriangle& triangle) const {
    // A batch of its own, because texture and blend function cannot change between glBegin and
    // glEnd.
    glBegin(GL_TRIANGLES);
    for (const FlatCorner& corner : triangle.corners) {
        glNormal3fv(corner.normal);
        glTexCoord2f(corner.s, corner.t);
        glVertex3fv(corner.position);
    }
    glEnd();
}

namespace {

GLuint MaterialTexture(const MeshModel& model, int m) {
    return (m >= 0 && m < model.numMaterials) ? model.materials[m].texture : 0;
}

GLuint TableTexture(int index) { return (index >= 0 && index < TEXTURE_COUNT) ? gTextures[index] : 0; }

}  // namespace

void MeshModel::DrawFlatTrianglesTwoPass() {
    glDisable(GL_CULL_FACE);
    // Both passes are done for one triangle before the next, or the far-to-near order would be
    // lost.
    for (int i = 0; i < numFlatTriangles; ++i) {
        const FlatTriangle& flat = flatTriangles[i];
        glEnable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        // First the picture is multiplied by the texture of the next material, then the triangle's
        // own texture is added: a picture value of 0.8 with texture values 0.5 and 0.3 gives 0.8 *
        // 0.5 + 0.3 = 0.7.
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glBindTexture(GL_TEXTURE_2D, MaterialTexture(*this, flat.materialIndex + 1));
        SendFlatTriangle(flat);
        glBlendFunc(GL_ONE, GL_ONE);
        glBindTexture(GL_TEXTURE_2D, MaterialTexture(*this, flat.materialIndex));
        SendFlatTriangle(flat);
        glDisable(GL_BLEND);
    }
    // Culling is turned on whatever it was before.
    glEnable(GL_CULL_FACE);
}

void MeshModel::DrawReflective() {
    for (int g = 0; g < numGroups; ++g) {
        const ModelGroup& group = groups[g];
        const GLuint texture = MaterialTexture(*this, group.materialIndex);
        if (texture != 0) {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            glBlendFunc(GL_ONE, GL_ONE);
            gl::ActiveTextureARB(GL_TEXTURE0_ARB);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_REPLACE);
            // Unit 0 has the group's own texture; unit 1 gets the cube map, added to it. Unit 1
            // stays active from here on, and the cube map calls act on the active unit, so
            // EndCubeMapReflection must run before the switch back.
            gl::ActiveTextureARB(GL_TEXTURE1_ARB);
            glBindTexture(GL_TEXTURE_2D, TableTexture(9));
            BeginCubeMapReflection();
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_ADD);
        } else {
            glBindTexture(GL_TEXTURE_2D, TableTexture(49));
        }
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < group.numTriangles; ++i) {
            const ModelTriangle& triangle = triangles[group.triangleIndices[i]];
            for (int c = 0; c < 3; ++c) {
                glNormal3fv(triangle.normals[c]);
                gl::MultiTexCoord2fARB(GL_TEXTURE0_ARB, triangle.s[c], triangle.t[c]);
                gl::MultiTexCoord2fARB(GL_TEXTURE1_ARB, triangle.s[c], triangle.t[c]);
                glVertex3fv(vertices[triangle.vertexIndices[c]].position);
            }
        }
        glEnd();
        if (texture != 0) {
            EndCubeMapReflection();
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            // EndCubeMapReflection switched 2D texturing on for unit 1, where it would affect
            // later single-texture drawing.
            glDisable(GL_TEXTURE_2D);
            gl::ActiveTextureARB(GL_TEXTURE0_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
    }
    glEnable(GL_CULL_FACE);
}

void MeshModel::DrawSphereMapped() {
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    BeginSphereMap();
    for (int g = 0; g < numGroups; ++g) {
        const ModelGroup& group = groups[g];
        const int m = group.materialIndex;
        if (m < 0 || m >= numMaterials) continue;  // nothing to light it with
        const ModelMaterial& material = materials[m];
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material.specular);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, material.emissive);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess);
        // The material's own texture only decides whether texturing is on; the image bound is
        // entry 49 of gTextures.
        if (material.texture != 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, TableTexture(49));
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        // Only groups above 0.9 are sent; 0.9 itself is left out.
        if (material.transparency <= 0.9f) continue;
        SendGroup(*this, group, 0, group.numTriangles, false);
    }
    SetTexturing(textured);
    EndSphereMap();
}

void MeshModel::DrawFlatTrianglesReflective() {
    glDisable(GL_CULL_FACE);
    glColor4f(0.1f, 0.1f, 0.1f, 0.01f);
    // Scales the incoming colour by what the picture lacks: 0.5 over a picture value of 0.2 gives
    // 0.5 * 0.8 = 0.4. Blending must be enabled by the caller; this method turns it off at the
    // end.
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, TableTexture(49));
    BeginCubeMapReflection();
    for (int i = 0; i < numFlatTriangles; ++i) SendFlatTriangle(flatTriangles[i]);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    EndCubeMapReflection();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void TransposeMatrix(const float in[16], float out[16]) {
    // The copy lets in and out be the same array.
    float copy[16];
    std::memcpy(copy, in, sizeof copy);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * r + c] = copy[4 * c + r];
}

void BeginCubeMapReflection() {
    // An enabled cube map takes precedence over 2D texturing on the same unit, so GL_TEXTURE_2D
    // may stay on.
    glEnable(GL_TEXTURE_CUBE_MAP);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    glBindTexture(GL_TEXTURE_CUBE_MAP, gEnvironmentCubeMap);
    // Replaces any colour set before the call, and EndCubeMapReflection does not put it back.
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    float modelView[16];
    float transposed[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    // Reflection vectors are generated in eye space. For a model view without scaling the
    // transposed rotation is its inverse, so it turns them back into the model's own axes.
    TransposeMatrix(modelView, transposed);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadMatrixf(transposed);
}

void EndCubeMapReflection() {
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    // The pop balances the stack, but the identity then replaces the matrix it restored.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

void BeginSphereMap() {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    float modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    // Unlike the cube map case, the model view goes in untransposed. The matrix mode stays
    // GL_TEXTURE until EndSphereMap, so model transforms must be set up before BeginSphereMap.
    glLoadMatrixf(modelView);
}

void EndSphereMap() {
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}
