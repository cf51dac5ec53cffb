// The Sandbox scene built as the game builds it, headless, driven by injected mouse events:
// a drag on the on-screen joystick moves the joystick and leaves the orbit camera alone; a
// drag on the open view turns the camera.
#include <cstdlib>

#include "app/Facilities.h"
#include "bots/sandbox/Sandbox.h"
#include "bots/sandbox/SandboxOrbit.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Window.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

TEST(Sandbox, JoystickDragIsTheJoysticksAndAnOpenDragTurnsTheCamera) {
    Testing::CheckedLog log;
    Testing::TempDir dataDir;
    RegisterEngineTypes();
    World world(7);
    AppOptions options;
    options.headless = true;
    Facilities facilities;
    std::string error;
    ASSERT_TRUE(InstallFacilities(world, options, dataDir.Path(), facilities, error)) << error;
    RegisterSandboxScene(world);
    ASSERT_TRUE(world.LoadSceneNow("Sandbox"));
    world.RunFrames(3, 1.0f / 60.0f);

    InputService& in = *facilities.input;
    Object* stick = world.Find("Joystick");
    ASSERT_NE(stick, nullptr);
    const auto orbits = world.FindObjectsOfType<SandboxOrbit>();
    ASSERT_EQ(orbits.size(), 1u);
    SandboxOrbit& orbit = *orbits[0];

    // A press on the joystick, dragged right and up, then lifted: the joystick's axes move,
    // the camera and the world's pointer queries see nothing of it.
    const Vec2 at = stick->GetComponent<UiRect>()->ScreenCenter();
    const float yaw = orbit.yaw, pitch = orbit.pitch;
    in.InjectMouseButton(0, true, at);
    world.RunFrames(1, 1.0f / 60.0f);
    EXPECT_FALSE(in.GetPointerButtonDown(0));
    EXPECT_FALSE(in.GetKeyDown(KeyCode::Mouse0));
    for (int i = 0; i < 4; ++i) {
        in.InjectMouseMotion({20, -10});
        in.InjectMousePosition(at + Vec2(20.0f * (i + 1), -10.0f * (i + 1)));
        world.RunFrames(1, 1.0f / 60.0f);
        EXPECT_FALSE(in.GetPointerButton(0));
        EXPECT_FALSE(in.GetKey(KeyCode::Mouse0));
        EXPECT_EQ(in.PointerDelta(), Vec2(0, 0));
    }
    EXPECT_GT(in.GetAxisRaw("Horizontal"), 0.5f);
    EXPECT_GT(in.GetAxisRaw("Vertical"), 0.2f);
    in.InjectMouseButton(0, false, at + Vec2(80, -40));
    world.RunFrames(1, 1.0f / 60.0f);
    EXPECT_FALSE(in.GetKeyUp(KeyCode::Mouse0));
    world.RunFrames(1, 1.0f / 60.0f);
    EXPECT_EQ(orbit.yaw, yaw);
    EXPECT_EQ(orbit.pitch, pitch);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0.0f);

    // The same drag over the open view turns the camera by the pixels dragged.
    const Vec2 open = facilities.ui->ScreenSize() * Vec2(0.5f, 0.35f);
    ASSERT_EQ(facilities.ui->TargetAt(open), nullptr);
    in.InjectMousePosition(open);
    in.InjectMouseButton(0, true, open);
    world.RunFrames(1, 1.0f / 60.0f);
    EXPECT_TRUE(in.GetPointerButtonDown(0));
    in.InjectMouseMotion({40, 8});
    in.InjectMousePosition(open + Vec2(40, 8));
    world.RunFrames(1, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(orbit.yaw, yaw + 40 * orbit.turnSpeed);
    EXPECT_FLOAT_EQ(orbit.pitch, pitch + 8 * orbit.turnSpeed);
    in.InjectMouseButton(0, false, open + Vec2(40, 8));
    in.InjectMouseWheel(2);
    const float distance = orbit.distance;
    world.RunFrames(1, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(orbit.distance, distance * 0.81f);
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Mouse0));
}

// The demo finger that holds the "Pressed" button is a headless showcase only: in a window it
// never goes down, so the player's own pointers are the only ones.
TEST(Sandbox, DemoFingerHoldsItsButtonHeadlessOnly) {
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "in a window");
        if (!headless) SW_REQUIRE_DEVICE(Window::DisplayNamed(), "no display");
        // The window opens a sound device; OpenAL's null output stands in for a missing card.
        setenv("ALSOFT_DRIVERS", "null", 0);
        Testing::CheckedLog log;
        Testing::TempDir dataDir;
        RegisterEngineTypes();
        World world(7);
        AppOptions options;
        options.headless = headless;
        Facilities facilities;
        std::string error;
        ASSERT_TRUE(InstallFacilities(world, options, dataDir.Path(), facilities, error)) << error;
        ASSERT_EQ(facilities.window != nullptr, !headless);
        RegisterSandboxScene(world);
        ASSERT_TRUE(world.LoadSceneNow("Sandbox"));
        world.RunFrames(5, 1.0f / 60.0f);
        Object* pressed = world.Find("Pressed");
        ASSERT_NE(pressed, nullptr);
        EXPECT_EQ(pressed->GetComponent<UiButton>()->IsPressed(), headless);
        if (!headless) {
            EXPECT_FALSE(facilities.input->GetPointerButton(0));
        }
    }
}

}  // namespace
