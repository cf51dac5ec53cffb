/*
 * Turns seconds, note numbers and phases into sample counts, frequencies and sine values, and
 * measures or reshapes whole buffers in place. The envelope and tone functions keep nothing
 * between calls; the one shared state is the sine table, filled on first use. Levelling goes
 * through Peak, and edge fades through SamplesOf.
 */
#include "sounds/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Sounds {

namespace {
constexpr int kTableSize = 4096;

const std::array<float, kTableSize + 1>& SineTable() {
    // A function-local static is filled once, even with several threads calling. The extra last
    // entry lets Sine read i + 1 when i is 4095.
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i)
            t[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTau * i / kTableSize));
        return t;
    }();
    return table;
}
}  // namespace

size_t SamplesOf(double seconds) {
    return static_cast<size_t>(std::max(0.0, std::round(seconds * kRate)));
}

float Sine(double cycles) {
    const auto& t = SineTable();
    // Subtracting the floor wraps negative phases too: -0.25 becomes 0.75, position 3072, which
    // reads -1.
    double pos = (cycles - std::floor(cycles)) * kTableSize;
    // A tiny negative phase can round to exactly 1, position 4096; the clamp then gives i = 4095
    // and f = 1, the last entry.
    const int i = std::min(static_cast<int>(pos), kTableSize - 1);
    const float f = static_cast<float>(pos - i);
    return t[static_cast<size_t>(i)] +
           (t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)]) * f;
}

double MidiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

float Decay(float t, float rate) {
    return std::exp(-t * rate);
}

float Rise(float t, float seconds) {
    return seconds <= 0.0f ? 1.0f : std::min(1.0f, t / seconds);
}

float SoftClip(float x) {
    return std::tanh(x);
}

float Peak(const Buffer& b) {
    float p = 0.0f;
    for (float v : b) p = std::max(p, std::fabs(v));
    return p;
}

float Rms(const Buffer& b) {
    if (b.empty()) return 0.0f;
    double s = 0.0;
    for (float v : b) s += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(s / static_cast<double>(b.size())));
}

void Normalize(Buffer& b, float peak) {
    const float p = Peak(b);
    // An empty or silent buffer stays as it is, since its gain would divide by zero.
    if (p <= 0.0f) return;
    const float g = peak / p;
    for (float& v : b) v *= g;
}

void FadeEdges(Buffer& b, int channels, float inSeconds, float outSeconds) {
    const size_t frames = b.size() / static_cast<size_t>(channels);
    const size_t in = std::min(frames, SamplesOf(inSeconds));
    const size_t out = std::min(frames, SamplesOf(outSeconds));
    // A zero-length fade skips its loop and so never divides by zero. In a clip shorter than both
    // fades together they overlap and their gains multiply.
    for (size_t i = 0; i < in; ++i)
        for (int c = 0; c < channels; ++c)
            b[i * channels + c] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i)
        for (int c = 0; c < channels; ++c)
            b[(frames - 1 - i) * channels + c] *= static_cast<float>(i) / static_cast<float>(out);
}

}  // namespace Sounds
