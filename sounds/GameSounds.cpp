#include "sounds/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/WavFile.h"
#include "platform/core/AssetRegistry.h"
#include "sounds/Biquad.h"
#include "sounds/MenuMusic.h"
#include "sounds/Synth.h"
#include "sounds/SynthRandom.h"

namespace Sounds {

namespace {

using Kind = Biquad::Kind;
constexpr float kRateF = static_cast<float>(kRate);

Biquad Filter(Kind kind, float hz, float q = 0.707f) {
    Biquad b;
    b.Set(kind, hz, q, kRateF);
    return b;
}

float TimeOf(size_t i) {
    return static_cast<float>(i) / kRateF;
}

// Adds `seconds` of `voice(t)` at `start` seconds; t counts from the voice's own start.
template <class F>
void AddVoice(Buffer& b, float start, float seconds, F&& voice) {
    const size_t s0 = SamplesOf(start);
    const size_t n = SamplesOf(seconds);
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) b[s0 + i] += voice(TimeOf(i));
}

// Same, wrapping past the end of a loop onto its start.
template <class F>
void AddVoiceWrapped(Buffer& b, float start, float seconds, F&& voice) {
    const size_t s0 = SamplesOf(start);
    const size_t n = SamplesOf(seconds);
    for (size_t i = 0; i < n; ++i) AddWrapped(b, s0 + i, voice(TimeOf(i)));
}

// White noise of a loop's length passed through `filter` as if it had always been looping:
// the filter runs over the end first, so its state at the start matches the end.
Buffer LoopNoise(size_t n, SynthRandom& rng, Biquad filter, int stages) {
    Buffer white(n);
    for (float& v : white) v = rng.Signed();
    std::vector<Biquad> f(static_cast<size_t>(stages), filter);
    auto run = [&](float x) {
        for (Biquad& s : f) x = s.Process(x);
        return x;
    };
    const size_t warm = std::min(n, SamplesOf(0.5));
    for (size_t i = n - warm; i < n; ++i) run(white[i]);
    Buffer out(n);
    for (size_t i = 0; i < n; ++i) out[i] = run(white[i]);
    return out;
}

// A percussive click: band-passed noise and a ringing partial at `hz`.
void AddClick(Buffer& b, SynthRandom& rng, float start, float hz, float decay, float amp) {
    Biquad bp = Filter(Kind::BandPass, hz, 1.2f);
    double phase = 0.0;
    AddVoice(b, start, 8.0f / decay, [&](float t) {
        phase += hz * 0.8 / kRate;
        const float env = Decay(t, decay) * Rise(t, 0.0005f);
        return amp * env * (bp.Process(rng.Signed()) * 1.5f + 0.5f * Sine(phase));
    });
}

// A bubble: a sine whose pitch rises as it closes.
void AddBubble(Buffer& b, float start, float hz, float amp, bool wrap) {
    double phase = 0.0;
    auto voice = [&](float t) {
        phase += hz * (1.0 + 3.0 * t) / kRate;
        return amp * Decay(t, 28.0f) * Rise(t, 0.002f) * Sine(phase);
    };
    if (wrap)
        AddVoiceWrapped(b, start, 0.15f, voice);
    else
        AddVoice(b, start, 0.15f, voice);
}

// ---- the excavator ------------------------------------------------------------------------

// Hydraulic motor: a 45 Hz engine tone with its harmonics, pulsing at the firing rate, a pump
// whine that wavers slowly, and oil hiss. Every frequency completes whole cycles in the 2 s
// loop and the noise is filtered around the loop, so it repeats without a seam.
Buffer MotorHum(int& channels) {
    channels = 1;
    constexpr double kLoop = 2.0;
    const size_t n = SamplesOf(kLoop);
    SynthRandom rng(11);
    const float harmonics[] = {1.0f, 0.6f, 0.8f, 0.35f, 0.5f, 0.25f, 0.3f, 0.15f, 0.2f, 0.1f};
    Buffer hiss = LoopNoise(n, rng, Filter(Kind::BandPass, 1600.0f, 0.8f), 2);
    Buffer rumble = LoopNoise(n, rng, Filter(Kind::LowPass, 180.0f), 2);
    Buffer b(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        float engine = 0.0f;
        for (int k = 0; k < 10; ++k) engine += harmonics[k] * Sine(45.0 * (k + 1) * t);
        engine *= 1.0f + 0.18f * Sine(15.0 * t);
        // Whine: 620 Hz ± 3 Hz at 0.5 Hz, as a phase that returns to itself after 2 s.
        const double whinePhase = 620.0 * t - 3.0 / (kTau * 0.5) * std::cos(kTau * 0.5 * t);
        const float whine = Sine(whinePhase) + 0.3f * Sine(2.0 * whinePhase);
        b[i] = 0.22f * engine + 0.05f * whine + 0.9f * hiss[i] + 1.2f * rumble[i];
    }
    Normalize(b, 0.7f);
    return b;
}

// ---- the vehicles ------------------------------------------------------------------------

// Diesel engine of a truck at about 1200 rpm, to be pitched up and down with the revs: six
// cylinders fire at 60 Hz, each a little unlike the others so the 10 Hz cycle is heard as
// the engine's beat, with the exhaust's low roar and the turbo's hiss. Every partial makes
// whole cycles in the 1 s loop and the noise is filtered around it, so it repeats without a
// seam.
Buffer DieselEngine(int& channels) {
    channels = 1;
    constexpr double kLoop = 1.0;
    const size_t n = SamplesOf(kLoop);
    SynthRandom rng(23);
    Buffer roar = LoopNoise(n, rng, Filter(Kind::LowPass, 140.0f), 2);
    Buffer turbo = LoopNoise(n, rng, Filter(Kind::BandPass, 2400.0f, 1.5f), 2);
    const float cylinder[6] = {1.0f, 0.82f, 0.95f, 0.78f, 0.9f, 0.86f};
    Buffer b(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // One firing pulse each 1/60 s: a sharp rise and a fast decay, louder or softer by
        // cylinder.
        const double firing = t * 60.0;
        const int index = static_cast<int>(firing) % 6;
        const float phase = static_cast<float>(firing - std::floor(firing));
        const float pulse =
            cylinder[index] * std::exp(-phase * 9.0f) * (1.0f - std::exp(-phase * 120.0f));
        float tone = 0.0f;
        for (int k = 1; k <= 6; ++k) tone += Sine(60.0 * k * t) / static_cast<float>(k);
        b[i] = 0.55f * pulse * (0.6f + 0.4f * tone) + 0.25f * tone * 0.3f + 1.4f * roar[i] +
               0.25f * turbo[i];
    }
    // The pulses start at zero energy on every firing, so the sum is smooth at the seam too;
    // take out the mean so the loop has no offset.
    double mean = 0.0;
    for (float v : b) mean += v;
    mean /= static_cast<double>(n);
    for (float& v : b) v -= static_cast<float>(mean);
    Normalize(b, 0.7f);
    return b;
}

// The arm hitting its end: a dull thud that drops in pitch, the impact, the steel ringing
// and a short hiss of the relief valve.
Buffer ArmEnd(int& channels) {
    channels = 1;
    Buffer b(SamplesOf(0.8));
    SynthRandom rng(12);
    double phase = 0.0;
    AddVoice(b, 0.0f, 0.6f, [&](float t) {
        phase += (55.0 + 45.0 * Decay(t, 18.0f)) / kRate;
        return 0.9f * Decay(t, 9.0f) * Rise(t, 0.002f) * Sine(phase);
    });
    Biquad lp = Filter(Kind::LowPass, 900.0f);
    AddVoice(b, 0.0f, 0.2f,
             [&](float t) { return 0.8f * Decay(t, 30.0f) * lp.Process(rng.Signed()); });
    const float partials[][3] = {{410, 7, 0.25f}, {1130, 12, 0.15f}, {2270, 18, 0.08f}};
    for (const auto& p : partials)
        AddVoice(b, 0.002f, 0.7f, [&](float t) { return p[2] * Decay(t, p[1]) * Sine(p[0] * t); });
    Biquad bp = Filter(Kind::BandPass, 2500.0f, 0.7f);
    AddVoice(b, 0.05f, 0.7f, [&](float t) {
        return 0.12f * Rise(t, 0.05f) * Decay(t, 7.0f) * bp.Process(rng.Signed());
    });
    Normalize(b, 0.89f);
    FadeEdges(b, 1, 0.0005f, 0.05f);
    return b;
}

// A truck horn: two buzzing reed tones a major third apart, softened by a low-pass.
Buffer Horn(int& channels) {
    channels = 1;
    constexpr float kLength = 1.3f;
    Buffer b(SamplesOf(kLength));
    Biquad lp1 = Filter(Kind::LowPass, 2600.0f), lp2 = Filter(Kind::LowPass, 2600.0f);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        float v = 0.0f;
        for (double f : {311.13, 392.0})
            for (int k = 1; k <= 12; ++k) v += Sine(f * k * t + 0.1 * k) / static_cast<float>(k);
        const float env = Rise(static_cast<float>(t), 0.03f) *
                          std::min(1.0f, (kLength - static_cast<float>(t)) / 0.12f);
        b[i] = env * SoftClip(0.5f * lp2.Process(lp1.Process(v)));
    }
    // A held tone is far louder than a click at the same peak; keep it below the music.
    Normalize(b, 0.6f);
    return b;
}

