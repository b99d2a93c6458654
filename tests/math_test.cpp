// The math helpers: headings, conversions, matrix constructors, transforms and the inverse.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "graphics/math.h"

namespace {

neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

struct YawRow {
    const char* name;
    neV3 a, b;
    double expected;
    double tolerance;
};

// The expected values fit a heading of acos(x / length), negated when z > 0, and a result of b's
// heading minus a's. Across -x that is -3.13159 - 3.13159 = -6.26319, brought back into range by
// adding 2 * 3.14159, which gives about 0.02.
TEST(MathSignedYawAngle, MatchesTheHeadingTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const YawRow rows[] = {
        {"quarter turn toward -z is positive", V(1, 0, 0), V(0, 0, -1), 1.5707963, 1e-6},
        {"quarter turn toward +z is negative", V(1, 0, 0), V(0, 0, 1), -1.5707963, 1e-6},
        {"half turn wraps to the negative side", V(1, 0, 0), V(-1, 0, 0), -3.1415873, 1e-6},
        {"across -x the wrap adds a full turn", V(-1, 0, -0.01f), V(-1, 0, 0.01f), 0.02, 1e-4},
        {"and the reverse order", V(-1, 0, 0.01f), V(-1, 0, -0.01f), -0.02, 1e-4},
        {"height enters through the length", V(1, 0, 0), V(1, 1, 0), 0.785398, 1e-5},
        {"same direction", V(3, 0, 4), V(6, 0, 8), 0.0, 1e-6},
        {"zero-length first vector", V(0, 0, 0), V(1, 0, 0), 0.0, 0.0},
        {"zero-length second vector", V(1, 0, 0), V(0, 0, 0), 0.0, 0.0},
        {"not a number in", V(nan, 0, 0), V(1, 0, 0), 0.0, 0.0},
        {"z of exactly 0 is not positive", V(0, 1, 0), V(1, 0, 0), -1.5707963, 1e-6},
    };
    for (const YawRow& row : rows) {
        double r = SignedYawAngle(row.a, row.b);
        EXPECT_FALSE(std::isnan(r)) << row.name;
        EXPECT_NEAR(r, row.expected, row.tolerance) << row.name;
        // The wrap works with 3.14159 and not pi: a half turn of 3.1415927 lies above it and
        // becomes 3.1415927 - 6.28318 = -3.1415873. An unwrapped pi would fail this bound, which
        // is 3.141591.
        EXPECT_LE(std::fabs(r), 3.14159 + 1e-6) << row.name;
    }
}

TEST(MathSignedYawAngle, DormantVariantsKeepTheirOwnConstants) {
    // The single-precision wrap keeps the half turn just above 3.14159 on the positive side.
    EXPECT_NEAR(SignedYawAngleSingle(V(1, 0, 0), V(-1, 0, 0)), 3.1415927, 1e-6);
    EXPECT_NEAR(SignedYawAngleSingle(V(-1, 0, -0.01f), V(-1, 0, 0.01f)), 0.02, 1e-4);
    // Lines have no direction: a half turn is no turn.
    EXPECT_NEAR(LineYawAngle(V(1, 0, 0), V(-1, 0, 0)), -0.0015927, 1e-5);
    // Both line results fit a fold of 3.14 - angle. The exact half turn gives 3.14 - 3.1415927 =
    // -0.0015927; here the angle is pi - atan(0.1) = 3.0419240, which gives 0.0981.
    EXPECT_NEAR(LineYawAngle(V(1, 0, 0), V(-1, 0, -0.1f)), 0.0981, 1e-3);
    // A zero-length vector has no direction; the result is then exactly 0 rather than the NaN that
    // a division by its length would give.
    EXPECT_EQ(LineYawAngle(V(0, 0, 0), V(1, 0, 0)), 0.0);
    EXPECT_NEAR(AngleBetween(V(1, 0, 0), V(0, 2, 0)), 1.5707963, 1e-6);
    EXPECT_EQ(AngleBetween(V(0, 0, 0), V(0, 2, 0)), 0.0);
}

struct IntRow {
    float in;
    int out;
};

// In C++ casting a NaN or an out-of-range float to int is undefined, so these inputs have fixed
// results: 0 for NaN and the nearest limit otherwise, as with 3.0e9, which is above 2147483647.
// The value -2147483648.0f is exact both as a float and as an int, so that row is a plain
// conversion.
TEST(MathFloatToInt, TruncatesTowardZeroAndIsDefinedEverywhere) {
    const IntRow rows[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {-0.5f, 0},
        {99.99f, 99},
        {0.0f, 0},
        {-0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), INT_MAX},
        {-std::numeric_limits<float>::infinity(), INT_MIN},
        {3.0e9f, INT_MAX},
        {-3.0e9f, INT_MIN},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {-2147483648.0f, INT_MIN},
    };
    for (const IntRow& row : rows) EXPECT_EQ(FloatToInt(row.in), row.out) << row.in;
}

