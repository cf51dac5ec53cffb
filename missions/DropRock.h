// The last rock dropped: one second after entry the rock goes and the pick trigger comes
// back, two seconds after entry the completion marker shows. Fires on every entry.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Sequence.h"

class DropRock : public Engine::Behaviour {
    SW_COMPONENT(DropRock, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> RockAnimation;
    Engine::Ref<Engine::Object> Rock;
    Engine::Ref<Engine::Object> pTrigger;
    Engine::Ref<Engine::Object> CompleteTrigger;
    Engine::Ref<Engine::Object> AganePickTrigger;

    void OnTriggerEnter(Engine::Collider& other) override;

private:
    Engine::Sequence DropAndClear();
    Engine::Sequence ShowCompletion();
};
