// Composes the game's music: a calm menu loop and four driving race loops, written as Ogg Vorbis
// under base/music/. Every note is mixed around a ring, so a tail that runs past the end sounds at the
// start and the loop point has no seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/datagen.h"
#include "tools/formats/ogg_writer.h"

namespace {

// Synthesizes five looping stereo tracks and writes each to its own file. A Compose function
// places bars on a Grid, picks pitches from chords, and mixes PlayNote and the drums into a Ring.
// AddEcho must follow the last note and precede Master, since it reads the send pair and adds to
// the dry pair, which is all that Master levels and interleaves. Noise seeds are constants plus
// bar and step numbers, so repeated runs mix the same samples. WriteTrack checks the length before
// encoding.
constexpr int RATE = 44100;
constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;
constexpr int TABLE_SIZE = 2048;
constexpr int STREAM_BUFFER_FRAMES = 262144 / 4;  // the game's stream buffer, in stereo 16-bit frames
constexpr float VORBIS_QUALITY = 0.3f;
constexpr double MENU_RMS = 0.11;  // the menu sits quieter behind the clicks
constexpr double RACE_RMS = 0.17;

// Equal temperament around note 69 at 440 Hz: twelve notes down halve the pitch, so 57 gives 220
// Hz.
double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Xorshift noise: the same seed repeats the same sequence, which keeps the drums identical from
// run to run.
class Noise {
public:
    // A zero state would stay zero through the shifts and yield a constant -1, so it becomes 1.
    explicit Noise(uint32_t seed) : mState(seed != 0 ? seed : 1u) {}
    float Next() {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return static_cast<float>(static_cast<double>(mState) / 2147483648.0 - 1.0);
    }

private:
    uint32_t mState;
};

// Band-limited single-cycle tables, one per harmonic count, built on first use.
const std::vector<float>& WaveTable(int harmonics, bool oddOnly) {
    // Kept between calls so that notes share tables. A std::map leaves its elements in place when
    // others are added, so references handed out earlier stay valid.
    static std::map<int, std::vector<float>> tables;
    // Packs both parameters into one number: 7 harmonics give 14, or 15 when odd only.
    const int key = harmonics * 2 + (oddOnly ? 1 : 0);
    auto found = tables.find(key);
    if (found != tables.end()) return found->second;
    std::vector<float> table(TABLE_SIZE + 1, 0.0f);
    // Harmonic k at 1/k of the level builds up a sawtooth; leaving out the even ones makes it a
    // square.
    for (int k = 1; k <= harmonics; ++k) {
        if (oddOnly && k % 2 == 0) continue;
        for (int i = 0; i < TABLE_SIZE; ++i) {
            table[i] += static_cast<float>(std::sin(TWO_PI * k * i / TABLE_SIZE) / k);
        }
    }
    // The extra entry repeats the first, so PlayNote can read index + 1 from the last slot without
    // wrapping.
    table[TABLE_SIZE] = table[0];
    return tables.emplace(key, std::move(table)).first->second;
}

// The loop being mixed: a dry pair and an echo send, both wrapping at the loop's length.
struct Ring {
    int frames;
    std::vector<float> left, right, sendLeft, sendRight;
    explicit Ring(int n) : frames(n), left(n, 0.0f), right(n, 0.0f), sendLeft(n, 0.0f), sendRight(n, 0.0f) {}
    void Add(int64_t frame, float value, float panLeft, float panRight, float send) {
        // The remainder of a negative number is negative in C++, hence the second step: in a loop
        // of 1000 frames, 1003 lands on 3 and -1 on 999.
        const int i = static_cast<int>(((frame % frames) + frames) % frames);
        left[i] += value * panLeft;
        right[i] += value * panRight;
        // The send is taken after panning, and AddEcho swaps the sides, so a sound on the left is
        // first answered from the right.
        sendLeft[i] += value * panLeft * send;
        sendRight[i] += value * panRight * send;
    }
};

// Constant-power panning: -1..1 becomes an angle from 0 to 90 degrees, so the squares of the two
// gains add up to 1. The centre gives 0.707 on both sides, and positions beyond the ends are
// clamped.
void PanGains(double pan, float* l, float* r) {
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * PI / 4.0;
    *l = static_cast<float>(std::cos(angle));
    *r = static_cast<float>(std::sin(angle));
}

// A pitched instrument: table oscillators in unison, an envelope and a resonant low-pass whose cutoff
// follows its own decaying envelope.
struct Instrument {
    // An upper limit; PlayNote uses fewer for high notes.
    int harmonics;      // 0: sine
    bool oddOnly;       // square-like
    int unison;
    // How far the outermost voices are detuned: three voices at 9 cents sit at -9, 0 and +9.
    double detuneCents;
    double attack, decay, sustain, release;  // seconds, sustain level 0..1
    // The first two are in Hz and cutoffDecay in seconds; a smaller damping makes the filter more
    // resonant.
    double cutoff, envCutoff, cutoffDecay, damping;
    double level, pan, spread, send;
};

// Renders one note, voice by voice, and adds it to the ring. The note sounds for its gate plus the
// release, so it may overlap the next one or run past the loop's end, where Ring::Add wraps it.
// The velocity is a plain gain factor.
void PlayNote(Ring& ring, const Instrument& in, int64_t start, double gateSeconds, double midi, double velocity) {
    const double freq = MidiToHz(midi);
    // Drops harmonics above 17 kHz, because those past half the sample rate would fold back as
    // false tones. At 1000 Hz an instrument with 24 harmonics gets 17; at least the fundamental
    // remains.
    const int harmonics = in.harmonics == 0 ? 1 : std::max(1, std::min(in.harmonics, static_cast<int>(17000.0 / freq)));
    const std::vector<float>& table = WaveTable(harmonics, in.oddOnly);
    const int gate = static_cast<int>(gateSeconds * RATE);
    const int length = gate + static_cast<int>(in.release * RATE);
    // At least one frame, so even a zero attack begins at silence.
    const int attack = std::max(1, static_cast<int>(in.attack * RATE));
    for (int u = 0; u < in.unison; ++u) {
        // Places the voices evenly from -1 to 1, for both detuning and panning. A lone voice sits
        // at 0, which also avoids dividing by zero.
        const double offset = in.unison > 1 ? (u / static_cast<double>(in.unison - 1)) * 2.0 - 1.0 : 0.0;
        // Cycles per sample, with 1200 cents to the octave: 440 Hz without detuning advances about
        // 0.00998.
        const double step = freq * std::pow(2.0, offset * in.detuneCents / 1200.0) / RATE;
        float panLeft, panRight;
        PanGains(in.pan + offset * in.spread, &panLeft, &panRight);
        // Different starting points keep the voices from peaking together on the first cycle. The
        // start must be below 1, because the table is read before the phase wraps: the third voice
        // starts at 0.74, so three is the limit with this spacing.
        double phase = 0.37 * u;
        double low = 0.0, band = 0.0;
        double held = 0.0;
        const float gain = static_cast<float>(in.level * velocity / in.unison);
        // Exponential parts of the envelopes advance by a constant factor per sample; the filter
        // coefficient is renewed every few samples, which is far finer than the ear hears.
        const double decayFactor = std::exp(-1.0 / (std::max(in.decay, 1e-4) * RATE));
        const double cutoffFactor = std::exp(-1.0 / (in.cutoffDecay * RATE));
        // Each level falls to about 0.37 after its own decay time. The cutoff starts falling with
        // the first sample, the loudness only once the attack is over.
        double decayLevel = 1.0;
        double cutoffLevel = 1.0;
        double f = 0.0;
        for (int i = 0; i < length; ++i) {
            double env;
            if (i < gate) {
                if (i < attack) {
                    env = static_cast<double>(i) / attack;
                } else {
                    env = in.sustain + (1.0 - in.sustain) * decayLevel;
                    decayLevel *= decayFactor;
                }
                // Remembers the level at which the gate closes, so the release continues from
                // there without a jump, even when the gate ends during the attack.
                held = env;
            } else {
                // A straight line down to silence. This branch is reached only when length exceeds
                // gate, so the divisor is never zero.
                env = held * (1.0 - static_cast<double>(i - gate) / (length - gate));
            }
            if ((i & 15) == 0) {
                // This filter form becomes unstable when f grows too large; the cap of 6300 Hz
                // holds f at about 0.87 however far the envelope opens.
                const double fc = std::min(in.cutoff + in.envCutoff * cutoffLevel, RATE / 7.0);
                f = 2.0 * std::sin(PI * fc / RATE);
            }
            cutoffLevel *= cutoffFactor;
            // Interpolates between neighbouring table entries; as phase stays below 1, index is at
            // most 2047.
            const double position = phase * TABLE_SIZE;
            const int index = static_cast<int>(position);
            const double frac = position - index;
            double sample = table[index] + (table[index + 1] - table[index]) * frac;
            phase += step;
            if (phase >= 1.0) phase -= 1.0;
            // The order matters: high is formed from the low just updated, and band from that
            // high. The low-pass output becomes the sample.
            low += f * band;
            const double high = sample - low - in.damping * band;
            band += f * high;
            sample = low;
            ring.Add(start + i, static_cast<float>(sample * env) * gain, panLeft, panRight, static_cast<float>(in.send));
        }
    }
}

// The drums' noise filter: two poles in state-variable form at a fixed cutoff.
struct DrumFilter {
    double low = 0.0, band = 0.0;
    double f, damping;
    // The value called q is used as damping, so a larger one rings less. Nothing caps the cutoff
    // here; the highest in use, 6000 Hz, gives an f of about 0.83.
    DrumFilter(double cutoff, double q) : f(2.0 * std::sin(PI * cutoff / RATE)), damping(q) {}
    // Takes one sample and returns the high-pass output; low and band hold the others.
    double Run(double in) {
        low += f * band;
        const double high = in - low - damping * band;
        band += f * high;
        return high;
    }
};

// A sine falling from 166 Hz towards 46 Hz. The phase is summed step by step because the frequency
// changes with each sample; the short ramp over 40 samples, under a millisecond, prevents a click.
void Kick(Ring& ring, int64_t at, double level) {
    const int n = static_cast<int>(0.32 * RATE);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        phase += TWO_PI * (46.0 + 120.0 * std::exp(-t / 0.028)) / RATE;
        const double v = std::sin(phase) * std::exp(-t / 0.16) * std::min(1.0, i / 40.0);
        ring.Add(at + i, static_cast<float>(v * level), 0.707f, 0.707f, 0.0f);
    }
}

