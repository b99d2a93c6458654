// Choosing the lamps that light the scene, and carrying the lights into the space of a drawn object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/game_state.h"
#include "graphics/lighting.h"
#include "graphics/math.h"
#include "graphics/renderer.h"

namespace {

// A lamp whose red component names it.
Lamp MakeLamp(float x, float y, float z, float tag) {
    // The braces zero what is not set below, such as viewAngle, distanceSq and the x and z of the
    // direction, so the lamp points straight down.
    Lamp lamp = {};
    lamp.position[0] = x;
    lamp.position[1] = y;
    lamp.position[2] = z;
    lamp.colour[0] = tag;
    lamp.colour[1] = 0.5f;
    lamp.colour[2] = 0.25f;
    lamp.direction[1] = -1.0f;
    lamp.focus = LAMP_FOCUS;
    return lamp;
}

// Lamp at a distance and a heading from the viewer at the origin looking along +x.
Lamp LampAt(float distance, float angle, float tag) {
    // The sine is negated, so a positive angle turns from +x toward -z: 100 away at pi/2 lands at
    // z = -100.
    return MakeLamp(distance * std::cos(angle), 7.0f, -distance * std::sin(angle), tag);
}

// Starts each selection test with an empty lamp table and a viewer heading along +x. The shader
// lights and the game state are globals that SelectLampSlots writes or reads, so both are put back
// afterwards.
class LampSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLights = gShaderLights;
        savedState = gGameState;
        gGameState = STATE_RACE;
        gViewerPosition.Set(0.0f, 3.0f, 0.0f);
        // The slight dip must not matter: only x and z of the direction make the heading.
        gViewDirection.Set(1.0f, -0.1f, 0.0f);
        gLampCount = 0;
    }
    void TearDown() override {
        gShaderLights = savedLights;
        gGameState = savedState;
        gLampCount = 0;
    }

    // Overwrites the front of gLamps and leaves older entries past the count. The list must be no
    // longer than the table.
    void SetLamps(const std::vector<Lamp>& lamps) {
        gLampCount = static_cast<int>(lamps.size());
        for (size_t i = 0; i < lamps.size(); ++i) gLamps[i] = lamps[i];
    }

    // The tag of the lamp in each lamp slot, or -1 for a parked slot.
    std::vector<float> SlotTags() const {
        std::vector<float> tags;
        for (int slot = 0; slot < LAMP_SLOTS; ++slot) {
            // A parked slot is told by its position alone. Its colour will not do, because it
            // keeps the colour of the lamp it held before, which would read as a tag.
            const float* p = gShaderLights.positions[slot];
            const bool parked = p[0] == 0.0f && p[1] == -10000.0f && p[2] == 0.0f;
            tags.push_back(parked ? -1.0f : gShaderLights.colours[slot][0]);
        }
        return tags;
    }

    ShaderLights savedLights;
    GameState savedState;
};

// Either limit is enough: an angle up to 1.7 however far the lamp, or a squared distance up to
// 1600, which is 40 squared, however far behind. std::nextafter gives the next float past a limit,
// so a limit off by one step shows.
TEST(LampQualifies, BothLimitsAreInclusive) {
    struct Row {
        float viewAngle, distanceSq;
        bool qualifies;
    };
    const Row rows[] = {
        {1.7f, 1.0e6f, true},
        {std::nextafter(1.7f, 4.0f), 1.0e6f, false},
        {3.1f, 1600.0f, true},
        {3.1f, std::nextafter(1600.0f, 1.0e6f), false},
        {0.0f, 1.0e9f, true},
        {3.14f, 0.0f, true},
    };
    for (const Row& row : rows) {
        Lamp lamp = MakeLamp(0, 0, 0, 1);
        lamp.viewAngle = row.viewAngle;
        lamp.distanceSq = row.distanceSq;
        EXPECT_EQ(LampQualifies(lamp), row.qualifies) << row.viewAngle << " " << row.distanceSq;
    }
}

