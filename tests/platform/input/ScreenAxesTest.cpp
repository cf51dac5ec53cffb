#include "platform/input/ScreenAxes.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// A phone at rest feels gravity's reaction toward the top of whatever edge points up. Held
// upright in its natural orientation that is its +y; turned a quarter counter-clockwise
// (screen angle 90, its right edge up) it is its +x; and so on. Whatever the turn, the screen
// the player sees is upright, so the reading in screen axes is always +y.
TEST(ScreenAxes, AnUprightScreenReadsUpWhateverTheTurn) {
    const float g = 9.81f;
    const struct {
        int angle;
        Vec3 device;
    } cases[] = {
        {0, {0, g, 0}},    {90, {g, 0, 0}},  {180, {0, -g, 0}}, {270, {-g, 0, 0}},
        {-90, {-g, 0, 0}}, {450, {g, 0, 0}}, {88, {g, 0, 0}},   {-270, {g, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 screen = DeviceToScreen(c.device, c.angle);
        EXPECT_NEAR(screen.x, 0.0f, 1e-6f) << "angle " << c.angle;
        EXPECT_NEAR(screen.y, g, 1e-6f) << "angle " << c.angle;
    }
}

// Leaning the landscape screen to the right (its right side down) reads gravity's reaction
// toward the screen's left; the axis out of the screen never turns.
TEST(ScreenAxes, LeaningLandscapeScreenRightReadsTowardItsLeft) {
    // Screen angle 90: the device's +x is the screen's up, the device's +y its left.
    const Vec3 screen = DeviceToScreen({6.0f, 5.0f, 2.0f}, 90);
    EXPECT_FLOAT_EQ(screen.x, -5.0f);
    EXPECT_FLOAT_EQ(screen.y, 6.0f);
    EXPECT_FLOAT_EQ(screen.z, 2.0f);
}

}  // namespace
