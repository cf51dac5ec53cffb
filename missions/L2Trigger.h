// Hand-over from the vehicle driven so far to the next one, with the truck swapped while a
// transition panel shows. It destroys its own object at the end, so it fires once.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Sequence.h"

class L2Trigger : public Engine::Behaviour {
    SW_COMPONENT(L2Trigger, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> UI;
    Engine::Ref<Engine::Object> CraneControlPanel;
    Engine::Ref<Engine::Object> VehicleActivePlayer;
    Engine::Ref<Engine::Object> VehicleInactivePlayer;
    Engine::Ref<Engine::Object> Truck;
    Engine::Ref<Engine::Object> TruckF;
    Engine::Ref<Engine::Object> Arrow;
    Engine::Ref<Engine::Object> TransitionPanel;
    Engine::Ref<Engine::Object> RockPickTrigger;

    void OnTriggerEnter(Engine::Collider& other) override;

private:
    bool fired_ = false;
    Engine::Sequence HandOver();
};
