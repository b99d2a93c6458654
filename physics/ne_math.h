// The physics kit's value types: vector, 3x3 rotation (columns are the body axes) and transform.
#pragma once

#include <cmath>

struct neV3 {
    float x, y, z, w;  // w is padding, copied along but never used in arithmetic

    void Set(float ax, float ay, float az) { x = ax; y = ay; z = az; w = 0.0f; }
    void SetZero() { Set(0.0f, 0.0f, 0.0f); }
    float Dot(const neV3& b) const { return x * b.x + y * b.y + z * b.z; }
    neV3 Cross(const neV3& b) const { return Make(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
    // The kit's length: 0 below a squared length of 0.000001.
    float Length() const {
        float squared = x * x + y * y + z * z;
        return squared < 0.000001f ? 0.0f : std::sqrt(squared);
    }
    // Normalises in place; a vector of kit length 0 becomes (0, 0, 0).
    neV3& Normalize() {
        float length = Length();
        if (length == 0.0f) SetZero(); else { x /= length; y /= length; z /= length; }
        return *this;
    }
    static neV3 Make(float ax, float ay, float az) { neV3 v; v.Set(ax, ay, az); return v; }

    neV3 operator+(const neV3& b) const { return Make(x + b.x, y + b.y, z + b.z); }
    neV3 operator-(const neV3& b) const { return Make(x - b.x, y - b.y, z - b.z); }
    neV3 operator-() const { return Make(-x, -y, -z); }
    neV3 operator*(float s) const { return Make(x * s, y * s, z * s); }
    neV3 operator/(float s) const { return Make(x / s, y / s, z / s); }
    neV3& operator+=(const neV3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    neV3& operator-=(const neV3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    neV3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

inline neV3 operator*(float s, const neV3& v) { return v * s; }

// Column-major 3x3: M[0] is the first column, the body's x axis in world space.
struct neM3 {
    neV3 M[3];

    void SetIdentity() {
        M[0] = neV3::Make(1, 0, 0);
        M[1] = neV3::Make(0, 1, 0);
        M[2] = neV3::Make(0, 0, 1);
    }
    neV3& operator[](int column) { return M[column]; }
    const neV3& operator[](int column) const { return M[column]; }
    neV3 operator*(const neV3& v) const { return M[0] * v.x + M[1] * v.y + M[2] * v.z; }
    neM3 operator*(const neM3& b) const {
        neM3 r;
        for (int c = 0; c < 3; ++c) r.M[c] = (*this) * b.M[c];
        return r;
    }
    neM3 Transposed() const {
        neM3 r;
        for (int c = 0; c < 3; ++c) r.M[c] = neV3::Make(M[0][c], M[1][c], M[2][c]);
        return r;
    }
    // Right-handed rotation about an axis through the origin, angle in radians.
    void RotateXYZ(const neV3& radians);
};

struct neT3 {
    neM3 rot;
    neV3 pos;

    void SetIdentity() { rot.SetIdentity(); pos.SetZero(); }
    neV3 operator*(const neV3& v) const { return rot * v + pos; }
};

inline void neM3::RotateXYZ(const neV3& radians) {
    auto axis = [](int a, float angle) {
        neM3 r;
        r.SetIdentity();
        float c = std::cos(angle), s = std::sin(angle);
        int i = (a + 1) % 3, j = (a + 2) % 3;
        r.M[i][i] = c; r.M[i][j] = s;
        r.M[j][i] = -s; r.M[j][j] = c;
        return r;
    };
    *this = axis(2, radians.z) * axis(1, radians.y) * axis(0, radians.x);
}
