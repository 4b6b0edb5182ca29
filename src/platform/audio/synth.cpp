#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {
namespace {
constexpr float kTwoPi = 6.28318530718f;

float Oscillate(Wave w, float phase, float duty, uint32_t& noise) {
    float p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(kTwoPi * p);
        case Wave::Triangle:
            return 4.0f * std::abs(p - 0.5f) - 1.0f;
        case Wave::Square:
            return p < duty ? 0.8f : -0.8f;
        case Wave::Saw:
            return 2.0f * p - 1.0f;
        case Wave::Noise:
            // xorshift: the same clip every run
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            return static_cast<float>(noise & 0xFFFF) / 32767.5f - 1.0f;
    }
    return 0.0f;
}
}  // namespace

float Semitone(int fromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(fromA4) / 12.0f);
}

namespace {
std::vector<int16_t> Render(const std::vector<Note>& notes, std::size_t total, bool loop, int sampleRate) {
    std::vector<float> mix(total, 0.0f);
    const float rate = static_cast<float>(sampleRate);
    uint32_t noise = 0x9E3779B9u;
    for (const Note& n : notes) {
        const std::size_t first = static_cast<std::size_t>(n.start * rate);
        const std::size_t count = static_cast<std::size_t>(n.duration * rate);
        const float glide = n.freqEnd > 0.0f ? std::log(n.freqEnd / n.freq) : 0.0f;
        float phase = 0.0f;
        float smooth = 0.0f;  // noise is softened so it hisses rather than crackles
        // The glide and the fall are exponentials: stepped by a constant factor a sample.
        const double glideStep = std::exp(static_cast<double>(glide) / std::max<std::size_t>(count, 1));
        const double fallStep = std::exp(-4.0 / std::max<std::size_t>(count, 1));
        double glideNow = 1.0, fallNow = 1.0;
        for (std::size_t i = 0; i < count; ++i, glideNow *= glideStep, fallNow *= fallStep) {
            std::size_t at = first + i;
            if (at >= total) {
                if (!loop || total == 0) break;
                at %= total;
            }
            const float t = static_cast<float>(i) / rate;
            const float u = static_cast<float>(i) / static_cast<float>(count);
            float f = n.freq * static_cast<float>(glideNow);
            if (n.vibratoHz > 0.0f) f *= 1.0f + n.vibratoDepth * std::sin(kTwoPi * n.vibratoHz * t);
            phase += f / rate;
            float s = Oscillate(n.wave, phase, n.duty, noise);
            if (n.wave == Wave::Noise) s = smooth += (s - smooth) * 0.35f;
            // Quick attack, then an exponential fall that reaches silence at the note's end.
            float env = t < n.attack ? t / n.attack : static_cast<float>(fallNow) * (1.0f - u);
            mix[at] += s * env * n.volume;
        }
    }
    std::vector<int16_t> samples(total);
    for (std::size_t i = 0; i < total; ++i)
        samples[i] = static_cast<int16_t>(std::tanh(mix[i]) * 30000.0f);  // soft limit, never clips
    return samples;
}
}  // namespace

std::shared_ptr<AudioClip> Synthesize(const std::string& name, const std::vector<Note>& notes, float length,
                                      bool loop, int sampleRate) {
    const std::size_t total =
        static_cast<std::size_t>(std::max(0.0f, length) * static_cast<float>(sampleRate));
    return std::make_shared<AudioClip>(name, sampleRate, total, [notes, total, loop, sampleRate] {
        return Render(notes, total, loop, sampleRate);
    });
}

}  // namespace platform
