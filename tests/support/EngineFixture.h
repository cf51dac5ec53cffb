// The headless engine fixture every test shares: a fresh World, frames stepped with a chosen
// frame time, and the log captured for assertions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Testing {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : world(std::make_unique<Engine::World>(1)) {}

    /// Steps n frames of `dt` seconds each.
    void Frames(int n, float dt = 1.0f / 60.0f) { world->RunFrames(n, dt); }
    Engine::Object* Make(const std::string& name, Engine::Object* parent = nullptr) {
        return world->CreateObject(name, parent);
    }

    Engine::LogCapture log;
    std::unique_ptr<Engine::World> world;
};

/// The source tree, for tests that read assets.
std::string SourceDir();

/// A temporary folder removed when the value goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace Testing
