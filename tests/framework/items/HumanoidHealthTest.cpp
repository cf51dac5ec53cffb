// Health: damage, healing, death and revival on characters copied from the shipped template,
// and the change event that only a player announces.
#include <limits>
#include <vector>

#include "framework/core/RagdollHelper.h"
#include "framework/items/HumanoidHealth.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidHealth;
using Gaitwork::Player::RagdollHelper;

namespace {

class HealthTest : public Testing::CharacterTest {
protected:
    // A character on a floor, its health and the values its change event announced.
    HumanoidHealth* Character(
        HumanoidCore::HumanoidType type = HumanoidCore::HumanoidType::Player) {
        Floor();
        core = Spawn(Vec3(0, 0, 0));
        if (!core) return nullptr;
        core->humanoidType = type;
        HumanoidHealth* health = core->GetObject().GetComponent<HumanoidHealth>();
        EXPECT_NE(health, nullptr);
        if (health) health->OnHealthChange.Subscribe([this](int hp) { heard.push_back(hp); });
        return health;
    }

    HumanoidCore* core = nullptr;
    std::vector<int> heard;
};

TEST(HumanoidHealthDefaults, ConstructionDefaults) {
    HumanoidHealth health;
    EXPECT_STREQ(HumanoidHealth::Version, "1.0.0");
    EXPECT_EQ(health.health, 100);
    EXPECT_EQ(health.maxHealth, 100);
    EXPECT_FALSE(health.IsDead());
    EXPECT_EQ(health.OnHealthChange.SubscriberCount(), 0u);
}

TEST_F(HealthTest, TheTemplateCarriesHealthBoundToItsCore) {
    HumanoidHealth* health = Character();
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->humanoidCore.Get(), core);
    EXPECT_EQ(health->GetHealth(), 100);
}

TEST_F(HealthTest, DamageThatReachesZeroKillsAndAnnouncesZeroTwice) {
    HumanoidHealth* health = Character();
    ASSERT_NE(health, nullptr);
    health->Damage(30);
    EXPECT_EQ(health->GetHealth(), 70);
    EXPECT_FALSE(health->IsDead());
    health->Damage(70);
    EXPECT_TRUE(health->IsDead());
    EXPECT_EQ(health->GetHealth(), 0);
    EXPECT_EQ(core->humanoidStatus, HumanoidCore::Status::Dead);
    // Once from Kill and once from the blow itself.
    EXPECT_EQ(heard, (std::vector<int>{70, 0, 0}));
}

TEST_F(HealthTest, OverkillEndsAtZero) {
    HumanoidHealth* health = Character();
    ASSERT_NE(health, nullptr);
    health->Damage(250);
    EXPECT_TRUE(health->IsDead());
    EXPECT_EQ(health->GetHealth(), 0);
}

TEST_F(HealthTest, ADeadCharacterIgnoresDamageAndHealing) {
    HumanoidHealth* health = Character();
    ASSERT_NE(health, nullptr);
    health->Kill();
    heard.clear();
    health->Damage(10);
    health->Heal(50);
    EXPECT_EQ(health->GetHealth(), 0);
    EXPECT_TRUE(health->IsDead());
    EXPECT_TRUE(heard.empty());
    // SetHealth works in either state and changes nothing else.
    health->SetHealth(40);
    EXPECT_EQ(health->GetHealth(), 40);
    EXPECT_TRUE(health->IsDead());
    EXPECT_TRUE(heard.empty());
}

TEST_F(HealthTest, HealingStopsAtTheMaximum) {
    HumanoidHealth* health = Character();
    ASSERT_NE(health, nullptr);
    health->Damage(40);
    health->Heal(25);
    EXPECT_EQ(health->GetHealth(), 85);
    health->Heal(25);
    EXPECT_EQ(health->GetHealth(), 100);
    health->maxHealth = 120;
    health->Heal(1000);
    EXPECT_EQ(health->GetHealth(), 120);
    EXPECT_EQ(heard, (std::vector<int>{60, 85, 100, 120}));
}

// Amounts are not checked: a negative heal lowers without killing, a negative damage raises
// past the maximum; amounts at the ends of int saturate instead of wrapping around.
TEST_F(HealthTest, UncheckedAmounts) {
    HumanoidHealth* health = Character();
    ASSERT_NE(health, nullptr);
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        const char* what;
        int start;
        bool heal;
        int amount;
        int health;
        bool dead;
    };
    const Case cases[] = {
        {"negative heal", 50, true, -80, -30, false},
        {"negative damage", 50, false, -80, 130, false},
        {"most negative damage", 50, false, kMin, kMax, false},
        {"largest damage", -50, false, kMax, 0, true},
        {"most negative heal", -50, true, kMin, kMin, false},
        {"largest heal", 50, true, kMax, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        health->Revive();
        health->SetHealth(c.start);
        if (c.heal)
            health->Heal(c.amount);
        else
            health->Damage(c.amount);
        EXPECT_EQ(health->GetHealth(), c.health);
        EXPECT_EQ(health->IsDead(), c.dead);
    }
}

TEST_F(HealthTest, AComputerCharacterAnnouncesNothing) {
    HumanoidHealth* health = Character(HumanoidCore::HumanoidType::Npc);
    ASSERT_NE(health, nullptr);
    health->Damage(10);
    health->Heal(5);
    health->Kill();
    health->Revive();
    EXPECT_EQ(health->GetHealth(), 100);
    EXPECT_TRUE(heard.empty());
}