// Two layers: a 188 Hz tone that dies quickly and band-passed noise that lasts a little longer.
void Snare(Ring& ring, int64_t at, double level, uint32_t seed) {
    Noise noise(seed);
    const int n = static_cast<int>(0.24 * RATE);
    DrumFilter filter(3200.0, 0.9);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        // Called for its effect on filter.band; the high-pass result it returns is not needed
        // here.
        filter.Run(noise.Next());
        const double v =
            0.55 * std::sin(TWO_PI * 188.0 * t) * std::exp(-t / 0.045) + 0.8 * filter.band * std::exp(-t / 0.07);
        ring.Add(at + i, static_cast<float>(v * level * std::min(1.0, i / 20.0)), 0.68f, 0.73f, 0.15f);
    }
}

// Three short noise bursts, starting at 0, 11 and 22 ms, ride on a longer tail and sound like
// several hands.
void Clap(Ring& ring, int64_t at, double level, uint32_t seed) {
    Noise noise(seed);
    const int n = static_cast<int>(0.25 * RATE);
    DrumFilter filter(1400.0, 0.7);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        filter.Run(noise.Next());
        double env = std::exp(-t / 0.09);
        for (int k = 0; k < 3; ++k) {
            const double since = t - 0.011 * k;
            if (since >= 0.0) env += std::exp(-since / 0.004);
        }
        ring.Add(at + i, static_cast<float>(filter.band * env * level * 0.6), 0.72f, 0.69f, 0.25f);
    }
}

