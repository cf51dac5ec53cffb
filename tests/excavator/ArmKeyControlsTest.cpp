// Desktop keys and the game controller press the arm flags while held, the help key shows
// and hides the help, and switching the controls off lets go of what they hold.
#include <gtest/gtest.h>

#include "excavator/ArmKeyControls.h"
#include "excavator/ButtonsControll.h"
#include "excavator/ButtonsInfo.h"
#include "tests/platform/ui/UiFixture.h"

using namespace Engine;

namespace {

// The fixture builds a panel with the arm controls, a hidden help object with its text, and a
// connected game controller. The tests inject keys, buttons and stick positions, run frames so
// that the controls read them, and then look at the static flags in ButtonsInfo, which is where
// the controls leave their result.
class ArmKeysTest : public Testing::UiTest {
protected:
    ArmKeysTest() {
        // The flags are static and outlive a fixture, so they are released both before and after
        // each test; a flag left set would count as pressed in the next one.
        ButtonsInfo::ReleaseAll();
        panel = Make("ArmPanel", canvas);
        help = Make("Help", canvas);
        help->AddComponent<UiRect>();
        text = help->AddComponent<UiText>();
        help->SetActive(false);
        keys = panel->AddComponent<ArmKeyControls>();
        keys->helpPanel = help;
        keys->helpText = text;
        // 7 is the id of the pad; the pad events injected in the tests below carry the same id.
        input->InjectGamepadConnected(7, true);
    }
    ~ArmKeysTest() override { ButtonsInfo::ReleaseAll(); }

    Object* panel = nullptr;
    Object* help = nullptr;
    UiText* text = nullptr;
    ArmKeyControls* keys = nullptr;
};

TEST_F(ArmKeysTest, EachBindingHoldsItsFlagWhileHeld) {
    struct Case {
        ButtonType button;
        KeyCode key;
        GamepadAxis axis;
        float value;
    };
    // Two opposite flags share one stick axis and differ by its sign: LeftX at -0.9 is baseLeft,
    // at 0.9 baseRight. A negative RightY is the stick pushed forward, which lowers the first arm,
    // as the help text says.
    const Case cases[] = {
        {ButtonType::baseLeft, KeyCode::Q, GamepadAxis::LeftX, -0.9f},
        {ButtonType::baseRight, KeyCode::E, GamepadAxis::LeftX, 0.9f},
        {ButtonType::arm1up, KeyCode::I, GamepadAxis::RightY, 0.9f},
        {ButtonType::arm1down, KeyCode::K, GamepadAxis::RightY, -0.9f},
        {ButtonType::arm2up, KeyCode::O, GamepadAxis::RightX, -0.9f},
        {ButtonType::arm2down, KeyCode::L, GamepadAxis::RightX, 0.9f},
        {ButtonType::bucketup, KeyCode::U, GamepadAxis::LeftY, 0.9f},
        {ButtonType::bucketdown, KeyCode::J, GamepadAxis::LeftY, -0.9f},
    };
    // Compares each flag with what it should be, so it fails both when the wanted flag is missing
    // and when another one is set beside it.
    auto only = [](ButtonType b) {
        for (int i = 0; i < kButtonTypeCount; ++i)
            if (ButtonsInfo::IsPressed(ButtonType(i)) != (ButtonType(i) == b)) return false;
        return true;
    };
    auto none = [] {
        for (int i = 0; i < kButtonTypeCount; ++i)
            if (ButtonsInfo::IsPressed(ButtonType(i))) return false;
        return true;
    };
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumInfoOf<ButtonType>().Name(static_cast<int>(c.button)));
        input->InjectKey(c.key, true);
        // Several frames, because the flag has to last as long as the key is down and not just for
        // the frame of the press.
        Frames(3);
        EXPECT_TRUE(only(c.button));
        input->InjectKey(c.key, false);
        Frame();
        EXPECT_TRUE(none());

        input->InjectGamepadAxis(7, c.axis, c.value);
        Frames(3);
        EXPECT_TRUE(only(c.button));
        // 0.9 * 0.3 leaves the stick 0.27 off its centre: the flag has to drop before the stick is
        // fully back.
        input->InjectGamepadAxis(7, c.axis, c.value * 0.3f);  // inside the threshold
        Frame();
        EXPECT_TRUE(none());
        // Back to the centre, since the next case may use the same axis with the other sign.
        input->InjectGamepadAxis(7, c.axis, 0);
    }
}

