// The MilkShape 3D reader over byte arrays laid out by the shared writer: fields, refusals, bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/mesh_model.h"
#include "tests/test_support.h"
#include "tools/formats/ms3d_writer.h"

namespace {

using test_support::TriangleOf;
using test_support::VertexAt;

// Two groups over three triangles, listed out of file order; the second group has no material.
Ms3dModelData SmallModel() {
    // Other tests rely on these sizes: 5 vertices, 3 triangles, 2 groups of 2 and 1 triangles, and
    // 2 materials. The first index out of range and the patched byte offsets are written as
    // numbers there, so change them together.
    Ms3dModelData model;
    model.vertices = {VertexAt(0, 0, 0, 3), VertexAt(1, 0, 0), VertexAt(0, 1, 0), VertexAt(0, 0, 1), VertexAt(2, 2, 2)};
    Ms3dTriangle first = TriangleOf(0, 1, 2);
    // Values differ by corner and component, so a field read from the wrong place shows up as a
    // wrong number.
    for (int c = 0; c < 3; ++c) {
        first.normals[c][0] = 0.1f * c;
        first.normals[c][1] = 0.2f * c;
        first.normals[c][2] = 1.0f;
        first.s[c] = 0.25f * c;
        first.t[c] = 0.125f * c;
    }
    model.triangles = {first, TriangleOf(1, 2, 3), TriangleOf(2, 3, 4)};
    Ms3dGroup body;
    body.name = "body";
    body.triangleIndices = {2, 0};
    // Points past the unused first material, so a reader that always took material 0 would be
    // noticed.
    body.materialIndex = 1;
    Ms3dGroup glass;
    glass.name = "glass";
    glass.triangleIndices = {1};
    glass.materialIndex = -1;
    model.groups = {body, glass};
    Ms3dMaterial unused;
    unused.name = "unused";
    Ms3dMaterial paint;
    paint.name = "paint";
    for (int i = 0; i < 4; ++i) {
        paint.ambient[i] = 0.1f + i;
        paint.diffuse[i] = 0.2f + i;
        paint.specular[i] = 0.3f + i;
        paint.emissive[i] = 0.4f + i;
    }
    paint.shininess = 12.5f;
    paint.transparency = 1.0f;
    paint.textureFile = "base/cars/1/paint.tga";
    model.materials = {unused, paint};
    return model;
}

// Parses straight from memory with no file involved; the caller's bytes are needed just for the
// duration of the call.
bool Parse(Ms3dModel& model, const std::vector<unsigned char>& bytes) {
    return model.LoadFromMemory(bytes.data(), bytes.size());
}

// The state a refused load must leave: zero counts and null arrays, never a partly read model. A
// valid file with empty sections ends up the same way, so the return value is what tells them
// apart.
void ExpectEmpty(const Ms3dModel& model) {
    EXPECT_EQ(model.numVertices, 0);
    EXPECT_EQ(model.numTriangles, 0);
    EXPECT_EQ(model.numGroups, 0);
    EXPECT_EQ(model.numMaterials, 0);
    EXPECT_EQ(model.vertices, nullptr);
    EXPECT_EQ(model.triangles, nullptr);
    EXPECT_EQ(model.groups, nullptr);
    EXPECT_EQ(model.materials, nullptr);
}

// Offset of the first byte after the material section: what the reader needs of a file.
size_t ReadEnd(const Ms3dModelData& data) {
    // The header takes 14 bytes, and each section begins with a 2-byte count followed by records
    // of 15 bytes per vertex and 70 per triangle. For SmallModel this comes to 14 + 2 + 75 + 2 +
    // 210 + 2 = 305 before the groups.
    size_t end = 14 + 2 + data.vertices.size() * 15 + 2 + data.triangles.size() * 70 + 2;
    // A group has 36 fixed bytes plus 2 per triangle index, so the two groups add 40 + 38 and
    // bring 305 to 383. The material count and two 361-byte materials then end at 1107.
    for (const Ms3dGroup& g : data.groups) end += 36 + 2 * g.triangleIndices.size();
    return end + 2 + data.materials.size() * 361;
}

// The t coordinate is left out here because the reader changes it on the way in; the next test
// covers it.
TEST(Ms3dReader, ReadsEveryFieldItUses) {
    const Ms3dModelData data = SmallModel();
    Ms3dModel model;
    ASSERT_TRUE(Parse(model, WriteMs3d(data)));
    ASSERT_EQ(model.numVertices, 5);
    ASSERT_EQ(model.numTriangles, 3);
    ASSERT_EQ(model.numGroups, 2);
    ASSERT_EQ(model.numMaterials, 2);

    EXPECT_EQ(model.vertices[0].boneId, 3);
    // This vertex was built without a bone, which is stored as 0xFF and must read back as 255, not
    // -1.
    EXPECT_EQ(model.vertices[4].boneId, 0xFF);
    EXPECT_FLOAT_EQ(model.vertices[4].position[1], 2.0f);
    EXPECT_FLOAT_EQ(model.vertices[1].position[0], 1.0f);

    const ModelTriangle& t = model.triangles[0];
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(t.vertexIndices[c], c);
        EXPECT_FLOAT_EQ(t.normals[c][0], 0.1f * c);
        EXPECT_FLOAT_EQ(t.normals[c][1], 0.2f * c);
        EXPECT_FLOAT_EQ(t.s[c], 0.25f * c);
    }
    EXPECT_EQ(model.triangles[2].vertexIndices[2], 4);