void Hat(Ring& ring, int64_t at, double level, double decay, uint32_t seed, double pan) {
    Noise noise(seed);
    // Five decay times long, when the level is down to about 0.7 percent, so the cut is not heard.
    // A decay of 0.02 runs for 0.1 s.
    const int n = static_cast<int>(decay * 5.0 * RATE);
    DrumFilter filter(6000.0, 0.5);
    float panLeft, panRight;
    PanGains(pan, &panLeft, &panRight);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double high = filter.Run(noise.Next());
        const double v = high * std::exp(-t / decay) * std::min(1.0, i / 30.0);
        ring.Add(at + i, static_cast<float>(v * level * 0.5), panLeft, panRight, 0.1f);
    }
}

// A dotted-eighth ping-pong echo, also computed around the ring: a few passes settle the echoes that
// run across the loop point.
void AddEcho(Ring& ring, int delayFrames, float feedback, float wet) {
    const int n = ring.frames;
    std::vector<float> echoLeft(n, 0.0f), echoRight(n, 0.0f);
    // The first pass finds silence where an echo should arrive from before the loop's start. Each
    // further pass carries the tail around once more, and since the feedback is below 1 the
    // remaining difference shrinks.
    for (int pass = 0; pass < 6; ++pass) {
        for (int i = 0; i < n; ++i) {
            // Reducing the delay first keeps the sum from going negative: with n = 1000 and a
            // delay of 300, frame 100 reads from 800.
            const int from = (i - delayFrames % n + n) % n;
            // Each side feeds from the other's send and echo, which makes the repeats alternate
            // between left and right.
            echoLeft[i] = ring.sendRight[from] + feedback * echoRight[from];
            echoRight[i] = ring.sendLeft[from] + feedback * echoLeft[from];
        }
    }
    for (int i = 0; i < n; ++i) {
        ring.left[i] += wet * echoLeft[i];
        ring.right[i] += wet * echoRight[i];
    }
}

