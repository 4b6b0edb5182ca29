#pragma once
// A fixed scatter from a number, for the looks (scenery, confetti): they never draw from the game's random
// source, so what they show can never shift what the game draws.
#include <cstdint>

namespace scatter {

// In [0, 1], well spread over neighbouring `n`.
inline float Scatter(uint32_t n) {
    n ^= n >> 16;
    n *= 0x7feb352dU;
    n ^= n >> 15;
    n *= 0x846ca68bU;
    n ^= n >> 16;
    return static_cast<float>(n & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

}  // namespace scatter
