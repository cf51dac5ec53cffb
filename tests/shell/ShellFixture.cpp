/*
 * Runs the game's shell without a display for the tests: builds a world, steps it at 60 frames a
 * second, taps its buttons and looks up its objects. Start has to come first, because the other
 * helpers dereference the world it makes. Tap and CloseAd each step one frame, which counts
 * towards any timing a test measures. A failed ASSERT leaves only the helper it is in, and the
 * test itself goes on.
 */
#include "tests/shell/ShellFixture.h"

#include "ads/Ads.h"
#include "bots/ButtonTaps.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Transform.h"
#include "platform/store/Store.h"
#include "shell/GamePlay.h"
#include "shell/LevelSelection.h"
#include "shell/Player.h"

using namespace Engine;

namespace Testing {

ShellTest::ShellTest() {
    RegisterEngineTypes();
}

ShellTest::~ShellTest() {
    world.reset();
}

void ShellTest::Start(const std::string& scene) {
    // The old world is destroyed before the process-wide state is reset, so its teardown still
    // finds that state in place.
    world.reset();
    // A new process: no facade, no selected level, no music object.
    ProcessState::ResetAll();
    world = std::make_unique<World>(1);
    AppOptions options;
    options.headless = true;
    Facilities facilities;
    std::string error;
    ASSERT_TRUE(InstallFacilities(*world, options, data.Path(), facilities, error)) << error;
    ASSERT_TRUE(world->LoadSceneNow(scene));
}

Store& ShellTest::GetStore() const {
    return *world->GetSubsystem<Store>();
}

void ShellTest::Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so 1.9 seconds gives 114 frames even if the product
    // lands just below that.
    world->RunFrames(static_cast<int>(seconds * 60.0 + 0.5), 1.0f / 60.0f);
}

void ShellTest::Tap(const std::string& button) {
    ASSERT_TRUE(ButtonTaps::Tap(*world, button)) << button << " cannot be tapped";
    world->Step(1.0f / 60.0f);
}

void ShellTest::CloseAd() {
    ASSERT_TRUE(ButtonTaps::CloseAd(*world)) << "no full-screen ad to close";
    world->Step(1.0f / 60.0f);
}

bool ShellTest::Shown(const std::string& name) const {
    // The first live object of that name decides; later namesakes are not looked at, and no match
    // counts as not shown.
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
    // Moved before it is switched on, so that it comes up already at the player.
    marker->SetPosition(player->GetTransform().Position());
    marker->GetObject().SetActive(true);
}

}  // namespace Testing
