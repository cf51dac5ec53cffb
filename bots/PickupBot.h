// A scripted player for the pickup test scene: with the keys a player uses it walks the man
// straight ahead through the items laid on his way (those beside it stay), then draws the weapon he
// picked up, if any, and aims it. It ends the run with 0 when every item on the way was taken, 1
// otherwise (or when the scene has no player controller).
#pragma once

#include "platform/core/Subsystem.h"

class PickupBot final : public Engine::Subsystem {
public:
    void FrameBegin(Engine::World& world) override;

private:
    bool started_ = false;
    double startTime_ = 0.0;
};
