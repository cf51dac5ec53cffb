/*
 * Runs two independent timed sequences from one trigger entry, one clearing the rock and the other
 * showing the completion marker.
 */
#include "missions/DropRock.h"

#include "missions/MissionSteps.h"

using namespace Engine;

SW_REFLECT(DropRock) {
    type.Field("RockAnimation", &DropRock::RockAnimation, true);
    type.Field("Rock", &DropRock::Rock, true);
    type.Field("pTrigger", &DropRock::pTrigger, true);
    type.Field("CompleteTrigger", &DropRock::CompleteTrigger, true);
    type.Field("AganePickTrigger", &DropRock::AganePickTrigger, true);
}

void DropRock::OnTriggerEnter(Collider&) {
    // Both waits count from the same entry, so the marker follows the rock's removal by about one
    // second (2.0 - 1.0), not two.
    StartSequence(DropAndClear());
    StartSequence(ShowCompletion());
}

Sequence DropRock::DropAndClear() {
    co_await Wait(1.0f);
    MissionSteps::StartAnimation(RockAnimation, "DropRock");
    MissionSteps::Hide(Rock);
    MissionSteps::Hide(pTrigger);
    MissionSteps::Show(AganePickTrigger);
}

Sequence DropRock::ShowCompletion() {
    co_await Wait(2.0f);
    MissionSteps::Show(CompleteTrigger);
}
