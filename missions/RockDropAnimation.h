// A rock dropped into the truck: the vehicle stops, the drop animation plays, and two
// seconds later the loaded rock replaces the carried one. It destroys its own object, so it
// fires once.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Sequence.h"

class RockDropAnimation : public Engine::Behaviour {
    SW_COMPONENT(RockDropAnimation, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> AnimationTrue;
    Engine::Ref<Engine::Object> Animationoff;
    Engine::Ref<Engine::Object> RockDrop;
    Engine::Ref<Engine::Object> LodRock;
    Engine::Ref<Engine::Object> NextTrigger;

    void OnTriggerEnter(Engine::Collider& other) override;

private:
    bool fired_ = false;
    Engine::Sequence Drop();
};
