// A line of advice shown while someone is near a place: "Walk into the ring to drive" while
// the man stands by the truck's cab. It shows while `subject` is switched on and within
// `radius` metres (across the ground) of this object.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class GoalPrompt : public Engine::Behaviour {
    SW_COMPONENT(GoalPrompt, Engine::Behaviour)
public:
    std::string text;
    Engine::Ref<Engine::Object> subject;  // who must come near (the man)
    float radius = 7.0f;                  // metres

    /// Whether the prompt shows now.
    bool Showing() const;

    void OnGui() override;
};
