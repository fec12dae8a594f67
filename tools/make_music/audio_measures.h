// Loudness and spectrum figures of a stereo recording, as the music generator
// aims for them and the greeting's measuring tool reports them:
// integrated loudness and loudness range after ITU-R BS.1770-4 and EBU
// Tech 3342, true peak by 4x oversampling, and shares of the energy by band.
#pragma once

#include <vector>

struct StereoSignal {
    int rate = 44100;
    std::vector<float> left, right;
};

// Integrated loudness in LUFS (gated, 400 ms blocks every 100 ms); -inf-like
// -200 for silence.
double IntegratedLoudness(const StereoSignal& signal);

// Loudness range in LU: short-term loudness (3 s windows every 100 ms), gated
// at -70 LUFS and 20 LU under their mean, from the 10th to the 95th percentile.
double LoudnessRange(const StereoSignal& signal);

// The largest absolute value between the samples, in dB relative to full
// scale (dBTP), found by 4x oversampling. With wrap set, the end is taken to
// run on into the beginning, as when the recording loops.
double TruePeakDb(const StereoSignal& signal, bool wrap);

// The power spectrum of both channels together, averaged over Hann-windowed
// 8192-point blocks (half-overlapped): 4097 bins from 0 Hz to half the rate.
std::vector<double> PowerSpectrum(const StereoSignal& signal);

// Share (0..1) of the spectrum's energy in the bins from lowHz up to highHz.
double BandShare(const std::vector<double>& spectrum, int rate, double lowHz, double highHz);
