/*
 * Builds the engine and puts ground, templates and vehicles into its world for the vehicle tests;
 * objects made before another Open must be made again.
 */
#include "tests/platform/vehicle/VehicleFixture.h"

#include <cmath>

#include "platform/assets/Resources.h"
#include "platform/physics/BoxCollider.h"

using namespace Engine;

namespace Testing {

void VehicleTest::Open() {
    ASSERT_TRUE(world.Open());
    input = world.GetFacilities().input;
}

Object* VehicleTest::Ground(const Vec3& center, float slopeDegrees, const Vec3& size) {
    Object* g = world->CreateObject("Ground");
    const Quat turn = Euler(slopeDegrees, 0, 0);
    // The offset turns with the box, keeping the middle of its top face at `center` on a slope;
    // flat and 1 thick, the box's centre lies at -0.5.
    g->GetTransform().SetPositionAndRotation(center + turn * Vec3(0, -size.y * 0.5f, 0), turn);
    g->AddComponent<BoxCollider>()->SetSize(size);
    return g;
}

Object* VehicleTest::Spawn(const std::string& path, const Vec3& position, float yaw) {
    Object* original = Resources::LoadTemplate(*world, path);
    // ASSERT_NE needs a void function, so a failed load is recorded and null returned.
    EXPECT_NE(original, nullptr) << path;
    if (!original) return nullptr;
    const Vec3 lift = original->GetTransform().LocalPosition();
    return world->Instantiate(*original, position + lift, Euler(0, yaw, 0));
}

VehicleController* VehicleTest::Vehicle(const std::string& path, const Vec3& at, float yaw) {
    // The templates sit at the height of their origin above the ground.
    Object* original = Resources::LoadTemplate(*world, path);
    EXPECT_NE(original, nullptr) << path;
    if (!original) return nullptr;
    Object* o = world->Instantiate(*original, at + Vec3(0, 1.2f, 0), Euler(0, yaw, 0));
    // Runs the whole world, so objects spawned earlier move on a second too.
    Seconds(1.0f);
    return o->GetComponent<VehicleController>();
}

float VehicleTest::Yaw(const Object& o) {
    const Vec3 f = o.GetTransform().Forward();
    // Forward (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
    return std::atan2(f.x, f.z) * kRad2Deg;
}

}  // namespace Testing
