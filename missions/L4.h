// The hoist comes and the rock goes, with the vehicle slowed a little; on every entry.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class L4 : public Engine::Behaviour {
    SW_COMPONENT(L4, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> palan1;
    Engine::Ref<Engine::Object> Rock;

    void OnTriggerEnter(Engine::Collider& other) override;
};
