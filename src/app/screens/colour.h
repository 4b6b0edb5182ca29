#pragma once
// Colour arithmetic the looks are chosen by: hue, saturation and value, and the contrast of two colours
// as a reader's eye sees it (relative luminance, as in the web's accessibility guidelines).
#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace colour {
using platform::Color;

struct Hsv {
    float h, s, v;  // h in turns
};

inline Hsv ToHsv(const Color& c) {
    float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b}), d = hi - lo;
    float h = 0;
    if (d > 1e-6f) {
        if (hi == c.r)
            h = (c.g - c.b) / d;
        else if (hi == c.g)
            h = 2.0f + (c.b - c.r) / d;
        else
            h = 4.0f + (c.r - c.g) / d;
        h /= 6.0f;
        if (h < 0) h += 1.0f;
    }
    return {h, hi > 0 ? d / hi : 0.0f, hi};
}

inline Color FromHsv(Hsv c) {
    float h = c.h - std::floor(c.h);
    float f = h * 6.0f;
    int i = static_cast<int>(f) % 6;
    float frac = f - std::floor(f);
    float p = c.v * (1 - c.s), q = c.v * (1 - c.s * frac), t = c.v * (1 - c.s * (1 - frac));
    switch (i) {
        case 0:
            return {c.v, t, p, 1};
        case 1:
            return {q, c.v, p, 1};
        case 2:
            return {p, c.v, t, 1};
        case 3:
            return {p, q, c.v, 1};
        case 4:
            return {t, p, c.v, 1};
        default:
            return {c.v, p, q, 1};
    }
}

// Relative luminance of an sRGB colour (its alpha ignored).
inline float Luminance(const Color& c) {
    auto lin = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// 1 (the same) to 21 (black on white).
inline float Contrast(const Color& a, const Color& b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// `top` seen through `over` laid on `under` (alpha blending, the result opaque).
inline Color Over(const Color& top, const Color& under) {
    float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}
}  // namespace colour