// Lamps are filtered by angle or nearness, then taken by distance. In the row with six lamps the
// distances are 60, 20, 80, 45, 10 and 99, so tags 5, 2, 4 and 1 fill the slots. Tag 2 stands at
// 3.0 radians, past 1.7, and gets in because 20 is within 40.
TEST_F(LampSelectionTest, SlotsTakeTheNearestQualifyingLampsInOrder) {
    struct Row {
        const char* name;
        std::vector<Lamp> lamps;
        std::vector<float> slots;  // tags, -1 parked
    };
    const float behind = 3.14159f;
    const std::vector<Row> rows = {
        {"a lamp exactly 40 away qualifies behind the viewer", {MakeLamp(-40, 7, 0, 1)}, {1, -1, -1, -1}},
        {"beyond 40 behind never fills, even as the nearest",
         {MakeLamp(-40.01f, 7, 0, 1), LampAt(300, 0.0f, 2)}, {2, -1, -1, -1}},
        {"just inside and just outside the view angle",
         {LampAt(100, 1.69f, 1), LampAt(90, 1.71f, 2), LampAt(80, -1.69f, 3), LampAt(70, -1.71f, 4)},
         {3, 1, -1, -1}},
        {"far lamps fill what near ones leave",
         {LampAt(50, behind, 1), LampAt(60, 2.5f, 2), LampAt(900, 0.2f, 3), LampAt(700, -0.3f, 4)},
         {4, 3, -1, -1}},
        {"only the four nearest of many",
         {LampAt(60, 0.1f, 1), LampAt(20, 3.0f, 2), LampAt(80, 0.0f, 3), LampAt(45, -1.0f, 4),
          LampAt(10, 0.5f, 5), LampAt(99, 0.0f, 6)},
         {5, 2, 4, 1}},
        {"a lamp straight above the viewer", {MakeLamp(0.0f, 40.0f, 0.0f, 7)}, {7, -1, -1, -1}},
        {"no lamps at all", {}, {-1, -1, -1, -1}},
    };
    for (const Row& row : rows) {
        // A row finds the slots as the row before left them, so a slot without a lamp must be
        // parked anew.
        SetLamps(row.lamps);
        SelectLampSlots();
        EXPECT_EQ(SlotTags(), row.slots) << row.name;
    }
}

// The first lamp is 3 and -4 away in x and z, so 9 + 16 = 25, and about 0.64 radians off the
// heading. Selection sorts gLamps itself, but 25 comes before 100, so the indices below still
// match the order given.
TEST_F(LampSelectionTest, EveryLampGetsItsHorizontalDistanceAndAngle) {
    gViewerPosition.Set(10.0f, 50.0f, -5.0f);
    gViewDirection.Set(0.0f, 0.3f, -2.0f);  // along -z; the height of the direction is ignored
    SetLamps({MakeLamp(13.0f, -20.0f, -9.0f, 1), MakeLamp(10.0f, 0.0f, 5.0f, 2)});
    SelectLampSlots();
    EXPECT_FLOAT_EQ(gLamps[0].distanceSq, 25.0f);  // 3, 4 across; the 70 in height do not count
    EXPECT_NEAR(gLamps[0].viewAngle, std::atan2(3.0f, 4.0f), 1e-5);
    EXPECT_FLOAT_EQ(gLamps[1].distanceSq, 100.0f);
    EXPECT_NEAR(gLamps[1].viewAngle, 3.14159f, 1e-4);  // straight behind
}

// Looking straight down leaves a heading of length zero, which has no angle to anything. It counts
// as angle 0, so lamps at 400 and 500 qualify although both are beyond 40, and the nearer one
// takes the first slot.
TEST_F(LampSelectionTest, AViewWithoutHorizontalDirectionSeesEveryLampAtAngleZero) {
    gViewDirection.Set(0.0f, -1.0f, 0.0f);
    SetLamps({LampAt(500, 3.0f, 1), LampAt(400, -2.0f, 2)});
    SelectLampSlots();
    EXPECT_EQ(gLamps[0].viewAngle, 0.0f);
    EXPECT_EQ(gLamps[1].viewAngle, 0.0f);
    EXPECT_EQ(SlotTags(), (std::vector<float>{2, 1, -1, -1}));
}

