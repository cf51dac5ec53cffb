/*
 * Fills the engine's registries with the scripted players and the test drivers' component types.
 * RegisterBotsModule does this in one pass and builds no bot itself: an entry holds a name, a help
 * text and a factory that makes the bot when called. Bots that take a BotPlay use the factory in
 * the last slot and leave the plain one null; the others use the plain one. AddLevelBots adds the
 * entries that share LevelBot, which differ in their level list and one flag.
 */
#include "bots/BotsModule.h"

#include <memory>
#include <string>
#include <vector>

#include "bots/ArmLimitsBot.h"
#include "bots/ButtonTaps.h"
#include "bots/HealthZone.h"
#include "bots/LevelBot.h"
#include "bots/LocomotionTestDriver.h"
#include "bots/MenuBot.h"
#include "bots/PickupBot.h"
#include "bots/RangeBot.h"
#include "bots/RewardedBot.h"
#include "bots/SoakBot.h"
#include "bots/TimedRevive.h"
#include "bots/TourBot.h"
#include "bots/VehicleTourBot.h"
#include "bots/WalkBot.h"
#include "platform/core/BotRegistry.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Reflection.h"

using namespace Engine;

namespace {

// The levels of the gameplay scene, which the level bots play.
constexpr int kLevelCount = 5;

void AddLevelBots() {
    // Named as the player sees them: level1 plays the level with index 0.
    for (int level = 0; level < kLevelCount; ++level) {
        // The help text uses both numberings: index 1 registers "level2", and to_string(level)
        // then prints 1, the player's number for the level before it. Index 0 has no level before
        // it, so its text omits the exit 2 note.
        const std::string number = std::to_string(level + 1);
        BotRegistry::Add({"level" + number,
                          "plays level " + number + " from the main menu" +
                              (level == 0 ? std::string()
                                          : " (exit 2 while level " + std::to_string(level) +
                                                " is not finished on this store)"),
                          nullptr,
                          {},
                          [level](const BotPlay& play) {
                              // The index is captured by value because the factory outlives this
                              // pass of the loop. The list holds indices, so "level2" plays {1}.
                              return std::make_unique<LevelBot>(std::vector<int>{level}, play);
                          }});
    }
    BotRegistry::Add({"levels",
                      "plays every level in order from the main menu",
                      nullptr,
                      {},
                      [](const BotPlay& play) {
                          // Holds indices 0 to 4 in playing order; raising kLevelCount extends
                          // this list and the single-level entries together.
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
                          // The level list is the same as for "level1"; the third argument, true,
                          // is what sets this bot apart.
                          return std::make_unique<LevelBot>(std::vector<int>{0}, play, true);
                      }});
}

}  // namespace

void RegisterBotsModule() {
    // The character test area's driver, a component of the scene "ProvingGround".
    TypeRegistry::Register<LocomotionTestDriver>();
    TypeRegistry::Register<HealthZone>();
    TypeRegistry::Register<TimedRevive>();
    // The finger counter is static, so without this hook a second run in the same process would
    // continue from the first run's last number.
    ProcessState::OnReset(&ButtonTaps::ResetFingers);  // taps number their fingers afresh

    BotRegistry::Add({"menu", "presses through every menu button, completes Level 1 and quits",
                      [] { return std::make_unique<MenuBot>(); }});
    BotRegistry::Add({"rewarded",
                      "watches a rewarded video on the main menu and checks its payment",
                      [] { return std::make_unique<RewardedBot>(); }});
    // The fourth slot names the bot's scene; "menu" and "rewarded" leave it out.
    BotRegistry::Add({"ArmLimits",
                      "works the excavator's arm to the ends of its travel with keys and fingers",
                      [] { return std::make_unique<ArmLimitsBot>(); }, "ExcavatorYard"});
    BotRegistry::Add({"walk",
                      "walks the man of the scene with the keys and the mouse (in ProvingGround: "
                      "over every floor, across the pond and out)",
                      [] { return std::make_unique<WalkBot>(); }, "PlayerTest"});
    BotRegistry::Add({"pickup", "walks the man through the items of the pickup test scene",
                      [] { return std::make_unique<PickupBot>(); }, "PickupTest"});
    BotRegistry::Add({"range",
                      "shoots up the range with the man's touch buttons: pistol, rifle, rocket",
                      [] { return std::make_unique<RangeBot>(); }, "WeaponRange"});
    BotRegistry::Add({"vehicle-tour",
                      "drives every machine of the scene in turn and steps the control modes",
                      [] { return std::make_unique<VehicleTourBot>(); }, "VehicleYard"});
    AddLevelBots();
    // The nullptr holds the plain factory's place, so that the scene and the BotPlay factory land
    // in the slots after it.
    BotRegistry::Add({"tour",
                      "tours the character test ground through the player's inputs: one line "
                      "per leg, exit 1 naming the leg that failed",
                      nullptr, TourBot::kScene,
                      [](const BotPlay& play) { return std::make_unique<TourBot>(play); }});
    BotRegistry::Add({"soak",
                      "plays every level and the test ground in a loop for --seconds with "
                      "random extra input, checking every frame; reports memory and frame times",
                      nullptr,
                      {},
                      [](const BotPlay& play) { return std::make_unique<SoakBot>(play); }});
}
