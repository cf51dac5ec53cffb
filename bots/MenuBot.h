// The menu tour bot (`sitework --bot menu`): it presses through every button of the main
// menu, the level list and the gameplay panels as a player would, closes the interstitials
// with their close button, completes Level 1 and checks that the next level's button opens
// in the level list, then quits through the quit dialog. The page buttons are pressed with the link
// handler replaced, so no browser opens. A step that cannot be taken within 20 s of game
// time ends the run with exit code 1, naming the step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Subsystem.h"

class MenuBot final : public Engine::Subsystem {
public:
    /// One step: `act` is tried at the end of every frame, with the game seconds the step
    /// has waited so far, until it returns true.
    struct Step {
        std::string what;
        std::function<bool(Engine::World&, double waited)> act;
    };

    MenuBot();
    ~MenuBot() override;
    void FrameEnd(Engine::World& world) override;

    /// The steps of the tour, in order.
    static std::vector<Step> Tour();

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    double stepStarted_ = -1.0;  // game time at which the current step began
    double lastDone_ = 0.0;      // game time of the last step taken
    int pagesOpened_ = 0;
};