// Tag 12 is nearer than tag 10 and trades places with it, which carries 10 behind 11. A stable
// sort would give 12, 10, 11 instead.
TEST_F(LampSelectionTest, EqualDistancesKeepTheOrderTheExchangesLeave) {
    // Distances (2, 2, 1) with A first and B second end as (1, B, A).
    SetLamps({MakeLamp(1, 0, 1, 10), MakeLamp(-1, 0, 1, 11), MakeLamp(1, 0, 0, 12)});
    gViewerPosition.Set(0.0f, 0.0f, 0.0f);
    SelectLampSlots();
    ASSERT_EQ(gLampCount, 3);
    EXPECT_EQ(gLamps[0].colour[0], 12.0f);
    EXPECT_EQ(gLamps[1].colour[0], 11.0f);
    EXPECT_EQ(gLamps[2].colour[0], 10.0f);
    // The next selection starts from that order and keeps it.
    SelectLampSlots();
    // Equal lamps must not be exchanged, or these two would trade slots at the next selection
    // though nothing moved.
    EXPECT_EQ(gLamps[1].colour[0], 11.0f);
    EXPECT_EQ(gLamps[2].colour[0], 10.0f);
}

// Slot 3 is marked before the selection, and three lamps leave it empty. Parking moves the light
// far below the scene and does not blacken it, so the marks must survive.
TEST_F(LampSelectionTest, AParkedSlotKeepsTheColourDirectionAndFocusItHad) {
    gShaderLights.colours[3][0] = 0.9f;
    gShaderLights.directions[3][0] = 0.3f;
    gShaderLights.focus[3] = 17;
    SetLamps({LampAt(10, 0, 1), LampAt(20, 0, 2), LampAt(30, 0, 3)});
    SelectLampSlots();
    EXPECT_EQ(SlotTags(), (std::vector<float>{1, 2, 3, -1}));
    // A w of 1 marks a point; with 0 it would be a direction.
    EXPECT_EQ(gShaderLights.positions[3][3], 1.0f);
    EXPECT_EQ(gShaderLights.colours[3][0], 0.9f);
    EXPECT_EQ(gShaderLights.directions[3][0], 0.3f);
    EXPECT_EQ(gShaderLights.focus[3], 17);
    // A filled slot takes the lamp's colour with alpha 1, its direction and focus.
    EXPECT_EQ(gShaderLights.colours[1][1], 0.5f);
    EXPECT_EQ(gShaderLights.colours[1][3], 1.0f);
    EXPECT_EQ(gShaderLights.directions[1][1], -1.0f);
    EXPECT_EQ(gShaderLights.focus[1], LAMP_FOCUS);
}

// Index 4 follows the four lamp slots and is filled even with no lamps in the table. The game
// state is read at each selection, so a change of state shows at the next call.
TEST_F(LampSelectionTest, TheFixedLightTurnsBlueOverThePauseMenu) {
    struct Row {
        GameState state;
        float position[3], colour[3];
    };
    const Row rows[] = {
        {STATE_RACE, {600, 600, 0}, {0.25f, 0.25f, 0.25f}},
        {STATE_MAIN_MENU, {600, 600, 0}, {0.25f, 0.25f, 0.25f}},
        {STATE_PAUSE, {0, 10, 0}, {0, 0, 1}},
    };
    for (const Row& row : rows) {
        gGameState = row.state;
        SelectLampSlots();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(gShaderLights.positions[4][axis], row.position[axis]) << row.state;
            EXPECT_EQ(gShaderLights.colours[4][axis], row.colour[axis]) << row.state;
        }
        EXPECT_EQ(gShaderLights.positions[4][3], 1.0f);
        EXPECT_EQ(gShaderLights.colours[4][3], 1.0f);
    }
}

// Reads the values the lights have when the program starts, without selecting first. This holds
// after other tests in the same process only because the fixtures that write gShaderLights restore
// it.
TEST(LampSlotsAtStart, HoldTheirFirstValues) {
    const float x[5] = {-70, -35, 0, -4, -4};
    for (int slot = 0; slot < SHADER_LIGHT_SLOTS; ++slot) {
        EXPECT_EQ(gShaderLights.positions[slot][0], x[slot]);
        EXPECT_EQ(gShaderLights.positions[slot][1], 7.5f);
        EXPECT_EQ(gShaderLights.positions[slot][2], -107.0f);
        EXPECT_EQ(gShaderLights.colours[slot][0], 1.0f);
    }
    EXPECT_EQ(gShaderLights.directions[2][1], -1.0f);
    EXPECT_EQ(gShaderLights.focus[3], LAMP_FOCUS);
}

