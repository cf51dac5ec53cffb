// A short message on screen when a mission step is done ("Rock picked up"). It shows for
// `seconds` when its object is switched on (a level places it on what the step shows), or
// when `Show` is called; a newer message takes the place of an older one.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class StepMessage : public Engine::Behaviour {
    SW_COMPONENT(StepMessage, Engine::Behaviour)
public:
    std::string text;
    float seconds = 3.0f;    // how long it shows, game time
    bool showWhenOn = true;  // shows when its object is switched on

    /// Shows the message now, for `seconds`.
    void Show();
    /// Whether it is on the screen now.
    bool Showing() const;

    void OnEnable() override;
    void OnGui() override;

private:
    double until_ = -1.0;
};
