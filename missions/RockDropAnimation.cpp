#include "missions/RockDropAnimation.h"

#include "missions/MissionSteps.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;

SW_REFLECT(RockDropAnimation) {
    type.Field("AnimationTrue", &RockDropAnimation::AnimationTrue, true);
    type.Field("Animationoff", &RockDropAnimation::Animationoff, true);
    type.Field("RockDrop", &RockDropAnimation::RockDrop, true);
    type.Field("LodRock", &RockDropAnimation::LodRock, true);
    type.Field("NextTrigger", &RockDropAnimation::NextTrigger, true);
}

void RockDropAnimation::OnTriggerEnter(Collider&) {
    // Its object goes after the drop, so a second contact during the wait is ignored.
    if (fired_) return;
    fired_ = true;
    StartSequence(Drop());
}

Sequence RockDropAnimation::Drop() {
    MissionSteps::VehicleDrag(GetWorld(), 20.0f, "RockDropAnimation");
    MissionSteps::StartAnimation(AnimationTrue, "RockDropAnimation");
    co_await Wait(2.0f);
    MissionSteps::Hide(LodRock);
    MissionSteps::Show(RockDrop);
    MissionSteps::Show(NextTrigger);
    // The destroy takes effect at the end of the frame, so the last two steps still run.
    GetWorld().Destroy(&GetObject());
    MissionSteps::StartAnimation(Animationoff, "RockDropAnimation");
    MissionSteps::VehicleDrag(GetWorld(), 0.01f, "RockDropAnimation");
}