    EXPECT_EQ(model.groups[0].materialIndex, 1);
    ASSERT_EQ(model.groups[0].numTriangles, 2);
    EXPECT_EQ(model.groups[0].triangleIndices[0], 2);
    EXPECT_EQ(model.groups[0].triangleIndices[1], 0);
    EXPECT_EQ(model.groups[1].materialIndex, -1);

    const ModelMaterial& paint = model.materials[1];
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(paint.ambient[i], 0.1f + i);
        EXPECT_FLOAT_EQ(paint.diffuse[i], 0.2f + i);
        EXPECT_FLOAT_EQ(paint.specular[i], 0.3f + i);
        EXPECT_FLOAT_EQ(paint.emissive[i], 0.4f + i);
    }
    EXPECT_FLOAT_EQ(paint.shininess, 12.5f);
    EXPECT_FLOAT_EQ(paint.transparency, 1.0f);
    EXPECT_STREQ(paint.textureFile, "base/cars/1/paint.tga");
    // Loading parses data and makes no textures, which is why these tests run without an OpenGL
    // context.
    EXPECT_EQ(paint.texture, 0u);
    EXPECT_STREQ(model.materials[0].textureFile, "");
}

// The flip is plain arithmetic with no clamping or wrapping: a file value of -0.5 becomes 1.5, and
// 2 becomes -1.
TEST(Ms3dReader, StoresOneMinusTheFileT) {
    const float rows[][2] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.25f, 0.75f}, {-0.5f, 1.5f}, {2.0f, -1.0f}};
    for (const auto& row : rows) {
        Ms3dModelData data = SmallModel();
        data.triangles[0].t[1] = row[0];
        Ms3dModel model;
        ASSERT_TRUE(Parse(model, WriteMs3d(data)));
        EXPECT_FLOAT_EQ(model.triangles[0].t[1], row[1]) << "file t " << row[0];
    }
}

// The index is a single signed byte in the file. Read as unsigned, -1 would become 255 and be
// refused as beyond the two materials. In the refused rows the read value is not compared.
TEST(Ms3dReader, MaterialIndexIsSignExtended) {
    struct Row {
        int8_t stored;
        int read;
        bool accepted;
    };
    const Row rows[] = {
        {-1, -1, true},  // no material
        {-2, -2, true},  // any negative value means none
        {0, 0, true},
        {1, 1, true},
        {2, 0, false},    // at the material count
        {127, 0, false},  // far beyond it
    };
    for (const Row& row : rows) {
        Ms3dModelData data = SmallModel();
        data.groups[1].materialIndex = row.stored;
        Ms3dModel model;
        ASSERT_EQ(Parse(model, WriteMs3d(data)), row.accepted) << int(row.stored);
        if (row.accepted) {
            EXPECT_EQ(model.groups[1].materialIndex, row.read);
        }
    }
}

TEST(Ms3dReader, TextureNamesEndAtTheFirstZero) {
    struct Row {
        std::string stored;
        const char* read;  // null: the file is refused
    };
    // The names with a zero inside need an explicit length, because a string built from a bare
    // literal would stop at the zero. The 21 is 10 characters, the zero and 10 more.
    const Row rows[] = {
        {"", ""},
        {"base/a.bmp", "base/a.bmp"},
        {std::string("base/a.tga\0base/b.bmp", 21), "base/a.tga"},
        {std::string("\0junk", 5), ""},
        {std::string(127, 'x'), nullptr},  // filled in below: 127 characters and the zero
        {std::string(128, 'x'), nullptr},  // fills the field with no zero: refused
    };
    for (const Row& row : rows) {
        Ms3dModelData data = SmallModel();
        data.materials[1].textureFile = row.stored;
        Ms3dModel model;
        const bool ok = Parse(model, WriteMs3d(data));
        // This case has a null expected name, so it must be tested before row.read or it would
        // fall into the refusal branch. With 127 characters the terminating zero still fits in the
        // 128-byte field.
        if (row.stored.size() == 127) {
            ASSERT_TRUE(ok);
            EXPECT_EQ(std::string(model.materials[1].textureFile), row.stored);
        } else if (row.read) {
            ASSERT_TRUE(ok) << row.read;
            EXPECT_STREQ(model.materials[1].textureFile, row.read);
        } else {
            EXPECT_FALSE(ok);
            ExpectEmpty(model);
        }
    }
}

