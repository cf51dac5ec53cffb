// The input table: keyboard, mouse, game controllers and fingers through the injection calls,
// read back as axes, keys and pointer events frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/input/InputService.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Drives an InputService without any real device: tests queue readings with the Inject calls, run
// a frame so that the service takes them into its snapshot, then check what the getters report.
// Virtual keys, added axis deltas and cursor lock changes skip that queue and show at once, so
// whether a check stands before or after Frame() is part of what it proves. The fixture's service
// lives in the test world and keeps its held keys, pads and fingers from one step to the next
// within a test. The table of movement axes builds its own service for each case instead.
class InputTest : public Testing::EngineTest {
protected:
    // The base class makes the world before this initialiser runs. The service is moved into
    // AddSubsystem, so input is a borrowed pointer that must not be deleted here.
    InputTest() : input(world->AddSubsystem(std::make_unique<InputService>())) {}
    void Frame() { Frames(1); }
    InputService* input;
};

TEST_F(InputTest, KeyboardAndGamepadFeedTheMovementAxes) {
    struct Case {
        const char* what;
        std::function<void(InputService&)> feed;
        float horizontal, vertical;
    };
    const std::vector<Case> cases = {
        {"D", [](InputService& in) { in.InjectKey(KeyCode::D, true); }, 1, 0},
        {"left arrow", [](InputService& in) { in.InjectKey(KeyCode::LeftArrow, true); }, -1, 0},
        {"W", [](InputService& in) { in.InjectKey(KeyCode::W, true); }, 0, 1},
        {"A and D cancel",
         [](InputService& in) {
             // Opposite keys add up: -1 from A and +1 from D give 0, whichever was pressed last.
             in.InjectKey(KeyCode::A, true);
             in.InjectKey(KeyCode::D, true);
         },
         0, 0},
        {"S and up arrow cancel",
         [](InputService& in) {
             in.InjectKey(KeyCode::S, true);
             in.InjectKey(KeyCode::UpArrow, true);
         },
         0, 0},
        {"left stick right",
         [](InputService& in) { in.InjectGamepadAxis(7, GamepadAxis::LeftX, 1); }, 1, 0},
        {"left stick pushed up",
         [](InputService& in) { in.InjectGamepadAxis(7, GamepadAxis::LeftY, -1); }, 0, 1},
        {"stick inside the dead zone",
         [](InputService& in) { in.InjectGamepadAxis(7, GamepadAxis::LeftX, 0.15f); }, 0, 0},
        {"on-screen joystick",
         [](InputService& in) {
             in.SetVirtualAxis(Handle{99, 1}, "Horizontal", -0.5f);
             in.SetVirtualAxis(Handle{99, 1}, "Vertical", 0.25f);
         },
         -0.5f, 0.25f},
        {"strongest source wins",
         [](InputService& in) {
             // The source with the larger magnitude is taken whole: -1 from the key beats 0.3 from
             // the joystick. Adding them would give -0.7.
             in.SetVirtualAxis(Handle{99, 1}, "Horizontal", 0.3f);
             in.InjectKey(KeyCode::A, true);
         },
         -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh service for each case keeps keys and sticks held by an earlier row out of this
        // one. It is in no world, so BeginFrame is called by hand.
        InputService in;
        c.feed(in);
        in.BeginFrame(1, 1.0f / 60);
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), c.vertical);
    }
}

TEST_F(InputTest, KeyWentDownInExactlyOneFrame) {
    input->InjectKey(KeyCode::Space, true);
    Frame();
    EXPECT_TRUE(input->GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input->GetKey(KeyCode::Space));
    // A second press without a release between them must not count as a new one, or holding a key
    // would fire its action again and again.
    input->InjectKey(KeyCode::Space, true);  // key repeat
    Frame();
    EXPECT_FALSE(input->GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input->GetKey(KeyCode::Space));
    input->InjectKey(KeyCode::Space, false);
    Frame();
    EXPECT_FALSE(input->GetKey(KeyCode::Space));
    EXPECT_TRUE(input->GetKeyUp(KeyCode::Space));
    Frame();
    EXPECT_FALSE(input->GetKeyUp(KeyCode::Space));
}

TEST_F(InputTest, TapBetweenTwoFramesStillCountsAsOnePress) {
    input->InjectKey(KeyCode::E, true);
    // Both changes reach the same snapshot. The frame has to report down and up together although
    // the key ends up released, or quick taps would be lost at low frame rates.
    input->InjectKey(KeyCode::E, false);
    Frame();
    EXPECT_TRUE(input->GetKeyDown(KeyCode::E));
    EXPECT_TRUE(input->GetKeyUp(KeyCode::E));
    EXPECT_FALSE(input->GetKey(KeyCode::E));
    Frame();
    EXPECT_FALSE(input->GetKeyDown(KeyCode::E));
}

