#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace platform {
namespace {
constexpr double kPi = 3.14159265358979323846;

// One cycle of a sine, read with linear interpolation: far cheaper than std::sin a sample, and its error
// lies some 130 dB down.
constexpr int kSineSize = 4096;
const std::array<float, kSineSize + 1>& SineTable() {
    static const std::array<float, kSineSize + 1> table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i) t[i] = static_cast<float>(std::sin(2.0 * kPi * i / kSineSize));
        return t;
    }();
    return table;
}

// `phase` in cycles, 0 to 1.
inline float SineAt(const std::array<float, kSineSize + 1>& table, float phase) {
    const float x = phase * kSineSize;
    const int i = std::min(static_cast<int>(x), kSineSize - 1);
    return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
}

// The corrections that take a naive saw's or square's jumps (BLEP) and a triangle's corners (BLAMP)
// out of the band the samples cannot carry, so the high harmonics no longer fold back as whine.
inline float Blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}
inline float Blamp(float t, float dt) {
    if (t < dt) {
        t = t / dt - 1.0f;
        return -t * t * t / 3.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt + 1.0f;
        return t * t * t / 3.0f;
    }
    return 0.0f;
}
inline float Wrap(float p) {
    return p >= 1.0f ? p - 1.0f : p;
}

// A state-variable filter (trapezoidal integration), stable while its cutoff moves.
struct Svf {
    double g = 0, k = 1.414, a1 = 0, a2 = 0, a3 = 0, s1 = 0, s2 = 0;
    void Tune(double hz, double q, double rate) {
        g = std::tan(kPi * std::min(hz, 0.45 * rate) / rate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Returns the low-pass; `high` gets the high-pass.
    double Step(double x, double& high) {
        const double v3 = x - s2;
        const double v1 = a1 * s1 + a2 * v3;
        const double v2 = s2 + a2 * s1 + a3 * v3;
        s1 = 2.0 * v1 - s1;
        s2 = 2.0 * v2 - s2;
        high = x - k * v1 - v2;
        return v2;
    }
};

// A steep low-pass: 8th-order inverse Chebyshev, flat in the pass band and at least 75 dB down from
// 15.5 kHz. Noise, and a saw or square left bright, carry energy up there that no speaker should be
// asked for and that the samples barely hold. Four biquad sections, run with their state in registers.
class StopBand {
  public:
    explicit StopBand(int sampleRate) {
        const double edge = std::min(15500.0, 0.45 * sampleRate);
        const double warped = std::tan(kPi * edge / sampleRate);
        const double eps = 1.0 / std::sqrt(std::pow(10.0, kStopDb / 10.0) - 1.0);
        const double mu = std::asinh(1.0 / eps) / (2 * kSections);
        for (int k = 0; k < kSections; ++k) {
            const double theta = kPi * (2 * k + 1) / (4.0 * kSections);
            // The Chebyshev pole, inverted and scaled to the stop-band edge; the zero on the edge's far side.
            const double re = -std::sinh(mu) * std::sin(theta), im = std::cosh(mu) * std::cos(theta);
            const double pr = warped * re / (re * re + im * im), pi = warped * im / (re * re + im * im);
            const double p2 = pr * pr + pi * pi;
            const double z = warped / std::cos(theta), z2 = z * z;
            // Bilinear transform of (s^2 + z^2) / (s^2 - 2 pr s + |p|^2), with unit gain at 0 Hz.
            const double a0 = 1.0 - 2.0 * pr + p2, gain = p2 / z2;
            b0_[k] = gain * (1.0 + z2) / a0;
            b1_[k] = gain * (2.0 * z2 - 2.0) / a0;
            a1_[k] = (2.0 * p2 - 2.0) / a0;
            a2_[k] = (1.0 + 2.0 * pr + p2) / a0;
        }
    }
    // Filters `count` samples of `in` into `out` (null: only the state moves on).
    void Run(const float* in, float* out, std::size_t count) {
        double s1[kSections], s2[kSections];
        for (int k = 0; k < kSections; ++k) s1[k] = s1_[k], s2[k] = s2_[k];
        for (std::size_t i = 0; i < count; ++i) {
            double y = in[i];
            for (int k = 0; k < kSections; ++k) {
                const double o = b0_[k] * y + s1[k];
                s1[k] = b1_[k] * y - a1_[k] * o + s2[k];
                s2[k] = b0_[k] * y - a2_[k] * o;
                y = o;
            }
            if (out) out[i] = static_cast<float>(y);
        }
        for (int k = 0; k < kSections; ++k) s1_[k] = s1[k], s2_[k] = s2[k];
    }

  private:
    static constexpr int kSections = 4;
    static constexpr double kStopDb = 75.0;
    double b0_[kSections], b1_[kSections], a1_[kSections], a2_[kSections];
    double s1_[kSections] = {}, s2_[kSections] = {};
};

// One note at full volume, from its attack to the end of its release.
std::vector<float> RenderNote(const Note& n, int sampleRate) {
    const double rate = sampleRate;
    const std::size_t count = static_cast<std::size_t>(std::max(0.0f, n.duration) * sampleRate);
    // Every waveform but a sine has harmonics up there, unless its own low-pass stays low: it goes
    // through the steep low-pass, whose ringing outlasts the note by a moment.
    const bool bright =
        n.wave != Wave::Sine && (n.cutoff <= 0.0f || std::max(n.cutoff, n.cutoffEnd) > 2000.0f);
    constexpr std::size_t kRing = 128;
    std::vector<float> out(count + (bright && count ? kRing : 0));
    if (count == 0) return out;
    const auto& table = SineTable();

    const std::size_t glideCount =
        n.freqEnd > 0.0f
            ? std::max<std::size_t>(
                  1, static_cast<std::size_t>((n.glideTime > 0.0f ? n.glideTime : n.duration) * rate))
            : 0;
    const double glideStep = glideCount ? std::exp(std::log(n.freqEnd / n.freq) / glideCount) : 1.0;
    double freq = n.freq;

    const std::size_t attack = std::max<std::size_t>(1, static_cast<std::size_t>(n.attack * rate));
    const std::size_t release =
        std::min(count, std::max<std::size_t>(1, static_cast<std::size_t>(n.release * rate)));
    const std::size_t releaseAt = count - release;
    // Half a cycle of the sine table across each of the attack and the release.
    const float attackRate = 0.5f / static_cast<float>(attack),
                releaseRate = 0.5f / static_cast<float>(release);
    const double fall = std::exp(-1.0 / (std::max(1e-4f, n.decay) * rate));
    double falling = 1.0;

    Svf low, high;
    const bool filtered = n.cutoff > 0.0f;
    const double cutoffStep =
        filtered && n.cutoffEnd > 0.0f ? std::exp(std::log(n.cutoffEnd / n.cutoff) / count) : 1.0;
    double cutoff = n.cutoff;
    if (filtered) low.Tune(cutoff, n.resonance, rate);
    if (n.highpass > 0.0f) high.Tune(n.highpass, 0.707, rate);
    constexpr std::size_t kRetune = 16;  // a moving cutoff is re-tuned every so many samples

    uint32_t noise = (n.seed * 2654435761u) ^ 0x9E3779B9u;
    if (noise == 0) noise = 1;
    float phase = 0.0f;
    const float pulseMean = 2.0f * n.duty - 1.0f;
    const float vibrato = static_cast<float>(n.vibratoHz / rate);
    float vibratoPhase = 0.0f;

    for (std::size_t i = 0; i < count; ++i) {
        float f = static_cast<float>(freq);
        if (n.vibratoHz > 0.0f) {
            f *= 1.0f + n.vibratoDepth * SineAt(table, vibratoPhase);
            vibratoPhase = Wrap(vibratoPhase + vibrato);
        }
        if (i < glideCount) freq *= glideStep;
        const float dt = std::min(0.5f, static_cast<float>(f / rate));
        float s = 0.0f;
        switch (n.wave) {
            case Wave::Sine:
                s = SineAt(table, phase);
                break;
            case Wave::Triangle:
                s = 4.0f * std::abs(phase - 0.5f) - 1.0f - 4.0f * dt * Blamp(phase, dt) +
                    4.0f * dt * Blamp(Wrap(phase + 0.5f), dt);
                break;
            case Wave::Square:
                // Less its mean, so a narrow pulse does not push the mix off centre.
                s = (phase < n.duty ? 1.0f : -1.0f) + Blep(phase, dt) -
                    Blep(Wrap(phase + 1.0f - n.duty), dt) - pulseMean;
                s *= 0.8f;
                break;
            case Wave::Saw:
                s = 2.0f * phase - 1.0f - Blep(phase, dt);
                break;
            case Wave::Noise:
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                s = static_cast<float>(static_cast<int32_t>(noise)) * (1.0f / 2147483648.0f);
                break;
        }
        phase = Wrap(phase + dt);

        double x = s;
        if (n.highpass > 0.0f) {
            double h;
            high.Step(x, h);
            x = h;
        }
        if (filtered) {
            if (cutoffStep != 1.0) {
                if (i % kRetune == 0) low.Tune(cutoff, n.resonance, rate);
                cutoff *= cutoffStep;
            }
            double h;
            x = low.Step(x, h);
        }

        // Smooth corners at both ends of the envelope: a hard start or stop is a click heard at every
        // frequency.
        double env;
        if (i < attack) {
            env = 0.5 - 0.5 * SineAt(table, static_cast<float>(i) * attackRate + 0.25f);
        } else {
            env = n.sustain + (1.0 - n.sustain) * falling;
            falling *= fall;
        }
        if (i >= releaseAt)
            env *= 0.5 + 0.5 * SineAt(table, static_cast<float>(i - releaseAt) * releaseRate + 0.25f);
        out[i] = static_cast<float>(x * env);
    }
    if (bright) StopBand(sampleRate).Run(out.data(), out.data(), out.size());
    return out;
}

// Notes that differ only in where they start and how loud they are sound alike: a drum hit or a bass
// note heard every bar is rendered once.
auto Shape(const Note& n) {
    return std::make_tuple(n.duration, n.freq, n.freqEnd, n.glideTime, n.wave, n.attack, n.decay, n.sustain,
                           n.release, n.cutoff, n.cutoffEnd, n.resonance, n.highpass, n.vibratoHz,
                           n.vibratoDepth, n.duty, n.seed);
}
struct ByShape {
    bool operator()(const Note& a, const Note& b) const { return Shape(a) < Shape(b); }
};

std::vector<int16_t> Render(const std::vector<Note>& notes, std::size_t total, bool loop, int sampleRate) {
    std::vector<float> mix(total, 0.0f);
    std::map<Note, std::vector<float>, ByShape> rendered;
    for (const Note& n : notes) {
        auto it = rendered.find(n);
        if (it == rendered.end()) it = rendered.emplace(n, RenderNote(n, sampleRate)).first;
        const std::vector<float>& voice = it->second;
        const float volume = n.volume;
        std::size_t at = static_cast<std::size_t>(std::max(0.0f, n.start) * sampleRate);
        // In runs that do not wrap, so the adds go in vectors.
        for (std::size_t i = 0; i < voice.size() && total > 0;) {
            if (at >= total) {
                if (!loop) break;
                at %= total;
            }
            const std::size_t run = std::min(voice.size() - i, total - at);
            float* dst = mix.data() + at;
            const float* src = voice.data() + i;
            for (std::size_t j = 0; j < run; ++j) dst[j] += src[j] * volume;
            i += run;
            at += run;
        }
    }

    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::abs(v));
    // Full volume is 30000 (a little under full scale); a mix louder than that is turned down as a whole
    // rather than squashed, which would add the very harmonics the filters took out.
    const float scale = 30000.0f / std::max(1.0f, peak);
    std::vector<int16_t> samples(total);
    for (std::size_t i = 0; i < total; ++i) {
        const float v = mix[i] * scale;
        samples[i] = static_cast<int16_t>(v + (v < 0.0f ? -0.5f : 0.5f));
    }
    return samples;
}
}  // namespace

float Semitone(int fromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(fromA4) / 12.0f);
}

std::shared_ptr<AudioClip> Synthesize(const std::string& name, const std::vector<Note>& notes, float length,
                                      bool loop, int sampleRate) {
    const std::size_t total =
        static_cast<std::size_t>(std::max(0.0f, length) * static_cast<float>(sampleRate));
    return std::make_shared<AudioClip>(name, sampleRate, total, [notes, total, loop, sampleRate] {
        return Render(notes, total, loop, sampleRate);
    });
}

}  // namespace platform
