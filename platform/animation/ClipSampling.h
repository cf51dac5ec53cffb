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
/// segment found last time (any value: it is checked); it is updated.
inline size_t Segment(const std::vector<float>& times, float t, uint16_t& cursor) {
    size_t i = cursor;
    const size_t last = times.size() - 2;
    if (i <= last && times[i] <= t) {
        if (t < times[i + 1]) return i;
        if (i + 1 <= last && t < times[i + 2]) {
            cursor = static_cast<uint16_t>(std::min<size_t>(i + 1, UINT16_MAX));
            return i + 1;
        }
    }
    auto it = std::upper_bound(times.begin(), times.end(), t);
    i = static_cast<size_t>(it - times.begin());
    i = i == 0 ? 0 : i - 1;
    i = std::min(i, last);
    // A segment past the 16-bit range is not remembered; later samples search for it again.
    cursor = static_cast<uint16_t>(std::min<size_t>(i, UINT16_MAX));
    return i;
}

/// Where a sample time falls among the keys of one timeline: the segment and the Hermite
/// weights, found once and shared by the clip's channels with those key times.
struct KeyPoint {
    int32_t timeline = -1;
    size_t i = 0;
    float s = 0.0f;                                        // position within the segment, 0..1
    float h00 = 0.0f, h10 = 0.0f, h01 = 0.0f, h11 = 0.0f;  // smooth weights (tangent ones by span)
};

/// Finds t among the keys (at least two, t strictly inside) into `kp`.
inline void Locate(const std::vector<float>& times, float t, uint16_t& cursor, KeyPoint& kp) {
    const size_t i = Segment(times, t, cursor);
    const float t0 = times[i], t1 = times[i + 1];
    const float span = t1 - t0;
    const float s = span > 0.0f ? (t - t0) / span : 1.0f;
    const float s2 = s * s, s3 = s2 * s;
    kp.i = i;
    kp.s = s;
    kp.h00 = 2 * s3 - 3 * s2 + 1;
    kp.h10 = (s3 - 2 * s2 + s) * span;
    kp.h01 = -2 * s3 + 3 * s2;
    kp.h11 = (s3 - s2) * span;
}

/// The channel's value at clip time t: held before the first key and after the last, linear
/// or cubic Hermite (Catmull-Rom tangents) between. `shared` carries the key point between
/// the channels of one clip sampled at the same t.
template <class V>
inline V SampleChannel(const AnimationClip::Channel<V>& c, Interpolation mode, float t,
                       uint16_t& cursor, KeyPoint& shared) {
    const size_t n = c.times.size();
    if (n == 1 || t <= c.times.front()) return c.values.front();
    if (t >= c.times.back()) return c.values.back();
    if (c.timeline < 0 || c.timeline != shared.timeline) {
        Locate(c.times, t, cursor, shared);
        shared.timeline = c.timeline;
    }
    const KeyPoint& kp = shared;
    const V& p0 = c.values[kp.i];
    const V& p1 = c.values[kp.i + 1];
    if (mode == Interpolation::Linear) return p0 + (p1 - p0) * kp.s;
    return p0 * kp.h00 + c.tangents[kp.i] * kp.h10 + p1 * kp.h01 + c.tangents[kp.i + 1] * kp.h11;
}

template <class V>
inline V SampleChannel(const AnimationClip::Channel<V>& c, Interpolation mode, float t,
                       uint16_t& cursor) {
    KeyPoint kp;
    return SampleChannel(c, mode, t, cursor, kp);
}

/// A rotation channel's value at t as a unit quaternion (identity for a degenerate one).
inline Quat SampleRotation(const AnimationClip::Track& track, float t, uint16_t& cursor,
                           KeyPoint& shared) {
    Vec4 q = SampleChannel(track.rotation, track.interpolation, t, cursor, shared);
    const float len = std::sqrt(glm::dot(q, q));
    if (len < 1e-8f) return Identity();
    q /= len;
    return QuatXYZW(q.x, q.y, q.z, q.w);
}

inline Quat SampleRotation(const AnimationClip::Track& track, float t, uint16_t& cursor) {
    KeyPoint kp;
    return SampleRotation(track, t, cursor, kp);
}

}  // namespace Engine::ClipSampling
