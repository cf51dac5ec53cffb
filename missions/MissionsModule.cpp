#include "missions/MissionsModule.h"

#include "missions/AnimationEnable.h"
#include "missions/DropRock.h"
#include "missions/GoalPrompt.h"
#include "missions/GuideArrow.h"
#include "missions/L2Trigger.h"
#include "missions/L4.h"
#include "missions/LevelBot.h"
#include "missions/LevelGoals.h"
#include "missions/ManControl.h"
#include "missions/MarkerRing.h"
#include "missions/MissHint.h"
#include "missions/RockDropAnimation.h"
#include "missions/RockPick.h"
#include "missions/StepMessage.h"

#include "platform/core/BotRegistry.h"

using namespace Engine;

namespace {
// The levels of the gameplay scene, which the level bots play.
constexpr int kLevelCount = 5;
}  // namespace

void RegisterMissionsModule() {
    TypeRegistry::Register<ManControl>();
    TypeRegistry::Register<L2Trigger>();
    TypeRegistry::Register<L4>();
    TypeRegistry::Register<RockPick>();
    TypeRegistry::Register<RockDropAnimation>();
    TypeRegistry::Register<DropRock>();
    TypeRegistry::Register<AnimationEnable>();
    TypeRegistry::Register<LevelGoals>();
    TypeRegistry::Register<GuideArrow>();
    TypeRegistry::Register<MarkerRing>();
    TypeRegistry::Register<GoalPrompt>();
    TypeRegistry::Register<StepMessage>();
    TypeRegistry::Register<MissHint>();

    for (int level = 0; level < kLevelCount; ++level)
        BotRegistry::Add({"level" + std::to_string(level),
                          "plays level " + std::to_string(level) + " from the main menu",
                          [level] { return std::make_unique<LevelBot>(std::vector<int>{level}); }});
    BotRegistry::Add({"levels", "plays every level in order from the main menu", [] {
                          std::vector<int> all;
                          for (int level = 0; level < kLevelCount; ++level) all.push_back(level);
                          return std::make_unique<LevelBot>(all);
                      }});
}
