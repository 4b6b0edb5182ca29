// The game's own sounds, rendered as the sound card would get them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/game_sounds.h"
#include "support/frequency_bands.h"

using namespace platform;

namespace {

TEST(GameSoundsTest, EveryClipStaysUnder16kHzAndUnderFullScale) {
    // Each clip, from the loudest bin of any frame of it: the energy above 16 kHz in every frame (and
    // across the music's seam) at least 60 dB down, and not one sample at full scale.
    const GameSounds s = GameSounds::Make();
    s.ForEach([&](const std::shared_ptr<AudioClip>& clip) {
        ASSERT_TRUE(clip);
        const std::vector<int16_t>& samples = clip->samples();
        const freq::OutOfBand r = freq::Above(samples, clip->sampleRate, 16000.0, clip == s.background);
        EXPECT_LT(r.worstDb, -60.0) << clip->name << " (loudest at " << r.peakHz << " Hz)";
        int peak = 0;
        for (int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LT(peak, 32767) << clip->name << " clips";
    });
}

TEST(GameSoundsTest, TheSameSoundsEveryRun) {
    const GameSounds a = GameSounds::Make(), b = GameSounds::Make();
    std::vector<const std::vector<int16_t>*> first;
    a.ForEach([&](const std::shared_ptr<AudioClip>& c) { first.push_back(&c->samples()); });
    std::size_t i = 0;
    b.ForEach(
        [&](const std::shared_ptr<AudioClip>& c) { EXPECT_TRUE(c->samples() == *first[i++]) << c->name; });
}

}  // namespace
