// The headless engine fixture every test shares: a fresh World, frames stepped with a chosen
// frame time, and the log captured for assertions and checked at the end of the test (a
// warning or error line the test did not expect fails it; see CheckedLog).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/CheckedLog.h"

/// Stops a test (or its SetUp) when a device it needs is missing: a failure, so that a CI
/// run without the device cannot pass by skipping, unless SW_ALLOW_MISSING_DEVICES asks for
/// a skip. `why` is streamed into the message.
#define SW_REQUIRE_DEVICE(available, why)                                                      \
    do {                                                                                       \
        if (!(available)) {                                                                    \
            if (::Testing::MissingDevicesAllowed())                                            \
                GTEST_SKIP() << "skipped as SW_ALLOW_MISSING_DEVICES asks: " << why;           \
            else                                                                               \
                FAIL() << why                                                                  \
                       << " (this test needs the device: run it under tools/with-display.sh, " \
                          "or set SW_ALLOW_MISSING_DEVICES=1 to skip it)";                     \
        }                                                                                      \
    } while (false)

namespace Testing {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : world(std::make_unique<Engine::World>(1)) {}

    /// Steps n frames of `dt` seconds each.
    void Frames(int n, float dt = 1.0f / 60.0f) { world->RunFrames(n, dt); }
    Engine::Object* Make(const std::string& name, Engine::Object* parent = nullptr) {
        return world->CreateObject(name, parent);
    }

    CheckedLog log;
    std::unique_ptr<Engine::World> world;
};

/// The source tree, for tests that read assets.
std::string SourceDir();

/// True when SW_ALLOW_MISSING_DEVICES is set to a non-empty value other than "0": tests that
/// need a display or an audio device then skip where it is missing instead of failing.
bool MissingDevicesAllowed();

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