// Brings the loop to a loudness of its own and rounds off the loudest peaks with a soft knee.
std::vector<float> Master(const Ring& ring, double targetRms) {
    // The kicks' first half-cycles leave a small offset; take it out so the loop sits on zero.
    double meanLeft = 0.0, meanRight = 0.0;
    for (int i = 0; i < ring.frames; ++i) {
        meanLeft += ring.left[i];
        meanRight += ring.right[i];
    }
    meanLeft /= ring.frames;
    meanRight /= ring.frames;
    double sum = 0.0;
    for (int i = 0; i < ring.frames; ++i) {
        const double l = ring.left[i] - meanLeft, r = ring.right[i] - meanRight;
        sum += l * l + r * r;
    }
    const double rms = std::sqrt(sum / (2.0 * ring.frames));
    // A silent loop keeps its scale of 1 instead of dividing by zero.
    const double scale = rms > 0.0 ? targetRms / rms : 1.0;
    const double knee = 0.6;
    auto shape = [&](double value) {
        const double x = value * scale;
        const double magnitude = std::fabs(x);
        if (magnitude <= knee) return static_cast<float>(x);
        // Above the knee the curve leaves with the same slope and approaches 0.97 without passing
        // it: 0.97 comes out as about 0.88. The scale was measured before this bend, so a loop
        // with many peaks ends slightly under its target.
        const double bent = knee + (0.97 - knee) * std::tanh((magnitude - knee) / (0.97 - knee));
        return static_cast<float>(x < 0.0 ? -bent : bent);
    };
    std::vector<float> out(static_cast<size_t>(ring.frames) * 2);
    for (int i = 0; i < ring.frames; ++i) {
        out[2 * i] = shape(ring.left[i] - meanLeft);
        out[2 * i + 1] = shape(ring.right[i] - meanRight);
    }
    return out;
}

// Timing of one loop: whole frames per beat, so bars line up exactly with the loop length.
struct Grid {
    int beatFrames;
    int bars;
    int Frames() const { return beatFrames * 4 * bars; }
    int64_t Step(int bar, int sixteenth) const {
        // At 18900 frames a beat, bar 1 and sixteenth 4 give 75600 + 18900 = 94500.
        return static_cast<int64_t>(bar) * beatFrames * 4 + static_cast<int64_t>(sixteenth) * beatFrames / 4;
    }
    double Seconds(double sixteenths) const { return sixteenths * beatFrames / 4.0 / RATE; }
};

// Rounding moves the tempo a hair, but the bars stay exact: 128 BPM needs 20671.875 frames a beat
// and gets 20672.
Grid MakeGrid(int bpm, int bars) { return Grid{static_cast<int>(std::lround(RATE * 60.0 / bpm)), bars}; }

// A chord as a root (MIDI) and intervals above it.
struct Chord {
    int root;
    std::vector<int> intervals;
};
const std::vector<int> MAJOR = {0, 4, 7};
const std::vector<int> MINOR = {0, 3, 7};
const std::vector<int> MAJOR7 = {0, 4, 7, 11};
const std::vector<int> MINOR7 = {0, 3, 7, 10};
const std::vector<int> SIXTH = {0, 4, 7, 9};

