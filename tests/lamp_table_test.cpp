// Building the lamp table from a lamp model: one lamp per triangle with a material.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "tools/formats/ms3d_writer.h"

namespace {

// A lamp model with one triangle per lamp, the triangles of lamp i in group (i % groups).
Ms3dModelData LampModel(int lamps, int groups, int materials) {
    // The red of the emissive colour tells the materials apart: 0.1 for material 0, 0.2 for
    // material 1.
    Ms3dModelData data;
    for (int m = 0; m < materials; ++m) {
        Ms3dMaterial material;
        material.name = "lamp" + std::to_string(m);
        material.emissive[0] = 0.1f * static_cast<float>(m + 1);
        material.emissive[1] = 0.5f;
        material.emissive[2] = 1.0f;
        material.emissive[3] = 0.25f;
        data.materials.push_back(material);
    }
    data.groups.resize(static_cast<size_t>(groups));
    for (int g = 0; g < groups; ++g) {
        data.groups[static_cast<size_t>(g)].name = "g" + std::to_string(g);
        // A group past the last material gets -1, meaning none: 3 groups and 2 materials give 0, 1
        // and -1.
        data.groups[static_cast<size_t>(g)].materialIndex = static_cast<int8_t>(g < materials ? g : -1);
    }
    for (int i = 0; i < lamps; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        // Taken before the three vertices go in, so the triangle points at its own. Indices are 16
        // bits wide, which limits how many lamps a model can hold.
        const uint16_t base = static_cast<uint16_t>(data.vertices.size());
        Ms3dVertex a, b, c;
        // The corners average to (x + 1, 7.5, 1), which is none of them, so a lamp placed at a
        // vertex would show.
        a.position[0] = x;        a.position[1] = 7.0f; a.position[2] = 0.0f;
        b.position[0] = x + 3.0f; b.position[1] = 7.0f; b.position[2] = 0.0f;
        c.position[0] = x;        c.position[1] = 8.5f; c.position[2] = 3.0f;
        data.vertices.insert(data.vertices.end(), {a, b, c});
        Ms3dTriangle triangle;
        triangle.vertexIndices[0] = base;
        triangle.vertexIndices[1] = static_cast<uint16_t>(base + 1);
        triangle.vertexIndices[2] = static_cast<uint16_t>(base + 2);
        data.triangles.push_back(triangle);
        // Triangles are dealt to the groups in turn, so groups must be at least 1 when there are
        // lamps.
        data.groups[static_cast<size_t>(i % groups)].triangleIndices.push_back(static_cast<uint16_t>(i));
    }
    return data;
}

// The result lands in the globals gLamps and gLampCount, so a later Build replaces it. A failed
// load ends Build but not the test that called it.
void Build(Ms3dModel& model, const Ms3dModelData& data) {
    const std::vector<unsigned char> bytes = WriteMs3d(data);
    ASSERT_TRUE(model.LoadFromMemory(bytes.data(), bytes.size()));
    model.BuildFlatTriangles();
    model.BuildLamps();
}

TEST(LampTable, EachTriangleWithAMaterialIsALampAtItsCentroid) {
    Ms3dModel model;
    Build(model, LampModel(4, 1, 1));
    ASSERT_EQ(gLampCount, 4);
    const Lamp& lamp = gLamps[2];
    // 63 * 0.33333 is about 20.9998, not 21, and the comparison allows only 4 float steps, so a
    // true division by 3 would fail.
    EXPECT_FLOAT_EQ(lamp.position[0], (20.0f + 23.0f + 20.0f) * 0.33333f);
    EXPECT_FLOAT_EQ(lamp.position[1], (7.0f + 7.0f + 8.5f) * 0.33333f);
    EXPECT_FLOAT_EQ(lamp.position[2], 3.0f * 0.33333f);
    EXPECT_FLOAT_EQ(lamp.colour[0], 0.1f);
    EXPECT_FLOAT_EQ(lamp.colour[1], 0.5f);
    EXPECT_FLOAT_EQ(lamp.colour[2], 1.0f);
    EXPECT_FLOAT_EQ(lamp.direction[1], -1.0f);
    EXPECT_FLOAT_EQ(lamp.direction[0] + lamp.direction[2], 0.0f);
    EXPECT_EQ(lamp.focus, LAMP_FOCUS);
}

// Triangles 0, 3, 6 and 1, 4, 7 become lamps; 2, 5, 8 do not. That makes gLamps[2] triangle 6, at
// x = 60.
TEST(LampTable, TrianglesWithoutAMaterialGiveNoLampAndLampsFollowGroupOrder) {
    Ms3dModel model;
    // Group 0 has material 0, group 1 material 1, group 2 none.
    Build(model, LampModel(9, 3, 2));
    ASSERT_EQ(gLampCount, 6);
    EXPECT_FLOAT_EQ(gLamps[0].colour[0], 0.1f);  // triangles 0, 3, 6 of group 0 first
    EXPECT_FLOAT_EQ(gLamps[2].position[0], (60.0f + 63.0f + 60.0f) * 0.33333f);
    EXPECT_FLOAT_EQ(gLamps[3].colour[0], 0.2f);  // then group 1
}

TEST(LampTable, AFullTableStopsAtItsCapacityAndEveryBuildStartsEmpty) {
    Ms3dModel big;
    Build(big, LampModel(MAX_LAMPS + 40, 1, 1));
    EXPECT_EQ(gLampCount, MAX_LAMPS);
    // The first MAX_LAMPS triangles are kept and the last 40 dropped, so the final entry is
    // triangle MAX_LAMPS - 1.
    EXPECT_FLOAT_EQ(gLamps[MAX_LAMPS - 1].position[0], (10.0f * (MAX_LAMPS - 1) * 3 + 3.0f) * 0.33333f);

    Ms3dModel small;
    Build(small, LampModel(3, 1, 1));
    EXPECT_EQ(gLampCount, 3);

    Ms3dModel none;
    Build(none, LampModel(0, 1, 0));
    // The count must fall to 0 even when there is nothing to add, or the three lamps before would
    // remain.
    EXPECT_EQ(gLampCount, 0);
}

}  // namespace
