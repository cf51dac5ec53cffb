// The main menu through its buttons: the control mode stored and handed to the vehicle
// package, the loading sequences with their interstitial, the music object across scene
// loads, the dialogs with their rectangle banner, and quitting.
#include "ads/Ads.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/MobileAds.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/BotRegistry.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/store/Store.h"
#include "platform/ui/UiRect.h"
#include "platform/vehicle/VehicleSettings.h"
#include "shell/Musics.h"
#include "tests/shell/ShellFixture.h"

using namespace Engine;

namespace {

using MainMenuTest = Testing::ShellTest;

// Taps each control mode in turn, checks the stored number against the mode the vehicle package
// reports, then restarts to see that the last choice is read back.
TEST_F(MainMenuTest, ControlModeIsStoredHandedOverAndComesBackAfterARestart) {
    Start();
    Run(0.1);
    // First launch: "Control" reads 0, touch screen.
    EXPECT_TRUE(Shown("Touch"));
    EXPECT_FALSE(Shown("Gyro"));
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::TouchScreen);
    Tap("SettingButton");
    // The order matters. The menu starts in touch mode, so steering, touch, gyro makes each tap a
    // real change, and the last one leaves 1 in the store. The restart check below could not tell
    // a remembered choice from the first-launch default if the list ended on touch, which is 0.
    struct Case {
        const char* button;
        int control;
        MobileControllerMode mode;
        const char* marker;
    } cases[] = {{"SteeringButton", 2, MobileControllerMode::SteeringWheel, "Steering"},
                 {"TouchButton", 0, MobileControllerMode::TouchScreen, "Touch"},
                 {"GyroButton", 1, MobileControllerMode::Gyro, "Gyro"}};
    for (const Case& c : cases) {
        Tap(c.button);
        EXPECT_EQ(GetStore().GetInt("Control"), c.control) << c.button;
        EXPECT_EQ(VehicleSettings::Mode(*world), c.mode) << c.button;
        // Exactly one marker may show after a tap, so the two that don't belong to the mode are
        // checked as well.
        for (const char* m : {"Steering", "Touch", "Gyro"})
            EXPECT_EQ(Shown(m), std::string(m) == c.marker) << c.button << " " << m;
    }
    Restart();
    Run(0.1);
    EXPECT_TRUE(Shown("Gyro"));
    EXPECT_FALSE(Shown("Touch"));
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::Gyro);
}

// The three buttons store 0, 1 and 2, so 3 matches none of them. No marker lights up, and the mode
// the package loaded from its own key has to stay in force.
TEST_F(MainMenuTest, AStoredControlOutsideTheModesChangesNothing) {
    Start();
    GetStore().SetInt("Control", 3);
    // The package comes up in the joystick mode an earlier version of it stored.
    GetStore().SetInt(VehicleSettings::kModeKey, 3);
    Restart();
    Run(0.1);
    for (const char* m : {"Steering", "Touch", "Gyro"}) EXPECT_FALSE(Shown(m)) << m;
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::Joystick);
}

// No mode button is tapped before the restart, so the package's key is the one source of the mode
// here. Its 1 means gyro, the same number the menu uses.
TEST_F(MainMenuTest, WithoutAStoredControlTheModeAnEarlierVersionStoredComesBack) {
    Start();
    GetStore().SetInt(VehicleSettings::kModeKey, 1);  // tilt, stored by the package alone
    Restart();
    Run(0.1);
    EXPECT_TRUE(Shown("Gyro"));
    EXPECT_FALSE(Shown("Touch"));
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::Gyro);
    // A choice goes under "Control" only; the package's key is no longer written.
    Tap("SettingButton");
    Tap("SteeringButton");
    EXPECT_EQ(GetStore().GetInt("Control"), 2);
    // Still the 1 written at the top, although the mode is now 2 under the menu's key.
    EXPECT_EQ(GetStore().GetInt(VehicleSettings::kModeKey), 1);
}

// Checks on both sides of the two-second and four-second marks. Tap steps one frame itself, so the
// checks after the runs fall at about 1.92, 2.12, 3.92 and 4.12 seconds.
TEST_F(MainMenuTest, ReilwayAsksForTheInterstitialAtTwoSecondsAndLoadsTheListAtFour) {
    Start();
    Run(1.5);  // the interstitial has loaded
    Tap("PlayButton");
    EXPECT_TRUE(Shown("Loading"));
    Run(4.0);
    EXPECT_FALSE(Shown("Loading"));
    ASSERT_TRUE(Shown("ModeSelection"));
    Tap("ReilwayButton");
    EXPECT_TRUE(Shown("LoadingAdviesrment"));
    const MobileAds* sdk = MobileAds::Find(*world);
    Run(1.9);
    EXPECT_EQ(sdk->Showing(), nullptr);
    // The panel's bar has filled about half of its width.
    const auto* fill = world->Find("LoadingAdviesrment")->GetTransform().Find("ProgressBar/Fill");
    ASSERT_NE(fill, nullptr);
    // A full width of 800 over four seconds gives 380 at 1.9 seconds. The tap's own frame adds
    // about 3.3, which the tolerance of 10 absorbs.
    EXPECT_NEAR(fill->GetObject().GetComponent<UiRect>()->size.x, 800 * 1.9 / 4.0, 10.0);
    Run(0.2);
    EXPECT_NE(sdk->Showing(), nullptr);
    // The advertisement is not closed here: the level list has to load on time without a CloseAd
    // call.
    Run(1.8);
    EXPECT_EQ(world->SceneName(), "MainMenu");
    Run(0.2);
    EXPECT_EQ(world->SceneName(), "LevelSelection");
}

