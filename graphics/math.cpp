// The game's vector and matrix helpers.
#include "graphics/math.h"

#include <climits>
#include <cmath>

// Builds, combines and inverts matrices for rendering and lighting, and measures angles between
// vectors. Matrix4's Set methods overwrite the whole matrix, so transforms are combined with
// operator*, not by successive Set calls. A model matrix and then its inverse share
// gInverseMatrix, so the inverse must be used before the next object's matrix goes in. Heading
// turns a vector into an angle; the three yaw functions subtract two headings and wrap the
// difference. A zero length is divided by untested and gives NaN, which the angle functions return
// as 0 and the normalising ones pass on.
float gInverseMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

Vector3& Vector3::Normalize() {
    float length = Length();
    x /= length;
    y /= length;
    z /= length;
    return *this;
}

Matrix4::Matrix4(float a00, float a01, float a02, float a03,
                 float a10, float a11, float a12, float a13,
                 float a20, float a21, float a22, float a23,
                 float a30, float a31, float a32, float a33) {
    const float rows[16] = {a00, a01, a02, a03, a10, a11, a12, a13,
                            a20, a21, a22, a23, a30, a31, a32, a33};
    // Turns row order into column storage: a03, the x translation, is rows[3] and lands in m[12].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[4 * c + r] = rows[4 * r + c];
}

void Matrix4::LoadIdentity() {
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

Vector3 Matrix4::TransformPoint(float x, float y, float z) const {
    return Vector3(m[0] * x + m[4] * y + m[8] * z + m[12],
                   m[1] * x + m[5] * y + m[9] * z + m[13],
                   m[2] * x + m[6] * y + m[10] * z + m[14]);
}

Vector3 Matrix4::TransformDirection(float x, float y, float z) const {
    // Leaving out m[12] to m[14] keeps the object's position out of a direction; scale still
    // changes its length.
    return Vector3(m[0] * x + m[4] * y + m[8] * z,
                   m[1] * x + m[5] * y + m[9] * z,
                   m[2] * x + m[6] * y + m[10] * z);
}

void Matrix4::SetTranslation(Vector3 t) {
    LoadIdentity();
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
}

void Matrix4::SetTranslationX(float d) { LoadIdentity(); m[12] = d; }
void Matrix4::SetTranslationY(float d) { LoadIdentity(); m[13] = d; }
void Matrix4::SetTranslationZ(float d) { LoadIdentity(); m[14] = d; }

// A turn of +90 degrees takes +y to +z here; SetRotationY takes +z to +x and SetRotationZ takes +x
// to +y.
void Matrix4::SetRotationX(float degrees) {
    LoadIdentity();
    float angle = degrees * DEGREES_TO_RADIANS;
    float c = std::cos(angle), s = std::sin(angle);
    m[5] = c; m[6] = s; m[9] = -s; m[10] = c;
}

void Matrix4::SetRotationY(float degrees) {
    LoadIdentity();
    float angle = degrees * DEGREES_TO_RADIANS;
    float c = std::cos(angle), s = std::sin(angle);
    m[0] = c; m[2] = -s; m[8] = s; m[10] = c;
}

void Matrix4::SetRotationZ(float degrees) {
    LoadIdentity();
    float angle = degrees * DEGREES_TO_RADIANS;
    float c = std::cos(angle), s = std::sin(angle);
    m[0] = c; m[1] = s; m[4] = -s; m[5] = c;
}

// Rotation about a free axis; with axis (0, 0, 1) the terms reduce to those of SetRotationZ. The
// axis must not be zero: Normalize would make it NaN, and the rotation terms with it.
void Matrix4::SetRotation(float degrees, Vector3& axis) {
    axis.Normalize();
    float angle = degrees * DEGREES_TO_RADIANS;
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = c + t * x * x;
    m[1] = t * x * y + s * z;
    m[2] = t * x * z - s * y;
    m[4] = t * x * y - s * z;
    m[5] = c + t * y * y;
    m[6] = t * y * z + s * x;
    m[8] = t * x * z + s * y;
    m[9] = t * y * z - s * x;
    m[10] = c + t * z * z;
    m[15] = 1.0f;
}

void Matrix4::SetScale(Vector3 s) {
    LoadIdentity();
    m[0] = s.x;
    m[5] = s.y;
    m[10] = s.z;
}

Matrix4 Matrix4::operator+(const Matrix4& b) const {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] + b.m[i];
    return r;
}

Matrix4 Matrix4::operator-(const Matrix4& b) const {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] - b.m[i];
    return r;
}

// Applied to a point, the product performs b first and this matrix second.
Matrix4 Matrix4::operator*(const Matrix4& b) const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m[4 * k + row] * b.m[4 * col + k];
            r.m[4 * col + row] = sum;
        }
    return r;
}

Matrix4 Matrix4::operator*(float s) const {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] * s;
    return r;
}