// Reads the chord as an endless ladder: degrees beyond its last note continue an octave higher,
// negative ones an octave lower. With MINOR on 40, degree 4 is 40 + 3 + 12 = 55 and degree -1 is
// 40 + 7 - 12 = 35. The negative case rounds downwards so that index never leaves the list, which
// must not be empty.
int ChordTone(const Chord& chord, int degree) {
    const int size = static_cast<int>(chord.intervals.size());
    const int octave = degree >= 0 ? degree / size : -((-degree + size - 1) / size);
    const int index = degree - octave * size;
    return chord.root + chord.intervals[index] + 12 * octave;
}

// Menu: a slow, warm loop in D major; soft pads, a bell arpeggio echoing across the stereo field,
// a round bass and only a brush of percussion.
std::vector<float> ComposeMenu() {
    // Eight bars of 126000 frames make about 22.9 s, above the 20 s that WriteTrack demands.
    const Grid grid = MakeGrid(84, 8);
    Ring ring(grid.Frames());
    const Chord chords[4] = {{50, MAJOR7}, {47, MINOR7}, {43, MAJOR7}, {45, SIXTH}};
    // The numbers follow the field order of Instrument, so reordering its fields would change
    // these sounds without an error.
    const Instrument pad = {7, false, 3, 9.0, 0.6, 1.5, 0.7, 1.8, 900.0, 500.0, 1.5, 1.2, 0.16, 0.0, 0.7, 0.25};
    const Instrument bell = {3, false, 1, 0.0, 0.004, 0.35, 0.0, 0.3, 5000.0, 0.0, 1.0, 1.0, 0.22, 0.0, 0.0, 0.5};
    const Instrument bass = {4, false, 1, 0.0, 0.02, 0.6, 0.5, 0.4, 400.0, 300.0, 0.2, 1.2, 0.45, 0.0, 0.0, 0.0};
    const int arp[8] = {0, 2, 4, 3, 5, 4, 2, 3};
    for (int bar = 0; bar < grid.bars; ++bar) {
        const Chord& chord = chords[bar % 4];
        for (int v = 0; v < 4; ++v) {
            // The 1.8 s release blends each chord into the next, and the last bar's into the
            // first.
            PlayNote(ring, pad, grid.Step(bar, 0), grid.Seconds(16) * 0.95, ChordTone(chord, v) + 12, 0.8);
        }
        for (int e = 0; e < 8; ++e) {
            Instrument note = bell;
            note.pan = (e % 2) ? 0.45 : -0.45;
            const double accent = (e % 4 == 0) ? 1.0 : 0.7;
            // Odd bars start the figure two degrees higher: bar 1 begins on 47 + 7 + 24 = 78.
            PlayNote(ring, note, grid.Step(bar, e * 2), grid.Seconds(1.5), ChordTone(chord, arp[e] + (bar % 2) * 2) + 24, accent);
        }
        PlayNote(ring, bass, grid.Step(bar, 0), grid.Seconds(7), chord.root - 12, 1.0);
        PlayNote(ring, bass, grid.Step(bar, 8), grid.Seconds(3), chord.root - 12 + 7, 0.8);
        PlayNote(ring, bass, grid.Step(bar, 12), grid.Seconds(3), chord.root - 12 + 12, 0.7);
        Kick(ring, grid.Step(bar, 0), 0.35);
        for (int e = 0; e < 8; ++e) {
            // Every hit has a seed of its own, so the noise does not repeat audibly.
            Hat(ring, grid.Step(bar, e * 2 + 1), (e % 2) ? 0.12 : 0.08, 0.03, 9000u + bar * 8 + e, 0.3);
        }
    }
    AddEcho(ring, grid.beatFrames * 3 / 4, 0.45f, 0.55f);
    return Master(ring, MENU_RMS);
}

