// A car on a long flat straight, on the real kit, at frame steps 1 and 3: sliding on all four tyres
// nothing stops its turn, and a computer car released across the line at speed settles onto it
// and stays there instead of steering itself into such a slide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "race/computer_driver.h"
#include "tests/headless_race.h"

namespace {

using headless_race::PlayerSlot;
using headless_race::RaceWorld;

constexpr int GRID_TRACK = 1;     // its grid: slot 1 stands at (-127, -7.4, 129.5), facing +x
constexpr float ROAD_Y = -8.2f;   // the springs hold a car's centre 0.8 above it
constexpr float LINE_Z = 129.5f;  // the waypoint line runs along +x through slot 1's place
constexpr int SLOT = 1;

// A flat plain from x -200 to 3000 with the line of waypoints 38 apart along it, as far apart as
// on the generated tracks.
class StraightRoadTest : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override {
        std::vector<neV3> ring;
        for (int i = 1; i <= 80; ++i) ring.push_back(neV3::Make(-127.0f + 38.0f * i, ROAD_Y + 0.8f, LINE_Z));
        ASSERT_TRUE(world.LoadTerrainAndRing(plain, ring, GRID_TRACK));
        for (int slot = 0; slot < RACE_CAR_COUNT; ++slot)
            if (slot != SLOT) headless_race::RemoveCar(slot);
        gRaceStarting = false;
        gFrameStep = GetParam();
    }

    // The car at speed on the line, heading the given angle left of +x, rolling straight ahead.
    void Release(float speed, float heading) {
        Car& car = gCars[SLOT];
        neM3 turned;
        turned.RotateXYZ(neV3::Make(0.0f, heading, 0.0f));
        car.body->SetRotation(turned);
        car.body->SetPos(neV3::Make(-100.0f, ROAD_Y + 0.82f, LINE_Z));
        car.body->SetVelocity(turned[0] * speed);
        car.body->SetAngularVelocity(neV3::Make(0.0f, 0.0f, 0.0f));
        car.steer = 0.0f;
        car.aiTargetWaypoint = 0;
    }
    // Race steps for this many seconds of play.
    int Steps(float seconds) const { return static_cast<int>(std::lround(seconds * 100.0f / gFrameStep)); }

    TerrainFixture plain = FlatTerrain(1400.0f, LINE_Z, 1600.0f, ROAD_Y, 32);
    RaceWorld world;
};

// Why the computer driver must not wind on more steer than the tyres can use. At speed 24 with its
// travel 0.1 to the right of its heading, all four tyres slide across at more than 1, where their
// force stops growing at 150: the front and rear pairs then cancel about the centre, the car step
// gives no torque against a turn, and the kit adds none of its own, so the turn goes on. (Only a
// wheel turned past the slide, which the driver does not do, catches it.)
TEST_P(StraightRoadTest, ACarSlidingOnAllFourTyresKeepsTurningWithItsWheelStraight) {
    Car& car = gCars[SLOT];
    Release(24.0f, 0.0f);
    neM3 turned;
    turned.RotateXYZ(neV3::Make(0.0f, 0.1f, 0.0f));
    car.body->SetRotation(turned);
    car.body->SetAngularVelocity(neV3::Make(0.0f, 0.3f, 0.0f));  // turning on to the left
    car.driveForce = 0.0f;
    for (int i = 0; i < Steps(0.5f); ++i) {
        StepRaceWorld();
        ASSERT_NEAR(car.body->GetAngularVelocity().y, 0.3f, 0.005f) << "step " << i;
    }
    // The slide has grown: the heading turns away from the travel faster than the tyres bend it.
    const float slide = static_cast<float>(SignedYawAngle(car.body->GetTransform().rot[0], car.body->GetVelocity()));
    EXPECT_LT(slide, -0.15f);
}

// Released at speed 24 heading 0.15 off the line: the driver turns it back and keeps it within a
// few units of the line, never slowing into a reverse escape.
TEST_P(StraightRoadTest, AComputerCarReleasedAcrossTheLineSettlesOntoIt) {
    Car& car = gCars[SLOT];
    Release(24.0f, 0.15f);
    float farthestLate = 0.0f, slowest = 1e30f;
    bool reversed = false;
    for (int i = 0; i < Steps(8.0f); ++i) {
        headless_race::RaceStep(PlayerSlot::COMPUTER);
        const neV3 p = car.body->GetPos();
        if (i >= Steps(3.0f)) farthestLate = std::max(farthestLate, std::fabs(p.z - LINE_Z));
        slowest = std::min(slowest, VectorLength(car.body->GetVelocity()));
        reversed = reversed || car.aiReversing;
    }
    std::printf("frame step %.0f: farthest off the line after 3 s %.2f, slowest %.2f\n", GetParam(), farthestLate,
                slowest);
    EXPECT_LT(farthestLate, 3.0f);
    EXPECT_GT(slowest, 15.0f);
    EXPECT_FALSE(reversed);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, StraightRoadTest, ::testing::Values(1.0f, 3.0f));

}  // namespace
