// A ring on the ground that marks where the player must go: it is drawn only while its
// `target` is switched on, and breathes (grows and shrinks a little) so that it catches the
// eye. A level parents it where it must vanish with something else (the pile's rings go with
// the pile).
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Engine {
class MeshRenderer;
}

class MarkerRing : public Engine::Behaviour {
    SW_COMPONENT(MarkerRing, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> target;  // the place it marks; drawn while this is on
    float pulse = 0.12f;                 // share of its size it grows and shrinks by
    float pulseSpeed = 3.0f;             // radians per second

    void OnStart() override;
    void OnLateFrame() override;

private:
    std::vector<Engine::Ref<Engine::MeshRenderer>> meshes_;
    Engine::Vec3 size_{1.0f};  // its own scale, which the pulse goes round
};
