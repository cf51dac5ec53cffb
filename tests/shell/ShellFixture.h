// The game started headless (tests/support/GameWorld) with helpers the shell tests share.
// Start() and Restart() end the world and start a new one on the same data, as a restart of
// the app.
#pragma once

#include <string>

#include "tests/support/GameTest.h"

namespace Engine {
class Store;
}

namespace Testing {

class ShellTest : public GameTest {
protected:
    /// Starts the app (anew) on the same data folder, with the first scene loaded.
    void Start(const std::string& scene = "MainMenu") { ASSERT_TRUE(world.Restart(scene)); }
    void Restart(const std::string& scene = "MainMenu") { Start(scene); }
    Engine::Store& GetStore() const { return world.GetStore(); }
    /// Steps frames of 1/60 s for `seconds` of game time.
    void Run(double seconds) { world.Run(seconds); }
    /// Taps a button and steps one frame; fails the test when it cannot be tapped.
    void Tap(const std::string& button) { world.Tap(button); }
    /// Closes the full-screen ad and steps one frame; fails when none can be closed.
    void CloseAd() { world.CloseAd(); }
    /// The first object of this name is switched on (its own switch; its panel may be off).
    bool Shown(const std::string& name) const;
    /// Switches the level's completion marker on where the man stands, as a mission does.
    void RevealMarkerAtPlayer();
};

}  // namespace Testing
