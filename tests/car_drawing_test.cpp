// Where the drawn wheels and bodies of the cars go: the body matrix from the physics transform and
// each wheel's place, lift, steering, spin and half turn.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/math.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/car_drawing.h"

namespace {

constexpr float NEAR = 1e-4f;

Vector3 Point(const Matrix4& m, float x, float y, float z) { return m.TransformPoint(x, y, z); }
Vector3 Axis(const Matrix4& m, float x, float y, float z) { return m.TransformDirection(x, y, z); }

void ExpectVector(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, NEAR);
    EXPECT_NEAR(v.y, y, NEAR);
    EXPECT_NEAR(v.z, z, NEAR);
}

neT3 QuarterTurnAboutY(float x, float y, float z) {
    neT3 transform;
    transform.rot.M[0] = neV3::Make(0, 0, -1);  // the body's forward axis points along world -z
    transform.rot.M[1] = neV3::Make(0, 1, 0);
    transform.rot.M[2] = neV3::Make(1, 0, 0);
    transform.pos = neV3::Make(x, y, z);
    return transform;
}

// Car model 0: front axle 3.62, rear axle 4.30.
TEST(WheelPlacement, FrontAndRearWheelsSitOnTheirAxlesAtTheirLift) {
    struct Row {
        int wheel;
        float lift;
        float x, y, z;
    };
    const float front = 3.62f / 1.67f * 0.77f, rear = -(4.30f / 1.67f * 0.77f);
    const Row rows[] = {
        {0, 0.7f, front, -0.25f, 1.0f},  // front right
        {1, 0.9f, front, -0.45f, -1.0f}, // front left
        {2, 0.8f, rear, -0.35f, 1.0f},   // rear right
        {3, 0.7f, rear, -0.25f, -1.0f},  // rear left
    };
    EXPECT_NEAR(front, 1.669f, 1e-3f);
    EXPECT_NEAR(rear, -1.983f, 1e-3f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wheel);
        const Matrix4 m = WheelBodyMatrix(row.wheel, 3.62f, 4.30f, row.lift, 0.3f, 70.0f);
        ExpectVector(Point(m, 0, 0, 0), row.x, row.y, row.z);
    }
}

TEST(WheelPlacement, OnlyTheFrontWheelsSteerAboutTheBodysUpAxis) {
    const float steerDegrees = 0.7f * 57.324f;  // 40.1268, not 40.107
    EXPECT_NEAR(steerDegrees, 40.1268f, 1e-4f);
    const float c = std::cos(steerDegrees * DEGREES_TO_RADIANS), s = std::sin(steerDegrees * DEGREES_TO_RADIANS);
    // Right wheels without spin: the wheel's own x axis turns about +y, to the left for a positive angle.
    ExpectVector(Axis(WheelBodyMatrix(0, 3.62f, 4.30f, 0.8f, 0.7f, 0.0f), 1, 0, 0), c, 0, -s);
    ExpectVector(Axis(WheelBodyMatrix(2, 3.62f, 4.30f, 0.8f, 0.7f, 0.0f), 1, 0, 0), 1, 0, 0);
    // Left wheels: the same heading for the wheel's x axis after its half turn about x.
    ExpectVector(Axis(WheelBodyMatrix(1, 3.62f, 4.30f, 0.8f, 0.7f, 0.0f), 1, 0, 0), c, 0, -s);
    ExpectVector(Axis(WheelBodyMatrix(3, 3.62f, 4.30f, 0.8f, 0.7f, 0.0f), 1, 0, 0), 1, 0, 0);
}

