/*
 * Draws come from one shared Mersenne Twister engine, unless scripted values are waiting, which
 * are used up first. The same seed and the same order of calls repeat the same numbers, and a
 * scripted draw does not advance the engine.
 */
#include "platform/core/random.h"

#include <random>

#include "platform/core/process_reset.h"

namespace platform {
namespace {
struct Source {
    std::mt19937_64 engine{0x7475626c65ull};
    uint64_t seed = 0x7475626c65ull;
    std::vector<float> scripted;
    std::size_t next = 0;
};
Source& S() {
    static Source s;
    return s;
}
bool NextScripted(float& v) {
    auto& s = S();
    if (s.next >= s.scripted.size()) return false;
    v = s.scripted[s.next++];
    return true;
}
}  // namespace

float Random::value() {
    float v;
    if (NextScripted(v)) return v;
    // 24 random bits over 2^24 - 1 steps: both 0 and 1 can come out, every step exactly a float.
    uint32_t bits = static_cast<uint32_t>(S().engine() >> 40);
    return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float a, float b) {
    float t = value();
    float r = a + (b - a) * t;
    // Rounding in a + (b - a) * t could miss b slightly, so the upper end is returned exactly.
    return t >= 1.0f ? b : r;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Widened before subtracting, since b - a can overflow an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    float v;
    if (NextScripted(v)) {
        auto k = static_cast<uint64_t>(static_cast<double>(v) * static_cast<double>(span));
        // For 10 to 14 the span is 4: a scripted 0.5 gives k = 2 and so 12, while 1.0 gives k = 4,
        // which is pulled back to 3 and so 13.
        if (k >= span) k = span - 1;
        return static_cast<int>(a + static_cast<int64_t>(k));
    }
    // The top 64 bits of draw times span lie in 0..span-1: a draw of 2^63 with span 4 gives 2.
    unsigned __int128 m = static_cast<unsigned __int128>(S().engine()) * span;
    return static_cast<int>(a + static_cast<int64_t>(m >> 64));
}

void Random::Seed(uint64_t seed) {
    S().seed = seed;
    S().engine.seed(seed);
}

void Random::SeedFromEntropy() {
    std::random_device rd;
    Seed((static_cast<uint64_t>(rd()) << 32) ^ rd());
}

uint64_t Random::CurrentSeed() {
    return S().seed;
}

void Random::SetScripted(std::vector<float> values) {
    S().scripted = std::move(values);
    S().next = 0;
}
void Random::ClearScripted() {
    SetScripted({});
}
std::size_t Random::ScriptedLeft() {
    return S().scripted.size() - S().next;
}

// Drops only the scripted values; the engine and its seed carry on.
const ProcessReset kReset(ResetScope::Platform, "random", &Random::ClearScripted);

}  // namespace platform