TEST_F(InputTest, GamepadButtonsActAsTheirKeysAndLetGoWhenUnplugged) {
    input->InjectGamepadConnected(3, true);
    // South stands in for Space, and a trigger pulled to 0.9 for the left mouse button, so code
    // that asks for keys needs no case for controllers.
    input->InjectGamepadButton(3, GamepadButton::South, true);
    input->InjectGamepadAxis(3, GamepadAxis::RightTrigger, 0.9f);
    Frame();
    EXPECT_EQ(input->GamepadCount(), 1);
    EXPECT_TRUE(input->GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input->GetKey(KeyCode::Mouse0));
    // The keyboard holds Space too; unplugging the pad must not release the keyboard's hold.
    input->InjectKey(KeyCode::Space, true);
    // Unplugging ends what this pad held. Space has a second holder and stays down, while Mouse0
    // was held by the trigger alone and goes up.
    input->InjectGamepadConnected(3, false);
    Frame();
    EXPECT_EQ(input->GamepadCount(), 0);
    EXPECT_TRUE(input->GetKey(KeyCode::Space));
    EXPECT_FALSE(input->GetKey(KeyCode::Mouse0));
}

TEST_F(InputTest, GamepadAxesReadTheStrongestPadWithTheStickDeadZone) {
    EXPECT_EQ(input->GetGamepadAxis(GamepadAxis::LeftX), 0.0f);  // no pad
    input->InjectGamepadConnected(1, true);
    input->InjectGamepadConnected(2, true);
    input->InjectGamepadAxis(1, GamepadAxis::RightY, 0.6f);
    // Strongest means largest magnitude with the sign kept: -1.0 wins over 0.6, where a plain
    // maximum would return 0.6.
    input->InjectGamepadAxis(2, GamepadAxis::RightY, -1.0f);
    input->InjectGamepadAxis(1, GamepadAxis::LeftX, 0.15f);  // inside the dead zone
    input->InjectGamepadAxis(1, GamepadAxis::LeftTrigger, 0.3f);
    Frame();
    EXPECT_FLOAT_EQ(input->GetGamepadAxis(GamepadAxis::RightY), -1.0f);
    EXPECT_FLOAT_EQ(input->GetGamepadAxis(GamepadAxis::RightX), 0.0f);
    EXPECT_EQ(input->GetGamepadAxis(GamepadAxis::LeftX), 0.0f);
    EXPECT_FLOAT_EQ(input->GetGamepadAxis(GamepadAxis::LeftTrigger), 0.3f);
    // The dead zone is radial: a stick held over to one side reads its full direction.
    input->InjectGamepadAxis(2, GamepadAxis::RightY, 0);
    // Past the dead zone the reading is stretched to start from 0 again: with a dead zone of 0.2,
    // 0.8 becomes (0.8 - 0.2) / (1 - 0.2) = 0.75. Pad 2 was centred first so that it cannot win.
    input->InjectGamepadAxis(1, GamepadAxis::RightX, 0.8f);
    input->InjectGamepadAxis(1, GamepadAxis::RightY, 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(input->GetGamepadAxis(GamepadAxis::RightX), 0.75f);
    EXPECT_EQ(input->GetGamepadAxis(GamepadAxis::Count), 0.0f);
}

TEST_F(InputTest, VirtualKeysCountEverySourceAndActInTheCurrentFrame) {
    Frame();
    input->PressVirtualKey(KeyCode::C);
    EXPECT_TRUE(input->GetKeyDown(KeyCode::C));
    // Two presses now hold C, so the first release leaves it down and only the second lets go. Two
    // on-screen buttons can thus share a key.
    input->PressVirtualKey(KeyCode::C);
    input->ReleaseVirtualKey(KeyCode::C);
    Frame();
    EXPECT_TRUE(input->GetKey(KeyCode::C));
    EXPECT_FALSE(input->GetKeyDown(KeyCode::C));
    input->ReleaseVirtualKey(KeyCode::C);
    // The release shows without another frame, just as the press did.
    EXPECT_FALSE(input->GetKey(KeyCode::C));
    EXPECT_TRUE(input->GetKeyUp(KeyCode::C));
    Frame();
    EXPECT_FALSE(input->GetKeyDown(KeyCode::C));
}

TEST_F(InputTest, CursorLockRoutesTheMouse) {
    std::vector<CursorLockMode> applied;
    // The applier is called on registration and then when the mode changes. Locking twice below
    // therefore adds one entry, not two.
    input->SetCursorApplier([&](CursorLockMode m) { applied.push_back(m); });
    ASSERT_EQ(applied.size(), 1u);  // the current mode is applied at once

    // Free: the mouse is a finger and motion does not turn the view.
    input->InjectMouseMotion({30, 0});
    input->InjectMouseButton(0, true, {100, 50});
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse X"), 0);
    ASSERT_EQ(input->PointerEvents().size(), 1u);
    EXPECT_EQ(input->PointerEvents()[0].phase, PointerPhase::Down);
    EXPECT_TRUE(input->GetPointerButtonDown(0));

    input->SetCursorLock(CursorLockMode::Locked);
    input->SetCursorLock(CursorLockMode::Locked);
    EXPECT_EQ(applied.back(), CursorLockMode::Locked);
    EXPECT_EQ(applied.size(), 2u);
    // Locked: motion feeds the look axes (up is positive), the press that began while free
    // still ends as a pointer-up, and new presses are no pointers.
    input->InjectMouseMotion({20, -10});
    // The position passed while locked is not used: the pointer-up reports (100, 50), where the
    // press was, so whatever was pressed gets its end in the right place.
    input->InjectMouseButton(0, false, {0, 0});
    input->InjectMouseButton(0, true, {0, 0});
    Frame();
    // Motion is scaled by 0.1 per pixel: 20 gives 2.0, and -10 vertically gives 1.0 once the sign
    // is turned over.
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse Y"), 1.0f);
    ASSERT_EQ(input->PointerEvents().size(), 1u);
    EXPECT_EQ(input->PointerEvents()[0].phase, PointerPhase::Up);
    EXPECT_EQ(input->PointerEvents()[0].position, Vec2(100, 50));
    // The locked press makes no pointer event but still counts as a button press, so game code can
    // react to a click while the view is being turned.
    EXPECT_TRUE(input->GetPointerButtonDown(0));
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse X"), 0);

    // Escape frees the cursor when the frame takes the key in, and the applier hears of it too.
    input->InjectKey(KeyCode::Escape, true);
    Frame();
    EXPECT_EQ(input->CursorLock(), CursorLockMode::None);
    EXPECT_EQ(applied.back(), CursorLockMode::None);
}

TEST_F(InputTest, FingersGetTheLowestFreeIdAndTheirMovesMerge) {
    input->InjectTouch(501, PointerPhase::Down, {10, 10});
    input->InjectTouch(502, PointerPhase::Down, {20, 20});
    Frame();
    ASSERT_EQ(input->PointerEvents().size(), 2u);
    EXPECT_EQ(input->PointerEvents()[0].pointerId, 1);
    EXPECT_EQ(input->PointerEvents()[1].pointerId, 2);
    EXPECT_TRUE(input->GetPointerButtonDown(0));
    EXPECT_FALSE(input->GetKey(KeyCode::Mouse0));

    input->InjectTouch(502, PointerPhase::Move, {25, 20});
    input->InjectTouch(502, PointerPhase::Move, {30, 22});
    // The order matters: 501 lifts before 503 lands, so number 1 is free by then. The events come
    // out in that order too, after the merged move.
    input->InjectTouch(501, PointerPhase::Up, {10, 10});
    input->InjectTouch(503, PointerPhase::Down, {40, 40});
    Frame();
    EXPECT_TRUE(input->GetPointerButtonDown(0));  // finger 503 went down
    const auto& ev = input->PointerEvents();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].phase, PointerPhase::Move);
    // Two moves become one event whose delta spans both: (30, 22) - (20, 20) = (10, 2).
    EXPECT_EQ(ev[0].delta, Vec2(10, 2));
    EXPECT_EQ(ev[1].phase, PointerPhase::Up);
    EXPECT_EQ(ev[2].pointerId, 1);  // finger 501's number is free again
    EXPECT_EQ(ev[2].pressPosition, Vec2(40, 40));
    Frame();
    // Finger 503 is still down, but a finger that rests makes no event and no new press.
    EXPECT_FALSE(input->GetPointerButtonDown(0));
    EXPECT_TRUE(input->PointerEvents().empty());
}

