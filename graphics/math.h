// The game's own small math: Vector3 and column-major Matrix4 for rendering and lighting,
// double-precision helpers for billboards, and free functions on the physics kit's neV3.
#pragma once

#include "physics/ne_math.h"

constexpr double HALF_TURN = 3.14159;  // a little below pi; the heading wraps test against it
constexpr double FULL_TURN = 6.28318;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

struct Vector3 {
    float x, y, z;

    Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    Vector3(const Vector3& v) = default;
    Vector3& operator=(const Vector3& v) = default;

    void Set(float ax, float ay, float az) { x = ax; y = ay; z = az; }
    float Length() const;
    Vector3& Normalize();  // no zero test: the zero vector becomes NaN
    Vector3 Copy() const { return *this; }

    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(const Vector3& v) const { return Vector3(x * v.x, y * v.y, z * v.z); }
    Vector3 operator/(const Vector3& v) const { return Vector3(x / v.x, y / v.y, z / v.z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector3d {
    double x, y, z;
};

// OpenGL column-major: row r, column c is m[4c + r]; the array goes to glLoadMatrixf as it is.
struct Matrix4 {
    float m[16];

    Matrix4() { LoadIdentity(); }
    // Arguments row by row: a00, a01, a02, a03, a10, ... a33.
    Matrix4(float a00, float a01, float a02, float a03,
            float a10, float a11, float a12, float a13,
            float a20, float a21, float a22, float a23,
            float a30, float a31, float a32, float a33);

    void LoadIdentity();
    Vector3 TransformPoint(float x, float y, float z) const;      // M (x, y, z, 1), no division by w
    Vector3 TransformDirection(float x, float y, float z) const;  // upper 3x3 only, not renormalised

    void SetTranslation(Vector3 t);
    void SetTranslationX(float d);
    void SetTranslationY(float d);
    void SetTranslationZ(float d);
    void SetRotationX(float degrees);
    void SetRotationY(float degrees);
    void SetRotationZ(float degrees);
    void SetRotation(float degrees, Vector3& axis);  // normalises the axis in place
    void SetScale(Vector3 s);

    Matrix4 operator+(const Matrix4& b) const;
    Matrix4 operator-(const Matrix4& b) const;
    Matrix4 operator*(const Matrix4& b) const;  // this x b
    Matrix4 operator*(float s) const;
};

extern float gInverseMatrix[16];  // model matrix of the object about to be lit, then its inverse

// Writes the inverse of m to gInverseMatrix; m may be gInverseMatrix itself.
void InvertMatrix4(const float* m);
// The same inverse into out (may alias m). Partial pivoting, so a quarter turn inverts cleanly;
// a singular matrix gives non-finite values.
void InvertMatrix4To(const float* m, float* out);

double Length3d(double x, double y, double z);
Vector3d Normalize3d(double x, double y, double z);  // no zero test
Vector3d Cross3d(double ax, double ay, double az, double bx, double by, double bz);
Vector3d Subtract3d(double ax, double ay, double az, double bx, double by, double bz);

// A kit body's placement as an OpenGL column-major matrix: the rotation's columns, then the position.
Matrix4 BodyMatrix(const neT3& transform);

float VectorLength(neV3 v);
neV3 NormalizeVector(neV3 v);  // no zero test: the zero vector gives NaN, callers rely on it
float PointDistance(neV3 a, neV3 b);
float AbsF(float x);
// Truncation toward zero; NaN gives 0 and values beyond int's range clamp to its ends.
int FloatToInt(float x);
// Heading of b minus heading of a, wrapped into about -3.14159..3.14159; 0 when undefined.
double SignedYawAngle(neV3 a, neV3 b);

neV3 CrossVector(neV3 a, neV3 b);
neV3 TriangleNormal(neV3 p0, neV3 p1, neV3 p2);
float DotProduct(neV3 a, neV3 b);
double AngleBetween(neV3 a, neV3 b);       // 0 when undefined
double SignedYawAngleSingle(neV3 a, neV3 b);  // with the float constants of pi and 2 pi
double LineYawAngle(neV3 a, neV3 b);       // heading difference of two undirected lines
