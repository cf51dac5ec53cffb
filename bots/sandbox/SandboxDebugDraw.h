// Debug lines of the Sandbox, shown with the debug overlay (F3): the world axes at the origin
// and the outline of every crate (the app adds the physics debug draw in every scene).
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Engine {
class Object;
}

class SandboxDebugDraw : public Engine::Behaviour {
    SW_COMPONENT(SandboxDebugDraw, Engine::Behaviour)
public:
    std::vector<Engine::Ref<Engine::Object>> outlined;  // objects whose 1 m box is outlined

    void OnLateFrame() override;
};
