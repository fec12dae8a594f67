// Tests of the music's meters with reference signals: a 1 kHz sine in both
// channels at amplitude A reads 20 log10(A) LUFS (the K-weighting is flat
// there), gating leaves silence and much quieter passages out, the loudness
// range of a step of 10 dB is 10 LU, and the true peak of a sine sampled
// between its crests is found above the samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_measures.h"

namespace {

constexpr double pi = 3.141592653589793;

struct Segment {
    double seconds, hz, amplitude;  // amplitude 0: silence
};

StereoSignal Sines(const std::vector<Segment>& segments, double phase = 0.0) {
    StereoSignal signal;
    for (const Segment& segment : segments) {
        long frames = static_cast<long>(segment.seconds * signal.rate);
        for (long n = 0; n < frames; ++n) {
            float value = static_cast<float>(segment.amplitude *
                                             std::sin(2.0 * pi * segment.hz * n / signal.rate + phase));
            signal.left.push_back(value);
            signal.right.push_back(value);
        }
    }
    return signal;
}

TEST(Loudness, IntegratedAndGated) {
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        double lufs;
    } cases[] = {
        {"-20 dBFS sine", {{10, 997, 0.1}}, -20.0},
        {"-6 dBFS sine", {{10, 997, 0.5}}, -6.02},
        {"silence is gated out", {{10, 997, 0.1}, {10, 997, 0.0}}, -20.0},
        {"20 LU quieter is gated out", {{10, 997, 0.1}, {10, 997, 0.01}}, -20.0},
        // -20 and -25 LUFS: the mean of the powers, 10 log10((1 + 10^-0.5) / 2) - 20.
        {"5 LU quieter counts", {{10, 997, 0.1}, {10, 997, 0.1 * std::pow(10.0, -0.25)}}, -21.82},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(IntegratedLoudness(Sines(c.segments)), c.lufs, 0.1);
    }
}

TEST(Loudness, RangeOfATenDecibelStep) {
    // As in EBU Tech 3342's first test signal: 20 s at -20 dBFS, then 20 s at -30.
    EXPECT_NEAR(LoudnessRange(Sines({{20, 1000, 0.1}, {20, 1000, 0.1 / std::sqrt(10.0)}})), 10.0, 1.0);
    EXPECT_NEAR(LoudnessRange(Sines({{20, 1000, 0.1}})), 0.0, 0.1);
}

TEST(TruePeak, FoundBetweenTheSamples) {
    // A quarter of the sampling rate, 45 degrees off: every sample sits at
    // 0.707 of the crest, 3 dB under the true peak.
    StereoSignal signal = Sines({{1, 44100 / 4.0, 1.0}}, pi / 4.0);
    EXPECT_NEAR(20.0 * std::log10(std::fabs(signal.left[0])), -3.01, 0.01);
    EXPECT_NEAR(TruePeakDb(signal, true), 0.0, 0.2);
    // A sine whose samples hit the crest reads the crest.
    EXPECT_NEAR(TruePeakDb(Sines({{1, 441, 0.5}}), false), -6.02, 0.05);
}

TEST(Bands, ShareOfTwoEqualSines) {
    StereoSignal low = Sines({{4, 100, 0.3}});
    StereoSignal high = Sines({{4, 1000, 0.3}});
    for (size_t i = 0; i < low.left.size(); ++i) {
        low.left[i] += high.left[i];
        low.right[i] += high.right[i];
    }
    std::vector<double> spectrum = PowerSpectrum(low);
    EXPECT_NEAR(BandShare(spectrum, low.rate, 0, 150), 0.5, 0.02);
    EXPECT_NEAR(BandShare(spectrum, low.rate, 150, 5000), 0.5, 0.02);
    EXPECT_NEAR(BandShare(spectrum, low.rate, 5000, 1e9), 0.0, 0.01);
}

}  // namespace
