// The arm buttons: fingers on the buttons press and release the class-wide flags, hiding the
// panel lets go of them, and values outside the declared ones drive nothing.
#include <gtest/gtest.h>

#include "excavator/ButtonsControll.h"
#include "excavator/ButtonsInfo.h"
#include "excavator/ExcivtorControllar.h"
#include "tests/platform/ui/UiFixture.h"

using namespace Engine;

namespace {

// Touches are aimed by position, so the panel fills a 1920 by 1080 area and the buttons stand at
// computed places. The flags are shared by the whole class and are released around each test.
class ArmButtonsTest : public Testing::UiTest {
protected:
    ArmButtonsTest() {
        ButtonsInfo::ReleaseAll();
        panel = Element("Panel", nullptr, {0, 0}, {1920, 1080});
    }
    ~ArmButtonsTest() override { ButtonsInfo::ReleaseAll(); }

    /// A button of `type` at column `i` of the panel's bottom row.
    ButtonsControll* ArmButton(ButtonType type, int i) {
        Object* o = Button(std::string("Btn") + std::to_string(i), panel, At(i), {200, 200});
        auto* b = o->AddComponent<ButtonsControll>();
        // The type is set only after the component is added, so tests build their buttons first
        // and then run a frame before touching them.
        b->currentBtn = type;
        return b;
    }
    // Buttons 200 wide stand 220 apart, leaving gaps of 20. Column 3 starts at x 680 and has its
    // centre at (780, 960). Columns 0 to 7 fit; column 8 would end at 1980, past the panel's edge.
    static Vec2 At(int i) { return {20.0f + 220.0f * i, 860}; }
    static Vec2 Centre(int i) { return At(i) + Vec2(100, 100); }
    static int PressedCount() {
        int n = 0;
        for (int i = 0; i < kButtonTypeCount; ++i) n += ButtonsInfo::IsPressed(ButtonType(i));
        return n;
    }

    Object* panel = nullptr;
};

TEST_F(ArmButtonsTest, AFlagIsHeldFromTheFingerGoingDownUntilItLifts) {
    ButtonsControll* b = ArmButton(ButtonType::arm1down, 0);
    Frame();
    Touch(1, PointerPhase::Down, Centre(0));
    Frame();
    // The finger moves 30 further each round: at `i` = 4 it is 120 from the centre, 20 past the
    // button's edge, and it ends 270 away. The flag must stay held all the same, and the last move
    // is covered by the count after the loop.
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(ButtonsInfo::arm1downPressing);
        EXPECT_TRUE(b->pressing);
        Touch(1, PointerPhase::Move, Centre(0) + Vec2(i * 30.0f, 0));  // even off the button
        Frame();
    }
    EXPECT_EQ(PressedCount(), 1);
    Touch(1, PointerPhase::Up, Centre(0));
    Frame();
    EXPECT_FALSE(ButtonsInfo::arm1downPressing);
    EXPECT_FALSE(b->pressing);
}

TEST_F(ArmButtonsTest, TwoFingersHoldTwoFlagsAndLiftOneAtATime) {
    ArmButton(ButtonType::baseLeft, 0);
    ArmButton(ButtonType::arm2up, 3);
    Frame();
    Touch(1, PointerPhase::Down, Centre(0));
    Touch(2, PointerPhase::Down, Centre(3));
    Frame();
    EXPECT_TRUE(ButtonsInfo::baseLeftPressing);
    EXPECT_TRUE(ButtonsInfo::arm2upPressing);
    EXPECT_EQ(PressedCount(), 2);
    // Each finger may release only the button it went down on, so lifting finger 1 must leave
    // arm2up held by finger 2.
    Touch(1, PointerPhase::Up, Centre(0));
    Frame();
    EXPECT_FALSE(ButtonsInfo::baseLeftPressing);
    EXPECT_TRUE(ButtonsInfo::arm2upPressing);
    Touch(2, PointerPhase::Up, Centre(3));
    Frame();
    EXPECT_EQ(PressedCount(), 0);
}

