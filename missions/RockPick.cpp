/*
 * Waits a second after a collider leaves, then starts the pick animation and swaps the triggers.
 */
#include "missions/RockPick.h"

#include "missions/MissionSteps.h"

using namespace Engine;

SW_REFLECT(RockPick) {
    type.Field("PickAnimation", &RockPick::PickAnimation, true);
    type.Field("Rock", &RockPick::Rock, true);
    type.Field("NextTrigger", &RockPick::NextTrigger, true);
    type.Field("pTrigger", &RockPick::pTrigger, true);
}

void RockPick::OnTriggerExit(Collider&) {
    StartSequence(Pick());
}

Sequence RockPick::Pick() {
    // The delay belongs to the sequence, so OnTriggerExit returns at once.
    co_await Wait(1.0f);
    MissionSteps::StartAnimation(PickAnimation, "RockPick");
    MissionSteps::Show(Rock);
    MissionSteps::Show(NextTrigger);
    MissionSteps::Hide(pTrigger);
}
