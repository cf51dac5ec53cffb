// A small deterministic random generator (xoshiro128**), seeded per world, so that runs with
// the same seed and inputs give the same results on every platform.
#pragma once

#include <cstdint>

#include "platform/math/Math.h"

namespace Engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    /// Uniform in [0, 1].
    float Value();
    /// Uniform float in [lo, hi].
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
    /// Uniform int in [lo, hi) (lo when the range is empty).
    int Range(int lo, int hi);
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();
    Vec2 InsideUnitCircle();

private:
    uint32_t s_[4];
};

}  // namespace Engine
