// The patrol area of the character test ground and the workers of the levels, played headless:
// every worker and guard goes round its waypoints on the baked mesh, and nothing is logged.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/npc/NpcBehaviour.h"
#include "framework/npc/Waypoint.h"
#include "platform/core/Object.h"
#include "tests/support/GameWorld.h"

namespace {

using namespace Engine;
using Gaitwork::Npc::NpcBehaviour;

// How many waypoints each character of the world claimed in turn over `seconds`.
std::map<std::string, int> Rounds(World& world, float seconds) {
    std::map<std::string, int> turns;
    std::map<std::string, const void*> last;
    for (int f = 0; f < static_cast<int>(seconds * 30); ++f) {
        world.RunFrames(1, 1.0f / 30.0f);
        for (NpcBehaviour* npc : world.FindObjectsOfType<NpcBehaviour>()) {
            const std::string& name = npc->GetObject().Name();
            const void* now = npc->nextWaypoint.Get();
            if (now && now != last[name]) ++turns[name];
            last[name] = now;
        }
    }
    return turns;
}

TEST(PatrolArea, WorkersAndGuardsGoRoundTheirWaypoints) {
    Testing::CheckedLog log;
    Testing::GameWorld game;
    ASSERT_TRUE(game.Start("ProvingGround"));
    const std::map<std::string, int> turns = Rounds(*game, 30.0f);
    ASSERT_EQ(turns.size(), 4u);
    for (const auto& [name, n] : turns) EXPECT_GE(n, 4) << name;
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST(LevelWorkers, TheWorkersOfTheFirstLevelGoRound) {
    Testing::CheckedLog log;
    Testing::GameWorld game;
    ASSERT_TRUE(game.Start("GamePlay"));
    const std::map<std::string, int> turns = Rounds(*game, 25.0f);
    ASSERT_EQ(turns.size(), 2u);
    for (const auto& [name, n] : turns) EXPECT_GE(n, 3) << name;
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
