/*
 * Inline helpers over glm vectors, plus a colour and a box type. The box stores its centre and
 * full size and works out its corners on each query, so moving it means changing only the centre.
 */
#pragma once
// Vector maths of the play field: +z forward, +y up, x across the track.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    // Compares the channels exactly, with no tolerance.
    bool operator==(const Color&) const = default;
};

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// t is pinned to 0..1, so Lerp(2, 6, 1.5) gives 6 and never runs past the end.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float Distance(const Vector3& a, const Vector3& b) {
    return glm::distance(a, b);
}
inline float Length(const Vector2& v) {
    return glm::length(v);
}
// A vector of length 1e-5 or less gives zero instead of a division by almost nothing, so the
// result is not always of unit length.
inline Vector3 Normalize(const Vector3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0.0f);
}

// Axis-aligned box in world or local space.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 size{0.0f};
    Vector3 min() const { return center - size * 0.5f; }
    Vector3 max() const { return center + size * 0.5f; }
    Vector3 extents() const { return size * 0.5f; }
    // The faces are outside: a box with no thickness on one axis contains nothing, not even its
    // own centre.
    bool Contains(const Vector3& p) const {
        Vector3 lo = min(), hi = max();
        return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
    }
    // Touching counts here, unlike in Contains: spans 0..1 and 1..2 meet. The boxes must meet on
    // all three axes.
    bool Intersects(const Bounds& o) const {
        Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
    }
    // Corners 1 and 5 on an axis give centre 3 and size 4. The corners are not sorted, so lo must
    // not exceed hi.
    static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) { return {(lo + hi) * 0.5f, hi - lo}; }
};

// Critically damped spring towards target; velocity carries between calls. No speed limit.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime);

}  // namespace platform