TEST(Ms3dReader, OnlyVersionsThreeAndFourLoad) {
    const struct {
        int32_t version;
        bool accepted;
    } rows[] = {{2, false}, {3, true}, {4, true}, {5, false}, {0, false}, {-1, false}, {0x7FFFFFFF, false}};
    for (const auto& row : rows) {
        Ms3dModelData data = SmallModel();
        // The rest of the file stays valid, so the version number alone decides whether it loads.
        data.version = row.version;
        Ms3dModel model;
        EXPECT_EQ(Parse(model, WriteMs3d(data)), row.accepted) << row.version;
        if (row.accepted) {
            EXPECT_EQ(model.numTriangles, 3);
        } else {
            ExpectEmpty(model);
        }
    }
}

TEST(Ms3dReader, RefusesAnotherIdentifier) {
    // The three differ from the real identifier in the last digit, in letter case and in the first
    // letter, so all ten characters have to be compared exactly.
    const char* identifiers[] = {"MS3D000001", "ms3d000000", "XS3D000000"};
    for (const char* identifier : identifiers) {
        std::vector<unsigned char> bytes = WriteMs3d(SmallModel());
        // Copies ten characters without their terminator, which leaves the version that follows
        // them intact.
        std::memcpy(bytes.data(), identifier, 10);
        Ms3dModel model;
        EXPECT_FALSE(Parse(model, bytes)) << identifier;
        ExpectEmpty(model);
    }
}

TEST(Ms3dReader, EveryTruncationBeforeTheMaterialsEndIsRefused) {
    const Ms3dModelData data = SmallModel();
    const std::vector<unsigned char> bytes = WriteMs3d(data);
    const size_t end = ReadEnd(data);
    // The cut-off has to lie inside the file so that the loop sees both outcomes: for SmallModel
    // sizes up to 1106 fail and 1107 onwards load.
    ASSERT_LT(end, bytes.size());  // the animation header follows and is not needed
    for (size_t size = 0; size <= bytes.size(); ++size) {
        // A copy of exactly that size, so the sanitizer sees any read past it.
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        Ms3dModel model;
        // Size zero is passed with a null pointer, so the reader must check the size before it
        // touches the data.
        const bool ok = model.LoadFromMemory(cut.empty() ? nullptr : cut.data(), cut.size());
        EXPECT_EQ(ok, size >= end) << "size " << size;
        if (!ok) ExpectEmpty(model);
    }
}

TEST(Ms3dReader, RefusesIndicesOutsideTheirArrays) {
    struct Row {
        const char* what;
        void (*spoil)(Ms3dModelData&);
    };
    const Row rows[] = {
        {"vertex index at the count", [](Ms3dModelData& d) { d.triangles[1].vertexIndices[2] = 5; }},
        {"vertex index at the top", [](Ms3dModelData& d) { d.triangles[0].vertexIndices[0] = 0xFFFF; }},
        {"triangle index at the count", [](Ms3dModelData& d) { d.groups[1].triangleIndices[0] = 3; }},
        {"triangle index at the top", [](Ms3dModelData& d) { d.groups[0].triangleIndices[1] = 0xFFFF; }},
        {"material index at the count", [](Ms3dModelData& d) { d.groups[0].materialIndex = 2; }},
        {"material but no materials", [](Ms3dModelData& d) { d.materials.clear(); }},
    };
    for (const Row& row : rows) {
        Ms3dModelData data = SmallModel();
        // Each row breaks one index in a fresh valid model, so a refusal can be traced to that
        // change. The limits are the counts themselves: with 5 vertices, index 4 is the last good
        // one and 5 is refused.
        row.spoil(data);
        Ms3dModel model;
        EXPECT_FALSE(Parse(model, WriteMs3d(data))) << row.what;
        ExpectEmpty(model);
    }
}

