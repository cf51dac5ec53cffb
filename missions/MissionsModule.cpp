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

    // Named as the player sees them: level1 plays the level with index 0.
    for (int level = 0; level < kLevelCount; ++level) {
        const std::string number = std::to_string(level + 1);
        BotRegistry::Add({"level" + number,
                          "plays level " + number + " from the main menu" +
                              (level == 0 ? std::string()
                                          : " (exit 2 while level " + std::to_string(level) +
                                                " is not finished on this store)"),
                          nullptr,
                          {},
                          [level](const BotPlay& play) {
                              return std::make_unique<LevelBot>(std::vector<int>{level}, play);
                          }});
    }
    BotRegistry::Add({"levels",
                      "plays every level in order from the main menu",
                      nullptr,
                      {},
                      [](const BotPlay& play) {
                          std::vector<int> all;
                          for (int level = 0; level < kLevelCount; ++level) all.push_back(level);
                          return std::make_unique<LevelBot>(all, play);
                      }});
    BotRegistry::Add({"wrong-orders",
                      "plays level 1 trying the wrong orders first: the man walks into the "
                      "loading bay, the truck leaves its route and drives past the bay",
                      nullptr,
                      {},
                      [](const BotPlay& play) {
                          return std::make_unique<LevelBot>(std::vector<int>{0}, play, true);
                      }});
}
