// The level list and the gameplay scene through their buttons: which level buttons open,
// the selected level and its loading panel, the level built with the man at its start
// point, the completion through a marker with its progress key, the pause sequence, and
// where Next leads; the end-to-end road from the menu through level 0 and back.
#include <algorithm>
#include <cmath>

#include "ads/Ads.h"
#include "bots/ButtonTaps.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/MobileAds.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/input/InputService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"
#include "shell/GamePlay.h"
#include "shell/LevelSelection.h"
#include "shell/Player.h"
#include "tests/shell/ShellFixture.h"

using namespace Engine;

namespace {

using LevelFlowTest = Testing::ShellTest;

// Level indices count from 0 and button names from 1, so i = 0 looks up "LevelButton1". The result
// is null when the scene has no such object, which callers assert on first.
const UiButton* LevelButton(World& w, int i) {
    const Object* o = w.Find("LevelButton" + std::to_string(i + 1));
    return o ? o->GetComponent<UiButton>() : nullptr;
}
// Reads the own switch of the button's first child, which has to stay the lock for this to hold.
// Nothing here checks for null, so the button must exist; call LevelButton first.
bool Locked(World& w, int i) {
    const Object* o = w.Find("LevelButton" + std::to_string(i + 1));
    return o->GetTransform().Child(0)->GetObject().ActiveSelf();
}

TEST_F(LevelFlowTest, OnlyKeysWithValueExactlyOneOpenTheirButton) {
    Start();
    // The store belongs to the current world. Fetch it after Start, and again after any later
    // Start or Restart.
    Store& store = GetStore();
    // Completing level i opens the button of level i + 1; level 0's is open from the start.
    store.SetInt("Level1", 1);
    store.SetInt("Level2", 2);   // not completed
    store.SetInt("Level4", 1);   // the last level opens no button: never read
    store.SetInt("Level9", 1);   // beyond the list: never read
    store.SetInt("Level-1", 1);  // not a level of the list
    // The keys are written before the scene loads, so the list already finds them when it sets up
    // its buttons.
    world->LoadScene("LevelSelection");
    Run(0.1);
    // Level0 has no key, so index 1 stays closed. Level1 = 1 opens index 2, Level2 = 2 is not
    // exactly 1 and leaves index 3 closed, and the absent Level3 leaves index 4 closed.
    const bool open[] = {true, false, true, false, false};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(LevelButton(*world, i), nullptr);
        EXPECT_EQ(LevelButton(*world, i)->Interactable(), open[i]) << i;
        EXPECT_EQ(Locked(*world, i), !open[i]) << i;
    }
    EXPECT_EQ(log.ErrorCount(), 0u);
}

