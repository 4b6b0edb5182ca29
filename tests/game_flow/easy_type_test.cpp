/*
 * Checks the easing curves along two routes, the named functions and the dispatcher
 * MatchedLerpType, which must agree. Fixed values and end points are compared by value, while the
 * sweeps compare bit patterns with a second implementation built here from single float steps. The
 * points where the elastic formulas divide by zero are left out of that sweep and tested against
 * their limits instead. The last test covers the conversion between kinds and names.
 */
#include "game_flow/easy_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The tests cast 0 to 15 to LerpType, so the kinds must stay numbered without gaps. A new kind
// needs this count raised, a case in NamedCurve and Reference, and another value in place of the
// 16 that the tests use as the first invalid one.
constexpr int kKindCount = 16;

// Comparing bits is stricter than ==: it tells -0.0 from 0.0, and it lets a NaN equal itself.
// memcpy reads the representation without breaking the aliasing rules.
std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

using Curve = float (*)(float);

// A hand-written mapping, separate from the dispatcher, so that a wrong entry in MatchedLerpType
// shows up as a difference. Only a value outside the sixteen kinds reaches the nullptr.
Curve NamedCurve(LerpType type) {
    switch (type) {
        case LerpType::Liner:
            return &EasyType::Liner;
        case LerpType::EaseInQuad:
            return &EasyType::EaseInQuad;
        case LerpType::EaseOutQuad:
            return &EasyType::EaseOutQuad;
        case LerpType::EaseInOutQuad:
            return &EasyType::EaseInOutQuad;
        case LerpType::EaseInCubic:
            return &EasyType::EaseInCubic;
        case LerpType::EaseOutCubic:
            return &EasyType::EaseOutCubic;
        case LerpType::EaseInOutCubic:
            return &EasyType::EaseInOutCubic;
        case LerpType::EaseInQuart:
            return &EasyType::EaseInQuart;
        case LerpType::EaseOutQuart:
            return &EasyType::EaseOutQuart;
        case LerpType::EaseInOutQuart:
            return &EasyType::EaseInOutQuart;
        case LerpType::EaseInQuint:
            return &EasyType::EaseInQuint;
        case LerpType::EaseOutQuint:
            return &EasyType::EaseOutQuint;
        case LerpType::EaseInOutQuint:
            return &EasyType::EaseInOutQuint;
        case LerpType::EaseInElastic:
            return &EasyType::EaseInElastic;
        case LerpType::EaseOutElastic:
            return &EasyType::EaseOutElastic;
        case LerpType::EaseInOutElastic:
            return &EasyType::EaseInOutElastic;
    }
    return nullptr;
}

// Progress values to sweep: a fine grid over 0..1 (every 1/64 is exact in float, so the in-out curves'
// switch at 0.5 is hit exactly), decimals that are not exact, and extrapolation on both sides.
std::vector<float> SampleTimes() {
    std::vector<float> times;
    // Runs from -0.5 to 1.5, which is 129 values; the additions below bring the sweep to 140.
    for (int i = -32; i <= 96; ++i) times.push_back(static_cast<float>(i) / 64.0f);
    for (float t : {0.1f, 0.3f, 0.7f, 0.9f, 1.0f / 3.0f, 0.999f, 0.001f, 0.4999f, 0.5001f})
        times.push_back(t);
    // The closest floats on either side of 0.5, so each branch of the in-out curves is tested
    // right at the switch.
    times.push_back(std::nextafter(0.5f, 0.0f));
    times.push_back(std::nextafter(0.5f, 1.0f));
    return times;
}

