// Synthesises the sixteen sound effects under base/sound/: engine, tyre, wind and nitro loops, crashes,
// the gear clunk, the waypoint chime and the menu clicks, as 16-bit mono WAV files.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen.h"
#include "tools/formats/wav_writer.h"

namespace {

constexpr int RATE = 22050;
constexpr double TWO_PI = 6.283185307179586;

// Small deterministic noise source, so every build writes the same files.
class Noise {
public:
    explicit Noise(uint32_t seed) : mState(seed != 0 ? seed : 1u) {}
    double Next() {  // -1..1
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return static_cast<double>(mState) / 2147483648.0 - 1.0;
    }

private:
    uint32_t mState;
};

// Two-pole resonant filter (state-variable form); low, band and high outputs.
struct Svf {
    double low = 0.0, band = 0.0;
    double f = 0.1, q = 1.0;
    Svf(double cutoff, double damping) { Set(cutoff, damping); }
    void Set(double cutoff, double damping) {
        f = 2.0 * std::sin(3.141592653589793 * std::fmin(cutoff, RATE * 0.2) / RATE);
        q = damping;
    }
    void Run(double in, double* lowOut, double* bandOut, double* highOut) {
        low += f * band;
        const double high = in - low - q * band;
        band += f * high;
        if (lowOut) *lowOut = low;
        if (bandOut) *bandOut = band;
        if (highOut) *highOut = high;
    }
};

enum FilterOutput { LOW, BAND, HIGH };

// Noise filtered around a ring: the filter runs over the loop twice and keeps the second pass,
// so its state at the end matches the start and the loop has no seam.
std::vector<double> LoopedNoise(int length, uint32_t seed, double cutoff, double damping, FilterOutput output) {
    Noise noise(seed);
    std::vector<double> white(length);
    for (double& v : white) v = noise.Next();
    std::vector<double> out(length);
    Svf filter(cutoff, damping);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < length; ++i) {
            double l, b, h;
            filter.Run(white[i], &l, &b, &h);
            out[i] = output == LOW ? l : output == BAND ? b : h;
        }
    }
    return out;
}

void Normalize(std::vector<double>& s, double peak) {
    double most = 0.0;
    for (double v : s) most = std::fmax(most, std::fabs(v));
    if (most <= 0.0) return;
    for (double& v : s) v *= peak / most;
}

// Short fades at both ends of a one-shot, so it neither starts nor ends with a click.
void FadeEnds(std::vector<double>& s, double attackSeconds, double releaseSeconds) {
    const int n = static_cast<int>(s.size());
    const int attack = std::min(n, static_cast<int>(attackSeconds * RATE));
    const int release = std::min(n, static_cast<int>(releaseSeconds * RATE));
    for (int i = 0; i < attack; ++i) s[i] *= static_cast<double>(i) / attack;
    for (int i = 0; i < release; ++i) s[n - 1 - i] *= static_cast<double>(i) / release;
}

// An engine loop of one second: a firing pulse train at an integer frequency, so every partial completes
// whole cycles in the loop. The harmonic weights give each engine its character; a sub-harmonic
// wobble gives the uneven beat of the cylinders and pulsed noise the roughness of the exhaust.
struct EngineVoice {
    int fundamental;     // Hz at pitch 1
    double tilt;         // harmonic rolloff exponent
    double oddBoost;     // extra weight of odd harmonics
    double subHarmonic;  // depth of the half-rate wobble
    double noise;        // exhaust roughness
    double noiseCutoff;
    uint32_t seed;
};

std::vector<double> EngineLoop(const EngineVoice& voice, int seconds) {
    const int n = RATE * seconds;
    std::vector<double> s(n, 0.0);
    const double f0 = voice.fundamental;
    // Partials stay under 2 kHz at pitch 1, so at the race's top pitch of 2.5 the loop is still not shrill.
    const int harmonics = static_cast<int>(2000.0 / f0);
    std::vector<double> weight(harmonics + 1, 0.0), phase(harmonics + 1, 0.0);
    Noise phases(voice.seed * 7u + 3u);
    for (int k = 1; k <= harmonics; ++k) {
        weight[k] = std::pow(static_cast<double>(k), -voice.tilt) * ((k % 2) ? 1.0 + voice.oddBoost : 1.0);
        phase[k] = (phases.Next() + 1.0) * 3.141592653589793;
    }
    const std::vector<double> rough = LoopedNoise(n, voice.seed, voice.noiseCutoff, 0.7, LOW);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        double tone = 0.0;
        for (int k = 1; k <= harmonics; ++k) tone += weight[k] * std::sin(TWO_PI * k * f0 * t + phase[k]);
        const double firing = 0.5 + 0.5 * std::cos(TWO_PI * f0 * t);
        const double wobble = 1.0 + voice.subHarmonic * std::sin(TWO_PI * (f0 / 2.0) * t);
        // A slow swell whose period divides the loop, so the loop does not sound frozen.
        const double swell = 1.0 + 0.06 * std::sin(TWO_PI * 3.0 * t);
        s[i] = (tone * wobble + voice.noise * rough[i] * firing * firing * 4.0) * swell;
    }
    Normalize(s, 0.7);
    return s;
}