TEST(MathVectorHelpers, LengthDistanceNormaliseAndAbs) {
    EXPECT_FLOAT_EQ(VectorLength(V(3, 4, 12)), 13.0f);
    EXPECT_FLOAT_EQ(PointDistance(V(1, 1, 1), V(4, 5, 1)), 5.0f);
    neV3 in = V(0, 3, 4);
    in.w = 7.0f;
    neV3 n = NormalizeVector(in);
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    EXPECT_FLOAT_EQ(n.w, 7.0f);  // the fourth float is carried along
    neV3 zero = NormalizeVector(V(0, 0, 0));
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));  // callers rely on it
    EXPECT_EQ(AbsF(-2.5f), 2.5f);
    EXPECT_EQ(AbsF(2.5f), 2.5f);
    // The order of the corners matters: (b - a) x (c - a) would point to -y here, so the expected
    // +y is the normal of the opposite winding.
    neV3 normal = TriangleNormal(V(0, 0, 0), V(1, 0, 0), V(0, 0, 1));
    EXPECT_FLOAT_EQ(normal.y, 1.0f);
    Vector3d c = Cross3d(1, 0, 0, 0, 1, 0);
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(c.y, 0.0);
    EXPECT_EQ(c.z, 1.0);
    Vector3d d = Subtract3d(5, 6, 7, 1, 2, 3);
    EXPECT_EQ(d.x, 4.0);
    EXPECT_DOUBLE_EQ(Length3d(2, 3, 6), 7.0);
    EXPECT_TRUE(std::isnan(Normalize3d(0, 0, 0).x));
}

TEST(MathMatrix4, ConstructorsStoreColumnMajor) {
    Matrix4 identity;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(identity.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    // The arguments are read row by row, so each offset is the fourth of its row, but storage by
    // columns puts the three of them side by side at 12 to 14, where OpenGL expects a translation.
    Matrix4 translation(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1);
    EXPECT_EQ(translation.m[12], 5.0f);
    EXPECT_EQ(translation.m[13], 6.0f);
    EXPECT_EQ(translation.m[14], 7.0f);
    Vector3 p = translation.TransformPoint(0, 0, 0);
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, 6.0f);
    EXPECT_EQ(p.z, 7.0f);
    Vector3 d = translation.TransformDirection(0, 0, 0);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, 0.0f);
    // Row r, column c of the arguments lands at m[4c + r].
    Matrix4 counting(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(counting.m[4 * c + r], static_cast<float>(4 * r + c));
    Vector3 q = counting.TransformPoint(1, 2, 3);  // row 0: 0*1 + 1*2 + 2*3 + 3
    EXPECT_EQ(q.x, 11.0f);
    // Row 1 is 4, 5, 6, 7, so the sum is 4*1 + 5*2 + 6*3 + 7 = 39.
    EXPECT_EQ(q.y, 4 + 10 + 18 + 7.0f);
    Vector3 defaulted;
    EXPECT_EQ(defaulted.x, 0.0f);
    EXPECT_EQ(defaulted.z, 0.0f);
}

