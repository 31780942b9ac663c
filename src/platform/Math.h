#pragma once
#include <algorithm>
#include <cmath>

namespace tr {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

inline float distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Linear blend with t clamped to 0..1.
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

inline float lerpf(float a, float b, float t) { return a + (b - a) * t; }

// Normalised linear blend of two rotations about the viewer axis, t clamped; the result at t = 1 is `to`.
inline float blendRotation(float fromDeg, float toDeg, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t >= 1.0f) return toDeg;
    if (t <= 0.0f) return fromDeg;
    constexpr float kRad = 3.14159265358979f / 180.0f;
    // Unit quaternions about z: (cos(a/2), sin(a/2)); pick the shorter arc.
    float c1 = std::cos(fromDeg * kRad / 2), s1 = std::sin(fromDeg * kRad / 2);
    float c2 = std::cos(toDeg * kRad / 2), s2 = std::sin(toDeg * kRad / 2);
    if (c1 * c2 + s1 * s2 < 0) {
        c2 = -c2;
        s2 = -s2;
    }
    const float c = c1 + (c2 - c1) * t, s = s1 + (s2 - s1) * t;
    return 2.0f * std::atan2(s, c) / kRad;
}

// 2D affine map: local (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Affine trs(float x, float y, float rotDeg, float sx, float sy) {
        constexpr float kRad = 3.14159265358979f / 180.0f;
        const float cs = std::cos(rotDeg * kRad), sn = std::sin(rotDeg * kRad);
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
    Affine operator*(const Affine& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    Vec2 applyVector(float x, float y) const { return {a * x + c * y, b * x + d * y}; }
    Affine inverse() const {
        const float det = a * d - b * c;
        if (det == 0) return {};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    float scaleX() const { return std::sqrt(a * a + b * b); }
    float scaleY() const { return std::sqrt(c * c + d * d); }
};

}  // namespace tr