// ---- footsteps ----------------------------------------------------------------------------

// A heel and a toe contact; `surface` adds the sound of one contact at a start time and
// level (the toe is softer).
template <class F>
Buffer Step(float seconds, float toeDelay, F&& surface) {
    Buffer b(SamplesOf(seconds));
    surface(b, 0.0f, 1.0f);
    surface(b, toeDelay, 0.45f);
    Normalize(b, 0.8f);
    FadeEdges(b, 1, 0.0005f, 0.03f);
    return b;
}

void Thump(Buffer& b, float start, float amp, float hz, float decay) {
    AddVoice(b, start, 0.25f,
             [&](float t) { return amp * Decay(t, decay) * Rise(t, 0.003f) * Sine(hz * t); });
}

Buffer FootDefault(int& channels) {
    channels = 1;
    SynthRandom rng(21);
    return Step(0.3f, 0.06f, [&](Buffer& b, float s, float a) {
        Thump(b, s, 0.6f * a, 80.0f, 25.0f);
        Biquad lp = Filter(Kind::LowPass, 1800.0f);
        AddVoice(b, s, 0.15f,
                 [&](float t) { return 0.5f * a * Decay(t, 40.0f) * lp.Process(rng.Signed()); });
    });
}

Buffer FootDirt(int& channels) {
    channels = 1;
    SynthRandom rng(22);
    return Step(0.35f, 0.07f, [&](Buffer& b, float s, float a) {
        Thump(b, s, 0.5f * a, 70.0f, 22.0f);
        Biquad bp = Filter(Kind::BandPass, 1300.0f, 0.8f);
        float grain = 0.0f;
        AddVoice(b, s, 0.25f, [&](float t) {
            if (rng.Unit() < 0.006f) grain = rng.Range(0.3f, 1.0f);  // small stones
            grain *= 0.995f;
            return a * Decay(t, 14.0f) * (0.5f + grain) * bp.Process(rng.Signed());
        });
    });
}