// --- Lights in object space ---------------------------------------------------------------

// Model matrices as a drawer builds them: translation, then turns.
Matrix4 Model(float tx, float ty, float tz, float degreesAboutY, float scale) {
    // A point is scaled first, then turned, then moved, so the translation itself is not scaled.
    // With (10, 0, -5), 90 degrees and scale 1, the local point (-2, 7, 0) turns to (0, 7, 2) and
    // moves to (10, 7, -3).
    Matrix4 translation;
    translation.SetTranslation(Vector3(tx, ty, tz));
    Matrix4 turn;
    turn.SetRotationY(degreesAboutY);
    Matrix4 scaling;
    scaling.SetScale(Vector3(scale, scale, scale));
    return translation * turn * scaling;
}

// Lays down known world lights and a viewer for TransformLightsToObjectSpace, which takes the
// model matrix in gInverseMatrix, replaces it with its inverse and writes gLocalLightVectors. A
// test must copy its model in before each call, since a second call would start from the inverse.
class LightTransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLights = gShaderLights;
        savedViewer = gViewerPosition;
        // The third light is at the parked place and the fifth at the fixed light's, so large
        // coordinates go through the inverse too.
        const float positions[5][3] = {{10, 7, -3}, {-20, 7.5f, 40}, {0, -10000, 0}, {5, 6, 7}, {600, 600, 0}};
        const float directions[4][3] = {{0, -1, 0}, {0.6f, -0.8f, 0}, {0, -1, 0}, {0, 0, 1}};
        for (int slot = 0; slot < SHADER_LIGHT_SLOTS; ++slot)
            for (int axis = 0; axis < 3; ++axis) gShaderLights.positions[slot][axis] = positions[slot][axis];
        for (int slot = 0; slot < LAMP_SLOTS; ++slot)
            for (int axis = 0; axis < 3; ++axis) gShaderLights.directions[slot][axis] = directions[slot][axis];
        gViewerPosition.Set(-12.0f, 4.0f, 9.0f);
    }
    void TearDown() override {
        gShaderLights = savedLights;
        gViewerPosition = savedViewer;
    }
    ShaderLights savedLights;
    neV3 savedViewer;
};

