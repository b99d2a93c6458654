// The car table and the car models: ratings and axles, and loading the 36 models with their textures.
#include <gtest/gtest.h>

#include "graphics/mesh_model.h"
#include "race/car_assets.h"
#include "tests/race_fixture.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

using test_support::FreeCarModels;

TEST(CarSpecs, RowFourPlacesItsWheelsByItsAxles) {
    InitCarSpecs();
    const CarSpec& row = gCarSpecs[4];  // folder 5
    EXPECT_FLOAT_EQ(row.power, 0.54f);
    EXPECT_FLOAT_EQ(row.speed, 0.57f);
    EXPECT_FLOAT_EQ(row.suspension, 0.54f);
    EXPECT_FLOAT_EQ(row.frontAxle, 4.00f);
    EXPECT_FLOAT_EQ(row.rearAxle, 4.18f);
    EXPECT_NEAR(row.frontAxle * WHEEL_AXLE_SCALE, 1.844f, 1e-3f);
    EXPECT_NEAR(-row.rearAxle * WHEEL_AXLE_SCALE, -1.927f, 1e-3f);
}

// Six body shapes in three trims: models m, m + 6 and m + 12 share their axles, and no two of the
// six shapes do.
TEST(CarSpecs, AxlePairsRepeatEverySixModels) {
    InitCarSpecs();
    for (int m = 0; m < 6; ++m) {
        for (int trim = 1; trim < 3; ++trim) {
            EXPECT_EQ(gCarSpecs[m + 6 * trim].frontAxle, gCarSpecs[m].frontAxle) << m;
            EXPECT_EQ(gCarSpecs[m + 6 * trim].rearAxle, gCarSpecs[m].rearAxle) << m;
        }
        for (int other = 0; other < m; ++other)
            EXPECT_FALSE(gCarSpecs[m].frontAxle == gCarSpecs[other].frontAxle &&
                         gCarSpecs[m].rearAxle == gCarSpecs[other].rearAxle)
                << m << " and " << other;
    }
}

TEST(CarSpecs, SecondCallWritesTheSameRowsAndRatingsStayUneven) {
    InitCarSpecs();
    CarSpec first[CAR_MODEL_COUNT];
    for (int m = 0; m < CAR_MODEL_COUNT; ++m) first[m] = gCarSpecs[m];
    for (CarSpec& row : gCarSpecs) row = CarSpec{9, 9, 9, 9, 9};
    InitCarSpecs();
    for (int m = 0; m < CAR_MODEL_COUNT; ++m) {
        EXPECT_EQ(gCarSpecs[m].power, first[m].power) << m;
        EXPECT_EQ(gCarSpecs[m].rearAxle, first[m].rearAxle) << m;
        EXPECT_GT(gCarSpecs[m].power, 0.0f);
        EXPECT_LT(gCarSpecs[m].power, 1.0f);
    }
    EXPECT_GT(gCarSpecs[10].power, gCarSpecs[11].power);
    EXPECT_GT(gCarSpecs[16].power, gCarSpecs[17].power);
    EXPECT_FLOAT_EQ(gCarSpecs[17].suspension, 0.76f);
}

class CarModelsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(context.Create(320, 240)); }
    void TearDown() override { FreeCarModels(); }

    race_test::ScratchWorkingDir scratch{"car_models"};
    test_gl::Context context;
};

// Each car's folder gives its own two models, the body with its paint texture; a folder without
// a wheel model gives that car an empty wheel and touches no other car.
TEST_F(CarModelsTest, EachFolderGivesItsBodyAndWheelAndAMissingWheelOnlyThatCars) {
    race_test::WriteCars(3);
    LoadCarModels();
    for (int m = 0; m < CAR_MODEL_COUNT; ++m) {
        SCOPED_TRACE(m);
        const CarModelPair& pair = gCarModels[m];
        ASSERT_NE(pair.body, nullptr);
        ASSERT_NE(pair.wheel, nullptr);
        EXPECT_EQ(pair.body->numTriangles, race_test::CarBodyTriangles(m));
        ASSERT_EQ(pair.body->numMaterials, 1);
        EXPECT_NE(pair.body->materials[0].texture, 0u);
        EXPECT_EQ(pair.wheel->numTriangles, m == 2 ? 0 : race_test::CarWheelTriangles(m));
    }
    // Loading again replaces the models (the sanitizers see the old ones freed).
    LoadCarModels();
    EXPECT_EQ(gCarModels[17].body->numTriangles, race_test::CarBodyTriangles(17));
}

}  // namespace
