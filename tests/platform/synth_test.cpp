// The synthesiser's waveforms: harmonics above what the samples can carry must not fold back as whine.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/synth.h"
#include "support/frequency_bands.h"

using namespace platform;

namespace {

// Power in the bins that lie off every harmonic of `f0`, in dB from the power on them, below `limitHz`.
double FoldedDb(const std::vector<int16_t>& samples, double f0, int rate, double limitHz) {
    constexpr std::size_t kFrame = 8192;
    const std::vector<double> p = freq::FramePower(samples, 4000, kFrame, false);
    const double binHz = static_cast<double>(rate) / kFrame;
    double on = 0, off = 0;
    for (std::size_t k = 1; k < p.size() && k * binHz <= limitHz; ++k) {
        const double h = k * binHz / f0;
        // The window's main lobe is four bins either side of a tone.
        const bool harmonic = std::round(h) >= 1 && std::abs(h - std::round(h)) * f0 / binHz <= 4.0;
        (harmonic ? on : off) += p[k];
    }
    return 10.0 * std::log10(off / on);
}

TEST(SynthTest, HighNotesDoNotAlias) {
    // A naive saw or square folds its upper harmonics back 10 to 25 dB under the tone, a naive triangle
    // about 32 dB at this pitch.
    const struct {
        Wave wave;
        float hz;
    } cases[] = {{Wave::Saw, 440},     {Wave::Saw, 2960},    {Wave::Saw, 5274},     {Wave::Square, 440},
                 {Wave::Square, 2960}, {Wave::Square, 5274}, {Wave::Triangle, 5274}};
    for (const auto& c : cases) {
        Note n;
        n.duration = 0.5f;
        n.freq = c.hz;
        n.wave = c.wave;
        const auto clip = Synthesize("tone", {n}, 0.5f);
        EXPECT_LT(FoldedDb(clip->samples(), c.hz, clip->sampleRate, 12000.0), -35.0)
            << "wave " << static_cast<int>(c.wave) << " at " << c.hz << " Hz";
    }
}

}  // namespace
