// Models read from MilkShape 3D files: groups, materials with textures, triangles, vertices, and drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int MAX_FLAT_TRIANGLES = 5000;          // capacity of a model's flattened triangle table
constexpr float CULL_FAR_DISTANCE_SQ = 160000.0f;  // 400 units, horizontal: Draw(true) skips beyond it

struct ModelVertex {
    uint8_t boneId;  // as stored; unused
    float position[3];
};

struct ModelTriangle {
    float normals[3][3];  // one per corner
    float s[3];
    float t[3];            // 1 - the file's value, so t runs upwards as OpenGL's does
    int vertexIndices[3];  // into vertices
    int transparencyClass;  // 0..3, written only by ClassifyTransparency
};

struct ModelGroup {
    int materialIndex;  // into materials; below 0: no material
    int numTriangles;
    int* triangleIndices;  // owned, into triangles
};

struct ModelMaterial {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float shininess;
    float transparency;
    uint32_t texture;   // GL texture name from CreateMaterialTextures; 0 = none
    char* textureFile;  // owned copy of the file's texture name, possibly empty
};

struct FlatCorner {
    float position[3];
    float s;
    float t;
    float normal[3];
};

// A self-contained copy of a group triangle, for lamp building and sorted drawing.
struct FlatTriangle {
    int materialIndex;  // the material of the triangle's group
    FlatCorner corners[3];
    float centroid[3];
    float distance;  // written only by SortFlatTriangles
};

class MeshModel {
public:
    MeshModel();
    virtual ~MeshModel();
    virtual bool Load(const char* path) = 0;

    void CreateMaterialTextures();  // one texture per material that names a file
    void Draw(bool cullFar);        // all groups; leaves face culling off
    // The two halves of Draw for one group, for drawers that compile a model: the group's texture
    // bound and 2D texturing set for it, and count of its triangles from the first sent in one batch.
    void SetGroupTexture(int group) const;
    void SendGroupTriangles(int group, int first, int count) const;
    void BuildFlatTriangles();      // fills flatTriangles, at most MAX_FLAT_TRIANGLES
    void BuildLamps();              // fills the lamp table from this lamp model's flat triangles
    // Additive glows over the nearest lamps of the table (the model itself is not read).
    void DrawLampGlows() const;

    // Dormant facilities: nothing in the running game calls them.
    void ClassifyTransparency();
    void SortFlatTriangles(float x, float y, float z);  // farthest first
    void DrawFlatTrianglesTwoPass();
    void DrawReflective();
    void DrawSphereMapped();
    void DrawFlatTrianglesReflective();
    void StoreTriangleCentroids();  // the glow-sprite table from the group triangles

    // Filled by BuildFlatTriangles and empty until then: only the models that need the table pay for it.
    std::vector<FlatTriangle> flatTriangles;
    int numFlatTriangles;  // entries of flatTriangles filled by the last BuildFlatTriangles
    int numGroups;
    ModelGroup* groups;
    int numMaterials;
    ModelMaterial* materials;
    int numTriangles;
    ModelTriangle* triangles;
    int numVertices;
    ModelVertex* vertices;

protected:
    void ReleaseAll();  // back to the empty model, deleting the material textures

private:
    MeshModel(const MeshModel&) = delete;
    MeshModel& operator=(const MeshModel&) = delete;
    void SendFlatTriangle(const FlatTriangle& triangle) const;
};

class Ms3dModel : public MeshModel {
public:
    ~Ms3dModel() override;
    // False for a file that does not open or that the reader refuses; the model is then empty.
    bool Load(const char* path) override;
    // The same reader over bytes already in memory.
    bool LoadFromMemory(const unsigned char* bytes, size_t size);
};

// Refuses files larger than this before reading them (the format's counts cannot need more).
constexpr long MS3D_MAX_FILE_BYTES = 256L * 1024L * 1024L;

// Texture of a group drawn without a texture of its own: a 1x1 white texture, so that a shader
// sampling unit 0 sees white rather than the previous group's texture. 0 until CreateWhiteTexture.
extern uint32_t gWhiteTexture;
// Makes gWhiteTexture in the current context.
void CreateWhiteTexture();

// Dormant reflection helpers of the model drawers.
void BeginCubeMapReflection();
void EndCubeMapReflection();
void BeginSphereMap();
void EndSphereMap();
void TransposeMatrix(const float in[16], float out[16]);