TEST(MathMatrix4, RotationsAndProductFollowTheRightHand) {
    Matrix4 y;
    y.SetRotationY(90);
    Vector3 v = y.TransformDirection(1, 0, 0);  // +x turns toward -z about +y
    EXPECT_NEAR(v.x, 0.0f, 1e-6);
    EXPECT_NEAR(v.z, -1.0f, 1e-6);
    Matrix4 z;
    z.SetRotationZ(90);
    Vector3 w = z.TransformDirection(1, 0, 0);
    EXPECT_NEAR(w.y, 1.0f, 1e-6);
    Vector3 axis(0, 0, 5);
    Matrix4 general;
    // An axis of length 5 shows that the call normalises: the matrix equals the plain z rotation.
    // The caller's vector is overwritten, so one that is needed unchanged has to be copied first.
    general.SetRotation(90, axis);
    EXPECT_FLOAT_EQ(axis.z, 1.0f);  // the axis was normalised in place
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(general.m[i], z.m[i], 1e-6) << i;
    Matrix4 t;
    t.SetTranslation(Vector3(1, 2, 3));
    // z takes (1, 0, 0) to (0, 1, 0) and t adds (1, 2, 3), giving (1, 3, 3). The other order would
    // move the point to (2, 2, 3) and then turn it to (-2, 2, 3).
    Vector3 moved = (t * z).TransformPoint(1, 0, 0);  // rotate first, then translate
    EXPECT_NEAR(moved.x, 1.0f, 1e-6);
    EXPECT_NEAR(moved.y, 3.0f, 1e-6);
    EXPECT_NEAR(moved.z, 3.0f, 1e-6);
}

// this x b with both in column-major order.
void Multiply(const float* a, const float* b, float* out) {
    // out must be a different array from a and b, since elements are written while later sums
    // still read the inputs.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = sum;
        }
}

void ExpectIdentity(const float* m, float tolerance, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], (i % 5 == 0) ? 1.0f : 0.0f, tolerance) << what << " element " << i;
}

// Reference inverse in double precision by cofactors, column-major in and out.
void ReferenceInverse(const float* m, double* out) {
    double a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = m[4 * c + r];
    // The determinant of the 3x3 matrix left after one row and one column are dropped. i and j
    // advance only on kept rows and columns, so b is filled without gaps.
    auto minor3 = [&](int skipRow, int skipCol) {
        double b[3][3];
        for (int r = 0, i = 0; r < 4; ++r) {
            if (r == skipRow) continue;
            for (int c = 0, j = 0; c < 4; ++c) {
                if (c == skipCol) continue;
                b[i][j++] = a[r][c];
            }
            ++i;
        }
        return b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) - b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
               b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    };
    double det = 0;
    for (int c = 0; c < 4; ++c) det += ((c % 2) ? -1 : 1) * a[0][c] * minor3(0, c);
    // Cofactor (r, c) belongs at row c, column r of the inverse. In column-major order that is
    // index 4r + c, so the index itself does the transposing.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * r + c] = (((r + c) % 2) ? -1 : 1) * minor3(r, c) / det;  // transposed
}

TEST(MathInvertMatrix4, RandomAffineMatricesInvert) {
    // The fixed seed repeats the same matrices on each run of one build. Scales of at least 0.2
    // keep the linear determinant at about 0.008 or more, so each matrix has an inverse.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> angle(-180, 180), offset(-500, 500), scale(0.2f, 3.0f);
    for (int trial = 0; trial < 200; ++trial) {
        Matrix4 rx, ry, rz, s, t;
        rx.SetRotationX(angle(random));
        ry.SetRotationY(angle(random));
        rz.SetRotationZ(angle(random));
        s.SetScale(Vector3(scale(random), scale(random), scale(random)));
        t.SetTranslation(Vector3(offset(random), offset(random), offset(random)));
        Matrix4 m = t * rz * ry * rx * s;
        InvertMatrix4(m.m);
        double reference[16];
        ReferenceInverse(m.m, reference);
        // Errors scale with the largest element of the same part (linear or translation).
        double linearScale = 0, translationScale = 0;
        for (int i = 0; i < 12; ++i) linearScale = std::max(linearScale, std::fabs(reference[i]));
        for (int i = 12; i < 15; ++i) translationScale = std::max(translationScale, std::fabs(reference[i]));
        for (int i = 0; i < 16; ++i) {
            // A translation element can be in the hundreds while linear ones are small, so one
            // tolerance would not suit both: a largest element of 999 allows 1e-5 * 1000 = 0.01.
            const double scaleOfPart = i >= 12 ? translationScale : linearScale;
            EXPECT_NEAR(gInverseMatrix[i], reference[i], 1e-5 * (1.0 + scaleOfPart)) << trial << " " << i;
        }
        // The linear part times its inverse is the identity; the translation is undone.
        float product[16];
        Multiply(m.m, gInverseMatrix, product);
        // Stops before the last column: there offsets of hundreds cancel in single precision, so
        // the translation is checked through a point and with a wider tolerance.
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << trial << " " << i;
        Vector3 there = m.TransformPoint(1, 2, 3);
        // The constructor wants rows but gInverseMatrix is stored by columns, so each row is
        // gathered in steps of four.
        Vector3 back = Matrix4(gInverseMatrix[0], gInverseMatrix[4], gInverseMatrix[8], gInverseMatrix[12],
                               gInverseMatrix[1], gInverseMatrix[5], gInverseMatrix[9], gInverseMatrix[13],
                               gInverseMatrix[2], gInverseMatrix[6], gInverseMatrix[10], gInverseMatrix[14], 0, 0, 0, 1)
                           .TransformPoint(there.x, there.y, there.z);
        EXPECT_NEAR(back.x, 1.0f, 2e-3f) << trial;
        EXPECT_NEAR(back.y, 2.0f, 2e-3f) << trial;
        EXPECT_NEAR(back.z, 3.0f, 2e-3f) << trial;
    }
}

