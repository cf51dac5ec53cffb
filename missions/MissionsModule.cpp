/*
 * Enters the mission component types in the engine's type registry, one call per class. The list
 * is kept by hand, so a further mission component needs both its include above and its own line in
 * the function.
 */
#include "missions/MissionsModule.h"

#include "missions/AnimationEnable.h"
#include "missions/DropRock.h"
#include "missions/GoalPrompt.h"
#include "missions/GuideArrow.h"
#include "missions/L2Trigger.h"
#include "missions/L4.h"
#include "missions/LevelGoals.h"
#include "missions/ManControl.h"
#include "missions/MarkerRing.h"
#include "missions/MissHint.h"
#include "missions/RockDropAnimation.h"
#include "missions/RockPick.h"
#include "missions/StepMessage.h"

#include "platform/core/Reflection.h"

using namespace Engine;

void RegisterMissionsModule() {
    TypeRegistry::Register<ManControl>();
    TypeRegistry::Register<L2Trigger>();
    TypeRegistry::Register<L4>();
    TypeRegistry::Register<RockPick>();
    TypeRegistry::Register<RockDropAnimation>();
    TypeRegistry::Register<DropRock>();
    TypeRegistry::Register<AnimationEnable>();
    // The seven triggers end above; from here on come the goals and the types that guide or inform
    // the player.
    TypeRegistry::Register<LevelGoals>();
    TypeRegistry::Register<GuideArrow>();
    TypeRegistry::Register<MarkerRing>();
    TypeRegistry::Register<GoalPrompt>();
    TypeRegistry::Register<StepMessage>();
    TypeRegistry::Register<MissHint>();
}