// Reference written independently of the game's code: every single-precision step is carried out in
// double and narrowed straight away, which gives the correctly rounded float result of that one step
// (double has more than twice float's precision). The volatile store keeps the compiler from turning
// the step back into a float operation that it could then fuse with the next one.
float R(double value) {
    volatile double step = value;
    return static_cast<float>(step);
}
// Casting one operand makes the whole operation run in double. Two 24-bit significands give a
// product of at most 48 bits, which fits in double's 53, so the only rounding is the one in R.
float Mul(float a, float b) {
    return R(static_cast<double>(a) * b);
}
float Add(float a, float b) {
    return R(static_cast<double>(a) + b);
}
float Sub(float a, float b) {
    return R(static_cast<double>(a) - b);
}
// A quotient is often inexact even in double, but rounding it a second time still gives the
// correct float for normal results, because 53 bits are at least 2 * 24 + 2.
float Div(float a, float b) {
    return R(static_cast<double>(a) / b);
}
// Kept out of reach of constant folding so the reference uses the same sine as the game at run time.
double Sine(double x) {
    volatile double argument = x;
    return std::sin(argument);
}
// The product and the optional 1 are worked out in double and narrowed once at the end. Narrowing
// before the addition would round twice and could change the last bit. The volatile product keeps
// the multiplication and addition from being fused.
float Elastic(float factor, float angle, bool addOne) {
    volatile double product = factor * Sine(angle);
    return static_cast<float>(addOne ? product + 1.0 : static_cast<double>(product));
}
// factors counts the multiplications after start, so PowerTimes(t, t, 2) is t cubed. The order
// matters because each step rounds.
float PowerTimes(float start, float x, int factors) {  // start·x·x·…, left to right
    float value = start;
    for (int i = 0; i < factors; ++i) value = Mul(value, x);
    return value;
}

// Float arithmetic is not associative, so the order of steps here is part of what is tested. An
// algebraically equal rewrite may differ in the last bit and fail the bitwise comparison.
float Reference(LerpType type, float t) {
    // Zero at t = 1, so the ease-out polynomials written with f end on exactly 1.
    const float f = Sub(t, 1.0f);
    switch (type) {
        case LerpType::Liner:
            return t;
        case LerpType::EaseInQuad:
            return PowerTimes(t, t, 1);
        case LerpType::EaseOutQuad:
            return Mul(Sub(2.0f, t), t);
        case LerpType::EaseInOutQuad:
            if (t < 0.5f) return Mul(Add(t, t), t);
            // At t = 0.75: 4 - 1.5 = 2.5, times 0.75 = 1.875, minus 1 = 0.875.
            return Sub(Mul(Sub(4.0f, Add(t, t)), t), 1.0f);
        case LerpType::EaseInCubic:
            return PowerTimes(t, t, 2);
        case LerpType::EaseOutCubic:
            return Add(PowerTimes(f, f, 2), 1.0f);
        case LerpType::EaseInOutCubic: {
            if (t < 0.5f) return PowerTimes(4.0f, t, 3);
            // At t = 0.75, g is -0.5 and f is -0.25: their product 0.125 times g is -0.0625, and
            // adding 1 gives 0.9375.
            const float g = Sub(Mul(2.0f, t), 2.0f);
            return Add(Mul(Mul(g, f), g), 1.0f);
        }
        case LerpType::EaseInQuart:
            return PowerTimes(t, t, 3);
        case LerpType::EaseOutQuart:
            // An even power of f is positive and has to be subtracted, while the odd powers of the
            // cubic and quint curves are negative before the end and are added. At t = 0.5 this is
            // 1 - 0.0625 = 0.9375.
            return Sub(1.0f, PowerTimes(f, f, 3));
        case LerpType::EaseInOutQuart:
            if (t < 0.5f) return PowerTimes(8.0f, t, 4);
            return Add(PowerTimes(-8.0f, f, 4), 1.0f);
        case LerpType::EaseInQuint:
            return PowerTimes(t, t, 4);
        case LerpType::EaseOutQuint:
            return Add(PowerTimes(f, f, 4), 1.0f);
        case LerpType::EaseInOutQuint:
            if (t < 0.5f) return PowerTimes(16.0f, t, 5);
            return Add(PowerTimes(16.0f, f, 5), 1.0f);
        case LerpType::EaseInElastic:
            // At t = 1 the factor is 0.04 - 0.04 = 0, so the sine drops out and the added 1 is the
            // result. At t = 0 the division has no finite result.
            return Elastic(Sub(0.04f, Div(0.04f, t)), Mul(25.0f, t), true);
        case LerpType::EaseOutElastic:
            return Elastic(Div(Mul(0.04f, t), f), Mul(25.0f, f), false);
        case LerpType::EaseInOutElastic: {
            // The two halves meet at u = 0, where both divide by zero. At t = 0, u is -0.5 and the
            // factor 0.02 - 0.02 is 0; at t = 1 the factor is 0 again and the added 1 remains.
            const float u = Sub(t, 0.5f);
            if (u < 0.0f) return Elastic(Add(0.02f, Div(0.01f, u)), Mul(50.0f, u), false);
            return Elastic(Sub(0.02f, Div(0.01f, u)), Mul(50.0f, u), true);
        }
    }
    return t;
}

