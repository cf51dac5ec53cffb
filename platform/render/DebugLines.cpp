/*
 * Keeps a list of coloured world-space segments for a renderer to draw. Rays and boxes are broken
 * down into calls of Add, which stores nothing while disabled and dates each line from the time
 * given to the last Expire.
 */
#include "platform/render/DebugLines.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace Engine {

void DebugLines::Add(const Vec3& from, const Vec3& to, const Color& color, float duration) {
    if (!enabled_) return;
    // With now_ at 10 and a duration of 2, the line goes at the first Expire given a time above
    // 12. A negative duration counts as zero.
    lines_.push_back({from, to, color, now_ + std::max(0.0f, duration), duration <= 0.0f});
}

void DebugLines::AddRay(const Vec3& origin, const Vec3& direction, const Color& color,
                        float duration) {
    Add(origin, origin + direction, color, duration);
}

void DebugLines::AddBox(const Vec3& centre, const Vec3& halfExtents, const Quat& rotation,
                        const Color& color, float duration) {
    if (!enabled_) return;
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign along x, y and z, so corner 5 is (+, -, +).
        const Vec3 s((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        c[i] = centre + rotation * (s * halfExtents);
    }
    // Corners that differ in exactly one bit share an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) Add(c[i], c[i | bit], color, duration);
}

void DebugLines::Draw(World& world, const Vec3& from, const Vec3& to, const Color& color,
                      float duration) {
    if (Renderer* r = world.GetSubsystem<Renderer>()) r->Debug().Add(from, to, color, duration);
}

void DebugLines::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) lines_.clear();
}

void DebugLines::Expire(double now) {
    // A line of zero duration lives through the frame it was added in and no further.
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                [&](const Line& l) { return l.once || l.until < now; }),
                 lines_.end());
    now_ = now;
}

}  // namespace Engine
