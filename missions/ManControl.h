// Hand-over from the walking man to a vehicle: on every entry the man and his touch
// panel go, the vehicle, its controls and the vehicle camera come.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class ManControl : public Engine::Behaviour {
    SW_COMPONENT(ManControl, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> manControl;
    Engine::Ref<Engine::Object> UI;
    Engine::Ref<Engine::Object> TouchControlPanel;
    Engine::Ref<Engine::Object> Vehicle1;
    Engine::Ref<Engine::Object> Vehicle2;
    Engine::Ref<Engine::Object> VehicleCamera;
    Engine::Ref<Engine::Object> Arrow;
    Engine::Ref<Engine::Object> NextArrow;

    void OnTriggerEnter(Engine::Collider& other) override;
};
