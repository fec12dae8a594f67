// make_music: synthesises the scene's background music, an arrangement of
// "V lesu rodilas yolochka" (Leonid Bekman, 1905), and writes it as a 44.1 kHz
// stereo Ogg Vorbis file that loops without a seam.
//
// Usage: make_music <output.ogg>
//
// The piece is exactly 92 bars of 2/4 at about 88 quarter notes a minute
// (2 min 5 s): an intro, six passes of the song with the second couplet
// repeated as it is sung, two interludes and an outro that leads back into
// the intro. The passes differ in lead voice (celesta, flute, piano,
// strings) and in level, and the last two are a tone higher.
// Every note, echo and reverb tail that runs past the end is wrapped around
// onto the beginning, and every filter and the limiter run over the loop
// twice, so the last frame flows into the first when the player loops.
// The master is set to -16 LUFS with its true peak under -1 dBTP, checked
// on the encoded file. Nothing depends on the clock or on rand(): reruns give
// identical bytes.
#include "audio_measures.h"
#include "vorbis_writer.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
constexpr long framesPerEighth = 15000;  // 0.34 s: a quarter note is 0.68 s
constexpr int eighthsPerBar = 4;         // 2/4 time
constexpr int barCount = 92;
constexpr long loopFrames = framesPerEighth * eighthsPerBar * barCount;
constexpr double twoPi = 6.283185307179586;

struct Stereo {
    std::vector<float> left, right;
};

Stereo MakeStereo() {
    return Stereo{std::vector<float>(loopFrames, 0.0f), std::vector<float>(loopFrames, 0.0f)};
}

// Adds one frame; frames past the end (or before the start) wrap round the loop.
void AddFrame(Stereo& out, long frame, double left, double right) {
    long at = frame % loopFrames;
    if (at < 0) at += loopFrames;
    out.left[at] += static_cast<float>(left);
    out.right[at] += static_cast<float>(right);
}

// xorshift32: a fixed sequence so every run places the same grains and jitter.
uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double RandomUnit(uint32_t& state) { return (NextRandom(state) >> 8) * (1.0 / 16777216.0); }

double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Equal-power panning, pan from -1 (left) to 1 (right).
void PanGains(double pan, double& left, double& right) {
    double angle = (pan + 1.0) * 0.25 * 3.141592653589793;
    left = std::cos(angle);
    right = std::sin(angle);
}

double SmoothStep(double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return x * x * (3.0 - 2.0 * x);
}

// A sine oscillator kept as a rotating phasor: one complex multiply a frame.
struct Phasor {
    double re, im, stepRe, stepIm;
};

Phasor MakePhasor(double hz, double phase) {
    double step = twoPi * hz / sampleRate;
    return Phasor{std::cos(phase), std::sin(phase), std::cos(step), std::sin(step)};
}

double NextSine(Phasor& p) {
    double value = p.im;
    double re = p.re * p.stepRe - p.im * p.stepIm;
    p.im = p.re * p.stepIm + p.im * p.stepRe;
    p.re = re;
    return value;
}

// Zavalishin's topology-preserving state-variable filter: stable at any
// cutoff and free of zipper noise.
struct Svf {
    double a1, a2, a3, k, ic1, ic2;
};

Svf MakeSvf(double cutoffHz, double q) {
    double g = std::tan(3.141592653589793 * cutoffHz / sampleRate);
    double k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k));
    return Svf{a1, g * a1, g * g * a1, k, 0.0, 0.0};
}

void RunSvf(Svf& f, double in, double& low, double& band) {
    double v3 = in - f.ic2;
    double v1 = f.a1 * f.ic1 + f.a2 * v3;
    double v2 = f.ic2 + f.a2 * f.ic1 + f.a3 * v3;
    f.ic1 = 2.0 * v1 - f.ic1;
    f.ic2 = 2.0 * v2 - f.ic2;
    low = v2;
    band = v1;
}

// ---------------------------------------------------------------------------
// Instruments

struct Partial {
    double ratio, amplitude, decaySeconds;
};

// Celesta: a strong fundamental with a faint octave and the bright,
// quickly fading inharmonic "ping" of a struck metal bar.
const Partial celestaPartials[] = {
    {1.0, 1.0, 1.5}, {2.0, 0.16, 0.8}, {3.0, 0.06, 0.45}, {4.07, 0.10, 0.14}, {5.43, 0.04, 0.08},
};

// Piano: slightly stretched string partials (inharmonicity), the upper ones
// dying away first.
const Partial pianoPartials[] = {
    {1.0, 1.0, 2.2},    {2.001, 0.45, 1.4}, {3.004, 0.28, 0.9},  {4.008, 0.16, 0.6},
    {5.013, 0.09, 0.4}, {6.02, 0.05, 0.3},  {7.03, 0.025, 0.22},
};

// Glockenspiel: the partials of a free bar, 1 : 2.76 : 5.40 : 8.93.
const Partial glockenspielPartials[] = {
    {1.0, 1.0, 1.3},
    {2.76, 0.45, 0.45},
    {5.40, 0.22, 0.2},
    {8.93, 0.08, 0.1},
};

