// A scripted player for the walking test area: with the keys and the mouse a player uses, it
// walks the man ahead, turns the camera to the right, walks on, runs, and ends the run with
// 0 when the man has travelled, or with 1 when there is no player controller or he stayed put.
// In "ProvingGround" it plays the water and floors area's legs instead (WaterLegs), then
// those of the climbing corner (BodyLegs), then off the drop tower (DropLegs).
#pragma once

#include "bots/BodyLegs.h"
#include "bots/DropLegs.h"
#include "bots/WaterLegs.h"
#include "platform/core/Subsystem.h"
#include "platform/math/Math.h"

class WalkBot final : public Engine::Subsystem {
public:
    void FrameBegin(Engine::World& world) override;

private:
    bool started_ = false;
    double startTime_ = 0.0;
    Engine::Vec3 startPosition_{0.0f};
    WaterLegs water_;
    BodyLegs body_;
    DropLegs drop_;
    bool waterDone_ = false;
    bool bodyDone_ = false;
};
