// The hazards of the character test area: volumes that hurt or heal the characters inside,
// the revival of a character that lay dead, and the area played headless.
#include <map>
#include <string>

#include "bots/HealthZone.h"
#include "bots/TimedRevive.h"
#include "framework/items/HumanoidHealth.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidHealth;

namespace {

class HealthZoneTest : public Testing::CharacterTest {
protected:
    // A character standing on a floor and its health.
    HumanoidHealth* Character(const Vec3& at) {
        core = Spawn(at);
        return core ? core->GetObject().GetComponent<HumanoidHealth>() : nullptr;
    }
    // A 2 m trigger cube standing on the floor at (x, z).
    HealthZone* Zone(float x, float z, int damage, int heal) {
        Object* o = world->CreateObject("Zone");
        o->GetTransform().SetPosition(Vec3(x, 1, z));
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(Vec3(2));
        box->SetTrigger(true);
        auto* zone = o->AddComponent<HealthZone>();
        zone->damage = damage;
        zone->heal = heal;
        return zone;
    }
    HumanoidCore* core = nullptr;
};

TEST_F(HealthZoneTest, HurtsAtOnceAndThenEveryIntervalWhileInside) {
    Floor();
    HumanoidHealth* health = Character(Vec3(0, 0, 0));
    ASSERT_NE(health, nullptr);
    // A second body of the same character in the volume, carried like a ragdoll bone (kinematic,
    // clear of the capsule), does not double the dose.
    Object* bone = world->CreateObject("Bone");
    bone->GetTransform().SetParent(&ModelOf(*core), false);
    bone->GetTransform().SetLocalPosition(Vec3(0, 1.0f, 0));
    bone->AddComponent<Rigidbody>()->SetKinematic(true);
    auto* sphere = bone->AddComponent<SphereCollider>();
    sphere->SetRadius(0.1f);
    Physics::IgnoreCollision(*core->capsuleCollider, *sphere);
    HealthZone* zone = Zone(0, 0, 10, 0);
    Frames(2);
    EXPECT_EQ(zone->Occupants(), 1u);
    EXPECT_EQ(health->GetHealth(), 90);
    Frames(25);  // 0.5 s
    EXPECT_EQ(health->GetHealth(), 80);
    // Taken out of the volume, the doses stop.
    zone->GetTransform().SetPosition(Vec3(10, 1, 0));
    Frames(3);
    EXPECT_EQ(zone->Occupants(), 0u);
    const int left = health->GetHealth();
    Frames(60);
    EXPECT_EQ(health->GetHealth(), left);
}

TEST_F(HealthZoneTest, HealsUpToTheMaximumAndNotTheDead) {
    Floor();
    HumanoidHealth* health = Character(Vec3(0, 0, 0));
    ASSERT_NE(health, nullptr);
    health->SetHealth(75);
    Zone(0, 0, 0, 10);
    Frames(2);
    EXPECT_EQ(health->GetHealth(), 85);
    Frames(100);
    EXPECT_EQ(health->GetHealth(), 100);
    health->Kill();
    Frames(50);
    EXPECT_EQ(health->GetHealth(), 0);
    EXPECT_TRUE(health->IsDead());
}

TEST_F(HealthZoneTest, TimedReviveStandsTheDeadUpAfterItsDelay) {
    Floor();
    HumanoidHealth* health = Character(Vec3(0, 0, 0));
    ASSERT_NE(health, nullptr);
    auto* revive = core->GetObject().AddComponent<TimedRevive>();
    revive->delay = 1.0f;
    Frames(1);
    health->Kill();
    Frames(45);
    EXPECT_TRUE(health->IsDead());
    Frames(10);
    EXPECT_FALSE(health->IsDead());
    EXPECT_EQ(health->GetHealth(), 100);
    EXPECT_EQ(core->humanoidStatus, HumanoidCore::Status::Active);
}

// The area in the test scene: the dummy on the spikes dies within its first seconds and is
// standing again 4 s later; the hurt worker comes back from the healing station whole.
TEST(HazardsArea, TheDummyDiesOnTheSpikesAndThePatientIsHealed) {
    Testing::CheckedLog log;
    Testing::GameWorld game;
    ASSERT_TRUE(game.Start("ProvingGround"));
    World& world = *game;
    std::map<std::string, HumanoidHealth*> healths;
    for (HumanoidHealth* h : world.FindObjectsOfType<HumanoidHealth>())
        healths[h->GetObject().Name()] = h;
    HumanoidHealth* dummy = healths["SpikeDummy"];
    HumanoidHealth* patient = healths["Patient"];
    ASSERT_TRUE(dummy && patient);
    EXPECT_EQ(patient->GetHealth(), 30);
    float diedAt = -1, revivedAt = -1;
    for (int frame = 1; frame <= 30 * 12; ++frame) {
        world.RunFrames(1, 1.0f / 30.0f);
        const float t = frame / 30.0f;
        if (diedAt < 0 && dummy->IsDead()) diedAt = t;
        if (diedAt >= 0 && revivedAt < 0 && !dummy->IsDead()) revivedAt = t;
    }
    EXPECT_GT(diedAt, 0.0f);
    EXPECT_LT(diedAt, 3.0f);
    EXPECT_NEAR(revivedAt - diedAt, 4.0f, 0.1f);
    EXPECT_EQ(patient->GetHealth(), 100);
    EXPECT_FALSE(patient->IsDead());
    for (auto& [name, h] : healths) EXPECT_TRUE(name == "SpikeDummy" || !h->IsDead()) << name;
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