// The four seconds run on through the advertisement, whether it is open or closed.
TEST_F(MainMenuTest, ComingSoonBackHidesThePanelAtOnceAndShowsTheModesFourSecondsLater) {
    Start();
    Run(1.5);
    Tap("PlayButton");
    Run(4.1);
    Tap("ConstructionButton");
    EXPECT_TRUE(Shown("CommingSoonPanal"));
    Tap("ComingSoonBackButton");
    EXPECT_FALSE(Shown("CommingSoonPanal"));
    EXPECT_TRUE(Shown("LoadingAdviesrment"));
    Run(2.1);
    ASSERT_NE(MobileAds::Find(*world)->Showing(), nullptr);
    CloseAd();
    Run(1.7);
    EXPECT_TRUE(Shown("LoadingAdviesrment"));  // 3.9 s
    // Counted from the back button, this makes 1 + 126 + 1 + 102 + 12 = 242 frames, just past the
    // 240 of four seconds. The two single frames are the ones Tap and CloseAd step.
    Run(0.2);
    EXPECT_FALSE(Shown("LoadingAdviesrment"));
    EXPECT_TRUE(Shown("ModeSelection"));
    Tap("BackToMaineButton");
    EXPECT_FALSE(Shown("ModeSelection"));
}

TEST_F(MainMenuTest, DialogsShowAndHideTheRectangleBannerAndYesQuits) {
    Start();
    Run(1.5);
    const Ads* ads = Ads::Instance(*world);
    // Fatal, because the lines below dereference the banner.
    ASSERT_TRUE(ads->rectBannerView);
    EXPECT_FALSE(ads->rectBannerView->IsVisible());
    EXPECT_TRUE(ads->adaptivebannerView->IsVisible());
    Tap("SettingButton");
    EXPECT_TRUE(ads->rectBannerView->IsVisible());
    Tap("SettingBackButton");
    EXPECT_FALSE(Shown("Setting"));
    EXPECT_FALSE(ads->rectBannerView->IsVisible());
    Tap("ExitButton");
    EXPECT_TRUE(ads->rectBannerView->IsVisible());
    Tap("NoButton");
    EXPECT_FALSE(ads->rectBannerView->IsVisible());
    // Checked before the dialog is opened again, so that a quit caused by the No button can't pass
    // for one caused by Yes.
    EXPECT_FALSE(world->QuitRequested());
    Tap("ExitButton");
    Tap("YesButton");
    EXPECT_TRUE(world->QuitRequested());
    EXPECT_EQ(world->ExitCode(), 0);
}

TEST_F(MainMenuTest, MusicSurvivesSceneLoadsWithoutRestartingAndTheMenuCopyGoes) {
    Start();
    Run(1.0);
    // This pointer and the audio source are kept across both scene loads, and the comparison
    // further down relies on the object being the same one.
    Musics* music = Musics::Instsnce();
    ASSERT_NE(music, nullptr);
    AudioSource* source = music->GetObject().GetComponent<AudioSource>();
    ASSERT_TRUE(source->IsClipPlaying());
    world->LoadScene("LevelSelection");
    Run(0.5);
    world->LoadScene("MainMenu");
    world->Step(1.0f / 60.0f);  // the menu's own copy is made and sent away in this frame
    Run(0.5);
    EXPECT_EQ(Musics::Instsnce(), music);
    EXPECT_EQ(world->FindObjectsOfType<Musics>(true).size(), 1u);
    EXPECT_TRUE(source->IsClipPlaying());
    // About two seconds have run since the start: 1.0, 0.5, one frame and 0.5. A clip restarted by
    // either scene load would stand at roughly 1.0 or 0.5, below the limit.
    EXPECT_GT(source->GetTime(), 1.9f);  // still the first pass: no restart
    // The music buttons act on the surviving music object.
    Tap("MusicStopButton");
    EXPECT_FALSE(source->IsClipPlaying());
    Tap("MusicPlayButton");
    EXPECT_TRUE(source->IsClipPlaying());
}

TEST_F(MainMenuTest, WithAdvertisingOffTheWholeTourRunsWithoutAdsOrErrors) {
    Start();
    // Written before the restart, so that the new start already finds it in the store.
    GetStore().SetInt("RemoveAds", 1);
    Restart();
    const MobileAds* sdk = MobileAds::Find(*world);
    world->AddSubsystem(BotRegistry::Find("menu")->create());
    size_t shownBanners = 0;
    bool fullScreen = false;
    // At most 12000 frames, 200 seconds of game time, so a tour that gets stuck ends in a failed
    // quit check instead of looping forever.
    for (int i = 0; i < 60 * 200 && !world->QuitRequested(); ++i) {
        world->Step(1.0f / 60.0f);
        // Added up on every frame, since a banner or advertisement that showed only briefly would
        // be missed by a check after the loop.
        shownBanners += sdk->VisibleBanners().size();
        fullScreen = fullScreen || sdk->Showing();
    }
    EXPECT_TRUE(world->QuitRequested());
    EXPECT_EQ(world->ExitCode(), 0);
    EXPECT_EQ(shownBanners, 0u);
    EXPECT_FALSE(fullScreen);
    EXPECT_EQ(log.ErrorCount(), 0u);
    EXPECT_TRUE(log.Contains("[MenuBot] tour complete"));
}

}  // namespace