// The points where Reference would divide by zero and multiply the infinity by a sine of 0, giving
// NaN. The test for -0.0 needs no case of its own, since it equals 0.0.
bool IsSingular(LerpType type, float t) {
    return (type == LerpType::EaseInElastic && t == 0.0f) ||
           (type == LerpType::EaseOutElastic && t == 1.0f) ||
           (type == LerpType::EaseInOutElastic && t == 0.5f);
}

TEST(EasyType, KnownValuesAreExact) {
    struct Case {
        LerpType type;
        float t;
        float expected;
    };
    // The polynomial inputs and results are sums of powers of two that float holds exactly, so no
    // tolerance is needed.
    const Case cases[] = {
        {LerpType::EaseInOutQuad, 0.25f, 0.125f},
        {LerpType::EaseInOutQuad, 0.75f, 0.875f},
        {LerpType::EaseOutQuart, 0.5f, 0.9375f},
        {LerpType::EaseInOutCubic, 0.75f, 0.9375f},
        {LerpType::EaseInOutQuart, 0.25f, 0.03125f},
        {LerpType::EaseOutQuint, 0.5f, 0.96875f},
        {LerpType::EaseInElastic, 1.0f, 1.0f},
        {LerpType::EaseOutElastic, 0.0f, 0.0f},
        {LerpType::EaseInOutElastic, 0.0f, 0.0f},
        {LerpType::EaseInOutElastic, 1.0f, 1.0f},
        // Not clamped: the polynomials extrapolate.
        {LerpType::EaseInQuad, 2.0f, 4.0f},
        {LerpType::EaseOutQuad, 2.0f, 0.0f},
        {LerpType::EaseInCubic, -1.0f, -1.0f},
        {LerpType::Liner, -0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LerpTypeName(c.type)) + " at " + std::to_string(c.t));
        EXPECT_EQ(NamedCurve(c.type)(c.t), c.expected);
        EXPECT_EQ(EasyType::MatchedLerpType(c.type, c.t), c.expected);
    }
}

TEST(EasyType, EveryCurveRunsFromZeroToOne) {
    for (int i = 0; i < kKindCount; ++i) {
        const auto type = static_cast<LerpType>(i);
        SCOPED_TRACE(LerpTypeName(type));
        // This compares by value, so -0.0 passes as 0. That matters for EaseOutElastic, whose
        // formula divides 0 by -1 at the start.
        EXPECT_EQ(EasyType::MatchedLerpType(type, 0.0f), 0.0f);
        EXPECT_EQ(EasyType::MatchedLerpType(type, 1.0f), 1.0f);
    }
}

TEST(EasyType, PolynomialInOutCurvesPassHalfwayAtHalfTime) {
    // 0.5 is not below 0.5, so the second branch is the one tested here. The elastic in-out curve
    // is singular at this time and has its limit tested separately.
    for (LerpType type : {LerpType::EaseInOutQuad, LerpType::EaseInOutCubic, LerpType::EaseInOutQuart,
                          LerpType::EaseInOutQuint}) {
        SCOPED_TRACE(LerpTypeName(type));
        EXPECT_EQ(EasyType::MatchedLerpType(type, 0.5f), 0.5f);
    }
}

TEST(EasyType, ValuesOutsideTheKindsAreLinear) {
    // 16 is the first value past the kinds, and the negative ones show that the lower bound is
    // respected too. The result must be t itself, bit for bit, also outside 0..1.
    for (int value : {16, -1, 1000, std::numeric_limits<int32_t>::min()}) {
        for (float t : {0.0f, 0.3f, 0.75f, 1.0f, -2.0f, 5.5f}) {
            EXPECT_EQ(Bits(EasyType::MatchedLerpType(static_cast<LerpType>(value), t)), Bits(t))
                << "value " << value << ", t " << t;
        }
    }
}

TEST(EasyType, DispatchGivesTheNamedCurveBitForBit) {
    for (int i = 0; i < kKindCount; ++i) {
        const auto type = static_cast<LerpType>(i);
        for (float t : SampleTimes()) {
            ASSERT_EQ(Bits(EasyType::MatchedLerpType(type, t)), Bits(NamedCurve(type)(t)))
                << LerpTypeName(type) << " at " << t;
        }
    }
}