// A struck bar: a sum of decaying partials, with a 1.5 ms attack against
// clicks and extra damping from dampAfter seconds on, so notes do not pile up.
template <size_t count>
void AddStruckBar(Stereo& out, long start, double hz, double velocity, double pan,
                  const Partial (&partials)[count], double dampAfter) {
    double gainLeft, gainRight;
    PanGains(pan, gainLeft, gainRight);
    Phasor phasors[count];
    double levels[count], decays[count];
    // Higher notes ring shorter, as real bars do.
    double pitchDecay = std::pow(440.0 / hz, 0.3);
    for (size_t i = 0; i < count; ++i) {
        double partialHz = hz * partials[i].ratio;
        levels[i] = partialHz < 16000.0 ? partials[i].amplitude * velocity : 0.0;
        decays[i] = std::exp(-1.0 / (partials[i].decaySeconds * pitchDecay * sampleRate));
        phasors[i] = MakePhasor(partialHz, 0.0);
    }
    const long attackFrames = 66;
    const long dampFrame = static_cast<long>(dampAfter * sampleRate);
    const double dampStep = std::exp(-1.0 / (0.18 * sampleRate));
    double damping = 1.0;
    for (long n = 0; n < 6 * sampleRate; ++n) {
        double value = 0.0;
        for (size_t i = 0; i < count; ++i) {
            value += levels[i] * NextSine(phasors[i]);
            levels[i] *= decays[i];
        }
        if (n < attackFrames) {
            double s = std::sin(0.5 * 3.141592653589793 * n / attackFrames);
            value *= s * s;
        }
        if (n >= dampFrame) damping *= dampStep;
        value *= damping;
        if (damping * levels[0] < 1e-6 && n > attackFrames) break;
        AddFrame(out, start + n, value * gainLeft, value * gainRight);
    }
}

// A chime by frequency modulation with an inharmonic ratio: a soft bell
// whose brightness fades faster than its body.
void AddChime(Stereo& out, long start, double hz, double velocity, double pan) {
    double gainLeft, gainRight;
    PanGains(pan, gainLeft, gainRight);
    const long frames = 5 * sampleRate;
    for (long n = 0; n < frames; ++n) {
        double t = static_cast<double>(n) / sampleRate;
        double index = 1.6 * std::exp(-t / 0.5);
        double body = std::exp(-t / 1.6);
        double attack = SmoothStep(n / 200.0);
        double tail = n > frames - 4410 ? SmoothStep((frames - n) / 4410.0) : 1.0;
        double value = std::sin(twoPi * hz * t + index * std::sin(twoPi * hz * 1.41 * t));
        value *= velocity * body * attack * tail;
        AddFrame(out, start + n, value * gainLeft, value * gainRight);
    }
}

