// Debug lines from components and from the physics debug draw. They are collected only while
// the debug overlay is on (F3) and drawn on top of the scene; they never change play.
#pragma once

#include <vector>

#include "platform/math/Math.h"

namespace Engine {

class World;

class DebugLines {
public:
    /// One line segment in world space.
    struct Line {
        Vec3 from;
        Vec3 to;
        Color color;
        double until;  // real time (seconds since the world began) after which it goes
        bool once;     // drawn in one frame only
    };

    /// Adds a line for this frame, or for `duration` seconds of real time. Ignored while the
    /// overlay is off.
    void Add(const Vec3& from, const Vec3& to, const Color& color, float duration = 0.0f);
    /// A line from origin along direction (its length is the direction's length).
    void AddRay(const Vec3& origin, const Vec3& direction, const Color& color,
                float duration = 0.0f);
    /// The twelve edges of a box given by its centre, half extents and rotation.
    void AddBox(const Vec3& centre, const Vec3& halfExtents, const Quat& rotation,
                const Color& color, float duration = 0.0f);

    /// Lines go to the renderer of this world, if it has one.
    static void Draw(World& world, const Vec3& from, const Vec3& to, const Color& color,
                     float duration = 0.0f);

    bool Enabled() const { return enabled_; }
    /// Switching off drops every line.
    void SetEnabled(bool on);
    /// Drops lines whose time is over; the renderer calls it at the start of each frame.
    void Expire(double now);
    const std::vector<Line>& Lines() const { return lines_; }

private:
    std::vector<Line> lines_;
    double now_ = 0;
    bool enabled_ = false;
};

}  // namespace Engine
