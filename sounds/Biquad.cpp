/*
 * Turns a filter kind, frequency and quality into the five coefficients that Process applies. Only
 * coefficients change, never the sample history, so a sweep can redesign a running filter, as
 * Splash does every 64 samples.
 */
#include "sounds/Biquad.h"

#include <algorithm>
#include <cmath>

namespace Sounds {

void Biquad::Set(Kind kind, float hz, float q, float rate) {
    // Stays below half the sample rate: at 48000 the limit is 21600 Hz.
    const double w = 2.0 * 3.14159265358979323846 * std::clamp(hz, 10.0f, rate * 0.45f) / rate;
    const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * std::max(q, 0.05f));
    double nb0, nb1, nb2;
    switch (kind) {
        case Kind::LowPass:
            nb0 = (1 - cw) / 2;
            nb1 = 1 - cw;
            nb2 = (1 - cw) / 2;
            break;
        case Kind::HighPass:
            nb0 = (1 + cw) / 2;
            nb1 = -(1 + cw);
            nb2 = (1 + cw) / 2;
            break;
        default:  // band-pass with 0 dB at the centre
            nb0 = alpha;
            nb1 = 0;
            nb2 = -alpha;
            break;
    }
    // Dividing by a0 here spares Process that division.
    const double a0 = 1 + alpha;
    b0 = static_cast<float>(nb0 / a0);
    b1 = static_cast<float>(nb1 / a0);
    b2 = static_cast<float>(nb2 / a0);
    a1 = static_cast<float>(-2 * cw / a0);
    a2 = static_cast<float>((1 - alpha) / a0);
}

}  // namespace Sounds
