// Building blocks of the sound recipes: a sine table, envelopes, level helpers and
// wrap-around mixing for seamless loops. Buffers are mono or interleaved stereo floats at
// kRate samples per second.
#pragma once

#include <cstddef>
#include <vector>

namespace Sounds {

using Buffer = std::vector<float>;

/// Sample rate of every synthesised clip, in Hz.
inline constexpr int kRate = 44100;
inline constexpr double kTau = 6.28318530717958647692;
/// π as a float.
constexpr float kPiF() {
    return 3.14159265358979f;
}

/// Number of samples in `seconds`.
size_t SamplesOf(double seconds);
/// sin(2π × cycles) from a table with linear interpolation (fast and identical everywhere).
float Sine(double cycles);
/// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
double MidiHz(double note);
/// exp(-t × rate): the decay of struck and plucked sounds.
float Decay(float t, float rate);
/// Linear rise from 0 to 1 over `seconds`.
float Rise(float t, float seconds);
/// tanh saturation, for sounds that should be dense without hard clipping.
float SoftClip(float x);
/// Scales the buffer so that its largest magnitude is `peak`.
void Normalize(Buffer& b, float peak);
/// Short linear fades at both ends, so a one-shot starts and ends without a click.
void FadeEdges(Buffer& b, int channels, float inSeconds, float outSeconds);
/// Adds `value` at sample `index` of a loop, wrapping past the end onto its start.
inline void AddWrapped(Buffer& b, size_t index, float value) {
    b[index % b.size()] += value;
}
/// Largest magnitude in the buffer.
float Peak(const Buffer& b);
/// Root mean square level.
float Rms(const Buffer& b);

}  // namespace Sounds
