// A second-order filter section (direct form I) with the usual low-pass, high-pass and
// band-pass designs; the recipes use it to shape noise and resonances.
#pragma once

namespace Sounds {

struct Biquad {
    enum class Kind { LowPass, HighPass, BandPass };

    /// Sets the design for a cutoff or centre `hz` at `rate` samples per second and quality q.
    void Set(Kind kind, float hz, float q, float rate);
    /// Filters one sample.
    float Process(float x) {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

}  // namespace Sounds
