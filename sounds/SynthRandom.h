// The noise source of the sound recipes: a small xorshift generator with a fixed seed per
// recipe, so every run synthesises the same samples on every machine.
#pragma once

#include <cstdint>

namespace Sounds {

class SynthRandom {
public:
    explicit SynthRandom(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    /// Next raw 64-bit value.
    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    /// Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    /// Uniform in [-1, 1).
    float Signed() { return Unit() * 2.0f - 1.0f; }
    /// Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

private:
    uint64_t state_;
};

}  // namespace Sounds
