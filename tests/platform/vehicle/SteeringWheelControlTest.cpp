// The on-screen steering wheel lets go, and springs back to the middle, however its press
// ends: the finger lifting, a full-screen ad blocking the interface, a panel laid over it,
// or the window losing the focus.
#include <gtest/gtest.h>

#include "platform/vehicle/SteeringWheelControl.h"
#include "tests/platform/ui/UiFixture.h"

using namespace Engine;

namespace {

using SteeringWheelTest = Testing::UiTest;

TEST_F(SteeringWheelTest, AnEndedPressLetsGoAndTheWheelSpringsBack) {
    const char* endings[] = {"finger lifted", "pointer block", "panel laid over it", "focus lost"};
    int64_t finger = 1;
    for (const std::string ending : endings) {
        SCOPED_TRACE(ending);
        Object* o = Make("Wheel", canvas);
        o->AddComponent<UiRect>()->Set({0, 0}, {0, 0}, {0, 0}, {100, 600}, {300, 300});
        auto* wheel = o->AddComponent<SteeringWheelControl>();
        Frame();
        const Vec2 c = o->GetComponent<UiRect>()->ScreenCenter();
        Touch(++finger, PointerPhase::Down, c + Vec2(0, -120));
        Frame();
        Touch(finger, PointerPhase::Move, c + Vec2(120, 0));  // a quarter turn clockwise
        Frame();
        ASSERT_NEAR(wheel->Angle(), 90.0f, 1.0f);
        Object* cover = nullptr;
        if (ending == "finger lifted") Touch(finger, PointerPhase::Up, c + Vec2(120, 0));
        if (ending == "pointer block") ui->SetPointerBlock(true);
        if (ending == "panel laid over it") cover = Element("Pause", nullptr, {0, 0}, {1920, 1080});
        if (ending == "focus lost") input->InjectFocusLost();
        Frames(30);
        EXPECT_FALSE(wheel->IsHeld());
        EXPECT_EQ(wheel->Angle(), 0.0f);
        EXPECT_EQ(input->GetAxisRaw("VehicleSteer"), 0.0f);
        ui->SetPointerBlock(false);
        Touch(finger, PointerPhase::Up, c);
        world->Destroy(o);
        if (cover) world->Destroy(cover);
        Frame();
    }
}

}  // namespace