// Off-throttle engine: a softer, lower tone with a few exhaust pops spread over two seconds.
std::vector<double> CoastLoop() {
    EngineVoice voice = {44, 1.6, 0.4, 0.25, 0.05, 500.0, 51};
    std::vector<double> s = EngineLoop(voice, 2);
    const int n = static_cast<int>(s.size());
    Noise noise(77);
    const double pops[] = {0.31, 0.52, 1.13, 1.58, 1.71};
    for (double at : pops) {
        const int start = static_cast<int>(at * RATE);
        Svf filter(900.0, 0.9);
        for (int i = 0; i < RATE / 25; ++i) {
            double band;
            filter.Run(noise.Next(), nullptr, &band, nullptr);
            const double env = std::exp(-static_cast<double>(i) / (RATE * 0.008));
            s[(start + i) % n] += 0.5 * band * env;
        }
    }
    Normalize(s, 0.6);
    return s;
}

// Tyre squeal: a narrow tone with vibrato and a breathy edge; all rates are whole cycles per second.
std::vector<double> SkidLoop() {
    const int n = RATE;
    std::vector<double> s(n);
    const std::vector<double> hiss = LoopedNoise(n, 91, 1400.0, 0.3, BAND);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double vibrato = 1.6 * std::sin(TWO_PI * 7.0 * t) + 0.7 * std::sin(TWO_PI * 13.0 * t);
        const double carrier = TWO_PI * 1150.0 * t + vibrato;
        const double tone = std::sin(carrier) + 0.25 * std::sin(2.0 * carrier + 0.5);
        const double chatter = 0.75 + 0.25 * std::sin(TWO_PI * 5.0 * t);
        s[i] = tone * chatter + 0.6 * hiss[i];
    }
    Normalize(s, 0.55);
    return s;
}

// Wind: low, breathy noise with a gust that rises and falls once in the two-second loop.
std::vector<double> WindLoop() {
    const int n = RATE * 2;
    const std::vector<double> low = LoopedNoise(n, 13, 350.0, 0.5, BAND);
    const std::vector<double> air = LoopedNoise(n, 17, 1200.0, 1.2, BAND);
    std::vector<double> s(n);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double gust = 0.75 + 0.25 * std::sin(TWO_PI * 0.5 * t);
        s[i] = gust * (low[i] + 0.35 * air[i] * gust);
    }
    Normalize(s, 0.6);
    return s;
}

// Nitro: a bright jet hiss over a low roar, with a fast flutter.
std::vector<double> NitroLoop() {
    const int n = RATE;
    const std::vector<double> jet = LoopedNoise(n, 29, 3200.0, 0.8, HIGH);
    const std::vector<double> roar = LoopedNoise(n, 31, 180.0, 0.6, LOW);
    std::vector<double> s(n);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double flutter = 0.85 + 0.15 * std::sin(TWO_PI * 23.0 * t);
        s[i] = 0.45 * jet[i] * flutter + 2.5 * roar[i];
    }
    Normalize(s, 0.6);
    return s;
}

// A crash: a low body thump falling in pitch, a noise burst and ringing metal; heavier crashes are
// longer, lower and break up into more debris.
std::vector<double> Crash(int weight) {
    const double seconds = 0.35 + 0.35 * weight;
    const int n = static_cast<int>(seconds * RATE);
    std::vector<double> s(n, 0.0);
    Noise noise(101u + static_cast<uint32_t>(weight) * 17u);
    const double thumpStart = 150.0 - 25.0 * weight;
    const double decay = 0.05 + 0.05 * weight;
    double phase = 0.0;
    Svf body(2600.0 - 450.0 * weight, 0.8);
    const double metal[] = {523.0, 1187.0, 1791.0, 2633.0};
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double freq = 40.0 + (thumpStart - 40.0) * std::exp(-t / 0.06);
        phase += TWO_PI * freq / RATE;
        const double thump = std::sin(phase) * std::exp(-t / (decay * 1.5));
        double crunch;
        body.Run(noise.Next(), &crunch, nullptr, nullptr);
        const double burst = crunch * std::exp(-t / decay);
        double ring = 0.0;
        for (int k = 0; k < 4; ++k) {
            ring += std::sin(TWO_PI * metal[k] * (1.0 - 0.04 * weight) * t + k) * std::exp(-t / (0.08 + 0.03 * k));
        }
        s[i] = 1.1 * thump + 0.9 * burst + 0.12 * ring;
    }
    // Debris: smaller knocks after the impact, more of them the heavier the crash.
    for (int d = 0; d < weight * 2; ++d) {
        const double at = 0.12 + 0.9 * (noise.Next() + 1.0) * 0.5 * (seconds - 0.25);
        const int start = static_cast<int>(at * RATE);
        Svf knock(1500.0 + 500.0 * noise.Next(), 0.7);
        const double level = 0.35 + 0.15 * noise.Next();
        for (int i = 0; i < RATE / 20 && start + i < n; ++i) {
            double band;
            knock.Run(noise.Next(), nullptr, &band, nullptr);
            s[start + i] += level * band * std::exp(-static_cast<double>(i) / (RATE * 0.012));
        }
    }
    FadeEnds(s, 0.001, 0.05);
    Normalize(s, 0.85);
    return s;
}