TEST_F(ArmButtonsTest, HidingThePanelLetsGoAtOnceAndTheArmStops) {
    ButtonsControll* b = ArmButton(ButtonType::baseLeft, 0);
    Object* machine = Make("Upper");
    auto* rig = machine->AddComponent<ExcivtorControllar>();
    rig->mainBody = machine;
    Frame();
    Touch(1, PointerPhase::Down, Centre(0));
    Frames(30);
    ASSERT_TRUE(ButtonsInfo::baseLeftPressing);
    // Taken after the last frame with the flag held. No frame runs before the panel is hidden, so
    // even one more step of turning would break the exact comparison below.
    const Quat turned = machine->GetTransform().LocalRotation();
    EXPECT_GT(Angle(turned, Identity()), 1.0f);

    panel->SetActive(false);
    EXPECT_FALSE(ButtonsInfo::baseLeftPressing);
    EXPECT_FALSE(b->pressing);
    Frames(30);
    EXPECT_EQ(machine->GetTransform().LocalRotation(), turned);

    // Shown again, the panel starts released, and the old finger's lift goes nowhere.
    panel->SetActive(true);
    // Finger 1 has never lifted, yet the button must not take up its press again. Held keys behave
    // differently: they press again once their panel is shown.
    Frame();
    EXPECT_FALSE(ButtonsInfo::baseLeftPressing);
    Touch(1, PointerPhase::Up, Centre(0));
    Frame();
    EXPECT_FALSE(b->pressing);
}

TEST_F(ArmButtonsTest, SwitchingAButtonOnOrOffClearsItsFlag) {
    ButtonsControll* b = ArmButton(ButtonType::bucketup, 0);
    Frame();
    // Written directly, without a touch, so the clearing cannot depend on the button having been
    // pressed. Both SetEnabled calls must clear the flag at once, with no frame in between.
    ButtonsInfo::bucketupPressing = true;
    b->SetEnabled(false);
    EXPECT_FALSE(ButtonsInfo::bucketupPressing);
    ButtonsInfo::bucketupPressing = true;
    b->SetEnabled(true);
    EXPECT_FALSE(ButtonsInfo::bucketupPressing);
}

// The flag keeps no count of its holders: two fingers set the same one, and the first lift clears
// it while the other finger is still down.
TEST_F(ArmButtonsTest, TwoButtonsOfOneTypeShareTheFlag) {
    ArmButton(ButtonType::arm2down, 0);
    ArmButton(ButtonType::arm2down, 1);
    Frame();
    Touch(1, PointerPhase::Down, Centre(0));
    Touch(2, PointerPhase::Down, Centre(1));
    Frame();
    Touch(2, PointerPhase::Up, Centre(1));
    Frame();
    EXPECT_FALSE(ButtonsInfo::arm2downPressing);  // the other finger still holds its button
}

TEST_F(ArmButtonsTest, AValueOutsideTheDeclaredOnesDrivesNoFlag) {
    ButtonsControll* high = ArmButton(ButtonType::baseLeft, 0);
    ButtonsControll* low = ArmButton(ButtonType::baseLeft, 1);
    Frame();
    // 8 and -1 lie just past either end of the declared values. They are set after the first
    // frame, so both buttons start out as valid baseLeft ones.
    high->currentBtn = static_cast<ButtonType>(8);
    low->currentBtn = static_cast<ButtonType>(-1);
    // Both buttons were built as baseLeft, so one that still acted on that type would clear this
    // flag when lifted or hidden.
    ButtonsInfo::baseLeftPressing = true;  // must stay as it is
    Touch(1, PointerPhase::Down, Centre(0));
    Touch(2, PointerPhase::Down, Centre(1));
    Frame();
    EXPECT_TRUE(high->pressing);
    EXPECT_TRUE(low->pressing);
    // The one flag counted is the one set by hand; the buttons still record their own `pressing`
    // although they drive no flag.
    EXPECT_EQ(PressedCount(), 1);
    Touch(1, PointerPhase::Up, Centre(0));
    Touch(2, PointerPhase::Up, Centre(1));
    panel->SetActive(false);
    Frame();
    EXPECT_FALSE(high->pressing);
    EXPECT_TRUE(ButtonsInfo::baseLeftPressing);
}

}  // namespace