TEST_F(InputTest, LookAxesSumMouseStickAndTouchPadMovement) {
    input->SetCursorLock(CursorLockMode::Locked);
    input->InjectMouseMotion({10, 0});
    input->InjectGamepadAxis(1, GamepadAxis::RightX, 1.0f);
    Frames(1, 0.5f);
    // This is added after the frame has begun because it goes straight into the current frame's
    // axis; the mouse and stick had to be injected before it.
    input->AddAxisDelta("Mouse X", 0.25f);
    // 10 px * 0.1 + full stick * 40 units/s * 0.5 s + 0.25 from a pad.
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse X"), 1.0f + 20.0f + 0.25f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("No Such Axis"), 0.0f);
}

TEST_F(InputTest, FocusLossLetsGoOfKeysAndCancelsTouches) {
    input->InjectKey(KeyCode::W, true);
    input->InjectTouch(9, PointerPhase::Down, {5, 5});
    // The key and the finger must be taken in as held first, so that losing focus has something to
    // end.
    Frame();
    input->SetCursorLock(CursorLockMode::Locked);
    // The cursor is freed at once, while the key release and the touch's cancel wait for the next
    // snapshot.
    input->InjectFocusLost();
    EXPECT_EQ(input->CursorLock(), CursorLockMode::None);  // the mouse is a pointer again
    Frame();
    EXPECT_FALSE(input->GetKey(KeyCode::W));
    ASSERT_EQ(input->PointerEvents().size(), 1u);
    EXPECT_EQ(input->PointerEvents()[0].phase, PointerPhase::Cancel);
}