// A tap on a locked level shakes its button and says which level opens it; it selects
// nothing and loads nothing, and the button comes to rest where it stood. An open button, or
// a locked one under the loading panel, gets no such answer.
TEST_F(LevelFlowTest, ALockedLevelShakesAndSaysWhichLevelOpensIt) {
    Start("LevelSelection");
    GetStore().SetInt("Level1", 1);
    Restart("LevelSelection");
    Run(0.1);
    LevelSelection& list = *world->FindObjectOfType<LevelSelection>();
    InputService& input = *InputService::Find(*world);
    auto tapAt = [&](const std::string& name) {
        const UiRect* rect = world->Find(name)->GetComponent<UiRect>();
        input.InjectTouch(1, PointerPhase::Down, rect->ScreenCenter());
        input.InjectTouch(1, PointerPhase::Up, rect->ScreenCenter());
        world->Step(1.0f / 60.0f);
    };
    struct Case {
        const char* button;
        const char* answer;
    };
    for (const Case& c : {Case{"LevelButton2", "Finish Level 1 first"},
                          Case{"LevelButton4", "Finish Level 3 first"},
                          Case{"LevelButton5", "Finish Level 4 first"}}) {
        SCOPED_TRACE(c.button);
        UiRect& rect = *world->Find(c.button)->GetComponent<UiRect>();
        const Vec2 still = rect.offset;
        tapAt(c.button);
        EXPECT_EQ(list.LockedMessage(), c.answer);
        float widest = 0.0f;
        for (int i = 0; i < 20; ++i) {
            Run(1.0 / 60.0);
            widest = std::max(widest, std::fabs(rect.offset.x - still.x));
            EXPECT_EQ(rect.offset.y, still.y);
        }
        EXPECT_GT(widest, 5.0f);  // it shook
        Run(LevelSelection::kShakeSeconds);
        EXPECT_EQ(rect.offset, still);  // and came to rest
        EXPECT_EQ(list.LockedMessage(), c.answer);
        EXPECT_EQ(LevelSelection::Levelno, 0);
        EXPECT_FALSE(Shown("Loading"));
        EXPECT_EQ(world->FindObjectOfType<LevelSelection>(), &list);
    }
    Run(LevelSelection::kMessageSeconds);
    EXPECT_EQ(list.LockedMessage(), "");

    // Open buttons answer with their level; under the loading panel nothing answers.
    tapAt("LevelButton3");
    EXPECT_EQ(list.LockedMessage(), "");
    EXPECT_EQ(LevelSelection::Levelno, 2);
    ASSERT_TRUE(Shown("Loading"));
    tapAt("LevelButton4");
    EXPECT_EQ(list.LockedMessage(), "");
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(LevelFlowTest, ButtonSelectsTheLevelAtOnceAndLoadsGamePlayFourSecondsLater) {
    // The first Start only provides a store to write to. Restart keeps the data folder, so Level3
    // = 1 is still there and opens index 4, which is LevelButton5.
    Start("LevelSelection");
    GetStore().SetInt("Level3", 1);
    Restart("LevelSelection");
    Run(0.1);
    Tap("LevelButton5");
    EXPECT_EQ(LevelSelection::Levelno, 4);
    EXPECT_TRUE(Shown("Loading"));
    // The tap has stepped one frame already, so this ends at frame 235, about 3.92 s. The next 0.2
    // s adds 12 frames and crosses the four-second mark.
    Run(3.9);
    EXPECT_EQ(world->SceneName(), "LevelSelection");
    Run(0.2);
    EXPECT_EQ(world->SceneName(), "GamePlay");
    EXPECT_EQ(LevelSelection::Levelno, 4);
}

TEST_F(LevelFlowTest, BackDuringTheLoadingPanelLoadsTheMenuAndThePendingLoadNeverHappens) {
    Start("LevelSelection");
    Run(0.1);
    Tap("LevelButton1");
    Run(1.0);
    // The loading panel covers the list; its controller's Back is what a back key calls.
    ASSERT_TRUE(InvokeOp(world->FindObjectOfType<LevelSelection>(), "Back"));
    Run(0.1);
    EXPECT_EQ(world->SceneName(), "MainMenu");
    // More than six seconds have now passed since the tap, well beyond the four after which the
    // level would have loaded.
    Run(5.0);
    EXPECT_EQ(world->SceneName(), "MainMenu");
}

TEST_F(LevelFlowTest, GamePlayBuildsTheSelectedLevelWithTheManAtItsStartPoint) {
    for (int level : {0, 3}) {
        Start();
        // Start sets Levelno back to 0, so the level is chosen after it, and before the load
        // because the scene builds the level it finds selected.
        LevelSelection::Levelno = level;
        world->LoadScene("GamePlay");
        Run(0.1);
        const GamePlay* game = world->FindObjectOfType<GamePlay>();
        ASSERT_NE(game, nullptr);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(game->Levels[i]->ActiveSelf(), i == level) << level << " " << i;
        const Transform& man = game->ManPlayer->GetTransform();
        const Transform& start = game->ManPosition[level]->GetTransform();
        EXPECT_TRUE(game->ManPlayer->ActiveSelf());
        // Only x and z are compared; the height is left open.
        EXPECT_FLOAT_EQ(man.Position().x, start.Position().x);
        EXPECT_FLOAT_EQ(man.Position().z, start.Position().z);
        EXPECT_FALSE(game->VehicleCamera->GetComponent<Behaviour>() == nullptr);
        EXPECT_TRUE(Shown("Touch"));  // the stored mode, as on the menu
        const Ads* ads = Ads::Instance(*world);
        Run(1.0);
        EXPECT_TRUE(ads->bannerView->IsVisible());
        EXPECT_FALSE(ads->adaptivebannerView->IsVisible());
    }
}

TEST_F(LevelFlowTest, AnOutOfRangeLevelIsAClearErrorNotACrash) {
    Start();
    LevelSelection::Levelno = 7;
    world->LoadScene("GamePlay");
    Run(1.0);
    EXPECT_TRUE(log.ContainsError("[GamePlay] the selected level 7 is not one of the scene's 5"));
    // The same world carries on and the log keeps the first error, so the second check looks for
    // the text with -1 in it.
    LevelSelection::Levelno = -1;
    world->LoadScene("GamePlay");
    Run(1.0);
    EXPECT_TRUE(log.ContainsError("[GamePlay] the selected level -1"));
    EXPECT_EQ(world->SceneName(), "GamePlay");
}

// Counted from the reveal, the checks fall at 0.1, 3.9, 4.2, 4.8 and 5.1 s. The interstitial must
// therefore appear between 3.9 and 4.2 s, and the panel and the key both between 4.8 and 5.1 s.
// The ad is never closed here, so the completion does not wait for that.
TEST_F(LevelFlowTest, CompletingLevelTwoStoresItsKeyTogetherWithThePanelFiveSecondsLater) {
    Start();
    // Gives the interstitial time to load on the menu; without it there might be none to show
    // later.
    Run(1.5);
    LevelSelection::Levelno = 2;
    world->LoadScene("GamePlay");
    Run(0.5);
    RevealMarkerAtPlayer();
    Run(0.1);
    EXPECT_EQ(world->FindWithTag("Complete"), nullptr);  // the marker is gone at once
    EXPECT_TRUE(Shown("Man"));
    Run(3.8);  // the advertisement panel, the interstitial on its way
    EXPECT_TRUE(Shown("AdvertisementPanel"));
    EXPECT_EQ(MobileAds::Find(*world)->Showing(), nullptr);
    Run(0.3);
    EXPECT_NE(MobileAds::Find(*world)->Showing(), nullptr);
    Run(0.6);
    EXPECT_FALSE(Shown("CompletePanel"));
    EXPECT_FALSE(GetStore().HasKey("Level2"));
    Run(0.3);
    EXPECT_TRUE(Shown("CompletePanel"));
    EXPECT_FALSE(Shown("AdvertisementPanel"));
    EXPECT_EQ(GetStore().GetInt("Level2"), 1);
    EXPECT_FALSE(GetStore().HasKey("Level3"));
}

TEST_F(LevelFlowTest, TheCompletionRunsOnTheWatcherNotOnTheControllerWhoseCodeItIs) {
    // Switched off a second after the marker is touched: the controller's object does not
    // stop the completion; the watcher's object, which runs it, does.
    for (const bool watcherOff : {true, false}) {  // one data folder: the stopped one first
        Start();
        world->LoadScene("GamePlay");
        Run(0.5);
        RevealMarkerAtPlayer();
        Run(1.0);
        GamePlay* game = world->FindObjectOfType<GamePlay>();
        ASSERT_NE(game, nullptr);
        Object& watcher = game->Levels[0]->GetComponentInChildren<Player>(true)->GetObject();
        (watcherOff ? watcher : game->GetObject()).SetActive(false);
        Run(4.5);
        if (ButtonTaps::AdClosable(*world)) CloseAd();
        EXPECT_EQ(Shown("CompletePanel"), !watcherOff) << watcherOff;
        EXPECT_EQ(GetStore().GetInt("Level0"), watcherOff ? 0 : 1) << watcherOff;
    }
}

TEST_F(LevelFlowTest, NextLeadsToTheListOrAfterTheLastLevelToTheMenu) {
    const struct {
        int level;
        const char* scene;
    } cases[] = {{0, "LevelSelection"}, {3, "LevelSelection"}, {4, "MainMenu"}};
    for (const auto& c : cases) {
        Start();
        LevelSelection::Levelno = c.level;
        world->LoadScene("GamePlay");
        Run(0.5);
        RevealMarkerAtPlayer();
        Run(5.2);
        // CloseAd fails the test when there is nothing to close, and this short run does not wait
        // for an ad to load, so it is asked for only when one is up.
        if (ButtonTaps::AdClosable(*world)) CloseAd();
        Tap("NextButton");
        Run(0.1);
        EXPECT_EQ(world->SceneName(), c.scene) << c.level;
        // Next leaves the selection as it was: it leads to a scene and does not pick the following
        // level.
        EXPECT_EQ(LevelSelection::Levelno, c.level);
    }
}

TEST_F(LevelFlowTest, PauseShowsItsPanelAfterThreeSecondsWhileTheLevelRunsAndReStartReloads) {
    Start();
    Run(1.5);
    LevelSelection::Levelno = 1;
    world->LoadScene("GamePlay");
    Run(0.5);
    Tap("PauseButton");
    EXPECT_TRUE(Shown("AdvertisementPanel"));
    Run(2.1);
    CloseAd();
    // Tap and CloseAd step one frame each, so this ends at frame 176, about 2.93 s after the
    // pause. The 12 frames that follow reach 3.13 s and pass the three-second mark.
    Run(0.8);
    EXPECT_FALSE(Shown("PausePanel"));
    Run(0.2);
    EXPECT_TRUE(Shown("PausePanel"));
    EXPECT_FLOAT_EQ(world->GetTime().timeScale, 1.0f);
    // Fetched before the reload and used again after it, which relies on the ads object living
    // through scene loads.
    const Ads* ads = Ads::Instance(*world);
    EXPECT_TRUE(ads->rectBannerView->IsVisible());
    EXPECT_FALSE(ads->bannerView->IsVisible());
    Tap("ReStartButton");
    Run(0.2);
    EXPECT_EQ(world->SceneName(), "GamePlay");
    EXPECT_TRUE(world->FindObjectOfType<GamePlay>()->Levels[1]->ActiveSelf());
    EXPECT_TRUE(ads->bannerView->IsVisible());
    EXPECT_FALSE(ads->rectBannerView->IsVisible());
}

TEST_F(LevelFlowTest, GameplaySettingsSwitchTheBannersAndStoreTheMode) {
    Start();
    Run(1.5);
    world->LoadScene("GamePlay");
    Run(0.5);
    const Ads* ads = Ads::Instance(*world);
    Tap("SettingButton");
    EXPECT_TRUE(ads->rectBannerView->IsVisible());
    EXPECT_TRUE(ads->adaptivebannerView->IsVisible());
    Run(0.1);
    Tap("SteeringButton");
    EXPECT_EQ(GetStore().GetInt("Control"), 2);
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::SteeringWheel);
    EXPECT_TRUE(Shown("Steering"));
    EXPECT_FALSE(Shown("Touch"));
    Tap("SettingBackButton");
    EXPECT_FALSE(Shown("Setting"));
    EXPECT_TRUE(ads->bannerView->IsVisible());
    EXPECT_FALSE(ads->rectBannerView->IsVisible());
    EXPECT_FALSE(ads->adaptivebannerView->IsVisible());
    // The next gameplay start applies the stored mode.
    Tap("PauseButton");
    // Waits out the three seconds until the pause panel is up, then closes the ad before tapping
    // the panel's button.
    Run(3.1);
    CloseAd();
    Tap("ReStartButton");
    Run(0.2);
    EXPECT_TRUE(Shown("Steering"));
}