Buffer FootGrass(int& channels) {
    channels = 1;
    SynthRandom rng(23);
    return Step(0.4f, 0.08f, [&](Buffer& b, float s, float a) {
        Thump(b, s, 0.15f * a, 60.0f, 20.0f);
        Biquad hp = Filter(Kind::HighPass, 1200.0f), bp = Filter(Kind::BandPass, 3000.0f, 0.7f);
        float flutter = 1.0f, target = 1.0f;
        AddVoice(b, s, 0.3f, [&](float t) {
            if (rng.Unit() < 0.005f) target = rng.Range(0.2f, 1.0f);  // blades brushing
            flutter += (target - flutter) * 0.01f;
            return a * Rise(t, 0.02f) * Decay(t, 9.0f) * flutter *
                   bp.Process(hp.Process(rng.Signed()));
        });
    });
}

Buffer FootWood(int& channels) {
    channels = 1;
    SynthRandom rng(24);
    return Step(0.3f, 0.055f, [&](Buffer& b, float s, float a) {
        const float tilt = s > 0.0f ? 1.08f : 1.0f;
        const float modes[][3] = {{180, 30, 0.6f}, {420, 40, 0.4f}, {950, 55, 0.2f}};
        for (const auto& m : modes)
            AddVoice(b, s, 0.25f,
                     [&](float t) { return a * m[2] * Decay(t, m[1]) * Sine(m[0] * tilt * t); });
        Biquad hp = Filter(Kind::HighPass, 3000.0f);
        AddVoice(b, s, 0.03f,
                 [&](float t) { return 0.4f * a * Decay(t, 200.0f) * hp.Process(rng.Signed()); });
    });
}

