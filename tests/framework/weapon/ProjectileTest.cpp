// Projectiles: the push once or every step, the blast's damage rule, who is pushed and who is
// not, the explosion effect and the released trail.
#include "framework/weapon/ProjectileBase.h"
#include "platform/assets/Resources.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/framework/weapon/WeaponFixture.h"

using namespace Engine;
using Gaitwork::Weapon::ProjectileBase;

namespace {

class ProjectileTest : public Testing::WeaponTest {
protected:
    /// A bare projectile at `at` facing +z: a weightless body with a small sphere.
    ProjectileBase* Bare(const Vec3& at, ProjectileBase::DoForce mode, float force = 100.0f) {
        Object* o = world->CreateObject("Shell");
        o->GetTransform().SetPosition(at);
        auto* body = o->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        o->AddComponent<SphereCollider>()->radius = 0.05f;
        auto* p = o->AddComponent<ProjectileBase>();
        p->addForce = mode;
        p->force = force;
        return p;
    }
    /// A loose crate with a body at `at`.
    Rigidbody* Crate(const Vec3& at) {
        Object* crate = Box(at, Vec3(0.5f), "Default");
        return crate->AddComponent<Rigidbody>();
    }
};

TEST_F(ProjectileTest, AtStartPushesOnceAndInFixedUpdateKeepsPushing) {
    struct Case {
        ProjectileBase::DoForce mode;
        float speedAfter1, speedAfter10;
    };
    // 100 m/s² over a 0.02 s step adds 2 m/s.
    for (const Case& c : {Case{ProjectileBase::DoForce::AtStart, 2.0f, 2.0f},
                          Case{ProjectileBase::DoForce::InFixedUpdate, 2.0f, 20.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ProjectileBase* p = Bare(Vec3(0, 20, -15), c.mode);
        Rigidbody* body = p->GetObject().GetComponent<Rigidbody>();
        Frames(1);
        EXPECT_NEAR(body->Velocity().z, c.speedAfter1, 1e-3f);
        Frames(9);
        EXPECT_NEAR(body->Velocity().z, c.speedAfter10, 1e-2f);
        EXPECT_NEAR(body->Velocity().x, 0.0f, 1e-4f);
        world->Destroy(&p->GetObject());
    }
}

TEST_F(ProjectileTest, BlastDamageDividesByWholeMetresAndGivesAllOfItWithinTheFirst) {
    struct Case {
        float distance;
        int damage;
    };
    for (const Case& c : {Case{0.0f, 70}, Case{0.6f, 70}, Case{1.0f, 70}, Case{1.9f, 70},
                          Case{2.0f, 35}, Case{4.7f, 17}, Case{29.9f, 2}, Case{71.0f, 0}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(ProjectileBase::BlastDamage(70, c.distance), c.damage);
    }
}

TEST_F(ProjectileTest, TheBlastPushesBodiesOnlyAndLeavesEffectAndTrailBehind) {
    Rigidbody* nearCrate = Crate(Vec3(2, 0.25f, 3));
    Object* statue = Box(Vec3(-2, 0.5f, 3), Vec3(0.5f), "Default");  // no body: not moved
    const Vec3 statueAt = statue->GetTransform().Position();
    Object* original = Resources::LoadTemplate(*world, "Weapons/Rocket");
    ASSERT_NE(original, nullptr);
    // Fired straight down onto the floor between them.
    Object* rocket =
        world->Instantiate(*original, Vec3(0, 1.0f, 3), LookRotation(-Axis::Up, Axis::Forward));
    Object* trail = rocket->FindChild("Trail");
    ASSERT_NE(trail, nullptr);
    const Ref<Object> flying = rocket;
    for (int i = 0; i < 20 && flying; ++i) Frames(1);
    ASSERT_FALSE(flying) << "the rocket hit the floor and removed itself";
    Frames(2);  // the push acts in the next physics step
    EXPECT_GT(Length(nearCrate->Velocity()), 1.0f);
    EXPECT_EQ(statue->GetTransform().Position(), statueAt);
    EXPECT_EQ(CountNamed("Explosion"), 1);
    EXPECT_EQ(trail->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(trail->DestroyPending()) << "the trail fades where it is";
}

TEST_F(ProjectileTest, WithoutAnEffectOrTrailTheBlastSkipsThem) {
    ProjectileBase* p = Bare(Vec3(0, 1, 0), ProjectileBase::DoForce::InFixedUpdate, 0.0f);
    p->GetObject().GetComponent<Rigidbody>()->SetUseGravity(true);
    const Ref<ProjectileBase> falling = p;
    Frames(60);
    EXPECT_FALSE(falling) << "it fell onto the floor and exploded";
    EXPECT_EQ(CountNamed("Explosion"), 0);
}

}  // namespace