// The expected values need no second inversion: what comes out in object space is sent through the
// model again and must give the world values that went in.
TEST_F(LightTransformTest, ObjectSpaceLightsLandBackOnTheWorldLightsThroughTheModel) {
    struct Row {
        const char* name;
        Matrix4 model;
    };
    // The entries not set here, such as m[5] and m[15], must be those of the identity. With m[0]
    // at 0, an elimination that divides by the leading entry without exchanging rows would break
    // down.
    Matrix4 exactQuarter;  // a quarter turn with an exact zero leading pivot
    exactQuarter.m[0] = 0.0f; exactQuarter.m[2] = -1.0f; exactQuarter.m[8] = 1.0f; exactQuarter.m[10] = 0.0f;
    exactQuarter.m[12] = 3.0f;
    const Row rows[] = {
        {"identity", Model(0, 0, 0, 0, 1)},
        {"translation", Model(10, -2, 5, 0, 1)},
        {"quarter turn as the turn functions give it (pivot 4e-8)", Model(10, 0, -5, 90, 1)},
        {"exact quarter turn", exactQuarter},
        {"half turn", Model(-4, 1, 2, 180, 1)},
        {"oblique turn", Model(1, 2, 3, 37, 1)},
        {"scaled", Model(0, 0, 0, 20, 2)},
    };
    for (const Row& row : rows) {
        std::memcpy(gInverseMatrix, row.model.m, sizeof gInverseMatrix);
        TransformLightsToObjectSpace();
        // gInverseMatrix now holds the inverse, and the model carries every local vector back.
        Matrix4 inverse;
        std::memcpy(inverse.m, gInverseMatrix, sizeof inverse.m);
        const Matrix4 product = row.model * inverse;
        // Entries 0, 5, 10 and 15 form the diagonal, where i % 5 is 0.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-4) << row.name;
        for (int slot = 0; slot < SHADER_LIGHT_SLOTS; ++slot) {
            const Vector3& local = gLocalLightVectors[LOCAL_LIGHT_POSITIONS + slot];
            const Vector3 world = row.model.TransformPoint(local.x, local.y, local.z);
            const float* expected = gShaderLights.positions[slot];
            // Float error grows with the numbers, so the allowance follows the height: 8e-5 for
            // the light at 7, about 0.1 for the one at -10000.
            const float tolerance = 1e-5f * (1.0f + std::fabs(expected[1]));
            EXPECT_NEAR(world.x, expected[0], tolerance) << row.name << " slot " << slot;
            EXPECT_NEAR(world.y, expected[1], tolerance) << row.name << " slot " << slot;
            EXPECT_NEAR(world.z, expected[2], tolerance) << row.name << " slot " << slot;
        }
        for (int slot = 0; slot < LAMP_SLOTS; ++slot) {
            const Vector3& local = gLocalLightVectors[LOCAL_LIGHT_DIRECTIONS + slot];
            // A direction must not pick up the model's translation, so it goes back by
            // TransformDirection and not as a point.
            const Vector3 world = row.model.TransformDirection(local.x, local.y, local.z);
            // Takes y and z as the floats right after x, so Vector3 must keep the three adjacent
            // and in order.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR((&world.x)[axis], gShaderLights.directions[slot][axis], 1e-5) << row.name;
        }
        const Vector3& camera = gLocalLightVectors[LOCAL_CAMERA];
        const Vector3 world = row.model.TransformPoint(camera.x, camera.y, camera.z);
        EXPECT_NEAR(world.x, gViewerPosition.x, 1e-4) << row.name;
        EXPECT_NEAR(world.y, gViewerPosition.y, 1e-4) << row.name;
        EXPECT_NEAR(world.z, gViewerPosition.z, 1e-4) << row.name;
    }
}

TEST_F(LightTransformTest, KnownAnswersForATurnedAndMovedObject) {
    // A car at (10, 0, -5) turned a quarter turn about y (its +x facing world -z).
    const Matrix4 model = Model(10, 0, -5, 90, 1);
    std::memcpy(gInverseMatrix, model.m, sizeof gInverseMatrix);
    TransformLightsToObjectSpace();
    // Slot 1 at (10, 7, -3) lies 2 along world +z from the car, which is the car's -x.
    const Vector3& light = gLocalLightVectors[LOCAL_LIGHT_POSITIONS];
    EXPECT_NEAR(light.x, -2.0f, 1e-5);
    EXPECT_NEAR(light.y, 7.0f, 1e-5);
    EXPECT_NEAR(light.z, 0.0f, 1e-5);
    const Vector3& tilted = gLocalLightVectors[LOCAL_LIGHT_DIRECTIONS + 1];  // (0.6, -0.8, 0) in the world
    // The car's +z faces world +x, so the 0.6 along x turns up in z and the height stays.
    EXPECT_NEAR(tilted.x, 0.0f, 1e-5);
    EXPECT_NEAR(tilted.y, -0.8f, 1e-5);
    EXPECT_NEAR(tilted.z, 0.6f, 1e-5);
}

// The inverse of a scale of 2 halves both vectors: the direction's y goes from -1 to -0.5, the
// position's x from 10 to 5. Whatever reads these directions cannot count on unit length.
TEST_F(LightTransformTest, DirectionsAreNotRenormalised) {
    const Matrix4 model = Model(0, 0, 0, 0, 2);
    std::memcpy(gInverseMatrix, model.m, sizeof gInverseMatrix);
    TransformLightsToObjectSpace();
    EXPECT_NEAR(gLocalLightVectors[LOCAL_LIGHT_DIRECTIONS].y, -0.5f, 1e-6);
    EXPECT_NEAR(gLocalLightVectors[LOCAL_LIGHT_POSITIONS].x, 5.0f, 1e-5);
}

}  // namespace
