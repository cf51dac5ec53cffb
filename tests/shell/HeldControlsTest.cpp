// The gameplay scene with the controls a finger holds: a full-screen ad, reached the way the
// game reaches it, lets go of a held arm button and the vehicle's gas button; and a desktop
// player's cursor is locked only while the man walks, free for every panel, ad and vehicle.
#include "ads/Ads.h"
#include "bots/ButtonTaps.h"
#include "excavator/ButtonsControll.h"
#include "excavator/ButtonsInfo.h"
#include "platform/ads/MobileAds.h"
#include "platform/core/Object.h"
#include "platform/input/InputService.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "shell/GamePlay.h"
#include "tests/shell/ShellFixture.h"

using namespace Engine;

namespace {

class HeldControlsTest : public Testing::ShellTest {
protected:
    ~HeldControlsTest() override { ButtonsInfo::ReleaseAll(); }

    void Play() {
        Start();
        world->LoadScene("GamePlay");
        Run(2.0);  // long enough for the first interstitial to load
        input = InputService::Find(*world);
    }
    /// The scene's object of this name, switched on or not.
    Object* Named(const std::string& name) const {
        for (const auto& o : world->Objects())
            if (!o->Dormant() && !o->DestroyPending() && o->Name() == name) return o.get();
        return nullptr;
    }
    /// A control of this kind that a finger can reach (on top at its centre) and `pick` likes.
    template <class T>
    T* Reachable(bool (*pick)(const T&)) const {
        UiSystem* ui = UiSystem::Find(*world);
        for (T* c : world->FindObjectsOfType<T>())
            if (pick(*c) &&
                ui->TargetAt(c->template GetComponent<UiRect>()->ScreenCenter()) == &c->GetObject())
                return c;
        return nullptr;
    }
    void Hold(int64_t finger, const Component& control, PointerPhase phase = PointerPhase::Down) {
        input->InjectTouch(finger, phase, control.GetComponent<UiRect>()->ScreenCenter());
    }

    InputService* input = nullptr;
};

TEST_F(HeldControlsTest, AFullScreenAdLetsGoOfAHeldArmButtonAndTheGasButton) {
    // Through the pause button (its advertisement panel comes first), and an interstitial
    // shown while the fingers are down.
    for (const bool throughPause : {true, false}) {
        SCOPED_TRACE(throughPause ? "pause" : "interstitial");
        Play();
        // The excavator's arm panel and the vehicle's touch controls, as a hand-over shows them.
        ASSERT_NE(Named("ArmCanvas"), nullptr);
        ASSERT_NE(Named("VehicleControls"), nullptr);
        Named("ArmCanvas")->SetActive(true);
        Named("VehicleControls")->SetActive(true);
        Run(0.1);
        ButtonsControll* arm =
            Reachable<ButtonsControll>([](const ButtonsControll&) { return true; });
        TouchButton* gas =
            Reachable<TouchButton>([](const TouchButton& b) { return b.key == KeyCode::UpArrow; });
        ASSERT_NE(arm, nullptr);
        ASSERT_NE(gas, nullptr);
        Hold(1, *arm);
        Hold(2, *gas);
        Run(0.1);
        ASSERT_TRUE(ButtonsInfo::IsPressed(arm->currentBtn));
        ASSERT_TRUE(input->GetKey(KeyCode::UpArrow));

        if (throughPause) {
            Tap("PauseButton");
            Run(2.1);
        } else {
            Ads::Instance(*world)->ShowInterstitial();
            Run(0.1);
        }
        ASSERT_NE(MobileAds::Find(*world)->Showing(), nullptr);
        EXPECT_FALSE(ButtonsInfo::IsPressed(arm->currentBtn));
        EXPECT_FALSE(arm->pressing);
        EXPECT_FALSE(gas->IsHeld());
        EXPECT_FALSE(input->GetKey(KeyCode::UpArrow));

        // After the ad, and after the fingers lift, nothing is held again.
        CloseAd();
        Run(1.0);
        Hold(1, *arm, PointerPhase::Up);
        Hold(2, *gas, PointerPhase::Up);
        Run(0.1);
        EXPECT_FALSE(ButtonsInfo::IsPressed(arm->currentBtn));
        EXPECT_FALSE(input->GetKey(KeyCode::UpArrow));
    }
}

TEST_F(HeldControlsTest, TheCursorIsLockedOnlyWhileTheManWalks) {
    const char* occasions[] = {"settings panel", "completion", "interstitial",
                               "hand-over to a vehicle"};
    for (const std::string occasion : occasions) {
        SCOPED_TRACE(occasion);
        Play();
        ASSERT_EQ(input->CursorLock(), CursorLockMode::Locked);  // the man walks
        GamePlay* game = world->FindObjectOfType<GamePlay>();
        if (occasion == "settings panel") game->setting();
        if (occasion == "completion") RevealMarkerAtPlayer();
        if (occasion == "interstitial") Ads::Instance(*world)->ShowInterstitial();
        if (occasion == "hand-over to a vehicle") Named("Man")->SetActive(false);
        Run(2.2);
        EXPECT_EQ(input->CursorLock(), CursorLockMode::None);
        // A click on what is shown now does not lock the cursor again.
        input->InjectMouseButton(0, true, {960, 540});
        Run(0.1);
        input->InjectMouseButton(0, false, {960, 540});
        Run(0.1);
        EXPECT_EQ(input->CursorLock(), CursorLockMode::None);
    }
}

}  // namespace
