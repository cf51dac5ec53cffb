// A rock picked up: one second after a collider leaves the volume the pick animation starts,
// the rock shows and the next trigger replaces this one. Fires on every exit.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Sequence.h"

class RockPick : public Engine::Behaviour {
    SW_COMPONENT(RockPick, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> PickAnimation;
    Engine::Ref<Engine::Object> Rock;
    Engine::Ref<Engine::Object> NextTrigger;
    Engine::Ref<Engine::Object> pTrigger;

    void OnTriggerExit(Engine::Collider& other) override;

private:
    Engine::Sequence Pick();
};
