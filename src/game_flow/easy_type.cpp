#include "game_flow/easy_type.h"

#include <array>
#include <cmath>

// The curves must give the same bits on every build: sliding obstacles replay identically from a seed
// and the tests compare results exactly. A fused multiply-add rounds once where the formulas round
// twice, and g++ fuses across statements when the target has FMA, so contraction is switched off for
// everything below (after the includes, so library code keeps its own settings).
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

// Elastic curves: the bracketed factor and the sine's argument are single precision; the sine, this
// product and any added 1 are double, narrowed once at the end.
double WaveTimes(float factor, float angle) {
    const double wave = std::sin(static_cast<double>(angle));
    return static_cast<double>(factor) * wave;
}

constexpr std::array<const char*, 16> kNames = {
    "Liner",          "EaseInQuad",    "EaseOutQuad",    "EaseInOutQuad",    "EaseInCubic", "EaseOutCubic",
    "EaseInOutCubic", "EaseInQuart",   "EaseOutQuart",   "EaseInOutQuart",   "EaseInQuint", "EaseOutQuint",
    "EaseInOutQuint", "EaseInElastic", "EaseOutElastic", "EaseInOutElastic",
};

}  // namespace

float EasyType::Liner(float t) {
    return t;
}

float EasyType::EaseInQuad(float t) {
    return t * t;
}

float EasyType::EaseOutQuad(float t) {
    const float rest = 2.0f - t;
    return rest * t;
}

float EasyType::EaseInOutQuad(float t) {
    const float twice = t + t;
    if (t < 0.5f) return twice * t;
    const float rest = 4.0f - twice;
    const float product = rest * t;
    return product - 1.0f;
}

float EasyType::EaseInCubic(float t) {
    const float square = t * t;
    return square * t;
}

float EasyType::EaseOutCubic(float t) {
    const float f = t - 1.0f;
    const float square = f * f;
    const float cube = square * f;
    return cube + 1.0f;
}

float EasyType::EaseInOutCubic(float t) {
    if (t < 0.5f) {
        const float p1 = 4.0f * t;
        const float p2 = p1 * t;
        return p2 * t;
    }
    const float twice = 2.0f * t;
    const float g = twice - 2.0f;
    const float f = t - 1.0f;
    const float p1 = g * f;
    const float p2 = p1 * g;
    return p2 + 1.0f;
}

float EasyType::EaseInQuart(float t) {
    const float p2 = t * t;
    const float p3 = p2 * t;
    return p3 * t;
}

float EasyType::EaseOutQuart(float t) {
    const float f = t - 1.0f;
    const float p2 = f * f;
    const float p3 = p2 * f;
    const float p4 = p3 * f;
    return 1.0f - p4;
}

float EasyType::EaseInOutQuart(float t) {
    if (t < 0.5f) {
        const float p1 = 8.0f * t;
        const float p2 = p1 * t;
        const float p3 = p2 * t;
        return p3 * t;
    }
    const float f = t - 1.0f;
    const float p1 = -8.0f * f;
    const float p2 = p1 * f;
    const float p3 = p2 * f;
    const float p4 = p3 * f;
    return p4 + 1.0f;
}

float EasyType::EaseInQuint(float t) {
    const float p2 = t * t;
    const float p3 = p2 * t;
    const float p4 = p3 * t;
    return p4 * t;
}

float EasyType::EaseOutQuint(float t) {
    const float f = t - 1.0f;
    const float p2 = f * f;
    const float p3 = p2 * f;
    const float p4 = p3 * f;
    const float p5 = p4 * f;
    return p5 + 1.0f;
}

float EasyType::EaseInOutQuint(float t) {
    if (t < 0.5f) {
        const float p1 = 16.0f * t;
        const float p2 = p1 * t;
        const float p3 = p2 * t;
        const float p4 = p3 * t;
        return p4 * t;
    }
    const float f = t - 1.0f;
    const float p1 = 16.0f * f;
    const float p2 = p1 * f;
    const float p3 = p2 * f;
    const float p4 = p3 * f;
    const float p5 = p4 * f;
    return p5 + 1.0f;
}

// An infinite factor means a division by zero (or by a t so tiny that it overflows): the product with
// the sine would be NaN or infinite, while the curve itself tends to a plain limit there.
float EasyType::EaseInElastic(float t) {
    const float quotient = 0.04f / t;
    const float factor = 0.04f - quotient;
    if (std::isinf(factor)) return 0.0f;
    const float angle = 25.0f * t;
    return static_cast<float>(WaveTimes(factor, angle) + 1.0);
}

float EasyType::EaseOutElastic(float t) {
    const float f = t - 1.0f;
    const float scaled = 0.04f * t;
    const float factor = scaled / f;
    if (std::isinf(factor)) return 1.0f;
    const float angle = 25.0f * f;
    return static_cast<float>(WaveTimes(factor, angle));
}

float EasyType::EaseInOutElastic(float t) {
    const float u = t - 0.5f;
    const float quotient = 0.01f / u;
    const float angle = 50.0f * u;
    if (u < 0.0f) {
        const float factor = 0.02f + quotient;
        if (std::isinf(factor)) return 0.5f;
        return static_cast<float>(WaveTimes(factor, angle));
    }
    const float factor = 0.02f - quotient;
    if (std::isinf(factor)) return 0.5f;
    return static_cast<float>(WaveTimes(factor, angle) + 1.0);
}

float EasyType::MatchedLerpType(LerpType lerpType, float t) {
    switch (lerpType) {
        case LerpType::Liner:
            return Liner(t);
        case LerpType::EaseInQuad:
            return EaseInQuad(t);
        case LerpType::EaseOutQuad:
            return EaseOutQuad(t);
        case LerpType::EaseInOutQuad:
            return EaseInOutQuad(t);
        case LerpType::EaseInCubic:
            return EaseInCubic(t);
        case LerpType::EaseOutCubic:
            return EaseOutCubic(t);
        case LerpType::EaseInOutCubic:
            return EaseInOutCubic(t);
        case LerpType::EaseInQuart:
            return EaseInQuart(t);
        case LerpType::EaseOutQuart:
            return EaseOutQuart(t);
        case LerpType::EaseInOutQuart:
            return EaseInOutQuart(t);
        case LerpType::EaseInQuint:
            return EaseInQuint(t);
        case LerpType::EaseOutQuint:
            return EaseOutQuint(t);
        case LerpType::EaseInOutQuint:
            return EaseInOutQuint(t);
        case LerpType::EaseInElastic:
            return EaseInElastic(t);
        case LerpType::EaseOutElastic:
            return EaseOutElastic(t);
        case LerpType::EaseInOutElastic:
            return EaseInOutElastic(t);
    }
    return t;
}

bool LerpTypeFromName(const std::string& name, LerpType& lerpType) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) {
            lerpType = static_cast<LerpType>(i);
            return true;
        }
    }
    return false;
}

const char* LerpTypeName(LerpType lerpType) {
    const auto index = static_cast<int32_t>(lerpType);
    if (index < 0 || index >= static_cast<int32_t>(kNames.size())) return nullptr;
    return kNames[static_cast<std::size_t>(index)];
}