// Gear change: a dull mechanical thud with two clicks of the selector.
std::vector<double> GearClunk() {
    const int n = static_cast<int>(0.2 * RATE);
    std::vector<double> s(n, 0.0);
    Noise noise(211);
    Svf click(2200.0, 0.6);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double thud = std::sin(TWO_PI * 95.0 * t) * std::exp(-t / 0.035);
        double band;
        click.Run(noise.Next(), nullptr, &band, nullptr);
        const double first = std::exp(-t / 0.004);
        const double second = t > 0.065 ? 0.6 * std::exp(-(t - 0.065) / 0.005) : 0.0;
        s[i] = thud + 0.8 * band * (first + second);
    }
    FadeEnds(s, 0.0005, 0.03);
    Normalize(s, 0.8);
    return s;
}

// One struck bell note with inharmonic partials.
void AddBell(std::vector<double>& s, double start, double freq, double level) {
    const double partials[][3] = {{1.0, 1.0, 0.45}, {2.76, 0.35, 0.18}, {5.4, 0.12, 0.08}, {2.0, 0.25, 0.3}};
    const int first = static_cast<int>(start * RATE);
    for (int i = first; i < static_cast<int>(s.size()); ++i) {
        const double t = static_cast<double>(i - first) / RATE;
        double v = 0.0;
        for (const auto& p : partials) v += p[1] * std::sin(TWO_PI * freq * p[0] * t) * std::exp(-t / p[2]);
        s[i] += level * v;
    }
}

// Waypoint: a bright two-note chime, rising a fifth.
std::vector<double> WaypointChime() {
    std::vector<double> s(static_cast<int>(0.8 * RATE), 0.0);
    AddBell(s, 0.0, 987.77, 0.8);
    AddBell(s, 0.085, 1479.98, 0.7);
    FadeEnds(s, 0.001, 0.1);
    Normalize(s, 0.7);
    return s;
}

// A menu tick: a short tone blip with a crisp edge.
std::vector<double> MenuTick(double seconds, double freq, double decay, double edge, double peak) {
    const int n = static_cast<int>(seconds * RATE);
    std::vector<double> s(n);
    Noise noise(307);
    Svf filter(4500.0, 0.8);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        double band;
        filter.Run(noise.Next(), nullptr, &band, nullptr);
        s[i] = std::sin(TWO_PI * freq * t) * std::exp(-t / decay) + edge * band * std::exp(-t / 0.002);
    }
    FadeEnds(s, 0.0005, 0.005);
    Normalize(s, peak);
    return s;
}

bool WriteEffect(const std::string& baseDir, const char* name, const std::vector<double>& samples) {
    std::vector<float> asFloat(samples.begin(), samples.end());
    return WriteWav16(baseDir + "/sound/" + name, ToPcm16(asFloat), 1, RATE);
}

}  // namespace

bool GenerateSounds(const std::string& baseDir) {
    const EngineVoice engines[4] = {
        {48, 1.3, 0.8, 0.35, 0.05, 700.0, 11},  // a burbling V8: strong odd harmonics, uneven beat
        {64, 1.0, 0.0, 0.12, 0.04, 1200.0, 12}, // a buzzy four-cylinder
        {40, 1.7, 0.3, 0.25, 0.09, 450.0, 13},  // a heavy, rough rumble
        {80, 0.8, 0.4, 0.08, 0.03, 1800.0, 14}, // a high-revving, bright racing engine
    };
    const char* engineFiles[4] = {"en1.wav", "en2.wav", "en3.wav", "en4.wav"};
    bool ok = true;
    for (int i = 0; i < 4; ++i) ok = WriteEffect(baseDir, engineFiles[i], EngineLoop(engines[i], 1)) && ok;
    const char* crashFiles[4] = {"cr0.wav", "cr1.wav", "cr2.wav", "cr3.wav"};
    for (int i = 0; i < 4; ++i) ok = WriteEffect(baseDir, crashFiles[i], Crash(i)) && ok;
    ok = WriteEffect(baseDir, "st.wav", SkidLoop()) && ok;
    ok = WriteEffect(baseDir, "point.wav", WaypointChime()) && ok;
    ok = WriteEffect(baseDir, "en_pass.wav", CoastLoop()) && ok;
    ok = WriteEffect(baseDir, "gear.wav", GearClunk()) && ok;
    ok = WriteEffect(baseDir, "nitro.wav", NitroLoop()) && ok;
    ok = WriteEffect(baseDir, "wind.wav", WindLoop()) && ok;
    ok = WriteEffect(baseDir, "menu1.wav", MenuTick(0.05, 1400.0, 0.012, 0.5, 0.7)) && ok;
    ok = WriteEffect(baseDir, "menu2.wav", MenuTick(0.03, 2300.0, 0.006, 0.2, 0.45)) && ok;
    return ok;
}
