#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// The one shared random source. The runtime seeds it (entropy, or --seed); the game never does.
class Random {
  public:
    // Uniform in [0, 1], both ends included.
    static float value();
    // Uniform in [a, b], both ends included.
    static float Range(float a, float b);
    // Uniform integer from a up to b, excluded; a when b <= a.
    static int Range(int a, int b);

    static void Seed(uint64_t seed);
    static void SeedFromEntropy();
    static uint64_t CurrentSeed();
    // Tests: the next draws take these values in [0, 1] in order (an int draw maps its value onto the
    // range); once used up, draws continue from the seeded engine.
    static void SetScripted(std::vector<float> values);
    static void ClearScripted();
    static std::size_t ScriptedLeft();
};

}  // namespace platform