TEST_F(ArmKeysTest, ShouldersSwingTheUpperBody) {
    Frame();
    input->InjectGamepadButton(7, GamepadButton::LeftShoulder, true);
    input->InjectGamepadButton(7, GamepadButton::RightShoulder, true);
    Frame();
    EXPECT_TRUE(ButtonsInfo::baseLeftPressing);
    EXPECT_TRUE(ButtonsInfo::baseRightPressing);
    // Both shoulders were down together; lifting one may clear only its own flag.
    input->InjectGamepadButton(7, GamepadButton::LeftShoulder, false);
    Frame();
    EXPECT_FALSE(ButtonsInfo::baseLeftPressing);
    EXPECT_TRUE(ButtonsInfo::baseRightPressing);
}

TEST_F(ArmKeysTest, AKeyAndAStickOnOneFlagReleaseItOnlyWhenBothLetGo) {
    Frame();
    input->InjectKey(KeyCode::K, true);
    Frame();
    input->InjectGamepadAxis(7, GamepadAxis::RightY, -1);
    Frame();
    // The key pressed first is lifted first. The stick still holds the same flag, so it stays set
    // until the axis returns to 0.
    input->InjectKey(KeyCode::K, false);
    Frame();
    EXPECT_TRUE(ButtonsInfo::arm1downPressing);
    input->InjectGamepadAxis(7, GamepadAxis::RightY, 0);
    Frame();
    EXPECT_FALSE(ButtonsInfo::arm1downPressing);
}

TEST_F(ArmKeysTest, KeysLeaveTouchFlagsAloneUntilTheyThemselvesLetGo) {
    Frame();
    // Set directly, with no key or stick behind it. Controls that wrote every flag on every frame
    // would clear it within the frames that follow.
    ButtonsInfo::arm2upPressing = true;  // held by a finger on its button
    Frames(3);
    EXPECT_TRUE(ButtonsInfo::arm2upPressing);
}

TEST_F(ArmKeysTest, HidingThePanelLetsGoOfHeldKeysAndStopsTheKeys) {
    Frame();
    input->InjectKey(KeyCode::Q, true);
    input->InjectKey(KeyCode::J, true);
    Frame();
    ASSERT_TRUE(ButtonsInfo::baseLeftPressing);
    panel->SetActive(false);
    // Read without running a frame: the flags have to be released by the hiding itself, because a
    // hidden panel may get no further update to do it in.
    EXPECT_FALSE(ButtonsInfo::baseLeftPressing);
    EXPECT_FALSE(ButtonsInfo::bucketdownPressing);
    // Q and J are still down here, yet they must not press again while the panel is hidden.
    Frames(3);
    EXPECT_FALSE(ButtonsInfo::baseLeftPressing);
    // Shown again with the keys still down: they press again.
    panel->SetActive(true);
    Frame();
    EXPECT_TRUE(ButtonsInfo::baseLeftPressing);
}

TEST_F(ArmKeysTest, TheHelpKeyShowsAndHidesTheHelpThatListsEveryBinding) {
    Frame();
    const std::string& t = text->text;
    // Ties the help to the number of button types: a type added without its own line fails here.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), kButtonTypeCount);
    for (const char* words :
         {"Q  (left stick left, left shoulder):  swing the arm left on screen",
          "K  (right stick forward):  lower the first arm", "H:  show or hide this help"})
        EXPECT_NE(t.find(words), std::string::npos) << words;
    // The fixture starts with the help hidden, so the first press shows it. The key is lifted and
    // a frame run each time, which makes every pass a new press.
    for (bool shown : {true, false, true}) {
        input->InjectKey(KeyCode::H, true);
        Frame();
        input->InjectKey(KeyCode::H, false);
        Frame();
        EXPECT_EQ(help->ActiveSelf(), shown);
    }
}

// The hint naming the help key means nothing on a touch screen: it shows once a key of a
// keyboard went down, not for fingers, the mouse, the pad or an on-screen button's key.
TEST_F(ArmKeysTest, TheHelpHintShowsOnlyOnceAKeyboardWasUsed) {
    Object* hint = Make("HelpHint", canvas);
    keys->helpHint = hint;
    Frame();
    EXPECT_FALSE(hint->ActiveSelf()) << "shown before any key";
    input->InjectTouch(1, PointerPhase::Down, {100, 100});
    input->InjectMouseButton(0, true, {200, 200});
    input->InjectGamepadAxis(7, GamepadAxis::LeftX, 0.9f);
    // The same key code as the keyboard press further down, so the hint has to depend on where the
    // key came from and not on which key it is.
    input->PressVirtualKey(KeyCode::Q);
    Frame();
    EXPECT_FALSE(hint->ActiveSelf()) << "shown for a finger, the mouse, the pad or a screen key";
    input->InjectKey(KeyCode::Q, true);
    Frame();
    EXPECT_TRUE(hint->ActiveSelf());
    input->InjectKey(KeyCode::Q, false);
    Frame();
    EXPECT_TRUE(hint->ActiveSelf()) << "stays once the keyboard is known";
}

}  // namespace