Buffer FootStone(int& channels) {
    channels = 1;
    SynthRandom rng(25);
    return Step(0.25f, 0.045f, [&](Buffer& b, float s, float a) {
        Biquad crack = Filter(Kind::BandPass, 1400.0f, 0.9f),
               grit = Filter(Kind::BandPass, 3200.0f, 1.2f);
        AddVoice(b, s, 0.2f, [&](float t) {
            const float n = rng.Signed();
            return a * (0.7f * Decay(t, 70.0f) * crack.Process(n) +
                        0.25f * Decay(t, 35.0f) * grit.Process(n));
        });
        Thump(b, s, 0.5f * a, 120.0f, 45.0f);
    });
}

Buffer FootMetal(int& channels) {
    channels = 1;
    SynthRandom rng(26);
    return Step(0.5f, 0.06f, [&](Buffer& b, float s, float a) {
        const float detune = s > 0.0f ? 1.03f : 1.0f;
        const float partials[][3] = {{523, 9, 0.4f},
                                     {1318, 13, 0.3f},
                                     {2093, 17, 0.2f},
                                     {3410, 22, 0.15f},
                                     {4590, 28, 0.1f}};
        for (const auto& p : partials)
            AddVoice(b, s, 0.45f,
                     [&](float t) { return a * p[2] * Decay(t, p[1]) * Sine(p[0] * detune * t); });
        Thump(b, s, 0.35f * a, 90.0f, 30.0f);
        AddClick(b, rng, s, 2800.0f, 150.0f, 0.4f * a);
    });
}

Buffer FootSnow(int& channels) {
    channels = 1;
    SynthRandom rng(27);
    return Step(0.4f, 0.08f, [&](Buffer& b, float s, float a) {
        Biquad lp = Filter(Kind::LowPass, 3200.0f), low = Filter(Kind::LowPass, 300.0f);
        float grain = 0.0f;
        AddVoice(b, s, 0.32f, [&](float t) {
            // The crunch: many tiny collapses of the snow crystals.
            if (rng.Unit() < 0.012f) grain = rng.Range(0.2f, 1.0f);
            grain *= 0.97f;
            const float env = Rise(t, 0.03f) * Decay(t, 7.0f);
            return a * env * (grain * lp.Process(rng.Signed()) + 0.6f * low.Process(rng.Signed()));
        });
    });
}

Buffer FootWater(int& channels) {
    channels = 1;
    SynthRandom rng(28);
    return Step(0.45f, 0.09f, [&](Buffer& b, float s, float a) {
        Biquad bp = Filter(Kind::BandPass, 900.0f, 0.7f), hp = Filter(Kind::HighPass, 3000.0f);
        AddVoice(b, s, 0.4f, [&](float t) {
            const float n = rng.Signed();
            return a * (Decay(t, 10.0f) * Rise(t, 0.004f) * bp.Process(n) +
                        0.3f * Decay(t, 18.0f) * hp.Process(n));
        });
        for (int i = 0; i < 3; ++i)
            AddBubble(b, s + rng.Range(0.02f, 0.2f), rng.Range(500.0f, 900.0f), 0.25f * a, false);
    });
}

// ---- water --------------------------------------------------------------------------------

