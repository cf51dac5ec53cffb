// Driving the shipped machines by the player's inputs on flat ground and on a slope.
#include <cmath>
#include <functional>

#include "platform/audio/AudioSource.h"
#include "platform/ui/UiRect.h"
#include "platform/vehicle/SteeringWheelControl.h"
#include "platform/vehicle/VehicleSettings.h"
#include "tests/platform/vehicle/VehicleFixture.h"

using namespace Engine;

namespace Testing {
namespace {

// Drives spawned machines with injected keys, touches and tilt, then checks speed, gear, heading
// or position after a stretch of simulated time. Tests with a vehicle lay the ground before
// spawning it, because spawning already runs the world for a second. Injected input stays held
// until the test releases it or rebuilds the engine. Frames is made public because the steering
// cases are lambdas that call it through a DrivingTest reference, where protected access would be
// refused.
class DrivingTest : public VehicleTest {
public:
    using VehicleTest::Frames;

protected:
    /// The on-screen controls, shown, laid out by a first frame.
    Object* Controls() {
        Object* ui = Spawn("Vehicles/VehicleControls", {0, 0, 0});
        Frames(1);
        return ui;
    }
    /// Screen centre of an element found by its path below `root`.
    static Vec2 CenterOf(Object& root, const std::string& path) {
        Transform* t = &root.GetTransform();
        size_t start = 0;
        // Takes one path segment per pass. For "Touch/Right" the first pass matches "Touch" and
        // moves start to 6; the second finds no slash, takes the rest as "Right" and breaks.
        while (start <= path.size()) {
            const size_t end = path.find('/', start);
            const std::string name = path.substr(start, end - start);
            Transform* found = nullptr;
            // Only direct children are compared, and if several share the name the last one wins.
            for (size_t i = 0; i < t->ChildCount(); ++i)
                if (t->Child(i)->GetObject().Name() == name) found = t->Child(i);
            // EXPECT plus an early return, since gtest's ASSERT macros only compile in functions
            // that return void.
            EXPECT_NE(found, nullptr) << path;
            if (!found) return {};
            t = found;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return t->GetObject().GetComponent<UiRect>()->ScreenCenter();
    }
};

TEST_F(DrivingTest, TruckGainsSpeedShiftsUpAndDragTwentyStopsIt) {
    Ground();
    VehicleController* truck = Vehicle("Vehicles/DumpTruck");
    ASSERT_NE(truck, nullptr);
    Object& o = truck->GetObject();
    const Vec3 start = o.GetTransform().Position();
    Key(KeyCode::W, true);
    Seconds(6.0f);
    const Vec3 moved = o.GetTransform().Position() - start;
    EXPECT_GT(truck->ForwardSpeed(), 6.0f);
    EXPECT_GT(truck->Gear(), 1);
    EXPECT_GT(moved.z, 15.0f);
    EXPECT_LT(std::fabs(moved.x), 0.5f);
    EXPECT_LT(std::fabs(Yaw(o)), 2.0f);

    // What the game does to brake the vehicle: the gas let go, the drag set to 20.
    Key(KeyCode::W, false);
    truck->Body()->SetDrag(20.0f);
    Seconds(1.0f);
    EXPECT_LT(truck->Body()->Speed(), 0.5f);
}

TEST_F(DrivingTest, EngineSoundFollowsRevsAndLoad) {
    Ground();
    // The vehicle switched on last gets the keys, so the parked one has to be spawned first.
    VehicleController* parked = Vehicle("Vehicles/FlatbedTruck", {10, 0, 0});
    VehicleController* truck = Vehicle("Vehicles/DumpTruck");
    AudioSource* engine = truck->engineSound.Get();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->IsPlaying());
    EXPECT_TRUE(engine->loop);
    // Copied before the gas goes down, because the same source is read again under load.
    const float idlePitch = engine->pitch, idleVolume = engine->volume;
    EXPECT_NEAR(idlePitch, truck->enginePitchIdle, 0.02f);
    Key(KeyCode::W, true);
    Seconds(1.0f);
    EXPECT_GT(engine->pitch, idlePitch + 0.2f);
    EXPECT_GT(engine->volume, idleVolume + 0.2f);
    // The parked machine idles quietly.
    EXPECT_LT(parked->engineSound->volume, idleVolume);
    // Hidden, it falls silent; shown again, it starts.
    truck->GetObject().SetActive(false);
    EXPECT_FALSE(engine->IsPlaying());
    truck->GetObject().SetActive(true);
    EXPECT_TRUE(engine->IsPlaying());
}

TEST_F(DrivingTest, TopSpeedLimitsTheTruck) {
    Ground();
    VehicleController* truck = Vehicle("Vehicles/DumpTruck");
    Key(KeyCode::W, true);
    Seconds(10.0f);
    // The truck must end between 8 km/h below and 3 km/h above its top speed, so a change that
    // slows its acceleration can fail the lower bound.
    EXPECT_LT(truck->SpeedKmh(), truck->topSpeed + 3.0f);
    EXPECT_GT(truck->SpeedKmh(), truck->topSpeed - 8.0f);
}

TEST_F(DrivingTest, BrakeStopsThenReverses) {
    Ground();
    VehicleController* truck = Vehicle("Vehicles/DumpTruck");
    Object& o = truck->GetObject();
    Key(KeyCode::W, true);
    Seconds(3.0f);
    Key(KeyCode::W, false);
    // Read before S goes down. Losing more than 1 m/s in the next half second means an average
    // deceleration above 2 m/s².
    const float before = truck->ForwardSpeed();
    Key(KeyCode::S, true);
    Seconds(0.5f);
    EXPECT_GT(truck->BrakeInput(), 0.0f);  // still rolling forward: S brakes
    EXPECT_LT(truck->ForwardSpeed(), before - 1.0f);
    // S stays held, so these four seconds cover the rest of the stop and the change into reverse.
    // The position is sampled after them so that only backward travel is measured.
    Seconds(4.0f);
    const float z = o.GetTransform().Position().z;
    Seconds(2.0f);
    EXPECT_EQ(truck->Gear(), -1);
    EXPECT_LT(truck->ForwardSpeed(), -1.0f);
    EXPECT_LT(o.GetTransform().Position().z, z - 1.0f);
    EXPECT_LE(truck->SpeedKmh(), truck->reverseTopSpeed + 1.0f);
}

TEST_F(DrivingTest, HandbrakeHoldsAgainstTheEngine) {
    Ground();
    VehicleController* truck = Vehicle("Vehicles/FlatbedTruck");
    // The handbrake goes on before the gas, so the truck gets no run-up. The limit of 3 below
    // still allows some creep.
    Key(KeyCode::Space, true);
    Key(KeyCode::W, true);
    Seconds(3.0f);
    EXPECT_TRUE(truck->Handbrake());
    EXPECT_LT(truck->Body()->Speed(), 3.0f);
    // W is still down, so releasing the handbrake alone must let the truck pull away.
    Key(KeyCode::Space, false);
    Seconds(3.0f);
    EXPECT_GT(truck->Body()->Speed(), 4.0f);
}

// Each mobile controller mode steers right by its own input while keys give the gas.
struct SteerCase {
    const char* name;
    MobileControllerMode mode;
    // Receives the test as well, so that an input made of several steps can run frames between
    // them.
    std::function<void(DrivingTest&, InputService&, Object* controls)> press;
};

TEST_F(DrivingTest, EveryModeSteersByItsInput) {
    const SteerCase cases[] = {
        {"keys", MobileControllerMode::TouchScreen,
         [](DrivingTest&, InputService& in, Object*) { in.InjectKey(KeyCode::D, true); }},
        {"touch button", MobileControllerMode::TouchScreen,
         [](DrivingTest&, InputService& in, Object* ui) {
             in.InjectTouch(1, PointerPhase::Down, CenterOf(*ui, "Touch/Right"));
         }},
        {"steering wheel", MobileControllerMode::SteeringWheel,
         [](DrivingTest& t, InputService& in, Object* ui) {
             // A finger goes down right of the wheel's centre and sweeps a quarter turn
             // clockwise (down the screen).
             const Vec2 c = CenterOf(*ui, "SteeringWheel/Wheel");
             in.InjectTouch(1, PointerPhase::Down, c + Vec2(120, 0));
             t.Frames(1);
             // Nine steps of 10 degrees make 90, ending at c + (0, 120), below the centre because
             // screen y grows downward. The frame after each step lets the wheel follow the finger
             // along the arc.
             for (int i = 1; i <= 9; ++i) {
                 const float a = i * 10.0f * kDeg2Rad;
                 in.InjectTouch(1, PointerPhase::Move, c + Vec2(std::cos(a), std::sin(a)) * 120.0f);
                 t.Frames(1);
             }
         }},
        {"tilt", MobileControllerMode::Gyro,
         [](DrivingTest& t, InputService& in, Object*) {
             in.InjectTilt({0, -1, 0});  // held level when driving starts
             t.Frames(2);
             const float a = 20.0f * kDeg2Rad;  // then rolled right
             // At 20 degrees the vector is about (0.34, -0.94, 0), still of unit length like the
             // level one.
             in.InjectTilt({std::sin(a), -std::cos(a), 0});
         }},
        {"joystick", MobileControllerMode::Joystick,
         [](DrivingTest&, InputService& in, Object* ui) {
             in.InjectTouch(1, PointerPhase::Down, CenterOf(*ui, "Joystick/Stick") + Vec2(100, 0));
         }},
    };
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case drops the keys and fingers the last case left down. It also
        // replaces world and input, so object pointers must not be carried from one pass to the
        // next.
        Open();
        Ground();
        // The store outlives Open, so the previous case's mode would otherwise still apply. It is
        // set before the controls spawn, so their first frame already has the right mode.
        VehicleSettings::SetMode(*world, c.mode);
        Object* ui = Controls();
        VehicleController* truck = Vehicle("Vehicles/DumpTruck");
        ASSERT_NE(truck, nullptr);
        Key(KeyCode::W, true);
        Seconds(2.0f);
        // Taken once the truck is rolling, so only the turn after the press counts.
        const float yaw = Yaw(truck->GetObject());
        c.press(*this, *input, ui);
        Seconds(0.5f);
        // A quarter turn of the wheel puts 0.5 on the steering axis, so 0.4 leaves that case a
        // small margin.
        EXPECT_GT(truck->SteerInput(), 0.4f);
        Seconds(2.5f);
        EXPECT_GT(DeltaAngle(yaw, Yaw(truck->GetObject())), 20.0f);
    }
}

TEST_F(DrivingTest, SteeringWheelSpringsBackWhenLetGo) {
    VehicleSettings::SetMode(*world, MobileControllerMode::SteeringWheel);
    Object* ui = Controls();
    const Vec2 c = CenterOf(*ui, "SteeringWheel/Wheel");
    // Screen y grows downward, so this touches the top of the wheel and the next move ends at its
    // right.
    input->InjectTouch(1, PointerPhase::Down, c + Vec2(0, -120));
    Frames(1);
    input->InjectTouch(1, PointerPhase::Move, c + Vec2(120, 0));  // a quarter turn clockwise
    Frames(1);
    SteeringWheelControl* wheel = nullptr;
    for (SteeringWheelControl* w : world->FindObjectsOfType<SteeringWheelControl>()) wheel = w;
    ASSERT_NE(wheel, nullptr);
    EXPECT_NEAR(wheel->Angle(), 90.0f, 1.0f);
    EXPECT_NEAR(input->GetAxisRaw("VehicleSteer"), 0.5f, 0.01f);
    input->InjectTouch(1, PointerPhase::Up, c + Vec2(120, 0));
    // Thirty frames of 1/50 s give the spring 0.6 s. The exact comparisons below need it to land
    // on zero, not just come close.
    Frames(30);
    EXPECT_EQ(wheel->Angle(), 0.0f);
    EXPECT_EQ(input->GetAxisRaw("VehicleSteer"), 0.0f);
}

TEST_F(DrivingTest, GyroWithoutGasBrakes) {
    Ground();
    VehicleSettings::SetMode(*world, MobileControllerMode::Gyro);
    VehicleController* truck = Vehicle("Vehicles/DumpTruck");
    Key(KeyCode::W, true);
    Seconds(4.0f);
    // S is not pressed afterwards: in this mode letting go of the gas must stop the truck by
    // itself.
    Key(KeyCode::W, false);
    Seconds(4.0f);
    EXPECT_LT(truck->Body()->Speed(), 0.5f);
    EXPECT_GE(truck->Gear(), 0);  // it stopped; it did not back away
}

TEST_F(DrivingTest, TruckClimbsARampAndHoldsOnIt) {
    // A 1 in 8 ramp rising toward +Z, the truck standing on it.
    const float slope = std::atan(1.0f / 8.0f) * kRad2Deg;
    // The angle is about 7.1 degrees. A positive turn about X lowers the +Z end, hence the minus
    // sign.
    Ground({0, 0, 0}, -slope, {60, 1, 200});
    VehicleController* truck = Vehicle("Vehicles/DumpTruck", {0, 0, 0});
    Object& o = truck->GetObject();
    const Vec3 parked = o.GetTransform().Position();
    Seconds(3.0f);
    EXPECT_LT(Length(o.GetTransform().Position() - parked), 0.3f);  // the hold brake
    Key(KeyCode::W, true);
    Seconds(6.0f);
    // At 1 in 8, gaining 2 in height takes about 16 of forward travel.
    EXPECT_GT(o.GetTransform().Position().y, parked.y + 2.0f);
    EXPECT_GT(truck->ForwardSpeed(), 3.0f);
}

TEST_F(DrivingTest, TrackedBaseTurnsOnTheSpot) {
    Ground();
    VehicleController* base = Vehicle("Vehicles/ExcavatorBase");
    ASSERT_NE(base, nullptr);
    Object& o = base->GetObject();
    const Vec3 start = o.GetTransform().Position();
    Key(KeyCode::D, true);
    Seconds(2.0f);
    EXPECT_GT(DeltaAngle(0.0f, Yaw(o)), 25.0f);
    Vec3 drift = o.GetTransform().Position() - start;
    // Settling up or down is not drift; only movement across the ground counts.
    drift.y = 0;
    EXPECT_LT(Length(drift), 1.0f);
    Key(KeyCode::D, false);
    Key(KeyCode::W, true);
    Seconds(4.0f);
    EXPECT_GT(base->ForwardSpeed(), 1.0f);
    EXPECT_LT(base->SpeedKmh(), base->topSpeed + 1.0f);
    // Steering while driving on slows one track: it curves, still going forward.
    const float heading = Yaw(o);
    Key(KeyCode::D, true);
    Seconds(2.0f);
    EXPECT_GT(DeltaAngle(heading, Yaw(o)), 10.0f);
    EXPECT_GT(base->ForwardSpeed(), 0.5f);
}

}  // namespace
}  // namespace Testing
