#include "tests/shell/ShellFixture.h"

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "shell/GamePlay.h"
#include "shell/LevelSelection.h"
#include "shell/Player.h"

using namespace Engine;

namespace Testing {

bool ShellTest::Shown(const std::string& name) const {
    for (const auto& o : world->Objects())
        if (!o->Dormant() && !o->DestroyPending() && o->Name() == name) return o->ActiveSelf();
    return false;
}

void ShellTest::RevealMarkerAtPlayer() {
    const GamePlay* game = world->FindObjectOfType<GamePlay>();
    ASSERT_NE(game, nullptr);
    const int level = LevelSelection::Levelno;
    ASSERT_LT(level, static_cast<int>(game->Levels.size()));
    // The level's completion watcher rides the machine that ends the level: bring it out and
    // the marker to it, as the last mission step would.
    Player* player = game->Levels[level]->GetComponentInChildren<Player>(true);
    ASSERT_NE(player, nullptr);
    player->GetObject().SetActive(true);
    Transform* marker = game->Levels[level]->GetTransform().Find("CompleteMarker");
    ASSERT_NE(marker, nullptr);
    marker->SetPosition(player->GetTransform().Position());
    marker->GetObject().SetActive(true);
}

}  // namespace Testing