struct InverseRow {
    const char* name;
    Matrix4 m;
};

TEST(MathInvertMatrix4, ZeroLeadingPivotsStillInvert) {
    Matrix4 quarterY, quarterZ, quarterX, swapped;
    quarterY.SetRotationY(90);  // a[0][0] is exactly 0: plain elimination divides by it
    quarterZ.SetRotationZ(-90);
    quarterX.SetRotationX(90);
    Matrix4 moved;
    moved.SetTranslation(Vector3(10, -4, 3));
    // Maps (x, y, z) to (z + 2, x + 3, y + 4): the whole diagonal of the linear part is 0.
    swapped = Matrix4(0, 0, 1, 2, 1, 0, 0, 3, 0, 1, 0, 4, 0, 0, 0, 1);
    const InverseRow rows[] = {
        {"quarter turn about y", quarterY},
        {"quarter turn about z", quarterZ},
        {"quarter turn about x", quarterX},
        {"a moved quarter turn", moved * quarterY},
        {"a permutation", swapped},
        {"the identity", Matrix4()},
    };
    for (const InverseRow& row : rows) {
        InvertMatrix4(row.m.m);
        // A zero pivot used as a divisor would show here as an infinity or a NaN.
        for (float v : gInverseMatrix) EXPECT_TRUE(std::isfinite(v)) << row.name;
        float product[16];
        Multiply(row.m.m, gInverseMatrix, product);
        ExpectIdentity(product, 1e-6f, row.name);
    }
    // The quarter turn's inverse is the opposite quarter turn.
    Matrix4 back;
    back.SetRotationY(-90);
    InvertMatrix4(quarterY.m);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(gInverseMatrix[i], back.m[i], 1e-6) << i;
}

TEST(MathInvertMatrix4, InPlaceEqualsACopy) {
    Matrix4 r, t;
    r.SetRotationX(33);
    t.SetTranslation(Vector3(1, 2, 3));
    Matrix4 m = t * r;
    float copy[16];
    InvertMatrix4To(m.m, copy);
    // gInverseMatrix is now both input and output, so an element overwritten before its last use
    // would change the result. Exact equality is expected because both calls should do the same
    // arithmetic.
    for (int i = 0; i < 16; ++i) gInverseMatrix[i] = m.m[i];
    InvertMatrix4(gInverseMatrix);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(gInverseMatrix[i], copy[i]) << i;
    // The inverse of a pure translation negates it.
    InvertMatrix4(t.m);
    EXPECT_FLOAT_EQ(gInverseMatrix[12], -1.0f);
    EXPECT_FLOAT_EQ(gInverseMatrix[13], -2.0f);
    EXPECT_FLOAT_EQ(gInverseMatrix[14], -3.0f);
}

}  // namespace