TEST(Ms3dReader, RefusesCountsBeyondTheFile) {
    // Counts patched in place so that they claim more records than the bytes hold.
    const Ms3dModelData data = SmallModel();
    const std::vector<unsigned char> good = WriteMs3d(data);
    // For SmallModel the counts sit at bytes 14, 91, 303, 338 and 383, each found by stepping over
    // the records before it.
    const size_t vertexCount = 14;
    const size_t triangleCount = vertexCount + 2 + 5 * 15;
    const size_t groupCount = triangleCount + 2 + 3 * 70;
    // A group's triangle count follows 33 bytes of its record, and its indices come after the
    // count.
    const size_t firstGroupTriangles = groupCount + 2 + 33;
    const size_t materialCount = groupCount + 2 + (36 + 2 * 2) + (36 + 2 * 1);
    // Guards the offsets above: if a record size or the model changed, this byte would probably
    // not be the material count and the patches below would hit the wrong fields.
    ASSERT_EQ(good[materialCount], 2);  // the two materials
    const size_t rows[] = {vertexCount, triangleCount, groupCount, firstGroupTriangles, materialCount};
    for (size_t at : rows) {
        std::vector<unsigned char> bytes = good;
        // Both bytes set give a count of 65535, far more records than the file holds, whichever
        // byte comes first.
        bytes[at] = 0xFF;
        bytes[at + 1] = 0xFF;
        Ms3dModel model;
        EXPECT_FALSE(Parse(model, bytes)) << "count at " << at;
        ExpectEmpty(model);
    }
}

// A failed load does not keep the earlier model: the old arrays are dropped and the object ends up
// as empty as one that never loaded.
TEST(Ms3dReader, ARefusedLoadEmptiesAModelThatHeldOne) {
    Ms3dModel model;
    ASSERT_TRUE(Parse(model, WriteMs3d(SmallModel())));
    Ms3dModelData bad = SmallModel();
    bad.version = 5;
    EXPECT_FALSE(Parse(model, WriteMs3d(bad)));
    ExpectEmpty(model);
}

// Zero counts are valid, so this load succeeds, and the arrays stay null.
TEST(Ms3dReader, EmptySectionsLoad) {
    Ms3dModelData data;
    Ms3dModel model;
    ASSERT_TRUE(Parse(model, WriteMs3d(data)));
    ExpectEmpty(model);
}

TEST(Ms3dReader, LoadsFromAPathAndRefusesAMissingFile) {
    test_support::ScratchDir scratch("ms3d_reader_files");
    const std::string dir = scratch.Path().string();
    const std::string path = dir + "/small.ms3d";
    ASSERT_TRUE(WriteMs3dFile(path, SmallModel()));

    Ms3dModel model;
    EXPECT_TRUE(model.Load(path.c_str()));
    EXPECT_EQ(model.numTriangles, 3);
    // A path written with a backslash must reach the same file. Where the backslash is an ordinary
    // file name character, this works only if Load converts it.
    const std::string windowsPath = dir + "\\small.ms3d";
    Ms3dModel again;
    EXPECT_TRUE(again.Load(windowsPath.c_str()));

    Ms3dModel missing;
    EXPECT_FALSE(missing.Load((dir + "/none.ms3d").c_str()));
    ExpectEmpty(missing);
    // A null path is refused with false, just like a missing file.
    EXPECT_FALSE(missing.Load(nullptr));
}

// Ms3dModelProblem returns an empty string for an acceptable model and a message otherwise. It is
// stricter than the reader: version 3 loads there but is reported here.
TEST(Ms3dWriter, ReportsModelsTheGameDataMustNotHold) {
    struct Row {
        const char* what;
        void (*spoil)(Ms3dModelData&);
        bool fine;
    };
    // Each row spoils one thing in SmallModel. Clearing the second group leaves triangle 1 in no
    // group, and adding 0 to it lists a triangle the first group already has.
    const Row rows[] = {
        {"the small model", [](Ms3dModelData&) {}, true},
        {"a triangle in no group", [](Ms3dModelData& d) { d.groups[1].triangleIndices.clear(); }, false},
        {"a triangle in two groups", [](Ms3dModelData& d) { d.groups[1].triangleIndices.push_back(0); }, false},
        {"version 3", [](Ms3dModelData& d) { d.version = 3; }, false},
        {"backslash", [](Ms3dModelData& d) { d.materials[1].textureFile = "base\\cars\\1\\paint.tga"; }, false},
        {"capital TGA", [](Ms3dModelData& d) { d.materials[1].textureFile = "base/cars/1/paint.TGA"; }, false},
        {"absolute", [](Ms3dModelData& d) { d.materials[1].textureFile = "/base/paint.tga"; }, false},
        {"transparent", [](Ms3dModelData& d) { d.materials[1].transparency = 0.5f; }, false},
        {"long name", [](Ms3dModelData& d) { d.materials[1].textureFile = std::string(128, 'a'); }, false},
        {"bmp texture", [](Ms3dModelData& d) { d.materials[1].textureFile = "base/cars/1/paint.bmp"; }, true},
    };
    for (const Row& row : rows) {
        Ms3dModelData data = SmallModel();
        row.spoil(data);
        EXPECT_EQ(Ms3dModelProblem(data).empty(), row.fine) << row.what << ": " << Ms3dModelProblem(data);
    }
}

}  // namespace
