// Loudness after ITU-R BS.1770-4 (K-weighting, gating) and EBU Tech 3342
// (loudness range), true peak by 4x oversampling, and band energies.
#include "audio_measures.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double pi = 3.141592653589793;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
};

// The filter's memory lives in z1 and z2 between calls, so samples must arrive in order and each
// channel needs a Biquad of its own.
double RunBiquad(Biquad& f, double x) {
    double y = f.b0 * x + f.z1;
    // z1 takes the old z2, so it has to be updated before z2 is overwritten.
    f.z1 = f.b1 * x - f.a1 * y + f.z2;
    f.z2 = f.b2 * x - f.a2 * y;
    return y;
}

// The two stages of the K-weighting filter, designed for any sample rate
// from their published analogue prototypes: a high shelf of about +4 dB
// above 1.7 kHz (the head), then a high pass near 38 Hz.
void KWeighting(int rate, Biquad& shelf, Biquad& highPass) {
    double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent makes up for the frequency warping of the bilinear transform, so the corner
    // stays at f0 whatever the rate.
    double k = std::tan(pi * f0 / rate);
    double vh = std::pow(10.0, gainDb / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    // At 0 Hz these coefficients give a gain of 1, at half the rate a gain of vh, about 1.585 or
    // +4 dB.
    shelf = Biquad{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                   2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(pi * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    // The numerator 1, -2, 1 puts a double zero at 0 Hz, which removes any constant offset. It is
    // not divided by a0, so the gain far above the corner is a0 itself, about 1.005 at 44.1 kHz.
    highPass = Biquad{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// Mean square of the K-weighted signal, summed over the two channels, for
// each 100 ms step: loudness blocks are sums of consecutive steps.
std::vector<double> WeightedStepPower(const StereoSignal& signal, size_t* stepFrames) {
    *stepFrames = static_cast<size_t>(signal.rate / 10);
    // Frames that do not fill a last step are left out: at 44.1 kHz a step has 4410 frames, so
    // 10000 frames give 2 steps. The count comes from the left channel, and the right must be at
    // least as long.
    std::vector<double> steps(signal.left.size() / *stepFrames, 0.0);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float>& x = channel == 0 ? signal.left : signal.right;
        Biquad shelf{}, highPass{};
        KWeighting(signal.rate, shelf, highPass);
        for (size_t i = 0; i < steps.size() * *stepFrames; ++i) {
            double y = RunBiquad(highPass, RunBiquad(shelf, x[i]));
            // The channels add up rather than average, so the same signal on both sides reads
            // about 3 dB louder than on one.
            steps[i / *stepFrames] += y * y / static_cast<double>(*stepFrames);
        }
    }
    return steps;
}

// Zero power has no logarithm; -200 stands in for it and falls below the -70 gate of both callers.
double Lufs(double power) { return power > 0.0 ? -0.691 + 10.0 * std::log10(power) : -200.0; }

// Mean powers of windows of `length` steps, one per step.
std::vector<double> WindowPowers(const std::vector<double>& steps, size_t length) {
    std::vector<double> windows;
    // Ten steps and a length of 4 give 7 windows, and fewer steps than the length give none.
    // Adding to start avoids the unsigned wrap that subtracting length from a smaller size would
    // cause.
    for (size_t start = 0; start + length <= steps.size(); ++start) {
        double sum = 0.0;
        for (size_t i = 0; i < length; ++i) sum += steps[start + i];
        windows.push_back(sum / static_cast<double>(length));
    }
    return windows;
}

// Interpolates between the two nearest ranks: with five values and a fraction of 0.10, at is 0.4,
// so the result lies 40% of the way from the lowest to the next. The list must not be empty; it is
// a copy because it gets sorted.
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    double at = fraction * (values.size() - 1);
    size_t below = static_cast<size_t>(std::floor(at));
    size_t above = std::min(values.size() - 1, below + 1);
    return values[below] + (values[above] - values[below]) * (at - below);
}

// In-place radix-2 transform without scaling; the size must be a power of two.
void Fft(std::vector<std::complex<double>>& data) {
    size_t n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        // j counts in bit-reversed order by carrying from the top bit down: for n = 8 it runs 0,
        // 4, 2, 6, 1, 5, 3, 7.
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Each pair is met twice, so swapping only when i < j keeps the second meeting from
        // undoing the first.
        if (i < j) std::swap(data[i], data[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        std::complex<double> step = std::polar(1.0, -2.0 * pi / static_cast<double>(length));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k) {
                std::complex<double> even = data[start + k];
                std::complex<double> odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

}  // namespace

double IntegratedLoudness(const StereoSignal& signal) {
    size_t stepFrames = 0;
    std::vector<double> blocks = WindowPowers(WeightedStepPower(signal, &stepFrames), 4);
    std::vector<double> kept;
    for (double power : blocks)
        if (Lufs(power) > -70.0) kept.push_back(power);
    // Also the result for a signal shorter than 400 ms, which yields no block.
    if (kept.empty()) return -200.0;
    double mean = 0.0;
    for (double power : kept) mean += power / static_cast<double>(kept.size());
    // The mean is taken over powers, not decibels. Equal numbers of blocks at -20 and -40 average
    // to about -23, so the gate sits near -33 and only the -20 blocks count.
    double relativeGate = Lufs(mean) - 10.0;
    double sum = 0.0;
    size_t count = 0;
    for (double power : kept) {
        if (Lufs(power) > relativeGate) {
            sum += power;
            ++count;
        }
    }
    // count is not zero here, as the loudest block cannot lie 10 dB under the mean.
    return Lufs(sum / static_cast<double>(count));
}

double LoudnessRange(const StereoSignal& signal) {
    size_t stepFrames = 0;
    std::vector<double> windows = WindowPowers(WeightedStepPower(signal, &stepFrames), 30);
    std::vector<double> kept;
    for (double power : windows)
        if (Lufs(power) > -70.0) kept.push_back(power);
    if (kept.empty()) return 0.0;
    double mean = 0.0;
    for (double power : kept) mean += power / static_cast<double>(kept.size());
    double relativeGate = Lufs(mean) - 20.0;
    std::vector<double> loudness;
    for (double power : kept)
        if (Lufs(power) > relativeGate) loudness.push_back(Lufs(power));
    // Percentiles are taken over loudness values in decibels, so their difference is directly in
    // LU.
    return Percentile(loudness, 0.95) - Percentile(loudness, 0.10);
}

double TruePeakDb(const StereoSignal& signal, bool wrap) {
    // Windowed-sinc interpolation at the three points between each pair of
    // samples, 32 taps each (Blackman window).
    const int half = 16;
    const int phases = 4;
    double taps[phases][2 * half];
    // Phase 0 is the sample itself, read directly below, so its row of taps stays unset and must
    // not be used.
    for (int p = 1; p < phases; ++p) {
        double frac = static_cast<double>(p) / phases;
        for (int k = -half + 1; k <= half; ++k) {
            // frac is 0.25, 0.5 or 0.75, so t is never zero and the sinc needs no special case.
            double t = k - frac;  // sample k relative to the point at n + frac
            double sinc = std::sin(pi * t) / (pi * t);
            double w = (t + half) / (2.0 * half);
            double blackman = 0.42 - 0.5 * std::cos(2 * pi * w) + 0.08 * std::cos(4 * pi * w);
            taps[p][k + half - 1] = sinc * blackman;
        }
    }
    double peak = 0.0;
    long frames = static_cast<long>(signal.left.size());
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float>& x = channel == 0 ? signal.left : signal.right;
        auto at = [&](long i) -> double {
            if (i >= 0 && i < frames) return x[static_cast<size_t>(i)];
            if (!wrap) return 0.0;
            // The remainder of a negative index is negative in C++, hence the second step: with
            // 100 frames, -1 becomes 99.
            return x[static_cast<size_t>(((i % frames) + frames) % frames)];
        };
        for (long n = 0; n < frames; ++n) {
            peak = std::max(peak, std::fabs(at(n)));
            for (int p = 1; p < phases; ++p) {
                double sum = 0.0;
                for (int k = -half + 1; k <= half; ++k) sum += taps[p][k + half - 1] * at(n + k);
                peak = std::max(peak, std::fabs(sum));
            }
        }
    }
    return peak > 0.0 ? 20.0 * std::log10(peak) : -200.0;
}

std::vector<double> PowerSpectrum(const StereoSignal& signal) {
    const size_t size = 8192;
    std::vector<double> power(size / 2 + 1, 0.0);
    std::vector<double> window(size);
    // Dividing by size rather than size - 1 makes half-overlapped windows add up to exactly 1.
    for (size_t i = 0; i < size; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * pi * i / size);
    std::vector<std::complex<double>> block(size);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float>& x = channel == 0 ? signal.left : signal.right;
        // A tail shorter than a full block is skipped, and a signal under 8192 frames leaves the
        // spectrum all zero.
        for (size_t start = 0; start + size <= x.size(); start += size / 2) {
            for (size_t i = 0; i < size; ++i) block[i] = x[start + i] * window[i];
            Fft(block);
            // The input is real, so the upper half of the transform mirrors the lower and is not
            // needed. Powers pile up over blocks and channels, so their scale grows with the
            // length; BandShare's ratio cancels it.
            for (size_t i = 0; i <= size / 2; ++i) power[i] += std::norm(block[i]);
        }
    }
    return power;
}

double BandShare(const std::vector<double>& spectrum, int rate, double lowHz, double highHz) {
    // The last bin lies at half the rate, so 4097 bins at 44.1 kHz are about 5.38 Hz apart.
    double binHz = rate / 2.0 / static_cast<double>(spectrum.size() - 1);
    double total = 0.0, band = 0.0;
    for (size_t i = 0; i < spectrum.size(); ++i) {
        total += spectrum[i];
        double hz = i * binHz;
        // The upper edge is excluded, so adjoining bands do not count a bin twice.
        if (hz >= lowHz && hz < highHz) band += spectrum[i];
    }
    return total > 0.0 ? band / total : 0.0;
}
