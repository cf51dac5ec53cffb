// What a finger can reach on the gameplay screen: a control is pressed at a point only where
// it shows and nothing lies over it, and not while a full-screen ad covers the interface.
#include <gtest/gtest.h>

#include "bots/ButtonTaps.h"
#include "platform/core/Object.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/shell/ShellFixture.h"

using namespace Engine;

namespace {

using ButtonTapsTest = Testing::ShellTest;

Vec2 CentreOf(World& world, const char* name) {
    return world.Find(name)->GetComponent<UiRect>()->ScreenCenter();
}

TEST_F(ButtonTapsTest, AControlIsReachedOnlyWhereItShowsUncovered) {
    Start("GamePlay");
    Run(0.5);
    Object& pause = *world->Find("PauseButton");
    const Vec2 centre = CentreOf(*world, "PauseButton");
    EXPECT_TRUE(ButtonTaps::Reaches(*world, pause, centre));
    // Another control's place is not this one's.
    EXPECT_FALSE(ButtonTaps::Reaches(*world, pause, CentreOf(*world, "SettingButton")));

    // The settings dialog's backdrop covers the screen: only the dialog's own buttons.
    Tap("SettingButton");
    EXPECT_FALSE(ButtonTaps::Reaches(*world, pause, centre));
    EXPECT_FALSE(ButtonTaps::Tappable(*world, "PauseButton"));
    EXPECT_TRUE(ButtonTaps::Tappable(*world, "SettingBackButton"));
    Tap("SettingBackButton");
    EXPECT_TRUE(ButtonTaps::Reaches(*world, pause, centre));

    // Switched off, or under something drawn over the whole interface.
    pause.SetActive(false);
    EXPECT_FALSE(ButtonTaps::Reaches(*world, pause, centre));
    pause.SetActive(true);
    Run(0.1);
    UiSystem::Find(*world)->SetPointerBlock(true);
    EXPECT_FALSE(ButtonTaps::Reaches(*world, pause, centre));
    EXPECT_FALSE(ButtonTaps::Tap(*world, "PauseButton"));
    UiSystem::Find(*world)->SetPointerBlock(false);
    EXPECT_TRUE(ButtonTaps::Reaches(*world, pause, centre));
}

}  // namespace
