// The game as the executable builds it, headless: a world with every facility and game module
// (app/Facilities.h), on a data folder of its own that its restarts share. It starts scenes, runs
// game seconds, taps widgets by name through the input service as a finger would, and reads the
// store. Every test that plays the game builds its world here; `->` and `*` reach the world itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/Facilities.h"
#include "platform/core/AppOptions.h"
#include "platform/core/World.h"
#include "tests/support/EngineFixture.h"

namespace Engine {
class Store;
}

namespace Testing {

class GameWorld {
public:
    /// On a private data folder, removed with the value.
    explicit GameWorld(uint64_t seed = 1) : seed_(seed) {}
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    /// Ends the world there is and builds a fresh one on the same data folder, no scene
    /// loaded. Fails the test (and returns false) when a facility cannot be installed.
    bool Open(const Engine::AppOptions& options = Headless());
    /// Opens and loads `scene`, as the app starts; false (test failed) when it does not load.
    bool Start(const std::string& scene, const Engine::AppOptions& options = Headless());
    /// A restart of the app: the class-wide values put back as in a new process, then Start.
    bool Restart(const std::string& scene, const Engine::AppOptions& options = Headless());

    /// Steps frames of `dt` seconds for `seconds` of game time.
    void Run(double seconds, float dt = 1.0f / 60.0f);
    /// Taps the widget of this object name (touch down and up before the next frame) and steps
    /// one frame; fails the test and returns false when a finger could not tap it now.
    bool Tap(const std::string& name);
    /// Closes the full-screen ad the same way; false (test failed) when none can be closed.
    bool CloseAd();
    Engine::Store& GetStore() const;

    static Engine::AppOptions Headless();
    const std::string& DataDir() const { return dataDir_.Path(); }
    const Facilities& GetFacilities() const { return facilities_; }
    Engine::World& operator*() const { return *world_; }
    Engine::World* operator->() const { return world_.get(); }
    Engine::World* get() const { return world_.get(); }

private:
    TempDir dataDir_;
    uint64_t seed_;
    Facilities facilities_;
    std::unique_ptr<Engine::World> world_;
};

}  // namespace Testing