// Race 1: E minor at 140 BPM: four-on-the-floor, an octave-jumping saw bass and a square riff.
std::vector<float> ComposeRace1() {
    // 907200 frames, about 20.6 s; with 11 bars the loop would be too short for WriteTrack.
    const Grid grid = MakeGrid(140, 12);
    Ring ring(grid.Frames());
    // One chord per bar, indexed without wrapping, so the list must cover all the bars.
    const Chord chords[12] = {{40, MINOR}, {40, MINOR}, {36, MAJOR}, {38, MAJOR}, {40, MINOR}, {40, MINOR},
                              {36, MAJOR}, {35, MAJOR}, {33, MINOR}, {36, MAJOR}, {38, MAJOR}, {35, MAJOR}};
    const Instrument bass = {24, false, 2, 6.0, 0.003, 0.12, 0.35, 0.05, 250.0, 2200.0, 0.07, 0.6, 0.5, 0.0, 0.2, 0.0};
    const Instrument riff = {15, true, 2, 8.0, 0.003, 0.1, 0.3, 0.06, 1500.0, 2500.0, 0.05, 0.7, 0.2, 0.15, 0.3, 0.35};
    const Instrument pad = {9, false, 2, 12.0, 0.1, 1.0, 0.6, 0.3, 1400.0, 0.0, 1.0, 1.0, 0.07, 0.0, 0.8, 0.2};
    // -1 is a rest here, although ChordTone would accept it as a degree, hence the skip below.
    // Degree 3 of a triad is its root an octave up.
    const int riffSteps[16] = {0, -1, 2, -1, 1, 0, -1, 3, -1, 2, 1, -1, 4, -1, 2, 1};
    for (int bar = 0; bar < grid.bars; ++bar) {
        const Chord& chord = chords[bar];
        for (int beat = 0; beat < 4; ++beat) Kick(ring, grid.Step(bar, beat * 4), 1.0);
        Snare(ring, grid.Step(bar, 4), 0.7, 100u + bar);
        Snare(ring, grid.Step(bar, 12), 0.7, 200u + bar);
        for (int s = 0; s < 16; ++s) {
            Hat(ring, grid.Step(bar, s), (s % 2) ? 0.2 : 0.32, 0.018, 300u + bar * 16 + s, 0.35);
        }
        for (int e = 0; e < 8; ++e) {
            PlayNote(ring, bass, grid.Step(bar, e * 2), grid.Seconds(1.6), chord.root + ((e % 2) ? 12 : 0), 1.0);
        }
        for (int s = 0; s < 16; ++s) {
            if (riffSteps[s] < 0) continue;
            PlayNote(ring, riff, grid.Step(bar, s), grid.Seconds(0.9), ChordTone(chord, riffSteps[s]) + 24, (s % 4 == 0) ? 1.0 : 0.75);
        }
        for (int v = 0; v < 3; ++v) PlayNote(ring, pad, grid.Step(bar, 0), grid.Seconds(15), ChordTone(chord, v) + 24, 1.0);
    }
    AddEcho(ring, grid.beatFrames * 3 / 4, 0.3f, 0.4f);
    return Master(ring, RACE_RMS);
}

// Race 2: A minor at 128 BPM, darker: claps, offbeat open hats, a rolling bass and echoing stabs.
std::vector<float> ComposeRace2() {
    const Grid grid = MakeGrid(128, 12);
    Ring ring(grid.Frames());
    const Chord chords[4] = {{45, MINOR}, {41, MAJOR}, {43, MAJOR}, {40, MINOR}};
    const Instrument bass = {24, false, 1, 0.0, 0.002, 0.08, 0.2, 0.04, 180.0, 1400.0, 0.05, 0.5, 0.6, 0.0, 0.0, 0.0};
    const Instrument stab = {20, false, 3, 14.0, 0.002, 0.15, 0.0, 0.12, 900.0, 3000.0, 0.06, 0.8, 0.16, 0.0, 0.6, 0.6};
    const Instrument lead = {12, false, 2, 7.0, 0.15, 0.8, 0.7, 0.4, 700.0, 900.0, 0.8, 0.9, 0.1, -0.1, 0.4, 0.4};
    for (int bar = 0; bar < grid.bars; ++bar) {
        const Chord& chord = chords[bar % 4];
        for (int beat = 0; beat < 4; ++beat) {
            Kick(ring, grid.Step(bar, beat * 4), 1.0);
            Hat(ring, grid.Step(bar, beat * 4 + 2), 0.3, 0.07, 500u + bar * 4 + beat, -0.3);
            // Starts at 1 to leave the first sixteenth of each beat to the kick.
            for (int r = 1; r < 4; ++r) {
                PlayNote(ring, bass, grid.Step(bar, beat * 4 + r), grid.Seconds(0.8), chord.root - 12, r == 1 ? 1.0 : 0.8);
            }
        }
        Clap(ring, grid.Step(bar, 4), 0.8, 600u + bar);
        Clap(ring, grid.Step(bar, 12), 0.8, 700u + bar);
        for (int s = 0; s < 16; s += 2) Hat(ring, grid.Step(bar, s + 1), 0.12, 0.015, 800u + bar * 16 + s, 0.4);
        for (int hit : {6, 14}) {
            for (int v = 0; v < 3; ++v) PlayNote(ring, stab, grid.Step(bar, hit), grid.Seconds(1), ChordTone(chord, v) + 24, 1.0);
        }
        if (bar % 2 == 0) {
            // Held for 28 sixteenths, almost two bars, which is why it starts only in every second
            // bar; its degree cycles through 3, 4 and 5.
            PlayNote(ring, lead, grid.Step(bar, 0), grid.Seconds(28), ChordTone(chord, (bar / 2) % 3 + 3) + 24, 1.0);
        }
    }
    AddEcho(ring, grid.beatFrames * 3 / 4, 0.45f, 0.5f);
    return Master(ring, RACE_RMS);
}