TEST(WheelPlacement, LeftWheelsAreTurnedHalfRoundSoTheirFaceLooksOutward) {
    for (int wheel = 0; wheel < WHEEL_COUNT; ++wheel) {
        SCOPED_TRACE(wheel);
        const bool left = wheel == 1 || wheel == 3;
        const Matrix4 m = WheelBodyMatrix(wheel, 4.0f, 4.18f, 0.8f, 0.0f, 0.0f);
        ExpectVector(Axis(m, 0, 0, 1), 0, 0, left ? -1.0f : 1.0f);
        ExpectVector(Axis(m, 0, 1, 0), 0, left ? -1.0f : 1.0f, 0);
    }
}

// The spin comes before the steering: a spun front wheel turns about its own axle, which is then
// steered with the wheel.
TEST(WheelPlacement, SpinTurnsAboutTheAxleBeforeTheSteering) {
    const float spin = 30.0f * DEGREES_TO_RADIANS;
    const Matrix4 rear = WheelBodyMatrix(2, 3.62f, 4.30f, 0.8f, 0.0f, 30.0f);
    ExpectVector(Axis(rear, 1, 0, 0), std::cos(spin), std::sin(spin), 0);
    ExpectVector(Axis(rear, 0, 0, 1), 0, 0, 1);  // the axle stays put

    const float steer = 0.5f * 57.324f * DEGREES_TO_RADIANS;
    const Matrix4 front = WheelBodyMatrix(0, 3.62f, 4.30f, 0.8f, 0.5f, 30.0f);
    ExpectVector(Axis(front, 0, 0, 1), std::sin(steer), 0, std::cos(steer));  // the axle is steered
    ExpectVector(Axis(front, 1, 0, 0), std::cos(spin) * std::cos(steer), std::sin(spin),
                 -std::cos(spin) * std::sin(steer));
}

TEST(WheelPlacement, ACarsWheelsUseItsModelsAxlesLiftsSteeringAndSpin) {
    InitCarSpecs();
    Car car;
    car.model = 4;  // front axle 4.00, rear 4.18
    car.steer = 0.25f;
    for (int k = 0; k < WHEEL_COUNT; ++k) {
        car.wheelLift[k] = 0.7f + 0.05f * k;
        car.wheelSpin[k] = 10.0f * k;
    }
    for (int k = 0; k < WHEEL_COUNT; ++k) {
        SCOPED_TRACE(k);
        const Matrix4 expected = WheelBodyMatrix(k, 4.0f, 4.18f, car.wheelLift[k], 0.25f, car.wheelSpin[k]);
        const Matrix4 got = CarWheelBodyMatrix(car, k);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got.m[i], expected.m[i]);
    }
    EXPECT_NEAR(Point(CarWheelBodyMatrix(car, 0), 0, 0, 0).x, 1.844f, 1e-3f);
    EXPECT_NEAR(Point(CarWheelBodyMatrix(car, 3), 0, 0, 0).x, -1.927f, 1e-3f);
    car.model = CAR_MODEL_COUNT;  // outside the table: no wheel placement to read
    ExpectVector(Point(CarWheelBodyMatrix(car, 0), 1, 2, 3), 1, 2, 3);
}

TEST(BodyMatrix, CarriesBodyPointsIntoTheWorld) {
    const Matrix4 body = BodyMatrix(QuarterTurnAboutY(10, 2, 30));
    ExpectVector(Point(body, 0, 0, 0), 10, 2, 30);
    ExpectVector(Point(body, 1, 0, 0), 10, 2, 29);  // forward is world -z
    ExpectVector(Point(body, 0, 0, 1), 11, 2, 30);  // right is world +x
    EXPECT_FLOAT_EQ(body.m[15], 1.0f);
    EXPECT_FLOAT_EQ(body.m[3], 0.0f);

    // The front right wheel of a car turned a quarter: body x 1.669 forward, z 1 to the right.
    const Matrix4 wheel = body * WheelBodyMatrix(0, 3.62f, 4.30f, 0.7f, 0.0f, 0.0f);
    ExpectVector(Point(wheel, 0, 0, 0), 11.0f, 1.75f, 30.0f - 3.62f / 1.67f * 0.77f);
}

}  // namespace
