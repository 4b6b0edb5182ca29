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
    bool operator==(const Color&) const = default;
};

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }  // halves go to even
inline float Distance(const Vector3& a, const Vector3& b) { return glm::distance(a, b); }
inline float Length(const Vector2& v) { return glm::length(v); }
inline Vector3 Normalize(const Vector3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0.0f);
}

// Critically damped spring towards target; velocity carries between calls. No speed limit.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime);

}  // namespace platform