TEST_F(InputTest, GamepadAxesReadByName) {
    // Neither pad is announced as connected here; an axis reading is enough for it to count.
    input->InjectGamepadAxis(1, GamepadAxis::LeftX, 0.1f);  // inside the dead zone
    input->InjectGamepadAxis(1, GamepadAxis::LeftY, 0.0f);
    input->InjectGamepadAxis(1, GamepadAxis::RightX, -1.0f);
    input->InjectGamepadAxis(1, GamepadAxis::RightTrigger, 0.3f);
    input->InjectGamepadAxis(2, GamepadAxis::RightTrigger, 0.8f);  // a second pad pulls harder
    input->InjectGamepadAxis(2, GamepadAxis::LeftTrigger, -0.5f);  // triggers stay in 0..1
    Frame();
    const struct {
        const char* name;
        float value;
    } cases[] = {
        {"LeftX", 0.0f},        {"LeftY", 0.0f},       {"RightX", -1.0f},    {"RightY", 0.0f},
        {"RightTrigger", 0.8f}, {"LeftTrigger", 0.0f}, {"NoSuchAxis", 0.0f}, {"", 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(input->GetGamepadAxis(c.name), c.value) << c.name;
    // A pulled trigger still acts as its button.
    input->InjectGamepadConnected(2, false);
    Frame();
    EXPECT_FLOAT_EQ(input->GetGamepadAxis("RightTrigger"), 0.3f);
}

TEST_F(InputTest, TiltComesFromTheSensorOrFromKeysOnADesktop) {
    EXPECT_FALSE(input->HasTiltSensor());
    EXPECT_EQ(input->Tilt(), Vec3(0, -1, 0));
    // E rolls the emulated device right (gravity toward the right edge), 90 degrees a second
    // up to 30; letting go brings it back upright.
    input->InjectKey(KeyCode::E, true);
    Frames(1, 0.1f);
    Frames(1, 0.1f);
    // atan2(x, -y) is 0 when upright and grows as gravity swings right. Two frames of 0.1 s at 90
    // degrees a second give 18.
    EXPECT_NEAR(std::atan2(input->Tilt().x, -input->Tilt().y) * kRad2Deg, 18.0f, 0.01f);
    Frames(10, 0.1f);
    // Another second would add 90 degrees, so this shows the stop at 30.
    EXPECT_NEAR(std::atan2(input->Tilt().x, -input->Tilt().y) * kRad2Deg, 30.0f, 0.01f);
    input->InjectKey(KeyCode::E, false);
    input->InjectKey(KeyCode::Q, true);
    Frames(20, 0.1f);
    // Two seconds are ample to swing from +30 to -30 degrees, where x is sin(-30) = -0.5.
    EXPECT_LT(input->Tilt().x, -0.45f);
    input->InjectKey(KeyCode::Q, false);
    Frames(20, 0.1f);
    EXPECT_NEAR(input->Tilt().x, 0.0f, 1e-6f);

    // A real accelerometer: it feels the ground pushing up; the tilt is gravity, unit length.
    input->InjectAcceleration({0, 0, 0});  // no reading
    EXPECT_FALSE(input->HasTiltSensor());
    input->InjectAcceleration({4.0f, 3.0f, 0.0f});
    // Like every device reading, it is taken in at the next frame's snapshot.
    EXPECT_FALSE(input->HasTiltSensor());
    Frames(1, 0.1f);
    EXPECT_TRUE(input->HasTiltSensor());
    // The reading has length 5, so turned round and scaled it is (-4/5, -3/5, 0) = (-0.8, -0.6,
    // 0).
    EXPECT_NEAR(input->Tilt().x, -0.8f, 1e-6f);
    EXPECT_NEAR(input->Tilt().y, -0.6f, 1e-6f);
    // From then on the keys leave the tilt alone.
    input->InjectKey(KeyCode::E, true);
    Frames(5, 0.1f);
    EXPECT_NEAR(input->Tilt().x, -0.8f, 1e-6f);
}

}  // namespace