// Falling into water: the impact whose brightness drops as the water closes, spray, the
// plunge and the bubbles rising after it.
Buffer Splash(int& channels) {
    channels = 1;
    Buffer b(SamplesOf(1.4));
    SynthRandom rng(31);
    Biquad lp1, lp2;
    AddVoice(b, 0.0f, 1.3f, [&](float t) {
        const size_t i = static_cast<size_t>(t * kRateF);
        if (i % 64 == 0) {
            const float cut = 600.0f + 5400.0f * Decay(t, 4.0f);
            lp1.Set(Kind::LowPass, cut, 0.8f, kRateF);
            lp2.Set(Kind::LowPass, cut, 0.8f, kRateF);
        }
        return Rise(t, 0.005f) * Decay(t, 3.5f) * lp2.Process(lp1.Process(rng.Signed()));
    });
    Biquad hp = Filter(Kind::HighPass, 4000.0f);
    AddVoice(b, 0.01f, 0.8f, [&](float t) {
        return 0.3f * Rise(t, 0.01f) * Decay(t, 6.0f) * hp.Process(rng.Signed());
    });
    AddVoice(b, 0.0f, 0.5f, [&](float t) { return 0.4f * Decay(t, 10.0f) * Sine(70.0f * t); });
    for (int i = 0; i < 14; ++i) {
        const float at = rng.Range(0.05f, 1.0f);
        AddBubble(b, at, rng.Range(400.0f, 1400.0f), 0.25f * (1.1f - at), false);
    }
    Normalize(b, 0.89f);
    FadeEdges(b, 1, 0.0005f, 0.1f);
    return b;
}

// Swimming: two arm strokes per 2.4 s loop, each a swell of moving water with a few bubbles,
// over a quiet lapping bed. Stroke tails wrap onto the loop's start.
Buffer SwimLoop(int& channels) {
    channels = 1;
    constexpr float kLoop = 2.4f;
    const size_t n = SamplesOf(kLoop);
    SynthRandom rng(32);
    Buffer b = LoopNoise(n, rng, Filter(Kind::BandPass, 700.0f, 0.9f), 1);
    for (float& v : b) v *= 0.25f;
    for (float stroke : {0.0f, 1.2f}) {
        Biquad bp;
        AddVoiceWrapped(b, stroke, 0.9f, [&](float t) {
            const size_t i = static_cast<size_t>(t * kRateF);
            if (i % 64 == 0)
                bp.Set(Kind::BandPass, 500.0f + 1000.0f * std::sin(3.4f * t), 0.9f, kRateF);
            const float swell = std::pow(std::sin(kPiF() * std::min(1.0f, t / 0.9f)), 2.0f);
            return 1.2f * swell * bp.Process(rng.Signed());
        });
        for (int i = 0; i < 3; ++i)
            AddBubble(b, stroke + rng.Range(0.3f, 0.8f), rng.Range(600.0f, 1200.0f), 0.12f, true);
    }
    Normalize(b, 0.7f);
    return b;
}

// ---- weapons ------------------------------------------------------------------------------

// A shot: the crack of the muzzle, the boom, the body of the blast and its echo.
Buffer Shot(int& channels) {
    channels = 1;
    Buffer b(SamplesOf(0.9));
    SynthRandom rng(41);
    Biquad hp = Filter(Kind::HighPass, 2000.0f), lp = Filter(Kind::LowPass, 1200.0f),
           room = Filter(Kind::LowPass, 600.0f);
    double phase = 0.0;
    AddVoice(b, 0.0f, 0.9f, [&](float t) {
        const float n = rng.Signed();
        phase += (55.0 + 85.0 * Decay(t, 25.0f)) / kRate;
        const float v =
            1.0f * Decay(t, 60.0f) * (n + hp.Process(n)) + 0.8f * Decay(t, 12.0f) * Sine(phase) +
            0.6f * Decay(t, 9.0f) * lp.Process(n) + 0.2f * Decay(t, 4.0f) * room.Process(n);
        return SoftClip(1.8f * v * Rise(t, 0.0003f));
    });
    Normalize(b, 0.89f);
    FadeEdges(b, 1, 0.0f, 0.08f);
    return b;
}

// A reload: magazine catch, magazine out, magazine in, bolt back and forward.
Buffer Reload(int& channels) {
    channels = 1;
    Buffer b(SamplesOf(1.1));
    SynthRandom rng(42);
    auto slide = [&](float start, float seconds, float hz) {
        Biquad bp = Filter(Kind::BandPass, hz, 1.0f);
        AddVoice(b, start, seconds, [&](float t) {
            const float hump = std::sin(kPiF() * t / seconds);
            return 0.35f * hump * bp.Process(rng.Signed());
        });
    };
    AddClick(b, rng, 0.05f, 3500.0f, 120.0f, 0.6f);
    slide(0.09f, 0.14f, 1800.0f);
    AddClick(b, rng, 0.55f, 900.0f, 60.0f, 0.9f);
    Thump(b, 0.55f, 0.4f, 140.0f, 35.0f);
    slide(0.78f, 0.09f, 2400.0f);
    AddClick(b, rng, 0.9f, 2000.0f, 80.0f, 1.0f);
    Normalize(b, 0.85f);
    FadeEdges(b, 1, 0.0005f, 0.05f);
    return b;
}