TEST(EasyType, CurvesMatchAnIndependentReferenceBitForBit) {
    for (int i = 0; i < kKindCount; ++i) {
        const auto type = static_cast<LerpType>(i);
        for (float t : SampleTimes()) {
            if (IsSingular(type, t)) continue;
            const float expected = Reference(type, t);
            // A failure here points at the test, not the game: a sampled time hits a singular
            // point that IsSingular does not list.
            ASSERT_TRUE(std::isfinite(expected)) << LerpTypeName(type) << " at " << t;
            ASSERT_EQ(Bits(NamedCurve(type)(t)), Bits(expected)) << LerpTypeName(type) << " at " << t;
        }
    }
}

TEST(EasyType, ElasticSingularPointsGiveTheirLimits) {
    struct Case {
        LerpType type;
        float t;
        float limit;
    };
    // The smallest positive float, about 1.4e-45. Dividing 0.04 by it gives some 2.9e43, beyond
    // the float maximum of about 3.4e38.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const Case cases[] = {
        {LerpType::EaseInElastic, 0.0f, 0.0f},
        {LerpType::EaseInElastic, -0.0f, 0.0f},
        {LerpType::EaseOutElastic, 1.0f, 1.0f},
        {LerpType::EaseInOutElastic, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LerpTypeName(c.type)) + " at " + std::to_string(c.t));
        EXPECT_EQ(NamedCurve(c.type)(c.t), c.limit);
        EXPECT_EQ(EasyType::MatchedLerpType(c.type, c.t), c.limit);
    }
    // Right next to the singular points the curves stay finite and close to the limit; 0.04 / t
    // overflows for the smallest t, which must not turn into an infinite position either.
    const Case near[] = {
        {LerpType::EaseInElastic, tiny, 0.0f},
        {LerpType::EaseInElastic, -tiny, 0.0f},
        {LerpType::EaseInElastic, 1e-30f, 0.0f},
        {LerpType::EaseOutElastic, std::nextafter(1.0f, 0.0f), 1.0f},
        {LerpType::EaseOutElastic, std::nextafter(1.0f, 2.0f), 1.0f},
        {LerpType::EaseInOutElastic, std::nextafter(0.5f, 0.0f), 0.5f},
        {LerpType::EaseInOutElastic, std::nextafter(0.5f, 1.0f), 0.5f},
    };
    // Near a singular point a huge factor meets a tiny sine and the product stays moderate. For
    // EaseInElastic at 1e-30 the factor is about -4e28 and the sine about 2.5e-29, so their
    // product is about -1, and adding 1 gives nearly 0.
    for (const Case& c : near) {
        const float value = NamedCurve(c.type)(c.t);
        EXPECT_TRUE(std::isfinite(value)) << LerpTypeName(c.type) << " at " << c.t;
        EXPECT_NEAR(value, c.limit, 1e-4f) << LerpTypeName(c.type) << " at " << c.t;
    }
}

TEST(EasyType, NamesRoundTripAndAreExact) {
    for (int i = 0; i < kKindCount; ++i) {
        const auto type = static_cast<LerpType>(i);
        const char* name = LerpTypeName(type);
        ASSERT_NE(name, nullptr) << i;
        LerpType parsed = LerpType::Liner;
        EXPECT_TRUE(LerpTypeFromName(name, parsed)) << name;
        EXPECT_EQ(parsed, type) << name;
    }
    EXPECT_STREQ(LerpTypeName(LerpType::EaseInOutQuad), "EaseInOutQuad");
    EXPECT_STREQ(LerpTypeName(LerpType::EaseInOutElastic), "EaseInOutElastic");
    EXPECT_EQ(LerpTypeName(static_cast<LerpType>(16)), nullptr);
    EXPECT_EQ(LerpTypeName(static_cast<LerpType>(-1)), nullptr);

    // Names must match in full: another case, a trailing space or a mere beginning of a name is
    // refused. The output starts as EaseOutCubic, not Liner, so a linear fallback written on
    // failure would be noticed.
    for (const char* wrong : {"", "Linear", "easeInOutQuad", "EaseInOutQuad ", "EaseInOut"}) {
        LerpType untouched = LerpType::EaseOutCubic;
        EXPECT_FALSE(LerpTypeFromName(wrong, untouched)) << '"' << wrong << '"';
        EXPECT_EQ(untouched, LerpType::EaseOutCubic) << '"' << wrong << '"';
    }
}

}  // namespace