// A practice dummy: a computer-controlled character without a patrol behaviour dies without
// failing; its input and its navigation agent stop, whether the agent is on the body (as the
// character templates have it) or on the root.
TEST_F(HealthTest, AComputerCharacterWithoutPatrolStopsWhenKilled) {
    for (const bool onBody : {true, false}) {
        SCOPED_TRACE(onBody ? "agent on the body" : "agent on the root");
        HumanoidHealth* health = Character(HumanoidCore::HumanoidType::Npc);
        ASSERT_NE(health, nullptr);
        Object& holder = onBody ? core->playerAnimator->GetObject() : core->GetObject();
        NavMeshAgent* agent = holder.AddComponent<NavMeshAgent>();
        agent->isStopped = false;
        agent->updatePosition = true;
        core->SetXAxis(0.5f);
        core->SetYAxis(2.0f);
        health->Kill();
        EXPECT_EQ(core->XAxis(), 0.0f);
        EXPECT_EQ(core->YAxis(), 0.0f);
        EXPECT_TRUE(agent->isStopped);
        EXPECT_FALSE(agent->updatePosition);
        EXPECT_EQ(core->humanoidStatus, HumanoidCore::Status::Dead);
        Frames(3);
        world->Destroy(&core->GetObject());
        Frames(1);
    }
}

TEST_F(HealthTest, KillLeavesARagdolledBodyAsItIs) {
    HumanoidHealth* health = Character();
    ASSERT_NE(health, nullptr);
    RagdollHelper* ragdoll = core->ragdollHelper.Get();
    ASSERT_NE(ragdoll, nullptr);
    core->ToggleRagdoll();  // limp already, as after a fall or a blast
    ASSERT_EQ(ragdoll->state, RagdollHelper::RagdollState::ragdolled);
    health->Kill();
    EXPECT_EQ(ragdoll->state, RagdollHelper::RagdollState::ragdolled);
    // Killing again is allowed and announces again; the body still stays limp.
    health->Kill();
    EXPECT_EQ(ragdoll->state, RagdollHelper::RagdollState::ragdolled);
    EXPECT_EQ(heard, (std::vector<int>{0, 0}));
}

TEST_F(HealthTest, ReviveRestoresALivingCharacterOnly) {
    HumanoidHealth* health = Character();
    ASSERT_NE(health, nullptr);
    health->Damage(30);
    health->Revive();  // alive: nothing
    EXPECT_EQ(health->GetHealth(), 70);
    EXPECT_EQ(heard, (std::vector<int>{70}));

    health->Kill();
    core->crouch = true;
    health->Revive();
    EXPECT_FALSE(health->IsDead());
    EXPECT_EQ(health->GetHealth(), 100);
    EXPECT_EQ(core->humanoidStatus, HumanoidCore::Status::Active);
    EXPECT_FALSE(core->crouch);  // the core's start-up ran again
    EXPECT_EQ(heard, (std::vector<int>{70, 0, 100}));
    health->Damage(15);
    EXPECT_EQ(health->GetHealth(), 85);
}

// Death reads right: the body falls limp through the ragdoll, and a revival ends it and
// stands the character up again.
TEST_F(HealthTest, DeathGoesLimpAndRevivalStandsUp) {
    HumanoidHealth* health = Character();
    ASSERT_NE(health, nullptr);
    Frames(30);
    const RagdollHelper& ragdoll = *core->ragdollHelper;
    const Object* head = ModelOf(*core).GetObject().FindChild("Hips/Spine/Chest/Neck/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_GT(head->GetTransform().Position().y, 1.4f);
    health->Damage(100);
    EXPECT_EQ(ragdoll.state, RagdollHelper::RagdollState::ragdolled);
    Frames(150);
    EXPECT_EQ(ragdoll.state, RagdollHelper::RagdollState::ragdolled);
    EXPECT_LT(head->GetTransform().Position().y, 0.6f);  // lying on the floor

    health->Revive();
    EXPECT_NE(ragdoll.state, RagdollHelper::RagdollState::ragdolled);
    Frames(250);
    EXPECT_EQ(ragdoll.state, RagdollHelper::RagdollState::animated);
    EXPECT_GT(head->GetTransform().Position().y, 1.4f);
    EXPECT_FALSE(health->IsDead());
}

// Death stops the character's own movement: the physics-step work of a dead core is off, so
// its input no longer carries the body (which may only fall where it stands); once revived and
// standing it walks again.
TEST_F(HealthTest, ADeadCharacterNoLongerMovesByItsInput) {
    HumanoidHealth* health = Character();
    ASSERT_NE(health, nullptr);
    auto walk = [this](int frames) {
        for (int i = 0; i < frames; ++i) {
            core->moveAxis = Vec3(0, 0, 1);
            core->SetYAxis(1);
            Frames(1);
        }
    };
    Frames(20);
    health->Kill();
    const Vec3 before = ModelOf(*core).Position();
    walk(60);  // 1.2 s: some 2.7 m at walking pace
    const Vec3 dead = ModelOf(*core).Position();
    EXPECT_LT(Length(Vec3(dead.x - before.x, 0, dead.z - before.z)), 0.5f);

    health->Revive();
    Frames(250);  // up again
    const float standing = ModelOf(*core).Position().z;
    walk(60);
    EXPECT_GT(ModelOf(*core).Position().z - standing, 1.0f);
}

}  // namespace