// The hammer falling on an empty chamber.
Buffer EmptyClick(int& channels) {
    channels = 1;
    Buffer b(SamplesOf(0.12));
    SynthRandom rng(43);
    AddClick(b, rng, 0.003f, 2500.0f, 120.0f, 1.0f);
    AddVoice(b, 0.003f, 0.1f, [&](float t) { return 0.3f * Decay(t, 150.0f) * Sine(1800.0f * t); });
    Normalize(b, 0.75f);
    FadeEdges(b, 1, 0.0f, 0.02f);
    return b;
}

// Raising or lowering the sights: two soft clicks and a brush of cloth.
Buffer AimClick(int& channels) {
    channels = 1;
    Buffer b(SamplesOf(0.16));
    SynthRandom rng(44);
    AddClick(b, rng, 0.004f, 1200.0f, 150.0f, 0.7f);
    AddClick(b, rng, 0.05f, 1600.0f, 180.0f, 0.4f);
    Biquad swish = Filter(Kind::BandPass, 2000.0f, 0.8f);
    AddVoice(b, 0.0f, 0.12f, [&](float t) {
        return 0.15f * std::sin(kPiF() * t / 0.12f) * swish.Process(rng.Signed());
    });
    Normalize(b, 0.6f);
    FadeEdges(b, 1, 0.0f, 0.02f);
    return b;
}

// Drawing a weapon: a swish of cloth, the rattle of the sling, and the latch.
Buffer WeaponSwitch(int& channels) {
    channels = 1;
    Buffer b(SamplesOf(0.45));
    SynthRandom rng(45);
    Biquad bp;
    AddVoice(b, 0.0f, 0.25f, [&](float t) {
        const size_t i = static_cast<size_t>(t * kRateF);
        if (i % 64 == 0) bp.Set(Kind::BandPass, 1500.0f + 6000.0f * t, 0.8f, kRateF);
        return 0.5f * std::sin(kPiF() * t / 0.25f) * bp.Process(rng.Signed());
    });
    for (float at : {0.2f, 0.24f, 0.28f})
        AddClick(b, rng, at, rng.Range(2200.0f, 3300.0f), 200.0f, 0.35f);
    AddClick(b, rng, 0.32f, 1500.0f, 90.0f, 0.8f);
    Normalize(b, 0.75f);
    FadeEdges(b, 1, 0.002f, 0.04f);
    return b;
}

// The pickup: a bright rising arpeggio on a bell.
Buffer PickupChime(int& channels) {
    channels = 1;
    Buffer b(SamplesOf(0.9));
    const int notes[] = {88, 92, 95, 100};
    for (int k = 0; k < 4; ++k) {
        const float hz = static_cast<float>(MidiHz(notes[k]));
        AddVoice(b, 0.07f * k, 0.9f - 0.07f * k, [&](float t) {
            const float env = Rise(t, 0.003f) * Decay(t, 5.0f);
            return 0.3f * env *
                   (Sine(hz * t) + 0.3f * Sine(2.0f * hz * t) * Decay(t, 4.0f) +
                    0.12f * Sine(3.0f * hz * t) * Decay(t, 8.0f));
        });
    }
    Normalize(b, 0.8f);
    FadeEdges(b, 1, 0.0f, 0.1f);
    return b;
}