// Race 3: D minor at 150 BPM, the most aggressive: a broken beat, sixteenth saw bass and a fast arpeggio.
std::vector<float> ComposeRace3() {
    const Grid grid = MakeGrid(150, 16);
    Ring ring(grid.Frames());
    const Chord chords[8] = {{38, MINOR}, {38, MINOR}, {34, MAJOR}, {36, MAJOR},
                             {38, MINOR}, {38, MINOR}, {43, MINOR}, {45, MAJOR}};
    const Instrument bass = {24, false, 2, 9.0, 0.002, 0.07, 0.3, 0.03, 300.0, 1800.0, 0.04, 0.5, 0.45, 0.0, 0.15, 0.0};
    const Instrument arp = {11, true, 1, 0.0, 0.002, 0.07, 0.1, 0.05, 2200.0, 2000.0, 0.04, 0.8, 0.17, 0.0, 0.0, 0.45};
    // Semitones above the bass root rather than chord degrees, so the line keeps its shape over
    // major and minor chords.
    const int bassOctaves[16] = {0, 0, 12, 0, 0, 7, 0, 12, 0, 0, 12, 0, 10, 0, 7, 12};
    const int arpDegrees[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < grid.bars; ++bar) {
        const Chord& chord = chords[bar % 8];
        for (int s : {0, 6, 10}) Kick(ring, grid.Step(bar, s), 1.0);
        // An extra kick on the last sixteenth leads into the next group of four bars.
        if (bar % 4 == 3) Kick(ring, grid.Step(bar, 15), 0.7);
        Snare(ring, grid.Step(bar, 4), 0.85, 900u + bar);
        Snare(ring, grid.Step(bar, 12), 0.85, 1000u + bar);
        Snare(ring, grid.Step(bar, 14), 0.25, 1100u + bar);
        for (int e = 0; e < 8; ++e) Hat(ring, grid.Step(bar, e * 2), (e % 2) ? 0.22 : 0.3, 0.02, 1200u + bar * 8 + e, 0.3);
        for (int s = 0; s < 16; ++s) {
            PlayNote(ring, bass, grid.Step(bar, s), grid.Seconds(0.7), chord.root - 12 + bassOctaves[s], (s % 4 == 0) ? 1.0 : 0.7);
        }
        for (int s = 0; s < 16; ++s) {
            Instrument note = arp;
            // The side changes after every two sixteenths.
            note.pan = ((s / 2) % 2) ? 0.35 : -0.35;
            PlayNote(ring, note, grid.Step(bar, s), grid.Seconds(0.8), ChordTone(chord, arpDegrees[s % 8]) + 36, (s % 4 == 0) ? 1.0 : 0.65);
        }
    }
    AddEcho(ring, grid.beatFrames * 3 / 4, 0.35f, 0.35f);
    return Master(ring, RACE_RMS);
}

