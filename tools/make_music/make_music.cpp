// make_music: synthesises the scene's background music, an arrangement of
// "V lesu rodilas yolochka" (Leonid Bekman, 1905), and writes it as a 44.1 kHz
// stereo Ogg Vorbis file that loops without a seam.
//
// Usage: make_music <output.ogg>
//
// The piece is exactly 40 bars of 2/4 at 100 quarter notes a minute. Every
// note, echo and reverb tail that runs past the end is wrapped around onto the
// beginning, so the last frame flows into the first when the player loops.
// Nothing depends on the clock or on rand(): reruns give identical bytes.
#include "vorbis_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
constexpr long framesPerEighth = 13230;  // 0.3 s: a quarter note is 0.6 s
constexpr int eighthsPerBar = 4;         // 2/4 time
constexpr int barCount = 40;
constexpr long loopFrames = framesPerEighth * eighthsPerBar * barCount;
constexpr double twoPi = 6.283185307179586;

struct Stereo {
    std::vector<float> left, right;
};

Stereo MakeStereo()
{
    return Stereo{std::vector<float>(loopFrames, 0.0f), std::vector<float>(loopFrames, 0.0f)};
}

// Adds one frame; frames past the end (or before the start) wrap round the loop.
void AddFrame(Stereo& out, long frame, double left, double right)
{
    long at = frame % loopFrames;
    if (at < 0) at += loopFrames;
    out.left[at] += static_cast<float>(left);
    out.right[at] += static_cast<float>(right);
}

// xorshift32: a fixed sequence so every run places the same grains and jitter.
uint32_t NextRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double RandomUnit(uint32_t& state)
{
    return (NextRandom(state) >> 8) * (1.0 / 16777216.0);
}

double MidiToHz(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Equal-power panning, pan from -1 (left) to 1 (right).
void PanGains(double pan, double& left, double& right)
{
    double angle = (pan + 1.0) * 0.25 * 3.141592653589793;
    left = std::cos(angle);
    right = std::sin(angle);
}

double SmoothStep(double x)
{
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return x * x * (3.0 - 2.0 * x);
}

// A sine oscillator kept as a rotating phasor: one complex multiply a frame.
struct Phasor {
    double re, im, stepRe, stepIm;
};

Phasor MakePhasor(double hz, double phase)
{
    double step = twoPi * hz / sampleRate;
    return Phasor{std::cos(phase), std::sin(phase), std::cos(step), std::sin(step)};
}

double NextSine(Phasor& p)
{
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

Svf MakeSvf(double cutoffHz, double q)
{
    double g = std::tan(3.141592653589793 * cutoffHz / sampleRate);
    double k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k));
    return Svf{a1, g * a1, g * g * a1, k, 0.0, 0.0};
}

