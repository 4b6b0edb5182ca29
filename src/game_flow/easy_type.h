#pragma once
// Easing curves for sliding obstacles: each maps motion progress t (0 at the start, 1 at the end) to an
// eased fraction. Not clamped: t outside 0..1 extrapolates.
#include <cstdint>
#include <string>

// Stored as its number in saves and traces; the level table names the kinds instead.
enum class LerpType : int32_t {
    Liner = 0,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseInQuart,
    EaseOutQuart,
    EaseInOutQuart,
    EaseInQuint,
    EaseOutQuint,
    EaseInOutQuint,
    EaseInElastic,
    EaseOutElastic,
    EaseInOutElastic = 15,
};

class EasyType {
  public:
    static float Liner(float t);
    static float EaseInQuad(float t);
    static float EaseOutQuad(float t);
    static float EaseInOutQuad(float t);
    static float EaseInCubic(float t);
    static float EaseOutCubic(float t);
    static float EaseInOutCubic(float t);
    static float EaseInQuart(float t);
    static float EaseOutQuart(float t);
    static float EaseInOutQuart(float t);
    static float EaseInQuint(float t);
    static float EaseOutQuint(float t);
    static float EaseInOutQuint(float t);
    // The elastic curves divide by zero at one point each (t = 0, 1 and 0.5); there they give the
    // curve's limit (0, 1 and 0.5) so a moving obstacle never receives a NaN position.
    static float EaseInElastic(float t);
    static float EaseOutElastic(float t);
    static float EaseInOutElastic(float t);

    // The curve of lerpType; any value outside 0..15 is linear (returns t).
    static float MatchedLerpType(LerpType lerpType, float t);
};

// Name lookup for data files: exact, case-sensitive names as in the enum ("EaseInOutQuad").
bool LerpTypeFromName(const std::string& name, LerpType& lerpType);
// nullptr for a value outside 0..15.
const char* LerpTypeName(LerpType lerpType);
