/*
 * Hands the referenced object to the shared animation step, whichever collider enters the trigger.
 */
#include "missions/AnimationEnable.h"

#include "missions/MissionSteps.h"

using namespace Engine;

SW_REFLECT(AnimationEnable) {
    type.Field("ObJect", &AnimationEnable::ObJect, true);
}

void AnimationEnable::OnTriggerEnter(Collider&) {
    MissionSteps::StartAnimation(ObJect, "AnimationEnable");
}