void RunSvf(Svf& f, double in, double& low, double& band)
{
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

// Glockenspiel: the partials of a free bar, 1 : 2.76 : 5.40 : 8.93.
const Partial glockenspielPartials[] = {
    {1.0, 1.0, 1.3}, {2.76, 0.45, 0.45}, {5.40, 0.22, 0.2}, {8.93, 0.08, 0.1},
};

// A struck bar: a sum of decaying partials, with a 1.5 ms attack against
// clicks and extra damping from dampAfter seconds on, so notes do not pile up.
template <size_t count>
void AddStruckBar(Stereo& out, long start, double hz, double velocity, double pan,
                  const Partial (&partials)[count], double dampAfter)
{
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
void AddChime(Stereo& out, long start, double hz, double velocity, double pan)
{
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
double PolyBlep(double phase, double step)
{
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

// A soft pad note: three slightly detuned saws spread across the stereo
// field, low-passed, with a slow swell in and a long release.
void AddPadNote(Stereo& out, long start, long length, double hz, double velocity,
                uint32_t& random)
{
    const double detuneCents[3] = {-7.0, 0.0, 7.0};
    const double pans[3] = {-0.75, 0.0, 0.75};
    const long attackFrames = static_cast<long>(0.45 * sampleRate);
    const long releaseFrames = static_cast<long>(0.9 * sampleRate);
    for (int voice = 0; voice < 3; ++voice) {
        double step = hz * std::pow(2.0, detuneCents[voice] / 1200.0) / sampleRate;
        double phase = RandomUnit(random);
        Svf filter = MakeSvf(std::min(1500.0, hz * 4.0), 0.6);
        double gainLeft, gainRight;
        PanGains(pans[voice], gainLeft, gainRight);
        for (long n = 0; n < length + releaseFrames; ++n) {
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

// A round plucked bass: sine with a little second and third harmonic.
void AddBassNote(Stereo& out, long start, long length, double hz, double velocity)
{
    Phasor first = MakePhasor(hz, 0.0), second = MakePhasor(2.0 * hz, 0.0),
           third = MakePhasor(3.0 * hz, 0.0);
    const long attackFrames = 300;
    const long releaseFrames = static_cast<long>(0.09 * sampleRate);
    const double decay = std::exp(-1.0 / (1.1 * sampleRate));
    double level = velocity;
    for (long n = 0; n < length + releaseFrames; ++n) {
        double value = NextSine(first) + 0.28 * NextSine(second) + 0.07 * NextSine(third);
        double envelope = level * SmoothStep(static_cast<double>(n) / attackFrames);
        if (n >= length) envelope *= 1.0 - SmoothStep(static_cast<double>(n - length) / releaseFrames);
        level *= decay;
        AddFrame(out, start + n, value * envelope, value * envelope);
    }
}

// A shake of sleigh bells: a burst of band-passed noise with a few short
// high jingles on top.
void AddSleighBells(Stereo& out, long start, double velocity, double pan, uint32_t& random)
{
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
Stereo PingPongEcho(const Stereo& in, long delay, double feedback)
{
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
Stereo Reverb(const Stereo& in, double roomFeedback, double damping)
{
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
// The score, in F major.

enum ChordName { ChordF, ChordBflat, ChordGm7, ChordC7, ChordC, ChordDm };

struct Chord {
    int root;          // bass note, MIDI, in the octave 36..47
    int tones[4];      // pad voicing around F3..F4; 0 = unused
};

const Chord chords[] = {
    {41, {57, 60, 65, 0}},   // F:  A3 C4 F4
    {46, {58, 62, 65, 0}},   // Bb: Bb3 D4 F4
    {43, {55, 58, 62, 65}},  // Gm7: G3 Bb3 D4 F4
    {36, {55, 58, 64, 0}},   // C7: G3 Bb3 E4
    {36, {55, 60, 64, 0}},   // C:  G3 C4 E4
    {38, {57, 62, 65, 0}},   // Dm: A3 D4 F4
};

bool ChordHas(ChordName chord, int midi)
{
    for (int tone : chords[chord].tones) {
        if (tone != 0 && (midi - tone) % 12 == 0) return true;
    }
    return false;
}

struct TuneNote {
    int eighth;   // from the downbeat of the tune's first full bar; -1 is the upbeat
    int midi;
    int eighths;  // length
};

// "V lesu rodilas yolochka, v lesu ona rosla,
//  zimoy i letom stroynaya, zelyonaya byla."
const TuneNote tune[] = {
    {-1, 72, 1},
    {0, 81, 1}, {1, 81, 1}, {2, 79, 1}, {3, 81, 1},
    {4, 77, 1}, {5, 72, 1}, {6, 72, 1}, {7, 72, 1},
    {8, 81, 1}, {9, 81, 1}, {10, 82, 1}, {11, 79, 1},
    {12, 84, 3}, {15, 84, 1},
    {16, 86, 1}, {17, 86, 1}, {18, 82, 1}, {19, 82, 1},
    {20, 81, 1}, {21, 79, 1}, {22, 77, 1}, {23, 72, 1},
    {24, 81, 1}, {25, 81, 1}, {26, 79, 1}, {27, 76, 1},
    {28, 77, 3},
};

// One chord a quarter note for the tune's eight bars.
const ChordName tuneChords[16] = {
    ChordF, ChordF, ChordF, ChordF, ChordGm7, ChordC7, ChordC, ChordC,
    ChordBflat, ChordBflat, ChordF, ChordF, ChordGm7, ChordC7, ChordF, ChordF,
};
const ChordName introChords[8] = {
    ChordF, ChordF, ChordBflat, ChordBflat, ChordDm, ChordGm7, ChordC7, ChordC7,
};
const ChordName interludeChords[8] = {
    ChordBflat, ChordBflat, ChordF, ChordF, ChordGm7, ChordGm7, ChordC7, ChordC7,
};

enum TuneStyle { TuneCelesta, TuneBells, TuneHarmonised, TuneQuiet };

struct Arrangement {
    Stereo dry;
    Stereo echoSend;   // what the ping-pong echo repeats
    uint32_t random;
};

long FrameAt(int bar, double eighth)
{
    return static_cast<long>(std::lround((bar * eighthsPerBar + eighth) * framesPerEighth));
}

// A few milliseconds of give in the timing, so the bars do not sound machined.
long Humanise(Arrangement& a, long frame)
{
    return frame + static_cast<long>((RandomUnit(a.random) - 0.5) * 0.006 * sampleRate);
}

ChordName ChordAtEighth(const ChordName* quarterChords, int eighth)
{
    return quarterChords[std::max(0, eighth) / 2];
}

// A second voice: the highest chord tone at least a minor third below the melody.
int HarmonyBelow(int melody, ChordName chord)
{
    for (int midi = melody - 3; midi > melody - 10; --midi) {
        if (ChordHas(chord, midi)) return midi;
    }
    return melody - 5;
}

void PlayTune(Arrangement& a, int bar, TuneStyle style)
{
    for (const TuneNote& note : tune) {
        long start = Humanise(a, FrameAt(bar, note.eighth));
        double accent = note.eighth % 2 == 0 ? 1.0 : 0.82;
        double ring = note.eighths * 0.3 + 0.35;
        switch (style) {
        case TuneCelesta:
            AddStruckBar(a.dry, start, MidiToHz(note.midi), 0.30 * accent, -0.1, celestaPartials, ring);
            break;
        case TuneBells:
            AddStruckBar(a.dry, start, MidiToHz(note.midi), 0.26 * accent, -0.15, celestaPartials, ring);
            AddStruckBar(a.echoSend, start, MidiToHz(note.midi + 12), 0.10 * accent, 0.3,
                         glockenspielPartials, ring * 0.7);
            break;
        case TuneHarmonised: {
            int harmony = HarmonyBelow(note.midi, ChordAtEighth(tuneChords, note.eighth));
            AddStruckBar(a.dry, start, MidiToHz(note.midi), 0.27 * accent, -0.1, celestaPartials, ring);
            AddStruckBar(a.dry, start, MidiToHz(harmony), 0.15 * accent, 0.35, celestaPartials, ring);
            AddStruckBar(a.echoSend, start, MidiToHz(note.midi + 12), 0.07 * accent, 0.25,
                         glockenspielPartials, ring * 0.7);
            break;
        }
        case TuneQuiet:
            AddStruckBar(a.dry, start, MidiToHz(note.midi), 0.22 * accent, 0.0, celestaPartials, ring);
            AddStruckBar(a.echoSend, start, MidiToHz(note.midi), 0.05 * accent, 0.0, celestaPartials, ring);
            break;
        }
    }
}

// Pad chords, one chord per quarter; a chord held over several quarters is
// one long note.
void PlayPad(Arrangement& a, int bar, const ChordName* quarterChords, int quarters, double level)
{
    int first = 0;
    for (int q = 1; q <= quarters; ++q) {
        if (q < quarters && quarterChords[q] == quarterChords[first]) continue;
        long start = FrameAt(bar, first * 2);
        long length = FrameAt(bar, q * 2) - start;
        for (int tone : chords[quarterChords[first]].tones) {
            if (tone != 0) AddPadNote(a.dry, start, length, MidiToHz(tone), level, a.random);
        }
        first = q;
    }
}

enum BassPattern { BassWholeBars, BassRootFifth };

void PlayBass(Arrangement& a, int bar, const ChordName* quarterChords, int quarters,
              BassPattern pattern, double level)
{
    for (int q = 0; q < quarters; ++q) {
        const Chord& chord = chords[quarterChords[q]];
        bool newChord = q == 0 || quarterChords[q] != quarterChords[q - 1];
        int midi = chord.root;
        if (pattern == BassWholeBars) {
            if (!newChord && q % 2 == 1) continue;
            bool holdsBar = q % 2 == 0 && q + 1 < quarters && quarterChords[q + 1] == quarterChords[q];
            long start = Humanise(a, FrameAt(bar, q * 2));
            AddBassNote(a.dry, start, FrameAt(0, holdsBar ? 3.85 : 1.85), MidiToHz(midi), level);
            continue;
        }
        // On the second beat of a held chord the bass steps to the fifth.
        if (!newChord && q % 2 == 1) midi = midi + 7 > 47 ? midi - 5 : midi + 7;
        long start = Humanise(a, FrameAt(bar, q * 2));
        AddBassNote(a.dry, start, FrameAt(0, 1.6), MidiToHz(midi), q % 2 == 0 ? level : level * 0.8);
    }
}

// Sleigh bells on every eighth, the off-beats stronger, growing from
// levelFrom to levelTo over the bars.
void PlaySleighBells(Arrangement& a, int bar, int bars, double levelFrom, double levelTo)
{
    const int eighths = bars * eighthsPerBar;
    for (int e = 0; e < eighths; ++e) {
        double level = levelFrom + (levelTo - levelFrom) * e / eighths;
        double accent = e % 2 == 1 ? 1.0 : 0.6;
        double pan = e % 2 == 1 ? 0.45 : 0.3;
        AddSleighBells(a.dry, Humanise(a, FrameAt(bar, e)), level * accent, pan, a.random);
    }
}

// Celesta arpeggios up each quarter's chord, two octaves above the pad,
// `notes` to a quarter.
void PlayArpeggio(Arrangement& a, int bar, const ChordName* quarterChords, int quarters,
                  int notes, double level, double pan)
{
    for (int q = 0; q < quarters; ++q) {
        const Chord& chord = chords[quarterChords[q]];
        int toneCount = chord.tones[3] != 0 ? 4 : 3;
        for (int i = 0; i < notes; ++i) {
            int midi = chord.tones[i % toneCount] + 12 * (1 + i / toneCount) + 12;
            if (midi > 91) midi -= 12;
            double eighth = q * 2 + i * 2.0 / notes;
            long start = Humanise(a, FrameAt(bar, eighth));
            double accent = i == 0 ? 1.0 : 0.8;
            AddStruckBar(a.echoSend, start, MidiToHz(midi), level * accent, pan, celestaPartials, 0.5);
            AddStruckBar(a.dry, start, MidiToHz(midi), level * accent * 0.8, pan, celestaPartials, 0.5);
        }
    }
}

// The bridge: the tune's second half on glockenspiel over arpeggios.
void PlayInterludeMelody(Arrangement& a, int bar)
{
    const TuneNote bridge[] = {
        {0, 86, 1}, {1, 86, 1}, {2, 82, 1}, {3, 82, 1},
        {4, 81, 1}, {5, 79, 1}, {6, 77, 1}, {7, 72, 1},
        {8, 81, 1}, {9, 81, 1}, {10, 82, 1}, {11, 79, 1},
        {12, 84, 3},
    };
    for (const TuneNote& note : bridge) {
        long start = Humanise(a, FrameAt(bar, note.eighth));
        double accent = note.eighth % 2 == 0 ? 1.0 : 0.85;
        AddStruckBar(a.dry, start, MidiToHz(note.midi), 0.16 * accent, 0.2, glockenspielPartials,
                     note.eighths * 0.3 + 0.3);
        AddStruckBar(a.echoSend, start, MidiToHz(note.midi), 0.08 * accent, 0.2,
                     glockenspielPartials, note.eighths * 0.3 + 0.3);
    }
}

// Intro 4 bars, the tune four times with a 4-bar bridge before the third.
Arrangement Arrange()
{
    Arrangement a{MakeStereo(), MakeStereo(), 0x2024F00Du};

    // Bars 0-3: intro. A chime, the pad and a music-box figure.
    AddChime(a.dry, FrameAt(0, 0), MidiToHz(77), 0.10, -0.3);
    AddChime(a.dry, FrameAt(0, 0) + 900, MidiToHz(84), 0.06, 0.35);
    PlayPad(a, 0, introChords, 8, 0.16);
    PlayBass(a, 0, introChords, 8, BassWholeBars, 0.22);
    PlayArpeggio(a, 0, introChords, 7, 2, 0.09, 0.35);
    PlaySleighBells(a, 0, 4, 0.02, 0.035);

    // Bars 4-11: the tune on celesta.
    PlayTune(a, 4, TuneCelesta);
    PlayPad(a, 4, tuneChords, 16, 0.15);
    PlayBass(a, 4, tuneChords, 16, BassWholeBars, 0.26);

    // Bars 12-19: bells with the glockenspiel an octave up, bass on the beat.
    AddChime(a.dry, FrameAt(12, 0), MidiToHz(65), 0.07, 0.0);
    PlayTune(a, 12, TuneBells);
    PlayPad(a, 12, tuneChords, 16, 0.17);
    PlayBass(a, 12, tuneChords, 16, BassRootFifth, 0.28);
    PlaySleighBells(a, 12, 8, 0.04, 0.05);

    // Bars 20-23: bridge.
    PlayInterludeMelody(a, 20);
    PlayArpeggio(a, 20, interludeChords, 8, 4, 0.055, -0.4);
    PlayPad(a, 20, interludeChords, 8, 0.16);
    PlayBass(a, 20, interludeChords, 8, BassWholeBars, 0.24);
    PlaySleighBells(a, 20, 4, 0.025, 0.045);

    // Bars 24-31: the tune in two voices, fullest.
    AddChime(a.dry, FrameAt(24, 0), MidiToHz(77), 0.07, 0.2);
    PlayTune(a, 24, TuneHarmonised);
    PlayPad(a, 24, tuneChords, 16, 0.18);
    PlayBass(a, 24, tuneChords, 16, BassRootFifth, 0.29);
    PlaySleighBells(a, 24, 8, 0.055, 0.05);

    // Bars 32-39: quietly once more, settling back into the intro.
    PlayTune(a, 32, TuneQuiet);
    PlayPad(a, 32, tuneChords, 16, 0.15);
    PlayBass(a, 32, tuneChords, 16, BassWholeBars, 0.24);
    PlaySleighBells(a, 32, 4, 0.03, 0.012);
    // The last bar leads back into the intro with the tune's own upbeat: the
    // rising sixth C5 -> A5 onto the intro's first arpeggio note.
    PlaySleighBells(a, 38, 2, 0.012, 0.02);
    AddStruckBar(a.dry, Humanise(a, FrameAt(39, 3)), MidiToHz(72), 0.16, 0.1, celestaPartials, 0.6);
    return a;
}

Stereo RenderMusic()
{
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

// Scales the peak to -1 dBFS.
void Normalise(Stereo& music)
{
    float peak = 0.0f;
    for (long i = 0; i < loopFrames; ++i) {
        peak = std::max(peak, std::max(std::fabs(music.left[i]), std::fabs(music.right[i])));
    }
    if (peak <= 0.0f) return;
    float gain = static_cast<float>(std::pow(10.0, -1.0 / 20.0)) / peak;
    for (long i = 0; i < loopFrames; ++i) {
        music.left[i] *= gain;
        music.right[i] *= gain;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_music <output.ogg>\n");
        return 2;
    }
    Stereo music = RenderMusic();
    Normalise(music);
    VorbisWriteSettings settings;
    settings.rate = sampleRate;
    settings.quality = 0.4f;
    settings.serialNumber = 0x536e6f77;
    settings.title = "V lesu rodilas yolochka (L. Bekman), arranged for Solvinter";
    if (!WriteOggVorbis(argv[1], music.left.data(), music.right.data(),
                        static_cast<size_t>(loopFrames), settings)) {
        std::fprintf(stderr, "make_music: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
