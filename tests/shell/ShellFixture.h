// A headless world built as the game builds it (every facility, the game's modules, the
// scene files), with a data folder of its own, and helpers that tap buttons as a finger does.
// Restart() ends the world and starts a new one on the same data, as a restart of the app.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Facilities.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/EngineFixture.h"

namespace Engine {
class Store;
}

namespace Testing {

class ShellTest : public ::testing::Test {
protected:
    ShellTest();
    ~ShellTest() override;

    /// Starts the app (anew) on the same data folder, with the first scene loaded.
    void Start(const std::string& scene = "MainMenu");
    void Restart(const std::string& scene = "MainMenu") { Start(scene); }
    Engine::Store& GetStore() const;
    /// Steps frames of 1/60 s for `seconds` of game time.
    void Run(double seconds);
    /// Taps a button and steps one frame; fails the test when it cannot be tapped.
    void Tap(const std::string& button);
    /// Closes the full-screen ad and steps one frame; fails when none can be closed.
    void CloseAd();
    /// The first object of this name is switched on (its own switch; its panel may be off).
    bool Shown(const std::string& name) const;
    /// Switches the level's completion marker on where the man stands, as a mission does.
    void RevealMarkerAtPlayer();

    Testing::CheckedLog log;
    TempDir data;
    std::unique_ptr<Engine::World> world;
};

}  // namespace Testing
