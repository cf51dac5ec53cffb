/*
 * Builds and drives a headless game world for tests. Restart leads through Start to Open, which
 * replaces the world but keeps the data folder and seed. Running, tapping and reading the store
 * need a world that Open has built.
 */
#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

#include "bots/ButtonTaps.h"
#include "platform/core/ProcessState.h"
#include "platform/store/Store.h"

using namespace Engine;

namespace Testing {

// The world goes before the data folder it writes into.
GameWorld::~GameWorld() {
    world_.reset();
}

AppOptions GameWorld::Headless() {
    AppOptions options;
    options.headless = true;
    return options;
}

bool GameWorld::Open(const AppOptions& options) {
    RegisterEngineTypes();
    // The old world ends before the new one is built, so the two never share the data folder at
    // once.
    world_.reset();
    world_ = std::make_unique<World>(seed_);
    facilities_ = {};
    std::string error;
    if (InstallFacilities(*world_, options, dataDir_.Path(), facilities_, error)) return true;
    ADD_FAILURE() << "the facilities cannot be installed: " << error;
    return false;
}

bool GameWorld::Start(const std::string& scene, const AppOptions& options) {
    if (!Open(options)) return false;
    if (world_->LoadSceneNow(scene)) return true;
    ADD_FAILURE() << "scene " << scene << " does not load";
    return false;
}

bool GameWorld::Restart(const std::string& scene, const AppOptions& options) {
    world_.reset();
    // Comes after the old world's end, so that class-wide values its destruction changes are reset
    // too.
    ProcessState::ResetAll();
    return Start(scene, options);
}

void GameWorld::Run(double seconds, float dt) {
    // Rounds to the nearest frame: 0.1 s at the default dt gives just under 6, which a bare cast
    // would cut to 5.
    world_->RunFrames(static_cast<int>(seconds / dt + 0.5), dt);
}

bool GameWorld::Tap(const std::string& name) {
    if (!ButtonTaps::Tap(*world_, name)) {
        ADD_FAILURE() << name << " cannot be tapped";
        return false;
    }
    world_->Step(1.0f / 60.0f);
    return true;
}

bool GameWorld::CloseAd() {
    if (!ButtonTaps::CloseAd(*world_)) {
        ADD_FAILURE() << "no full-screen ad to close";
        return false;
    }
    world_->Step(1.0f / 60.0f);
    return true;
}

Store& GameWorld::GetStore() const {
    return *world_->GetSubsystem<Store>();
}

}  // namespace Testing