// Gauss-Jordan elimination: the row steps that turn a into the identity turn b, which starts as
// the identity, into the inverse. Both are local copies, which is what lets out alias m.
void InvertMatrix4To(const float* m, float* out) {
    // The values are taken four to a row; the inverse goes back in the same order, so it is the
    // inverse in m's own layout whichever way m is stored.
    float a[4][4], b[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[4 * r + c];
            b[r][c] = r == c ? 1.0f : 0.0f;
        }
    for (int p = 0; p < 4; ++p) {
        // A model matrix turned a quarter turn has a zero leading pivot: take the largest one.
        int best = p;
        for (int r = p + 1; r < 4; ++r)
            if (std::fabs(a[r][p]) > std::fabs(a[best][p])) best = r;
        if (best != p)
            for (int c = 0; c < 4; ++c) {
                float t = a[p][c]; a[p][c] = a[best][c]; a[best][c] = t;
                t = b[p][c]; b[p][c] = b[best][c]; b[best][c] = t;
            }
        float pivot = a[p][p];
        for (int c = 0; c < 4; ++c) {
            a[p][c] /= pivot;
            b[p][c] /= pivot;
        }
        for (int r = p + 1; r < 4; ++r) {
            float f = a[r][p];
            for (int c = 0; c < 4; ++c) {
                a[r][c] -= f * a[p][c];
                b[r][c] -= f * b[p][c];
            }
        }
    }
    // Now a has ones on the diagonal and zeros below; this clears what is above it. c must rise
    // and f be read afresh each time, since subtracting row c changes the later entries of row p.
    for (int p = 0; p < 3; ++p)
        for (int c = p + 1; c < 4; ++c) {
            float f = a[p][c];
            for (int k = 0; k < 4; ++k) {
                a[p][k] -= f * a[c][k];
                b[p][k] -= f * b[c][k];
            }
        }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * r + c] = b[r][c];
}

void InvertMatrix4(const float* m) { InvertMatrix4To(m, gInverseMatrix); }

double Length3d(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

Vector3d Normalize3d(double x, double y, double z) {
    double length = Length3d(x, y, z);
    return Vector3d{x / length, y / length, z / length};
}

Vector3d Cross3d(double ax, double ay, double az, double bx, double by, double bz) {
    return Vector3d{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
}

Vector3d Subtract3d(double ax, double ay, double az, double bx, double by, double bz) {
    return Vector3d{ax - bx, ay - by, az - bz};
}

Matrix4 BodyMatrix(const neT3& transform) {
    const neM3& r = transform.rot;
    const neV3& p = transform.pos;
    return Matrix4(r[0].x, r[1].x, r[2].x, p.x,
                   r[0].y, r[1].y, r[2].y, p.y,
                   r[0].z, r[1].z, r[2].z, p.z,
                   0.0f, 0.0f, 0.0f, 1.0f);
}

float VectorLength(neV3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

neV3 NormalizeVector(neV3 v) {
    float length = VectorLength(v);
    neV3 r = v;
    r.x = v.x / length;
    r.y = v.y / length;
    r.z = v.z / length;
    return r;
}

float PointDistance(neV3 a, neV3 b) {
    float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float AbsF(float x) { return x >= 0.0f ? x : -x; }

int FloatToInt(float x) {
    // NaN fails both range tests below and would reach the cast, whose result is then undefined.
    if (std::isnan(x)) return 0;
    // 2^31 is exact in float; INT_MAX itself is not.
    if (x >= 2147483648.0f) return INT_MAX;
    if (x <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(x);
}

namespace {

// Angle of x against the full length, negated toward +z: 0 for +x, about pi for -x.
double Heading(neV3 v) {
    // The length includes y, so a slope shifts the heading: (1, 1, 0) gives 0.785, not 0. Straight
    // +z gives -1.571 and straight -z gives 1.571.
    double h = std::acos(v.x / VectorLength(v));
    return v.z > 0.0f ? -h : h;
}

}  // namespace

double SignedYawAngle(neV3 a, neV3 b) {
    double r = Heading(b) - Heading(a);
    // Two headings can differ by nearly a full turn. From 3.0 to -3.0 the difference is -6.0,
    // which the second test turns into 0.28318, the short way round.
    if (r > HALF_TURN) r = -AbsF(static_cast<float>(FULL_TURN - r));
    if (r < -HALF_TURN) r = AbsF(static_cast<float>(r + FULL_TURN));
    if (std::isnan(r)) return 0.0;
    return r;
}

double SignedYawAngleSingle(neV3 a, neV3 b) {
    const double half = 3.1415927f, full = 6.2831855f;
    double r = Heading(b) - Heading(a);
    if (r > half) r = -AbsF(static_cast<float>(full - r));
    if (r < -half) r = full - AbsF(static_cast<float>(r));
    if (std::isnan(r)) return 0.0;
    return r;
}

double LineYawAngle(neV3 a, neV3 b) {
    double r = Heading(b) - Heading(a);
    if (r >= HALF_TURN) r = -AbsF(static_cast<float>(6.28 - r));
    if (r <= -HALF_TURN) r = AbsF(static_cast<float>(r + 6.28));
    // Folds the two directions of a line together: a difference of 3.0 gives 0.14 and -3.0 gives
    // -0.14, so results stay within about a quarter turn either way.
    if (r >= 1.570795) r = 3.14 - r;
    if (r <= -1.570795) r = -3.14 - r;
    if (std::isnan(r)) return 0.0;
    return r;
}

neV3 CrossVector(neV3 a, neV3 b) {
    return neV3::Make(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The edge to p2 comes first in the product, so p0 at the origin, p1 on +x and p2 on +z give a
// normal of +y. A triangle without area gives NaN.
neV3 TriangleNormal(neV3 p0, neV3 p1, neV3 p2) { return NormalizeVector(CrossVector(p2 - p0, p1 - p0)); }

float DotProduct(neV3 a, neV3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double AngleBetween(neV3 a, neV3 b) {
    // The quotient is the cosine; a zero vector, or rounding that lifts it past 1, makes acos
    // return NaN.
    double r = std::acos(DotProduct(a, b) / (VectorLength(a) * VectorLength(b)));
    return std::isnan(r) ? 0.0 : r;
}
