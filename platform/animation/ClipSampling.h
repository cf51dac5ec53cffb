// Key interpolation of clip channels, inline so that the animator's per-frame pass samples
// without calls. A cursor remembers the key segment of the last sample: play moves forward,
// so the next sample nearly always lies in that segment or the one after it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace Engine::ClipSampling {

/// Index i of the key segment [i, i+1] holding t (the last key at or before t), for times
/// with at least two keys and t strictly between the first and the last. `cursor` is the
/// segment found last time (any value); it is updated.
inline size_t Segment(const std::vector<float>& times, float t, uint32_t& cursor) {
    size_t i = cursor;
    const size_t last = times.size() - 2;
    if (i <= last && times[i] <= t) {
        if (t < times[i + 1]) return i;
        if (i + 1 <= last && t < times[i + 2]) return cursor = static_cast<uint32_t>(i + 1);
    }
    auto it = std::upper_bound(times.begin(), times.end(), t);
    i = static_cast<size_t>(it - times.begin());
    i = i == 0 ? 0 : i - 1;
    i = std::min(i, last);
    cursor = static_cast<uint32_t>(i);
    return i;
}

/// The channel's value at clip time t: held before the first key and after the last, linear
/// or cubic Hermite (Catmull-Rom tangents) between.
template <class V>
inline V SampleChannel(const AnimationClip::Channel<V>& c, Interpolation mode, float t,
                       uint32_t& cursor) {
    const size_t n = c.times.size();
    if (n == 1 || t <= c.times.front()) return c.values.front();
    if (t >= c.times.back()) return c.values.back();
    const size_t i = Segment(c.times, t, cursor);
    const float t0 = c.times[i], t1 = c.times[i + 1];
    const float span = t1 - t0;
    const float s = span > 0.0f ? (t - t0) / span : 1.0f;
    const V& p0 = c.values[i];
    const V& p1 = c.values[i + 1];
    if (mode == Interpolation::Linear) return p0 + (p1 - p0) * s;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return p0 * h00 + c.tangents[i] * (h10 * span) + p1 * h01 + c.tangents[i + 1] * (h11 * span);
}

/// A rotation channel's value at t as a unit quaternion (identity for a degenerate one).
inline Quat SampleRotation(const AnimationClip::Track& track, float t, uint32_t& cursor) {
    Vec4 q = SampleChannel(track.rotation, track.interpolation, t, cursor);
    const float len = std::sqrt(glm::dot(q, q));
    if (len < 1e-8f) return Identity();
    q /= len;
    return QuatXYZW(q.x, q.y, q.z, q.w);
}

}  // namespace Engine::ClipSampling
