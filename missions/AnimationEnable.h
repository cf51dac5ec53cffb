// Starts the animation of an object on every entry.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class AnimationEnable : public Engine::Behaviour {
    SW_COMPONENT(AnimationEnable, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> ObJect;

    void OnTriggerEnter(Engine::Collider& other) override;
};