// An explosion: the crack, a deep boom that rolls on, and debris crackling down.
Buffer Explosion(int& channels) {
    channels = 1;
    Buffer b(SamplesOf(3.0));
    SynthRandom rng(46);
    Biquad boom1 = Filter(Kind::LowPass, 180.0f), boom2 = Filter(Kind::LowPass, 180.0f),
           roll = Filter(Kind::LowPass, 400.0f);
    float swell = 1.0f, target = 1.0f;
    AddVoice(b, 0.0f, 3.0f, [&](float t) {
        const float n = rng.Signed();
        if (rng.Unit() < 0.0005f) target = rng.Range(0.5f, 1.3f);
        swell += (target - swell) * 0.0005f;
        const float v = Decay(t, 40.0f) * n +
                        2.5f * Decay(t, 1.5f) * boom2.Process(boom1.Process(n)) +
                        0.8f * Decay(t, 3.0f) * Sine(40.0f * t) +
                        0.8f * swell * Decay(t, 1.2f) * roll.Process(n);
        return SoftClip(2.0f * v * Rise(t, 0.001f));
    });
    for (int i = 0; i < 40; ++i) {
        const float at = 0.1f + 1.4f * rng.Unit() * rng.Unit();  // denser early
        AddClick(b, rng, at, rng.Range(1500.0f, 5000.0f), 250.0f, 0.25f * (1.6f - at));
    }
    Normalize(b, 0.89f);
    FadeEdges(b, 1, 0.0f, 0.4f);
    return b;
}

}  // namespace

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {"sounds/motor_hum", true, 1, SamplesOf(2.0), MotorHum},
        {"sounds/arm_end", false, 1, SamplesOf(0.8), ArmEnd},
        {"sounds/diesel_engine", true, 1, SamplesOf(1.0), DieselEngine},
        {"sounds/horn", false, 1, SamplesOf(1.3), Horn},
        {"sounds/footstep_default", false, 1, SamplesOf(0.3), FootDefault},
        {"sounds/footstep_dirt", false, 1, SamplesOf(0.35), FootDirt},
        {"sounds/footstep_grass", false, 1, SamplesOf(0.4), FootGrass},
        {"sounds/footstep_wood", false, 1, SamplesOf(0.3), FootWood},
        {"sounds/footstep_stone", false, 1, SamplesOf(0.25), FootStone},
        {"sounds/footstep_metal", false, 1, SamplesOf(0.5), FootMetal},
        {"sounds/footstep_snow", false, 1, SamplesOf(0.4), FootSnow},
        {"sounds/footstep_water", false, 1, SamplesOf(0.45), FootWater},
        {"sounds/splash", false, 1, SamplesOf(1.4), Splash},
        {"sounds/swim_loop", true, 1, SamplesOf(2.4), SwimLoop},
        {"sounds/shot", false, 1, SamplesOf(0.9), Shot},
        {"sounds/reload", false, 1, SamplesOf(1.1), Reload},
        {"sounds/empty_click", false, 1, SamplesOf(0.12), EmptyClick},
        {"sounds/pickup_chime", false, 1, SamplesOf(0.9), PickupChime},
        {"sounds/aim_click", false, 1, SamplesOf(0.16), AimClick},
        {"sounds/weapon_switch", false, 1, SamplesOf(0.45), WeaponSwitch},
        {"sounds/explosion", false, 1, SamplesOf(3.0), Explosion},
        {"sounds/menu_music", true, 2, kMenuMusicFrames, MenuMusic},
    };
    return recipes;
}

namespace {
std::string ClipName(const Recipe& recipe) {
    std::string name = recipe.path;
    name.erase(0, name.find_last_of('/') + 1);
    return name;
}
}  // namespace

std::shared_ptr<Engine::AudioClip> Synthesise(const Recipe& recipe) {
    int channels = 1;
    const std::vector<float> samples = recipe.make(channels);
    return Engine::AudioClip::FromFloat(ClipName(recipe), kRate, channels, samples);
}

std::shared_ptr<Engine::AudioClip> Deferred(const Recipe& recipe) {
    return Engine::AudioClip::Deferred(ClipName(recipe), kRate, recipe.channels, recipe.frames,
                                       [&recipe] {
                                           int channels = 1;
                                           return Engine::AudioClip::ToPcm(recipe.make(channels));
                                       });
}

size_t PutGameSounds() {
    for (const Recipe& r : Recipes())
        Engine::AssetRegistry::Put(Engine::AudioClip::kAssetType, r.path, Deferred(r));
    return Recipes().size();
}

bool ExportGameSounds(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = dir + ": cannot create the folder (" + ec.message() + ")";
        return false;
    }
    for (const Recipe& r : Recipes()) {
        auto clip = Synthesise(r);
        if (!Engine::WavFile::Write(*clip, dir + "/" + clip->Name() + ".wav", error)) return false;
    }
    return true;
}

}  // namespace Sounds
