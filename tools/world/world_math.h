// Small vector types for building the world's geometry: x-z plan points and 3D points (y up).
#pragma once

#include <cmath>
#include <cstdint>

constexpr float WORLD_PI = 3.14159265358979f;

struct Vec2 {
    float x = 0.0f, z = 0.0f;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.z + b.z}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.z - b.z}; }
inline Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.z * k}; }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.z * b.z; }
// Positive when b lies clockwise of a seen from above, i.e. toward the driver's right of a.
inline float Cross(Vec2 a, Vec2 b) { return a.x * b.z - a.z * b.x; }
inline float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }
inline Vec2 Normalized(Vec2 a) {
    float length = Length(a);
    return length > 0.0f ? a * (1.0f / length) : Vec2{};
}
// The driver's left of a heading: a car facing +x has -z on its left.
inline Vec2 LeftOf(Vec2 heading) { return {heading.z, -heading.x}; }
// Turns a by angle radians; a positive angle turns toward the driver's right.
inline Vec2 Rotated(Vec2 a, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {a.x * c - a.z * s, a.x * s + a.z * c};
}

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalized(Vec3 a) {
    float length = Length(a);
    return length > 0.0f ? a * (1.0f / length) : Vec3{};
}
inline Vec3 At(Vec2 plan, float y) { return {plan.x, y, plan.z}; }
inline Vec2 Plan(Vec3 a) { return {a.x, a.z}; }

inline float Smoothstep(float edge0, float edge1, float x) {
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

// Deterministic random numbers, so that every build lays out the same world.
class WorldRandom {
public:
    explicit WorldRandom(uint32_t seed) : mState(seed * 2654435761u + 0x9E3779B9u) {
        if (mState == 0) mState = 1;
    }
    uint32_t Next() {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    float Uniform() { return static_cast<float>(Next() >> 8) / 16777216.0f; }  // 0..1
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint32_t mState;
};
