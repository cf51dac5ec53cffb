// The fill of a loading panel's progress bar: each time it is shown it grows from nothing to
// its full width over `seconds` of game time (the wait of the panel's sequence).
#pragma once

#include "platform/core/Component.h"

class LoadingBar final : public Engine::Behaviour {
    SW_COMPONENT(LoadingBar, Engine::Behaviour)
public:
    float seconds = 4.0f;  // time to fill, seconds of game time

    void OnEnable() override;
    void OnFrame() override;

private:
    void SetFill(float fraction);
    float fullWidth_ = -1.0f;  // the bar's width as the scene set it, canvas units
    float elapsed_ = 0.0f;
};