// Race 4: G major at 136 BPM, bright rock: a straight beat, chugging power chords and a sung-out lead.
std::vector<float> ComposeRace4() {
    const Grid grid = MakeGrid(136, 12);
    Ring ring(grid.Frames());
    const Chord chords[4] = {{43, MAJOR}, {38, MAJOR}, {40, MINOR}, {36, MAJOR}};
    // Root, fifth and octave without a third, so the same shape fits both major and minor chords.
    const std::vector<int> power = {0, 7, 12};
    const Instrument chug = {24, false, 2, 10.0, 0.002, 0.09, 0.25, 0.04, 600.0, 2500.0, 0.05, 0.7, 0.16, 0.0, 0.7, 0.05};
    const Instrument bass = {16, false, 1, 0.0, 0.003, 0.15, 0.5, 0.05, 350.0, 900.0, 0.08, 0.7, 0.45, 0.0, 0.0, 0.0};
    const Instrument lead = {14, false, 2, 6.0, 0.01, 0.3, 0.6, 0.15, 1800.0, 1500.0, 0.2, 0.8, 0.16, 0.1, 0.25, 0.45};
    // Lead melody over four bars, in sixteenths from the bar start: {step, length, note above G4}.
    const int melody[][3] = {{0, 4, 7}, {4, 2, 9}, {6, 6, 11}, {16, 4, 12}, {20, 4, 11}, {24, 8, 7},
                             {32, 4, 4}, {36, 2, 7}, {38, 6, 9}, {48, 4, 7}, {52, 4, 4}, {56, 8, 2}};
    for (int bar = 0; bar < grid.bars; ++bar) {
        const Chord& chord = chords[bar % 4];
        for (int s : {0, 6, 8}) Kick(ring, grid.Step(bar, s), 1.0);
        Snare(ring, grid.Step(bar, 4), 0.85, 1300u + bar);
        Snare(ring, grid.Step(bar, 12), 0.85, 1400u + bar);
        for (int e = 0; e < 8; ++e) Hat(ring, grid.Step(bar, e * 2), (e % 2) ? 0.2 : 0.28, 0.025, 1500u + bar * 8 + e, 0.25);
        if (bar % 4 == 0) Hat(ring, grid.Step(bar, 0), 0.35, 0.35, 1600u + bar, -0.2);
        for (int e = 0; e < 8; ++e) {
            for (int interval : power) {
                PlayNote(ring, chug, grid.Step(bar, e * 2), grid.Seconds(1.3), chord.root + 12 + interval, (e % 4 == 0) ? 1.0 : 0.8);
            }
            PlayNote(ring, bass, grid.Step(bar, e * 2), grid.Seconds(1.8), chord.root - 12 + 12, 1.0);
        }
    }
    // The melody spans four bars, so bars should be a multiple of four or the remainder has no
    // lead.
    for (int phrase = 0; phrase < grid.bars / 4; ++phrase) {
        for (const auto& note : melody) {
            // Step 20 falls on sixteenth 4 of the phrase's second bar.
            const int bar = phrase * 4 + note[0] / 16;
            // The middle phrase is lifted an octave: its first note is 74 where the others have
            // 62.
            const int lift = phrase == 1 ? 12 : 0;
            PlayNote(ring, lead, grid.Step(bar, note[0] % 16), grid.Seconds(note[1]) * 0.9, 67 + note[2] + lift - 12, 1.0);
        }
    }
    AddEcho(ring, grid.beatFrames * 3 / 4, 0.3f, 0.35f);
    return Master(ring, RACE_RMS);
}

bool WriteTrack(const std::string& path, const std::vector<float>& samples, uint32_t serial) {
    const size_t frames = samples.size() / 2;
    // The game streams in 262144-byte buffers; a whole number of them would never give a partial last fill.
    if (frames < static_cast<size_t>(20 * RATE) || frames % STREAM_BUFFER_FRAMES == 0) return false;
    return WriteOggVorbis(path, samples, 2, RATE, VORBIS_QUALITY, serial);
}

}  // namespace

bool GenerateMusic(const std::string& baseDir) {
    const std::string folder = baseDir + "/music/";
    bool ok = WriteTrack(folder + "menu.ogg", ComposeMenu(), 0x56520000u);
    // WriteTrack stands before && ok so that it runs even after an earlier failure; the other way
    // round, the remaining tracks would be skipped.
    ok = WriteTrack(folder + "1.ogg", ComposeRace1(), 0x56520001u) && ok;
    ok = WriteTrack(folder + "2.ogg", ComposeRace2(), 0x56520002u) && ok;
    ok = WriteTrack(folder + "3.ogg", ComposeRace3(), 0x56520003u) && ok;
    ok = WriteTrack(folder + "4.ogg", ComposeRace4(), 0x56520004u) && ok;
    return ok;
}
