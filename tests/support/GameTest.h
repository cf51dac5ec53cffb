// The fixture of the tests that play the game: its log checked at the end (CheckedLog) and one
// game world (GameWorld), which goes first when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/CheckedLog.h"
#include "tests/support/GameWorld.h"

namespace Testing {

class GameTest : public ::testing::Test {
protected:
    explicit GameTest(uint64_t seed = 1) : world(seed) {}

    CheckedLog log;
    GameWorld world;
};

}  // namespace Testing
