// A guide arrow: a marker that floats above the place the player heads for next, bobbing and
// turning so that it catches the eye from across the site. Its `route` lists the way points
// that lead there round obstacles, in order; the level bot follows them as a player follows
// the small arrows placed along the way.
//
// It is drawn only while its target is switched on, so an arrow may be placed before the
// place it marks appears (the finish arrow shows with the finish). It keeps below the top
// `topBand` of the screen, where the banners are, by floating lower over its target when
// needed; when the place is off the screen, a pointer at the screen's edge shows the way.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace Engine {
class MeshRenderer;
}

class GuideArrow : public Engine::Behaviour {
    SW_COMPONENT(GuideArrow, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> target;              // the place the arrow marks
    std::vector<Engine::Ref<Engine::Object>> route;  // way points before the target, in order
    float height = 4.0f;                             // metres above the target
    float bobHeight = 0.4f;                          // metres up and down
    float bobSpeed = 2.5f;                           // radians per second
    float turnSpeed = 90.0f;                         // degrees per second
    float length = 3.2f;                             // metres from its tip to its top
    float topBand = 0.2f;  // share of the screen's height at the top kept clear (banners)

    /// Whether the arrow is drawn now (its target is on).
    bool Shown() const { return shown_; }
    /// Whether the edge pointer shows now (the target is on but off the screen).
    bool Pointing() const { return pointing_; }
    /// The way the edge pointer points: a unit screen direction (y downward).
    Engine::Vec2 PointerDirection() const { return pointer_; }

    void OnStart() override;
    void OnLateFrame() override;
    void OnGui() override;

private:
    std::vector<Engine::Ref<Engine::MeshRenderer>> meshes_;
    bool shown_ = true;
    bool pointing_ = false;
    Engine::Vec2 pointer_{0.0f};  // screen direction of the target from the screen's middle
};
