// The completion watcher: on the object that the level's completion marker (tag "Complete")
// touches, it starts the gameplay controller's completion sequence on itself and destroys
// the marker, so that one marker completes the level once.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class GamePlay;

class Player final : public Engine::Behaviour {
    SW_COMPONENT(Player, Engine::Behaviour)
public:
    Engine::Ref<GamePlay> Manager;  // whose completion sequence is started

    void OnStart() override;
    void OnTriggerEnter(Engine::Collider& other) override;
};
