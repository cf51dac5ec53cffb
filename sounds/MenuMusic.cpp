#include "sounds/MenuMusic.h"

#include <algorithm>
#include <cmath>

#include "sounds/Biquad.h"
#include "sounds/Synth.h"
#include "sounds/SynthRandom.h"

namespace Sounds {

namespace {

constexpr int kBeatsPerBar = 4;
constexpr int kBars = 32;
// 84 beats per minute: exactly 31500 samples per beat, so every note starts on a sample.
constexpr size_t kSamplesPerBeat = 31500;
constexpr double kBeat = static_cast<double>(kSamplesPerBeat) / kRate;
constexpr size_t kLoopSamples = kSamplesPerBeat * kBeatsPerBar * kBars;
static_assert(kLoopSamples == kMenuMusicFrames);

struct Chord {
    int id;      // tells the chords apart in the note cache
    int bass;    // MIDI note of the bass root
    int pad[4];  // the pad's voicing
};

constexpr Chord kCmaj7{0, 48, {52, 55, 59, 60}};
constexpr Chord kAm7{1, 45, {52, 55, 57, 60}};
constexpr Chord kFmaj7{2, 41, {53, 57, 60, 64}};
constexpr Chord kG{3, 43, {50, 55, 59, 62}};
constexpr Chord kEm7{4, 40, {52, 55, 59, 62}};
constexpr Chord kDm7{5, 38, {53, 57, 60, 62}};
constexpr Chord kG7{6, 43, {53, 55, 59, 62}};

// The chord of each half bar of the 16-bar progression; the loop plays it twice.
const Chord* const kHalfBars[32] = {
    &kCmaj7, &kCmaj7, &kAm7,   &kAm7,   &kFmaj7, &kFmaj7, &kG,   &kG,     &kCmaj7, &kCmaj7, &kEm7,
    &kEm7,   &kFmaj7, &kFmaj7, &kG,     &kG,     &kAm7,   &kAm7, &kFmaj7, &kFmaj7, &kCmaj7, &kCmaj7,
    &kG,     &kG,     &kFmaj7, &kFmaj7, &kG,     &kG,     &kEm7, &kEm7,   &kDm7,   &kG7,
};

const Chord& ChordAt(double beat) {
    const int half = static_cast<int>(std::floor(beat / 2.0));
    return *kHalfBars[((half % 32) + 32) % 32];
}

struct Note {
    int midi;  // -1 is a rest
    double beats;
};

// The tune over the 16-bar progression: a statement, its answer, a lift and the way home.
const Note kMelody[] = {
    {79, 1.5}, {76, 0.5}, {74, 1},   {76, 1},             // 1
    {72, 1.5}, {69, 0.5}, {72, 1},   {76, 1},             // 2
    {77, 1.5}, {76, 0.5}, {72, 1},   {69, 1},             // 3
    {71, 1},   {74, 1},   {79, 2},                        // 4
    {79, 1.5}, {76, 0.5}, {74, 1},   {76, 1},             // 5
    {79, 1.5}, {71, 0.5}, {74, 1},   {76, 1},             // 6
    {81, 1.5}, {79, 0.5}, {77, 1},   {76, 1},             // 7
    {74, 2},   {-1, 1},   {67, 1},                        // 8
    {81, 1},   {79, 0.5}, {76, 0.5}, {72, 1},   {76, 1},  // 9
    {77, 1},   {81, 1},   {84, 1.5}, {81, 0.5},           // 10
    {79, 1.5}, {76, 0.5}, {79, 1},   {84, 1},             // 11
    {83, 1.5}, {81, 0.5}, {79, 2},                        // 12
    {81, 1},   {79, 1},   {77, 1},   {76, 1},             // 13
    {74, 1},   {76, 1},   {77, 1},   {74, 1},             // 14
    {76, 1.5}, {74, 0.5}, {71, 1},   {67, 1},             // 15
    {69, 1},   {72, 1},   {74, 2},                        // 16
};

// Long bell notes over the interlude (bars 17 to 24).
const Note kInterlude[] = {
    {76, 4}, {72, 4}, {72, 2}, {69, 2}, {71, 4}, {76, 4}, {71, 4}, {69, 2}, {72, 2}, {74, 4},
};

struct Stereo {
    Buffer l, r;
};

// Mixes a rendered voice into both channels of the loop with an equal-power pan (-1 left
// .. 1 right), wrapping its tail past the loop's end onto the start.
void Mix(Stereo& out, double startBeat, const Buffer& voice, float pan, float gain) {
    const double angle = (static_cast<double>(pan) + 1.0) * 0.25 * 3.14159265358979;
    const float gl = gain * static_cast<float>(std::cos(angle));
    const float gr = gain * static_cast<float>(std::sin(angle));
    size_t k = static_cast<size_t>(std::llround(startBeat * kSamplesPerBeat)) % kLoopSamples;
    float* l = out.l.data();
    float* r = out.r.data();
    for (float v : voice) {
        l[k] += gl * v;
        r[k] += gr * v;
        if (++k == kLoopSamples) k = 0;
    }
}

// `seconds` of a voice rendered once; t counts from the voice's start.
template <class F>
Buffer Render(double seconds, F&& voice) {
    Buffer b(SamplesOf(seconds));
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = voice(static_cast<float>(i) / static_cast<float>(kRate));
    return b;
}

// Notes repeat throughout the loop; each distinct one is rendered once and mixed as often as
// it is played.
class NoteCache {
public:
    template <class F>
    const Buffer& Get(int instrument, int midi, double beats, F&& render) {
        const long long key = (static_cast<long long>(instrument) << 40) |
                              (static_cast<long long>(midi & 0xff) << 32) |
                              static_cast<long long>(std::llround(beats * 1000.0));
        for (const auto& [k, b] : entries_)
            if (k == key) return b;
        entries_.emplace_back(key, render());
        return entries_.back().second;
    }

private:
    std::vector<std::pair<long long, Buffer>> entries_;
};

enum Instrument { kPad, kBass, kPiano, kLead, kBell, kKick, kHat, kRim };

// Level of a held note: attack, then sustain until `hold` seconds, then release.
float Held(float t, float attack, float hold, float release) {
    if (t < hold) return Rise(t, attack);
    return Rise(hold, attack) * std::max(0.0f, 1.0f - (t - hold) / release);
}

// A sine by recursion (two multiply-adds a sample), for the long sustained voices.
class Resonator {
public:
    Resonator(double hz, double phaseCycles) {
        const double w = kTau * hz / kRate;
        k_ = 2.0 * std::cos(w);
        y1_ = std::sin(kTau * phaseCycles - w);
        y2_ = std::sin(kTau * phaseCycles - 2.0 * w);
    }
    float Next() {
        const double y = k_ * y1_ - y2_;
        y2_ = y1_;
        y1_ = y;
        return static_cast<float>(y);
    }

private:
    double k_, y1_, y2_;
};

// The pad: the chord's four notes on two slightly detuned voices each, softened by a
// low-pass, swelling in and fading out across the chord change.
void Pad(Stereo& out, NoteCache& cache, double beat, double beats, const Chord& c) {
    const float hold = static_cast<float>(beats * kBeat);
    const Buffer& chord = cache.Get(kPad, c.id, beats, [&] {
        Buffer sum(SamplesOf(hold + 0.9f));
        for (int k = 0; k < 4; ++k) {
            const double hz = MidiHz(c.pad[k]);
            const double detune = 1.0 + (k % 2 ? 0.0025 : -0.0025);
            Resonator a(hz, 0.0), a2(2 * hz, 0.0), b(hz * detune, 0.3), b2(2 * hz * detune, 0.55);
            Biquad lp;
            lp.Set(Biquad::Kind::LowPass, 1800.0f, 0.6f, static_cast<float>(kRate));
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += lp.Process(a.Next() + 0.3f * a2.Next() + b.Next() + 0.3f * b2.Next());
        }
        for (size_t i = 0; i < sum.size(); ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(kRate);
            sum[i] *= Held(t, 0.45f, hold, 0.9f) * (1.0f + 0.08f * Sine(0.2 * t));
        }
        return sum;
    });
    Mix(out, beat, chord, 0.0f, 0.055f);
}

void Bass(Stereo& out, NoteCache& cache, double beat, double beats, int midi) {
    const Buffer& note = cache.Get(kBass, midi, beats, [&] {
        const double hz = MidiHz(midi);
        const float hold = static_cast<float>(beats * kBeat * 0.9);
        return Render(hold + 0.12f, [&](float t) {
            const double a = hz * t;
            const float tone =
                Sine(a) + 0.35f * Sine(2 * a) + 0.12f * Sine(3 * a) + 0.5f * Sine(0.5 * a);
            return tone * Held(t, 0.008f, hold, 0.12f) * (0.65f + 0.35f * Decay(t, 6.0f));
        });
    });
    Mix(out, beat, note, 0.0f, 0.32f);
}

// An electric piano: a sine modulated at its own frequency with a fading index.
void Piano(Stereo& out, NoteCache& cache, double beat, int midi, float pan, float gain) {
    const Buffer& note = cache.Get(kPiano, midi, 0, [&] {
        const double hz = MidiHz(midi);
        return Render(1.6, [&](float t) {
            const float index = 1.4f * Decay(t, 4.0f) + 0.25f;
            const double mod = Sine(hz * t) * index / kTau;
            return Sine(hz * t + mod) * Rise(t, 0.004f) * Decay(t, 2.6f);
        });
    });
    Mix(out, beat, note, pan, gain);
}

// The melody voice: a soft, round tone with a slow vibrato that comes in after the attack.
void Lead(Stereo& out, NoteCache& cache, double beat, double beats, int midi, float gain) {
    const Buffer& note = cache.Get(kLead, midi, beats, [&] {
        const double hz = MidiHz(midi);
        const float hold = static_cast<float>(beats * kBeat * 0.92);
        double phase = 0.0;
        return Render(hold + 0.25f, [&](float t) {
            const float depth = t > 0.25f ? 0.004f * Rise(t - 0.25f, 0.3f) : 0.0f;
            phase += hz * (1.0 + depth * Sine(5.2 * t)) / kRate;
            const float tone = Sine(phase) + 0.22f * Sine(2 * phase) + 0.06f * Sine(3 * phase);
            return tone * Held(t, 0.035f, hold, 0.25f) * (0.8f + 0.2f * Decay(t, 3.0f));
        });
    });
    Mix(out, beat, note, -0.1f, gain);
}

// A celesta-like bell: modulator at four times the pitch with a quickly fading index.
void Bell(Stereo& out, NoteCache& cache, double beat, int midi, float gain, double seconds) {
    const Buffer& note = cache.Get(kBell, midi, seconds, [&] {
        const double hz = MidiHz(midi);
        return Render(seconds, [&](float t) {
            const double mod = Sine(4 * hz * t) * 2.0f * Decay(t, 6.0f) / kTau;
            return Sine(hz * t + mod) * Rise(t, 0.002f) * Decay(t, 2.2f) *
                   std::min(1.0f, (static_cast<float>(seconds) - t) / 0.05f);
        });
    });
    Mix(out, beat, note, 0.25f, gain);
}

void Kick(Stereo& out, NoteCache& cache, double beat, float gain) {
    const Buffer& note = cache.Get(kKick, 0, 0, [&] {
        double phase = 0.0;
        return Render(0.35, [&](float t) {
            phase += (48.0 + 70.0 * Decay(t, 30.0f)) / kRate;
            return Sine(phase) * Decay(t, 11.0f) * Rise(t, 0.002f);
        });
    });
    Mix(out, beat, note, 0.0f, gain);
}

// Hats and rims come in four noise variants each, so repeats do not sound stamped.
void Hat(Stereo& out, NoteCache& cache, SynthRandom& rng, double beat, int variant, float gain) {
    const Buffer& note = cache.Get(kHat, variant % 4, 0, [&] {
        Biquad hp;
        hp.Set(Biquad::Kind::HighPass, 7500.0f, 0.7f, static_cast<float>(kRate));
        return Render(0.07, [&](float t) { return hp.Process(rng.Signed()) * Decay(t, 70.0f); });
    });
    Mix(out, beat, note, 0.35f, gain);
}

void Rim(Stereo& out, NoteCache& cache, SynthRandom& rng, double beat, int variant, float gain) {
    const Buffer& note = cache.Get(kRim, variant % 4, 0, [&] {
        Biquad bp;
        bp.Set(Biquad::Kind::BandPass, 1900.0f, 0.9f, static_cast<float>(kRate));
        return Render(0.2, [&](float t) {
            return bp.Process(rng.Signed()) * Decay(t, 24.0f) +
                   0.4f * Sine(190.0 * t) * Decay(t, 35.0f);
        });
    });
    Mix(out, beat, note, -0.15f, gain);
}

// A small room: four damped combs and two all-passes per channel (the right channel's
// delays a little longer, for width), run around the loop so its tail at the end rings
// on into the start.
void Reverb(Stereo& s, float wet) {
    struct Comb {
        std::vector<float> line;
        size_t at = 0;
        float store = 0.0f;
        float Process(float x) {
            const float y = line[at];
            store = y * 0.7f + store * 0.3f;  // damping
            line[at] = x + store * 0.8f;
            if (++at == line.size()) at = 0;
            return y;
        }
    };
    struct AllPass {
        std::vector<float> line;
        size_t at = 0;
        float Process(float x) {
            const float y = line[at];
            line[at] = x + y * 0.5f;
            if (++at == line.size()) at = 0;
            return y - x;
        }
    };
    for (int ch = 0; ch < 2; ++ch) {
        Buffer& b = ch == 0 ? s.l : s.r;
        const size_t spread = ch == 0 ? 0 : 23;
        std::vector<Comb> combs;
        for (size_t d : {1116u, 1188u, 1277u, 1356u})
            combs.push_back({std::vector<float>(d + spread), 0, 0.0f});
        std::vector<AllPass> passes;
        for (size_t d : {556u, 441u}) passes.push_back({std::vector<float>(d + spread), 0});
        auto run = [&](float x) {
            float y = 0.0f;
            for (Comb& c : combs) y += c.Process(x * 0.25f);
            for (AllPass& a : passes) y = a.Process(y);
            return y;
        };
        // Warm up over the loop's last seconds: the comb tails fall below -80 dB in that time.
        const size_t warm = SamplesOf(3.0);
        for (size_t i = b.size() - warm; i < b.size(); ++i) run(b[i]);
        Buffer dry = b;
        for (size_t i = 0; i < b.size(); ++i) b[i] = dry[i] + wet * run(dry[i]);
    }
}

}  // namespace

std::vector<float> MenuMusic(int& channels) {
    channels = 2;
    Stereo s{Buffer(kLoopSamples), Buffer(kLoopSamples)};
    SynthRandom rng(7);
    NoteCache cache;
    const double totalBeats = kBars * kBeatsPerBar;

    // Pad: one held chord per change of harmony.
    for (double beat = 0; beat < totalBeats;) {
        const Chord& c = ChordAt(beat);
        double end = beat + 2;
        while (end < totalBeats && &ChordAt(end) == &c) end += 2;
        Pad(s, cache, beat, end - beat, c);
        beat = end;
    }

    for (int bar = 0; bar < kBars; ++bar) {
        const double b0 = bar * kBeatsPerBar;
        const bool interlude = bar >= 16 && bar < 24;
        // Bass: root, a push before beat 2, the fifth on 3, the root again on 4.
        const double bassBeats[][2] = {{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}};
        for (int k = 0; k < 4; ++k) {
            const double at = b0 + bassBeats[k][0];
            const int root = ChordAt(at).bass;
            Bass(s, cache, at, bassBeats[k][1], k == 2 ? root + 7 : root);
        }
        // Arpeggio on eighths through the chord an octave above the pad.
        const int order[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        for (int e = 0; e < 8; ++e) {
            const double at = b0 + 0.5 * e;
            const float accent = e % 2 == 0 ? 1.0f : 0.75f;
            Piano(s, cache, at, ChordAt(at).pad[order[e]] + 12, e % 2 ? 0.3f : -0.3f,
                  (interlude ? 0.085f : 0.055f) * accent);
        }
        // Drums: the kick and rim leave for the first half of the interlude.
        const bool sparse = bar >= 16 && bar < 20;
        if (!sparse) {
            Kick(s, cache, b0, 0.38f);
            Kick(s, cache, b0 + 2, 0.3f);
            if (bar % 4 == 3) Kick(s, cache, b0 + 3.5, 0.18f);
            Rim(s, cache, rng, b0 + 1, 2 * bar, 0.07f);
            Rim(s, cache, rng, b0 + 3, 2 * bar + 1, 0.07f);
        }
        for (int e = 0; e < 8; ++e)
            Hat(s, cache, rng, b0 + 0.5 * e, bar + e, e % 2 ? 0.045f : 0.025f);
    }

    // Melody: the whole tune, then the interlude on the bell, then the second half of the
    // tune again with the bell doubling it an octave below.
    double beat = 0;
    for (const Note& n : kMelody) {
        if (n.midi >= 0) Lead(s, cache, beat, n.beats, n.midi, 0.2f);
        beat += n.beats;
    }
    for (const Note& n : kInterlude) {
        if (n.midi >= 0) Bell(s, cache, beat, n.midi, 0.16f, n.beats * kBeat + 1.0);
        beat += n.beats;
    }
    double half = 0;
    for (const Note& n : kMelody) {
        if (half >= 32 && n.midi >= 0) {
            Lead(s, cache, beat, n.beats, n.midi, 0.2f);
            Bell(s, cache, beat, n.midi - 12, 0.07f, 2.5);
        }
        if (half >= 32) beat += n.beats;
        half += n.beats;
    }

    Reverb(s, 0.35f);
    std::vector<float> out(kLoopSamples * 2);
    for (size_t i = 0; i < kLoopSamples; ++i) {
        out[2 * i] = s.l[i];
        out[2 * i + 1] = s.r[i];
    }
    Normalize(out, 0.79f);
    return out;
}

}  // namespace Sounds