TEST_F(LevelFlowTest, OnlyAMarkerTaggedCompleteStartsTheCompletion) {
    Start();
    world->LoadScene("GamePlay");
    Run(0.5);
    const GamePlay* game = world->FindObjectOfType<GamePlay>();
    Transform* marker = game->Levels[0]->GetTransform().Find("CompleteMarker");
    ASSERT_NE(marker, nullptr);
    // The tag goes before the marker is switched on, so the player never meets it while it is
    // still tagged Complete.
    marker->GetObject().SetTag("Untagged");
    RevealMarkerAtPlayer();
    // Outlasts the five seconds a real completion takes, so a wrongly started one would have shown
    // its panel and stored its key.
    Run(6.0);
    EXPECT_FALSE(Shown("CompletePanel"));
    EXPECT_FALSE(Shown("AdvertisementPanel"));
    EXPECT_NE(world->Find("CompleteMarker"), nullptr);  // ignored, not destroyed
    EXPECT_FALSE(GetStore().HasKey("Level0"));
}

TEST_F(LevelFlowTest, RightVehicleSetsTheTippedTruckBackOnItsWheelsAndClosesThePause) {
    Start();
    world->LoadScene("GamePlay");
    Run(0.5);
    GamePlay* game = world->FindObjectOfType<GamePlay>();
    Transform* truck = game->Levels[0]->GetTransform().Find("DumpTruck");
    ASSERT_NE(truck, nullptr);
    truck->GetObject().SetActive(true);  // as the hand-over does
    Run(1.0);
    auto* vehicle = truck->GetObject().GetComponent<VehicleController>();
    ASSERT_EQ(VehicleController::ActivePlayer(*world), vehicle);
    Rigidbody* rb = vehicle->Body();
    rb->SetRotation(rb->Rotation() * Euler(0, 0, 100));
    Run(1.0);
    ASSERT_TRUE(vehicle->IsTipped());
    game->PausePanel->SetActive(true);
    Run(0.1);
    Tap("RightVehicleButton");
    EXPECT_FALSE(vehicle->IsTipped());
    EXPECT_FALSE(Shown("PausePanel"));
    Run(1.5);
    EXPECT_GT((truck->Rotation() * Axis::Up).y, 0.97f);
    // Without an active vehicle it only closes the panel.
    truck->GetObject().SetActive(false);
    game->PausePanel->SetActive(true);
    game->RightVehicle();
    EXPECT_FALSE(Shown("PausePanel"));
}