// One saw wave with its steps smoothed by polyBLEP, so the pad does not alias.
double PolyBlep(double phase, double step) {
    if (phase < step) {
        double x = phase / step;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - step) {
        double x = (phase - 1.0) / step;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

struct EnsembleVoice {
    double attackSeconds, releaseSeconds;
    double cutoffRatio, cutoffCap;  // low-pass at min(cap, ratio x pitch)
    double vibratoDepth;            // relative pitch swing at 5.3 Hz
    double spread;                  // pan of the outer saws
};

// The soft pad: a slow swell, a long release, dark.
const EnsembleVoice padVoice{0.45, 0.9, 4.0, 1500.0, 0.0, 0.75};
// A string section playing the tune: quicker, brighter, with vibrato.
const EnsembleVoice stringVoice{0.09, 0.35, 6.0, 5000.0, 0.0035, 0.5};

// One note of three slightly detuned saws spread across the stereo field,
// low-passed, shaped by the voice's swell and release.
void AddEnsembleNote(Stereo& out, long start, long length, double hz, double velocity, double pan,
                     const EnsembleVoice& voiceShape, uint32_t& random) {
    const double detuneCents[3] = {-7.0, 0.0, 7.0};
    const double pans[3] = {-voiceShape.spread, 0.0, voiceShape.spread};
    const long attackFrames = static_cast<long>(voiceShape.attackSeconds * sampleRate);
    const long releaseFrames = static_cast<long>(voiceShape.releaseSeconds * sampleRate);
    for (int voice = 0; voice < 3; ++voice) {
        double baseStep = hz * std::pow(2.0, detuneCents[voice] / 1200.0) / sampleRate;
        double phase = RandomUnit(random);
        double vibratoPhase = RandomUnit(random) * twoPi;
        Svf filter = MakeSvf(std::min(voiceShape.cutoffCap, hz * voiceShape.cutoffRatio), 0.6);
        double gainLeft, gainRight;
        PanGains(std::max(-1.0, std::min(1.0, pans[voice] + pan)), gainLeft, gainRight);
        for (long n = 0; n < length + releaseFrames; ++n) {
            double step = baseStep;
            if (voiceShape.vibratoDepth > 0.0) {
                double fadeIn = SmoothStep((n - 0.15 * sampleRate) / (0.4 * sampleRate));
                step *= 1.0 + voiceShape.vibratoDepth * fadeIn *
                                  std::sin(vibratoPhase + twoPi * 5.3 * n / sampleRate);
            }
            double saw = 2.0 * phase - 1.0 - PolyBlep(phase, step);
            phase += step;
            if (phase >= 1.0) phase -= 1.0;
            double low, band;
            RunSvf(filter, saw, low, band);
            double envelope = SmoothStep(static_cast<double>(n) / attackFrames);
            if (n >= length) envelope *= 1.0 - SmoothStep(static_cast<double>(n - length) / releaseFrames);
            double value = low * envelope * velocity / 3.0;
            AddFrame(out, start + n, value * gainLeft, value * gainRight);
        }
    }
}

// A plucked bass that supports rather than booms: the fundamental with
// strong upper harmonics, so that it is heard on small speakers too, and a
// quick decay.
void AddBassNote(Stereo& out, long start, long length, double hz, double velocity) {
    Phasor first = MakePhasor(hz, 0.0), second = MakePhasor(2.0 * hz, 0.0), third = MakePhasor(3.0 * hz, 0.0),
           fourth = MakePhasor(4.0 * hz, 0.0);
    const long attackFrames = 300;
    const long releaseFrames = static_cast<long>(0.09 * sampleRate);
    const double decay = std::exp(-1.0 / (0.7 * sampleRate));
    double level = velocity;
    for (long n = 0; n < length + releaseFrames; ++n) {
        double value =
            0.8 * NextSine(first) + 0.55 * NextSine(second) + 0.3 * NextSine(third) + 0.12 * NextSine(fourth);
        double envelope = level * SmoothStep(static_cast<double>(n) / attackFrames);
        if (n >= length) envelope *= 1.0 - SmoothStep(static_cast<double>(n - length) / releaseFrames);
        level *= decay;
        AddFrame(out, start + n, value * envelope, value * envelope);
    }
}

// A flute: a nearly pure tone with a little second and third harmonic,
// breath noise that is strongest in the attack, and vibrato once the note
// has settled.
void AddFluteNote(Stereo& out, long start, long length, double hz, double velocity, double pan,
                  uint32_t& random) {
    double gainLeft, gainRight;
    PanGains(pan, gainLeft, gainRight);
    const long attackFrames = static_cast<long>(0.045 * sampleRate);
    const long releaseFrames = static_cast<long>(0.12 * sampleRate);
    Svf breath = MakeSvf(std::min(9000.0, hz * 2.5), 1.4);
    double phase = 0.0;
    double vibratoPhase = RandomUnit(random) * twoPi;
    for (long n = 0; n < length + releaseFrames; ++n) {
        double t = static_cast<double>(n) / sampleRate;
        double vibrato =
            1.0 + 0.004 * SmoothStep((t - 0.12) / 0.3) * std::sin(vibratoPhase + twoPi * 5.1 * t);
        phase += hz * vibrato / sampleRate;
        if (phase >= 1.0) phase -= 1.0;
        double tone = std::sin(twoPi * phase) + 0.22 * std::sin(2.0 * twoPi * phase) +
                      0.07 * std::sin(3.0 * twoPi * phase);
        double low, band;
        RunSvf(breath, 2.0 * RandomUnit(random) - 1.0, low, band);
        double envelope = SmoothStep(static_cast<double>(n) / attackFrames);
        if (n >= length) envelope *= 1.0 - SmoothStep(static_cast<double>(n - length) / releaseFrames);
        double value = velocity * envelope * (tone + band * (0.12 + 0.6 * std::exp(-t / 0.05)));
        AddFrame(out, start + n, value * gainLeft, value * gainRight);
    }
}

// A shake of sleigh bells: a burst of band-passed noise with a few short
// high jingles on top.
void AddSleighBells(Stereo& out, long start, double velocity, double pan, uint32_t& random) {
    double gainLeft, gainRight;
    PanGains(pan, gainLeft, gainRight);
    const long frames = static_cast<long>(0.2 * sampleRate);
    Svf filter = MakeSvf(7500.0, 1.8);
    Phasor jingles[4];
    double jingleLevels[4], jingleDecays[4];
    for (int i = 0; i < 4; ++i) {
        jingles[i] = MakePhasor(4200.0 + 3800.0 * RandomUnit(random), twoPi * RandomUnit(random));
        jingleLevels[i] = 0.25 + 0.2 * RandomUnit(random);
        jingleDecays[i] = std::exp(-1.0 / ((0.04 + 0.06 * RandomUnit(random)) * sampleRate));
    }
    const double noiseDecay = std::exp(-1.0 / (0.035 * sampleRate));
    double noiseLevel = 1.0;
    for (long n = 0; n < frames; ++n) {
        double noise = 2.0 * RandomUnit(random) - 1.0;
        double low, band;
        RunSvf(filter, noise, low, band);
        double value = band * noiseLevel;
        noiseLevel *= noiseDecay;
        for (int i = 0; i < 4; ++i) {
            value += jingleLevels[i] * NextSine(jingles[i]);
            jingleLevels[i] *= jingleDecays[i];
        }
        double envelope = SmoothStep(n / 60.0) * (1.0 - SmoothStep((n - (frames - 800)) / 800.0));
        value *= velocity * envelope;
        AddFrame(out, start + n, value * gainLeft, value * gainRight);
    }
}

// ---------------------------------------------------------------------------
// Effects. The input is one turn of a loop that repeats forever, so each
// effect runs over it twice and keeps the second turn: its state then holds
// the tails of the previous turn, as it will when the player loops.

// A ping-pong echo: each repeat crosses to the other side, duller and softer.
Stereo PingPongEcho(const Stereo& in, long delay, double feedback) {
    Stereo out = MakeStereo();
    std::vector<double> lineLeft(delay, 0.0), lineRight(delay, 0.0);
    double dullLeft = 0.0, dullRight = 0.0;
    long position = 0;
    for (int turn = 0; turn < 2; ++turn) {
        for (long i = 0; i < loopFrames; ++i) {
            double delayedLeft = lineLeft[position], delayedRight = lineRight[position];
            dullLeft += 0.35 * (delayedLeft - dullLeft);
            dullRight += 0.35 * (delayedRight - dullRight);
            lineLeft[position] = in.right[i] + feedback * dullRight;
            lineRight[position] = in.left[i] + feedback * dullLeft;
            position = (position + 1) % delay;
            if (turn == 1) {
                out.left[i] = static_cast<float>(delayedLeft);
                out.right[i] = static_cast<float>(delayedRight);
            }
        }
    }
    return out;
}

struct Comb {
    std::vector<double> line;
    size_t position;
    double damped;
};

struct Allpass {
    std::vector<double> line;
    size_t position;
};

// A room of eight damped feedback combs into four allpasses per side, the
// right side's lines a little longer than the left's for width.
Stereo Reverb(const Stereo& in, double roomFeedback, double damping) {
    const int combLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int allpassLengths[4] = {556, 441, 341, 225};
    const int rightSpread = 23;
    Stereo out = MakeStereo();
    for (int side = 0; side < 2; ++side) {
        const std::vector<float>& input = side == 0 ? in.left : in.right;
        std::vector<float>& output = side == 0 ? out.left : out.right;
        int spread = side == 0 ? 0 : rightSpread;
        std::vector<Comb> combs;
        for (int length : combLengths)
            combs.push_back(Comb{std::vector<double>(length + spread, 0.0), 0, 0.0});
        std::vector<Allpass> allpasses;
        for (int length : allpassLengths)
            allpasses.push_back(Allpass{std::vector<double>(length + spread, 0.0), 0});
        for (int turn = 0; turn < 2; ++turn) {
            for (long i = 0; i < loopFrames; ++i) {
                double x = input[i] * 0.02;
                double sum = 0.0;
                for (Comb& c : combs) {
                    double delayed = c.line[c.position];
                    c.damped = delayed * (1.0 - damping) + c.damped * damping;
                    c.line[c.position] = x + c.damped * roomFeedback;
                    c.position = (c.position + 1) % c.line.size();
                    sum += delayed;
                }
                for (Allpass& a : allpasses) {
                    double delayed = a.line[a.position];
                    a.line[a.position] = sum + delayed * 0.5;
                    a.position = (a.position + 1) % a.line.size();
                    sum = delayed - sum;
                }
                if (turn == 1) output[i] = static_cast<float>(sum);
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// The score, in F major, the last two passes in G.

enum ChordName { ChordF, ChordBflat, ChordGm7, ChordC7, ChordC, ChordDm, ChordD7, ChordG };

struct Chord {
    int root;      // bass note, MIDI, in the octave 36..47
    int tones[4];  // pad voicing around F3..G4; 0 = unused
};

const Chord chords[] = {
    {41, {57, 60, 65, 0}},   // F:  A3 C4 F4
    {46, {58, 62, 65, 0}},   // Bb: Bb3 D4 F4
    {43, {55, 58, 62, 65}},  // Gm7: G3 Bb3 D4 F4
    {36, {55, 58, 64, 0}},   // C7: G3 Bb3 E4
    {36, {55, 60, 64, 0}},   // C:  G3 C4 E4
    {38, {57, 62, 65, 0}},   // Dm: A3 D4 F4
    {38, {54, 57, 60, 66}},  // D7: F#3 A3 C4 F#4
    {43, {59, 62, 67, 0}},   // G:  B3 D4 G4
};

// A chord transposed by `key` semitones keeps its shape.
bool ChordHas(ChordName chord, int key, int midi) {
    for (int tone : chords[chord].tones) {
        if (tone != 0 && (midi - tone - key) % 12 == 0) return true;
    }
    return false;
}

struct TuneNote {
    int eighth;  // from the downbeat of the pass's first bar; -1 is the upbeat
    int midi;
    int eighths;  // length
};

// "V lesu rodilas yolochka, v lesu ona rosla,
//  zimoy i letom stroynaya, zelyonaya byla."
const TuneNote tune[] = {
    {-1, 72, 1}, {0, 81, 1},  {1, 81, 1},  {2, 79, 1},  {3, 81, 1},  {4, 77, 1},  {5, 72, 1},
    {6, 72, 1},  {7, 72, 1},  {8, 81, 1},  {9, 81, 1},  {10, 82, 1}, {11, 79, 1}, {12, 84, 3},
    {15, 84, 1}, {16, 86, 1}, {17, 86, 1}, {18, 82, 1}, {19, 82, 1}, {20, 81, 1}, {21, 79, 1},
    {22, 77, 1}, {23, 72, 1}, {24, 81, 1}, {25, 81, 1}, {26, 79, 1}, {27, 76, 1}, {28, 77, 3},
};

// A pass as the song is sung: the tune, then its second couplet again from
// its upbeat (eighth 15), 12 bars in all.
std::vector<TuneNote> SungTune() {
    std::vector<TuneNote> notes(std::begin(tune), std::end(tune));
    for (const TuneNote& note : tune) {
        if (note.eighth >= 15) notes.push_back({note.eighth + 16, note.midi, note.eighths});
    }
    return notes;
}

constexpr int passBars = 12;
constexpr int passQuarters = 2 * passBars;

// One chord a quarter note for a pass: the tune's eight bars, then the
// couplet's four again.
std::vector<ChordName> PassChords() {
    const ChordName tuneChords[16] = {
        ChordF,     ChordF,     ChordF, ChordF, ChordGm7, ChordC7, ChordC, ChordC,
        ChordBflat, ChordBflat, ChordF, ChordF, ChordGm7, ChordC7, ChordF, ChordF,
    };
    std::vector<ChordName> quarters(std::begin(tuneChords), std::end(tuneChords));
    quarters.insert(quarters.end(), tuneChords + 8, tuneChords + 16);
    return quarters;
}

struct Arrangement {
    Stereo dry;
    Stereo echoSend;  // what the ping-pong echo repeats
    uint32_t random;
};

long FrameAt(int bar, double eighth) {
    return static_cast<long>(std::lround((bar * eighthsPerBar + eighth) * framesPerEighth));
}

// A few milliseconds of give in the timing, so the bars do not sound machined.
long Humanise(Arrangement& a, long frame) {
    return frame + static_cast<long>((RandomUnit(a.random) - 0.5) * 0.006 * sampleRate);
}

// A second voice: the highest chord tone at least a minor third below the melody.
int HarmonyBelow(int melody, ChordName chord, int key) {
    for (int midi = melody - 3; midi > melody - 10; --midi) {
        if (ChordHas(chord, key, midi)) return midi;
    }
    return melody - 5;
}

enum LeadVoice { LeadCelesta, LeadFlute, LeadPiano, LeadStrings };

struct PassStyle {
    LeadVoice lead;
    double level;         // of the lead
    LeadVoice second;     // the harmony voice below the lead
    double secondLevel;   // 0: none
    double glockenspiel;  // the tune an octave up, into the echo; 0: none
    double fluteDouble;   // a flute an octave over a string lead; 0: none
};

// Plays one note of a lead or harmony voice.
void PlayVoice(Arrangement& a, LeadVoice voice, long start, int eighths, int midi, double level, double pan) {
    double hz = MidiToHz(midi);
    long length = FrameAt(0, eighths) - 900;
    double ring = eighths * 0.34 + 0.35;
    switch (voice) {
        case LeadCelesta:
            AddStruckBar(a.dry, start, hz, level, pan, celestaPartials, ring);
            break;
        case LeadFlute:
            AddFluteNote(a.dry, start, length, hz, level, pan, a.random);
            break;
        case LeadPiano:
            AddStruckBar(a.dry, start, hz, level, pan, pianoPartials, ring + 0.2);
            break;
        case LeadStrings:
            AddEnsembleNote(a.dry, start, length + 1500, hz, level, pan, stringVoice, a.random);
            break;
    }
}

void PlayTune(Arrangement& a, int bar, int key, const PassStyle& style) {
    std::vector<ChordName> quarters = PassChords();
    for (const TuneNote& note : SungTune()) {
        long start = Humanise(a, FrameAt(bar, note.eighth));
        double accent = note.eighth % 2 == 0 ? 1.0 : 0.84;
        int midi = note.midi + key;
        PlayVoice(a, style.lead, start, note.eighths, midi, style.level * accent, -0.1);
        if (style.secondLevel > 0.0) {
            ChordName chord = quarters[std::max(0, note.eighth) / 2];
            PlayVoice(a, style.second, start, note.eighths, HarmonyBelow(midi, chord, key),
                      style.secondLevel * accent, 0.35);
        }
        if (style.glockenspiel > 0.0)
            AddStruckBar(a.echoSend, start, MidiToHz(midi + 12), style.glockenspiel * accent, 0.3,
                         glockenspielPartials, note.eighths * 0.24 + 0.2);
        if (style.fluteDouble > 0.0)
            AddFluteNote(a.dry, start, FrameAt(0, note.eighths) - 900, MidiToHz(midi + 12),
                         style.fluteDouble * accent, -0.35, a.random);
    }
}

// Pad chords, one chord per quarter; a chord held over several quarters is
// one long note.
void PlayPad(Arrangement& a, int bar, const std::vector<ChordName>& quarterChords, int key, double level) {
    size_t first = 0;
    for (size_t q = 1; q <= quarterChords.size(); ++q) {
        if (q < quarterChords.size() && quarterChords[q] == quarterChords[first]) continue;
        long start = FrameAt(bar, first * 2.0);
        long length = FrameAt(bar, q * 2.0) - start;
        for (int tone : chords[quarterChords[first]].tones) {
            if (tone != 0)
                AddEnsembleNote(a.dry, start, length, MidiToHz(tone + key), level, 0.0, padVoice, a.random);
        }
        first = q;
    }
}

enum BassPattern { BassWholeBars, BassRootFifth };

void PlayBass(Arrangement& a, int bar, const std::vector<ChordName>& quarterChords, int key,
              BassPattern pattern, double level) {
    for (size_t q = 0; q < quarterChords.size(); ++q) {
        const Chord& chord = chords[quarterChords[q]];
        bool newChord = q == 0 || quarterChords[q] != quarterChords[q - 1];
        int midi = chord.root + key;
        if (pattern == BassWholeBars) {
            if (!newChord && q % 2 == 1) continue;
            bool holdsBar =
                q % 2 == 0 && q + 1 < quarterChords.size() && quarterChords[q + 1] == quarterChords[q];
            long start = Humanise(a, FrameAt(bar, q * 2.0));
            AddBassNote(a.dry, start, FrameAt(0, holdsBar ? 3.6 : 1.7), MidiToHz(midi), level);
            continue;
        }
        // On the second beat of a held chord the bass steps to the fifth.
        if (!newChord && q % 2 == 1) midi = midi + 7 > 49 ? midi - 5 : midi + 7;
        long start = Humanise(a, FrameAt(bar, q * 2.0));
        AddBassNote(a.dry, start, FrameAt(0, 1.5), MidiToHz(midi), q % 2 == 0 ? level : level * 0.8);
    }
}

// Sleigh bells on every eighth, the off-beats stronger, growing from
// levelFrom to levelTo over the bars.
void PlaySleighBells(Arrangement& a, int bar, int bars, double levelFrom, double levelTo) {
    const int eighths = bars * eighthsPerBar;
    for (int e = 0; e < eighths; ++e) {
        // Bells that can be heard over the tune, not just felt.
        double level = 1.4 * (levelFrom + (levelTo - levelFrom) * e / eighths);
        double accent = e % 2 == 1 ? 1.0 : 0.6;
        double pan = e % 2 == 1 ? 0.45 : 0.3;
        AddSleighBells(a.dry, Humanise(a, FrameAt(bar, e)), level * accent, pan, a.random);
    }
}

// Celesta arpeggios up each quarter's chord, two octaves above the pad,
// `notes` to a quarter.
void PlayArpeggio(Arrangement& a, int bar, const std::vector<ChordName>& quarterChords, int key, int notes,
                  double level, double pan) {
    for (size_t q = 0; q < quarterChords.size(); ++q) {
        const Chord& chord = chords[quarterChords[q]];
        int toneCount = chord.tones[3] != 0 ? 4 : 3;
        for (int i = 0; i < notes; ++i) {
            int midi = chord.tones[i % toneCount] + 12 * (1 + i / toneCount) + 12 + key;
            if (midi > 91) midi -= 12;
            double eighth = q * 2.0 + i * 2.0 / notes;
            long start = Humanise(a, FrameAt(bar, eighth));
            double accent = i == 0 ? 1.0 : 0.8;
            AddStruckBar(a.echoSend, start, MidiToHz(midi), level * accent, pan, celestaPartials, 0.5);
            AddStruckBar(a.dry, start, MidiToHz(midi), level * accent * 0.8, pan, celestaPartials, 0.5);
        }
    }
}

// An interlude: the couplet's melody on glockenspiel over arpeggios.
void PlayInterludeMelody(Arrangement& a, int bar, double level) {
    const TuneNote bridge[] = {
        {0, 86, 1}, {1, 86, 1}, {2, 82, 1}, {3, 82, 1},  {4, 81, 1},  {5, 79, 1},  {6, 77, 1},
        {7, 72, 1}, {8, 81, 1}, {9, 81, 1}, {10, 82, 1}, {11, 79, 1}, {12, 84, 3},
    };
    for (const TuneNote& note : bridge) {
        long start = Humanise(a, FrameAt(bar, note.eighth));
        double accent = note.eighth % 2 == 0 ? 1.0 : 0.85;
        AddStruckBar(a.dry, start, MidiToHz(note.midi), level * accent, 0.2, glockenspielPartials,
                     note.eighths * 0.3 + 0.3);
        AddStruckBar(a.echoSend, start, MidiToHz(note.midi), 0.5 * level * accent, 0.2, glockenspielPartials,
                     note.eighths * 0.3 + 0.3);
    }
}

// The accompaniment of one pass.
struct Backing {
    double pad, bass;
    BassPattern bassPattern;
    double bellsFrom, bellsTo;  // 0: no sleigh bells
    double arpeggio;            // 0: none
};

void PlayPass(Arrangement& a, int bar, int key, const PassStyle& style, const Backing& backing) {
    std::vector<ChordName> quarters = PassChords();
    PlayTune(a, bar, key, style);
    PlayPad(a, bar, quarters, key, backing.pad);
    if (backing.bass > 0.0) PlayBass(a, bar, quarters, key, backing.bassPattern, backing.bass);
    if (backing.bellsTo > 0.0) PlaySleighBells(a, bar, passBars, backing.bellsFrom, backing.bellsTo);
    if (backing.arpeggio > 0.0) PlayArpeggio(a, bar, quarters, key, 2, backing.arpeggio, 0.4);
}

//  bars  0-5   intro: chime, pad, music-box figure
//        6-17  pass 1: celesta
//       18-29  pass 2: flute over celesta harmony, sleigh bells
//       30-33  interlude: glockenspiel
//       34-45  pass 3: piano alone over the pad, quietly
//       46-57  pass 4: strings with flute and glockenspiel, fullest in F
//       58-61  interlude into G
//       62-73  pass 5: in G, everything
//       74-85  pass 6: in G, quietly, celesta and flute
//       86-91  outro: from G back to F's dominant, into the intro
Arrangement Arrange() {
    Arrangement a{MakeStereo(), MakeStereo(), 0x2024F00Du};
    const int inG = 2;

    const std::vector<ChordName> intro = {ChordF,  ChordF,   ChordBflat, ChordBflat, ChordF,  ChordF,
                                          ChordDm, ChordGm7, ChordC7,    ChordC7,    ChordC7, ChordC7};
    AddChime(a.dry, FrameAt(0, 0), MidiToHz(77), 0.10, -0.3);
    AddChime(a.dry, FrameAt(0, 0) + 900, MidiToHz(84), 0.06, 0.35);
    PlayPad(a, 0, intro, 0, 0.15);
    PlayBass(a, 0, intro, 0, BassWholeBars, 0.10);
    PlayArpeggio(a, 0, std::vector<ChordName>(intro.begin(), intro.end() - 1), 0, 2, 0.085, 0.35);
    PlaySleighBells(a, 4, 2, 0.03, 0.06);

    PlayPass(a, 6, 0, PassStyle{LeadCelesta, 0.24, LeadCelesta, 0.0, 0.06, 0.0},
             Backing{0.14, 0.13, BassWholeBars, 0.0, 0.0, 0.0});

    AddChime(a.dry, FrameAt(18, 0), MidiToHz(65), 0.07, 0.0);
    PlayPass(a, 18, 0, PassStyle{LeadFlute, 0.20, LeadCelesta, 0.13, 0.0, 0.0},
             Backing{0.16, 0.16, BassRootFifth, 0.10, 0.13, 0.0});

    const std::vector<ChordName> interlude = {ChordBflat, ChordBflat, ChordF,  ChordF,
                                              ChordGm7,   ChordGm7,   ChordC7, ChordC7};
    PlayInterludeMelody(a, 30, 0.16);
    PlayArpeggio(a, 30, interlude, 0, 4, 0.05, -0.4);
    PlayPad(a, 30, interlude, 0, 0.15);
    PlayBass(a, 30, interlude, 0, BassWholeBars, 0.12);

    PlayPass(a, 34, 0, PassStyle{LeadPiano, 0.13, LeadPiano, 0.055, 0.0, 0.0},
             Backing{0.08, 0.0, BassWholeBars, 0.0, 0.0, 0.0});

    AddChime(a.dry, FrameAt(46, 0), MidiToHz(77), 0.08, 0.2);
    PlayPass(a, 46, 0, PassStyle{LeadStrings, 0.36, LeadCelesta, 0.15, 0.06, 0.09},
             Backing{0.22, 0.18, BassRootFifth, 0.13, 0.16, 0.05});

    const std::vector<ChordName> intoG = {ChordBflat, ChordBflat, ChordGm7, ChordGm7,
                                          ChordC7,    ChordC7,    ChordD7,  ChordD7};
    PlayInterludeMelody(a, 58, 0.18);
    PlayArpeggio(a, 58, intoG, 0, 4, 0.055, -0.4);
    PlayPad(a, 58, intoG, 0, 0.17);
    PlayBass(a, 58, intoG, 0, BassWholeBars, 0.15);
    PlaySleighBells(a, 60, 2, 0.08, 0.16);

    AddChime(a.dry, FrameAt(62, 0), MidiToHz(79), 0.09, 0.0);
    PlayPass(a, 62, inG, PassStyle{LeadStrings, 0.38, LeadFlute, 0.13, 0.07, 0.09},
             Backing{0.23, 0.19, BassRootFifth, 0.16, 0.17, 0.06});

    PlayPass(a, 74, inG, PassStyle{LeadCelesta, 0.17, LeadFlute, 0.05, 0.03, 0.0},
             Backing{0.09, 0.07, BassWholeBars, 0.0, 0.0, 0.0});

    // From G major to G minor, the way back to F.
    const std::vector<ChordName> outro = {ChordG,   ChordG,   ChordC,  ChordC,  ChordGm7, ChordGm7,
                                          ChordGm7, ChordGm7, ChordC7, ChordC7, ChordC7,  ChordC7};
    AddChime(a.dry, FrameAt(86, 0), MidiToHz(79), 0.07, -0.2);
    PlayPad(a, 86, outro, 0, 0.13);
    PlayBass(a, 86, outro, 0, BassWholeBars, 0.09);
    PlayArpeggio(a, 86, outro, 0, 2, 0.06, -0.3);
    PlaySleighBells(a, 90, 2, 0.015, 0.03);
    // The last bar leads back into the intro with the tune's own upbeat: the
    // rising sixth C5 -> A5 onto the intro's first arpeggio note.
    AddStruckBar(a.dry, Humanise(a, FrameAt(91, 3)), MidiToHz(72), 0.16, 0.1, celestaPartials, 0.6);
    return a;
}

Stereo RenderMusic() {
    Arrangement a = Arrange();
    // A dotted quarter: three eighths.
    Stereo echo = PingPongEcho(a.echoSend, 3 * framesPerEighth, 0.38);
    Stereo mix = MakeStereo();
    for (long i = 0; i < loopFrames; ++i) {
        mix.left[i] = a.dry.left[i] + a.echoSend.left[i] + 0.32f * echo.left[i];
        mix.right[i] = a.dry.right[i] + a.echoSend.right[i] + 0.32f * echo.right[i];
    }
    Stereo room = Reverb(mix, 0.86, 0.3);
    for (long i = 0; i < loopFrames; ++i) {
        mix.left[i] += 0.9f * room.left[i];
        mix.right[i] += 0.9f * room.right[i];
    }
    return mix;
}

// ---------------------------------------------------------------------------
// Mastering: tone, loudness and peaks.

struct Biquad {
    double b0, b1, b2, a1, a2;
};

// Audio EQ Cookbook (R. Bristow-Johnson) shapes.
Biquad HighPass(double hz, double q) {
    double w = twoPi * hz / sampleRate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    double a0 = 1.0 + alpha;
    return Biquad{(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0,
                  (1.0 - alpha) / a0};
}

Biquad Shelf(double hz, double gainDb, bool high) {
    double amp = std::pow(10.0, gainDb / 40.0), w = twoPi * hz / sampleRate, c = std::cos(w);
    double alpha = std::sin(w) / 2.0 * std::sqrt(2.0), root = 2.0 * std::sqrt(amp) * alpha;
    double sign = high ? 1.0 : -1.0;
    double a0 = (amp + 1.0) - sign * (amp - 1.0) * c + root;
    return Biquad{amp * ((amp + 1.0) + sign * (amp - 1.0) * c + root) / a0,
                  -2.0 * sign * amp * ((amp - 1.0) + sign * (amp + 1.0) * c) / a0,
                  amp * ((amp + 1.0) + sign * (amp - 1.0) * c - root) / a0,
                  2.0 * sign * ((amp - 1.0) - sign * (amp + 1.0) * c) / a0,
                  ((amp + 1.0) - sign * (amp - 1.0) * c - root) / a0};
}

// Runs a filter over the loop twice and keeps the second turn, so its state
// at the start is the one the end leaves.
void FilterLoop(std::vector<float>& x, const Biquad& f) {
    double z1 = 0.0, z2 = 0.0;
    for (int turn = 0; turn < 2; ++turn) {
        for (long i = 0; i < loopFrames; ++i) {
            double in = x[i];
            double y = f.b0 * in + z1;
            z1 = f.b1 * in - f.a1 * y + z2;
            z2 = f.b2 * in - f.a2 * y;
            if (turn == 1) x[i] = static_cast<float>(y);
        }
    }
}

// A brickwall limiter that looks 3 ms ahead: the gain each frame needs to
// stay under the ceiling, the lowest within 3 ms either side, released over
// 80 ms, then smoothed over the same 3 ms window, which can only lower it.
// The loop wraps round, so the seam is limited like any other place.
void LimitLoop(Stereo& music, double ceiling) {
    const long reach = 132;
    std::vector<float> need(loopFrames);
    for (long i = 0; i < loopFrames; ++i) {
        double peak = std::max(std::fabs(music.left[i]), std::fabs(music.right[i]));
        need[i] = static_cast<float>(peak > ceiling ? ceiling / peak : 1.0);
    }
    auto at = [](long i) { return ((i % loopFrames) + loopFrames) % loopFrames; };
    // Sliding minimum over i - reach .. i + reach, kept in a monotonic queue.
    std::vector<float> lowest(loopFrames);
    std::deque<long> queue;
    for (long j = -2 * reach; j < loopFrames; ++j) {
        long entering = j + reach;
        while (!queue.empty() && need[at(queue.back())] >= need[at(entering)]) queue.pop_back();
        queue.push_back(entering);
        while (queue.front() < j - reach) queue.pop_front();
        if (j >= 0) lowest[j] = need[at(queue.front())];
    }
    const double release = 1.0 / (0.08 * sampleRate);
    std::vector<float> held(loopFrames);
    double gain = 1.0;
    for (int turn = 0; turn < 2; ++turn) {
        for (long i = 0; i < loopFrames; ++i) {
            gain = std::min(static_cast<double>(lowest[i]), gain + (1.0 - gain) * release);
            if (turn == 1) held[i] = static_cast<float>(gain);
        }
    }
    double sum = 0.0;
    for (long k = -reach; k <= reach; ++k) sum += held[at(k)];
    for (long i = 0; i < loopFrames; ++i) {
        double smooth = sum / (2 * reach + 1);
        music.left[i] = static_cast<float>(music.left[i] * smooth);
        music.right[i] = static_cast<float>(music.right[i] * smooth);
        sum += held[at(i + reach + 1)] - held[at(i - reach)];
    }
}

StereoSignal AsSignal(const Stereo& music) {
    StereoSignal signal;
    signal.rate = sampleRate;
    signal.left = music.left;
    signal.right = music.right;
    return signal;
}

// Tone: no rumble under 40 Hz, and some presence and air on top, where the
// bells, the flute's breath and the bars' overtones sing.
void ShapeTone(Stereo& music) {
    for (std::vector<float>* channel : {&music.left, &music.right}) {
        FilterLoop(*channel, HighPass(40.0, 0.7));
        FilterLoop(*channel, Shelf(2500.0, 5.0, true));
    }
}

// Brings the loop to the target loudness with its peaks under the ceiling:
// the limiter takes a little loudness off, so gain and limiting are
// repeated until the loudness settles.
Stereo Master(const Stereo& shaped, double targetLufs, double ceilingDb) {
    double gain = 1.0;
    Stereo out = shaped;
    for (int round = 0; round < 4; ++round) {
        out = shaped;
        for (long i = 0; i < loopFrames; ++i) {
            out.left[i] = static_cast<float>(out.left[i] * gain);
            out.right[i] = static_cast<float>(out.right[i] * gain);
        }
        float peak = 0.0f;
        for (long i = 0; i < loopFrames; ++i)
            peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
        LimitLoop(out, std::pow(10.0, ceilingDb / 20.0));
        double loudness = IntegratedLoudness(AsSignal(out));
        if (round == 3)
            std::printf("make_music: the limiter takes up to %.1f dB off the peaks\n",
                        std::max(0.0, 20.0 * std::log10(peak) - ceilingDb));
        gain *= std::pow(10.0, (targetLufs - loudness) / 20.0);
    }
    return out;
}

bool DecodeOgg(const char* path, StereoSignal* signal) {
    OggVorbis_File file;
    if (ov_fopen(path, &file) != 0) return false;
    float** pcm = nullptr;
    int section = 0;
    long got;
    while ((got = ov_read_float(&file, &pcm, 4096, &section)) > 0) {
        signal->left.insert(signal->left.end(), pcm[0], pcm[0] + got);
        signal->right.insert(signal->right.end(), pcm[1], pcm[1] + got);
    }
    ov_clear(&file);
    return got == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_music <output.ogg>\n");
        return 2;
    }
    Stereo shaped = RenderMusic();
    ShapeTone(shaped);
    VorbisWriteSettings settings;
    settings.rate = sampleRate;
    settings.quality = 0.3f;
    settings.serialNumber = 0x536e6f77;
    settings.title = "V lesu rodilas yolochka (L. Bekman), arranged for Solvinter";
    // Encoding moves the peaks a little: the encoded file is checked, and
    // the ceiling lowered by what it went over, until it stays under -1 dBTP.
    const double targetLufs = -16.0, allowedPeakDb = -1.1;
    double ceilingDb = -1.8;
    for (int attempt = 0; attempt < 4; ++attempt) {
        Stereo music = Master(shaped, targetLufs, ceilingDb);
        if (!WriteOggVorbis(argv[1], music.left.data(), music.right.data(), static_cast<size_t>(loopFrames),
                            settings)) {
            std::fprintf(stderr, "make_music: cannot write %s\n", argv[1]);
            return 1;
        }
        StereoSignal decoded;
        if (!DecodeOgg(argv[1], &decoded)) {
            std::fprintf(stderr, "make_music: cannot read back %s\n", argv[1]);
            return 1;
        }
        double peak = TruePeakDb(decoded, true);
        std::printf("make_music: ceiling %.2f dBFS: %.2f LUFS, true peak %.2f dBTP\n", ceilingDb,
                    IntegratedLoudness(decoded), peak);
        if (peak <= allowedPeakDb) return 0;
        ceilingDb -= peak - allowedPeakDb + 0.1;
    }
    std::fprintf(stderr, "make_music: the true peak stays over %.1f dBTP\n", allowedPeakDb);
    return 1;
}
