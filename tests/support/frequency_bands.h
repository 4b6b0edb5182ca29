#pragma once
// What a clip holds at each frequency: short windowed FFT frames over its samples.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace freq {

// In place, radix 2; the size must be a power of two.
inline void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    const double pi = std::acos(-1.0);
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The four-term Blackman-Harris window. Its side lobes lie 92 dB down, so the leakage of a loud low
// tone cannot pass for energy far above it (a plain or Hann window would leak well past -60 dB).
inline std::vector<double> BlackmanHarris(std::size_t n) {
    const double pi = std::acos(-1.0);
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 2.0 * pi * static_cast<double>(i) / static_cast<double>(n);
        w[i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    }
    return w;
}

// The power in each bin (0 Hz to half the rate) of the `frame` samples from `first`, windowed; samples
// before the start or past the end are silence, or, for a loop, the clip again.
inline std::vector<double> FramePower(const std::vector<int16_t>& s, long first, std::size_t frame,
                                      bool loop) {
    static thread_local std::vector<double> window;
    if (window.size() != frame) window = BlackmanHarris(frame);
    std::vector<std::complex<double>> a(frame);
    const long n = static_cast<long>(s.size());
    for (std::size_t i = 0; i < frame; ++i) {
        long at = first + static_cast<long>(i);
        if (loop) at = ((at % n) + n) % n;
        const double x = at >= 0 && at < n ? s[static_cast<std::size_t>(at)] / 32768.0 : 0.0;
        a[i] = x * window[i];
    }
    Fft(a);
    std::vector<double> power(frame / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] = std::norm(a[k]);
    return power;
}

struct OutOfBand {
    double peakHz = 0;   // the loudest bin of any frame
    double worstDb = 0;  // the most energy above the split in any one frame, in dB from that bin
};

// Frames of 2048 samples (21.5 Hz bins at 44.1 kHz), half overlapping, over the whole clip and, for a
// loop, over its seam; a clip that starts or stops abruptly shows as energy at every frequency.
inline OutOfBand Above(const std::vector<int16_t>& s, int rate, double splitHz, bool loop) {
    constexpr std::size_t kFrame = 2048, kHop = kFrame / 2;
    const long n = static_cast<long>(s.size());
    const std::size_t split = static_cast<std::size_t>(
        std::ceil(splitHz * static_cast<double>(kFrame) / static_cast<double>(rate)));
    double peak = 0, peakBin = 0, worst = 0;
    const long from = loop ? 0 : -static_cast<long>(kFrame);
    for (long first = from; first < n; first += static_cast<long>(kHop)) {
        const std::vector<double> p = FramePower(s, first, kFrame, loop);
        double above = 0;
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (p[k] > peak) peak = p[k], peakBin = static_cast<double>(k);
            if (k >= split) above += p[k];
        }
        worst = std::max(worst, above);
    }
    OutOfBand r;
    r.peakHz = peakBin * rate / kFrame;
    r.worstDb = peak > 0 ? 10.0 * std::log10(std::max(worst, 1e-300) / peak) : 0.0;
    return r;
}

}  // namespace freq