TEST_F(LevelFlowTest, EndToEndThroughTheMenusLevelZeroAndBackToTheList) {
    Start();
    Run(1.5);
    Tap("PlayButton");
    Run(4.1);
    Tap("ReilwayButton");
    Run(2.1);
    CloseAd();
    // With the frames of the tap and of closing the ad, this makes 248 frames, about 4.13 s, just
    // past the load at four seconds.
    Run(2.0);
    ASSERT_EQ(world->SceneName(), "LevelSelection");
    Run(0.1);
    Tap("LevelButton1");
    Run(4.1);
    ASSERT_EQ(world->SceneName(), "GamePlay");
    Run(0.1);
    // This pointer is good only while the scene stays loaded; it is not used after NextButton.
    const GamePlay* game = world->FindObjectOfType<GamePlay>();
    const Vec3 man = game->ManPlayer->GetTransform().Position();
    const Vec3 start = game->ManPosition[0]->GetTransform().Position();
    EXPECT_FLOAT_EQ(man.x, start.x);
    EXPECT_FLOAT_EQ(man.z, start.z);
    RevealMarkerAtPlayer();
    // The ad comes up about four seconds after the reveal. One more second after closing it passes
    // the five-second mark, when the key is stored and NextButton appears.
    Run(4.1);
    CloseAd();
    Run(1.0);
    EXPECT_EQ(GetStore().GetInt("Level0"), 1);
    Tap("NextButton");
    Run(0.1);
    ASSERT_EQ(world->SceneName(), "LevelSelection");
    // The level list opens the next level once level 0 is completed.
    EXPECT_TRUE(LevelButton(*world, 1)->Interactable());
    EXPECT_FALSE(Locked(*world, 1));
    // Level 1 has not been completed, so the third button must stay closed: one completion opens
    // one button.
    EXPECT_FALSE(LevelButton(*world, 2)->Interactable());
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(LevelFlowTest, ThePauseButtonToRightTheVehicleIsBoundOnlyToAnOperationGamePlayHas) {
    Start();
    world->LoadScene("GamePlay");
    Run(0.5);
    Tap("PauseButton");
    Run(3.1);
    CloseAd();
    ASSERT_TRUE(Shown("PausePanel"));
    const Object* o = world->Find("RightVehicleButton");
    ASSERT_NE(o, nullptr);
    const UiButton* b = o->GetComponent<UiButton>();
    ASSERT_NE(b, nullptr);
    const GamePlay* game = world->FindObjectOfType<GamePlay>();
    if (game->Type().FindOp("RightVehicle")) {
        EXPECT_EQ(b->onClick, "RightVehicle");
        EXPECT_EQ(b->onClickObject.Get(), &game->GetObject());
        EXPECT_TRUE(b->Interactable());
    } else {
        // Shown switched off until the operation exists, so nothing reports a broken binding.
        EXPECT_TRUE(b->onClick.empty());
        EXPECT_FALSE(b->Interactable());
    }
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
