#include "app/screens/scene_look.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {
struct Hsv {
    float h, s, v;  // h in turns
};

Hsv ToHsv(const Color& c) {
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

Color FromHsv(Hsv c) {
    float h = c.h - std::floor(c.h);
    float f = h * 6.0f;
    int i = static_cast<int>(f) % 6;
    float p = c.v * (1 - c.s), q = c.v * (1 - c.s * (f - std::floor(f))),
          t = c.v * (1 - c.s * (1 - (f - std::floor(f))));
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
}  // namespace

SceneLook::Sky SceneLook::SkyFor(const Color& ground) {
    Hsv g = ToHsv(ground);
    // Grey grounds get a calm blue sky; coloured ones a sky a little further round the colour wheel.
    float hue = g.s < 0.08f ? 0.6f : g.h + 0.06f;
    Color top = FromHsv({hue, std::clamp(g.s * 0.9f + 0.25f, 0.35f, 0.6f), 0.86f});
    Color horizon = FromHsv({hue - 0.02f, std::clamp(g.s * 0.3f, 0.06f, 0.16f), 0.97f});
    return {top, horizon};
}

void SceneLook::Update() {
    RenderSettings& s = RenderSettings::Get();
    if (ground) {
        Sky sky = SkyFor(ground->color);
        s.skyTop = sky.top;
        s.skyHorizon = sky.horizon;
    }
    s.shadow = ball && ball->gameObject().activeInHierarchy() && (!ballRenderer || ballRenderer->enabled());
    if (s.shadow) s.shadowCenter = ball->position();
}
