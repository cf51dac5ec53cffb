// Swimming and buoyancy: the shared formula, the core's water check with its splash and events,
// the swim sound, the buoyancy step holding a swimmer at the surface, the stand-alone swim
// component, floating bodies, and the refusal of a non-positive float height.
#include <cmath>
#include <vector>

#include "framework/core/Buoyancy.h"
#include "framework/core/HumanoidSwim.h"
#include "framework/core/RagdollHelper.h"
#include "framework/core/SwimSplash.h"
#include "framework/core/WaterPhysics.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Core::Helpers::Buoyancy;
using Gaitwork::Core::Helpers::WaterPhysics;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidSwim;
using Gaitwork::Player::RagdollHelper;
using Gaitwork::Player::SwimSplash;

namespace {

class SwimTest : public Testing::CharacterTest {
protected:
    /// A water volume 20 x 20 m, `depth` deep, whose origin lies at its surface.
    Object* Water(float surface, float depth = 6.0f, const Vec3& centre = Vec3(0.0f)) {
        Object* o = world->CreateObject("Pond");
        o->GetTransform().SetPosition(Vec3(centre.x, surface, centre.z));
        o->SetLayer(PhysicsLayers::NameToLayer("Water"));
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(Vec3(20, depth, 20));
        box->SetCenter(Vec3(0, -depth / 2, 0));
        return o;
    }
    /// A character held still with its model origin exactly at `at` (its body kinematic).
    HumanoidCore* Held(const Vec3& at) {
        HumanoidCore* core = Spawn(at);
        core->rb->SetKinematic(true);
        ModelOf(*core).SetPosition(at);
        return core;
    }
    static size_t Splashes(const HumanoidCore& core) {
        size_t n = 0;
        for (const auto& shot : core.audioSource->OneShots())
            if (shot.clip == core.advancedSettings.splashAudio) ++n;
        return n;
    }
    /// A 20 kg crate 0.8 m on a side with WaterPhysics, its origin at `at`.
    Object* Crate(const Vec3& at, float floatHeight = 0.5f) {
        Object* o = world->CreateObject("Crate");
        o->GetTransform().SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize(Vec3(0.8f));
        auto* body = o->AddComponent<Rigidbody>();
        body->SetMass(20.0f);
        body->angularDrag = 1.0f;
        auto* water = o->AddComponent<WaterPhysics>();
        water->waterLayer = static_cast<int>(PhysicsLayers::GetMask({"Water"}));
        water->floatHeight = floatHeight;
        water->bounceDamp = 0.3f;
        return o;
    }
};

// ---- the formula --------------------------------------------------------------------------

TEST(Buoyancy, LiftFollowsTheDepthOfThePoint) {
    struct Case {
        float y, vy, level, scale, damp, lift;
    };
    const Case cases[] = {
        {4.95f, 0.0f, 4.5f, 0.45f, 2.0f, 0.0f},  // the defaults: 0.45 above L, nothing
        {5.5f, -3.0f, 4.5f, 0.45f, 2.0f, 0.0f},  // higher still: nothing, whatever the speed
        {4.5f, 0.0f, 4.5f, 0.45f, 2.0f, 1.0f},   // at the surface: the weight
        {4.05f, 0.0f, 4.5f, 0.45f, 2.0f, 2.0f},  // deeper: more
        {4.5f, 0.5f, 4.5f, 0.45f, 2.0f, 0.0f},   // rising: less
        {4.5f, -0.5f, 4.5f, 0.45f, 2.0f, 2.0f},  // sinking: more
        {4.0f, 0.0f, 4.5f, 0.0f, 2.0f, 0.0f},    // no depth scale: refused, not infinite
        {4.0f, 0.0f, 4.5f, -1.0f, 2.0f, 0.0f},   // negative: refused
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Buoyancy::Lift(c.y, c.vy, c.level, c.scale, c.damp), c.lift, 1e-5f)
            << "point at " << c.y << ", scale " << c.scale;
}

// ---- the core's water check ---------------------------------------------------------------

TEST_F(SwimTest, WaterMoreThan125AboveTheOriginStartsTheSwim) {
    struct Case {
        float surface;
        bool swims;
    };
    const Case cases[] = {{1.25f, false}, {1.3f, true}, {0.5f, false}, {2.5f, true}};
    for (const Case& c : cases) {
        HumanoidCore* core = Held(Vec3(0.0f));
        int enters = 0;
        core->OnSwimEnter.Subscribe([&] { ++enters; });
        Object* pond = Water(c.surface);
        Frames(2);
        EXPECT_EQ(core->isSwimming, c.swims) << c.surface;
        EXPECT_EQ(enters, c.swims ? 1 : 0) << c.surface;
        EXPECT_FLOAT_EQ(core->advancedSettings.swimWaterLevel, c.surface);
        world->Destroy(&core->GetObject());
        world->Destroy(pond);
        Frames(1);
    }
}

TEST_F(SwimTest, EnteringEndsCrouchAndAimAndLeavingNeedsTheWaterLow) {
    HumanoidCore* core = Held(Vec3(0.0f));
    int exits = 0;
    core->OnSwimExit.Subscribe([&] { ++exits; });
    core->crouch = true;
    core->isAiming = true;
    Object* pond = Water(1.5f);
    Frames(1);
    EXPECT_TRUE(core->isSwimming);
    EXPECT_FALSE(core->crouch);
    EXPECT_FALSE(core->isAiming);
    // No water under the sensor: the state stays.
    pond->GetTransform().SetPosition(Vec3(100, 1.5f, 0));
    Frames(3);
    EXPECT_TRUE(core->isSwimming);
    EXPECT_EQ(exits, 0);
    // Water at 1.25 above the origin (a hit distance of 3.75): out.
    pond->GetTransform().SetPosition(Vec3(0, 1.25f, 0));
    Frames(1);
    EXPECT_FALSE(core->isSwimming);
    EXPECT_EQ(exits, 1);
    // Another layer at any height changes nothing.
    pond->SetLayer(PhysicsLayers::NameToLayer("Ground"));
    pond->GetTransform().SetPosition(Vec3(0, 3, 0));
    Frames(2);
    EXPECT_FALSE(core->isSwimming);
}

TEST_F(SwimTest, AFastFallSplashesAndASlowEntryDoesNot) {
    struct Case {
        float fallSpeed;
        size_t splashes;
    };
    // The physics step before the check adds about 0.4 m/s of fall.
    const Case cases[] = {{-8.0f, 1}, {-5.0f, 0}, {0.0f, 0}};
    for (const Case& c : cases) {
        HumanoidCore* core = Spawn(Vec3(0, 3, 0));
        core->playerFeatures.ragdollWhenFall = false;
        Object* pond = Water(4.5f);
        core->rb->SetVelocity(Vec3(0, c.fallSpeed, 0));
        const uint64_t before = core->audioSource->OneShotCount();
        Frames(1);
        EXPECT_TRUE(core->isSwimming) << c.fallSpeed;
        EXPECT_EQ(core->audioSource->OneShotCount() - before, c.splashes) << c.fallSpeed;
        EXPECT_EQ(Splashes(*core), c.splashes) << c.fallSpeed;
        // The drops burst at the surface, more for a fall, all flying up.
        const auto* splash = core->GetObject().GetComponent<SwimSplash>();
        ASSERT_NE(splash, nullptr);
        const auto& drops = splash->splash->Particles();
        EXPECT_EQ(drops.size(),
                  static_cast<size_t>(c.splashes ? splash->fallCount : splash->wadeCount));
        for (const auto& drop : drops) EXPECT_GT(drop.velocity.y, 0.0f);
        world->Destroy(&core->GetObject());
        world->Destroy(pond);
        Frames(1);
    }
}

TEST_F(SwimTest, AFallThatWentLimpSplashesOnceMoreAndGetsUp) {
    Box(Vec3(0, -6.5f, 0), Vec3(20, 1, 20));
    Water(0.0f);
    HumanoidCore* core = Spawn(Vec3(0, 14, 0));
    bool wentLimp = false;
    for (int i = 0; i < 200 && !core->isSwimming; ++i) {
        Frames(1);
        wentLimp = wentLimp || core->ragdollHelper->ragdolled();
    }
    ASSERT_TRUE(wentLimp);
    ASSERT_TRUE(core->isSwimming);
    // The fall's splash (the kinematic body follows the limp bones down), then the limp
    // branch's, which also gets the character up.
    EXPECT_EQ(Splashes(*core), 2u);
    EXPECT_EQ(core->ragdollHelper->state, RagdollHelper::RagdollState::blendToAnim);
    Frames(250);
    EXPECT_FALSE(core->ragdollHelper->ragdolled());
    EXPECT_TRUE(core->isSwimming);
    EXPECT_NEAR(ModelOf(*core).Position().y + core->advancedSettings.swimBuoyancyCentreOffset.y,
                0.0f, 0.1f);
}

TEST_F(SwimTest, TheSwimLoopRunsOutAtRestAndRestartsAtTheGaitsPitch) {
    HumanoidCore* core = Held(Vec3(0.0f));
    Object* pond = Water(1.5f);
    Frames(1);
    ASSERT_TRUE(core->isSwimming);
    AudioSource& source = *core->audioSource;
    const auto& loop = core->advancedSettings.swimAudio;
    ASSERT_TRUE(loop);

    core->moveAxis = Vec3(0, 0, 1);
    Frames(1);
    EXPECT_EQ(source.clip, loop);
    EXPECT_TRUE(source.loop);
    EXPECT_FLOAT_EQ(source.pitch, 0.9f);
    EXPECT_TRUE(source.IsClipPlaying());

    core->moveAxis = Vec3(0.0f);
    Frames(1);
    EXPECT_FALSE(source.loop);
    // The pass ends by itself within one clip length (at pitch 0.9).
    Frames(static_cast<int>(loop->Length() / (0.9f * kStep)) + 5);
    EXPECT_FALSE(source.IsClipPlaying());

    core->moveAxis = Vec3(1, 0, 0);
    core->PlayerRun(true);
    Frames(1);
    EXPECT_TRUE(source.IsClipPlaying());
    EXPECT_TRUE(source.loop);
    EXPECT_FLOAT_EQ(source.pitch, 1.15f);

    // Out of the water the running pass stops looping.
    pond->GetTransform().SetPosition(Vec3(0, 1.0f, 0));
    Frames(1);
    EXPECT_FALSE(core->isSwimming);
    EXPECT_FALSE(source.loop);
}

// ---- buoyancy ------------------------------------------------------------------------------

TEST_F(SwimTest, WithTheDefaultsAPointHighAboveTheLevelGetsNoLift) {
    // swimWaterLevel 4.5 before any water, swimFloatHeight 0.45, no offset: a body whose point
    // is 0.45 or more above 4.5 falls freely, one lower is lifted.
    struct Case {
        float y;
        bool lifted;
    };
    for (const Case& c : {Case{4.95f, false}, Case{5.2f, false}, Case{4.85f, true}}) {
        HumanoidCore* core = Spawn(Vec3(0, c.y, 0));
        core->advancedSettings = HumanoidCore::PlayerAdvancedSettings{};
        EXPECT_FLOAT_EQ(core->advancedSettings.swimWaterLevel, 4.5f);
        ModelOf(*core).SetPosition(Vec3(0, c.y, 0));
        core->rb->SetVelocity(Vec3(0.0f));
        core->isSwimming = true;
        Frames(1);
        const float freeFall = -9.81f * kStep;
        if (c.lifted)
            EXPECT_GT(core->rb->Velocity().y, freeFall + 1e-3f) << c.y;
        else
            EXPECT_NEAR(core->rb->Velocity().y, freeFall, 1e-4f) << c.y;
        world->Destroy(&core->GetObject());
        Frames(1);
    }
}

TEST_F(SwimTest, ASwimmerFallingInComesToRestAtTheSurface) {
    Box(Vec3(0, -6.5f, 0), Vec3(20, 1, 20));  // the pond's bottom, 6 m down
    Water(0.0f);
    HumanoidCore* core = Spawn(Vec3(0, 2, 0));
    core->playerFeatures.ragdollWhenFall = false;
    Frames(300);
    EXPECT_TRUE(core->isSwimming);
    EXPECT_FALSE(core->grounded);
    // The template's buoyancy point, 1.4 m above the origin, floats at the surface.
    const float offset = core->advancedSettings.swimBuoyancyCentreOffset.y;
    EXPECT_NEAR(ModelOf(*core).Position().y + offset, 0.0f, 0.05f);
    EXPECT_NEAR(core->rb->Velocity().y, 0.0f, 0.05f);
    // Swimming ahead at the swim speed.
    core->moveAxis = Vec3(0, 0, 1);
    core->SetYAxis(1);
    Frames(50);
    EXPECT_TRUE(core->isSwimming);
    EXPECT_NEAR(core->rb->Velocity().z, core->advancedSettings.swimSpeed, 0.05f);
}

TEST_F(SwimTest, ACrateDroppedInThePondFloatsAndComesToRest) {
    Box(Vec3(0, -6.5f, 0), Vec3(20, 1, 20));
    Water(0.0f);
    Object* crate = Crate(Vec3(0, 2, 0));
    Frames(50 * 15);
    auto* water = crate->GetComponent<WaterPhysics>();
    EXPECT_TRUE(water->HasDetectableHit());
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.0f, 0.03f);
    const Rigidbody& body = *crate->GetComponent<Rigidbody>();
    EXPECT_LT(Length(body.Velocity()), 0.05f);
    // Out of the water's reach nothing lifts: a crate beside the pond lies on the ground.
    Box(Vec3(30, -0.5f, 0), Vec3(6, 1, 6));
    Object* dry = Crate(Vec3(30, 1, 0));
    Frames(100);
    EXPECT_FALSE(dry->GetComponent<WaterPhysics>()->HasDetectableHit());
    EXPECT_NEAR(dry->GetTransform().Position().y, 0.4f, 0.02f);
}

TEST_F(SwimTest, ANonPositiveFloatHeightFloatsNothingAndSaysSo) {
    Box(Vec3(0, -6.5f, 0), Vec3(20, 1, 20));
    Water(0.0f);
    log.Expect(LogLevel::Warning, "[WaterPhysics] \"Crate\": floatHeight is 0, not above 0");
    log.Expect(LogLevel::Warning, "[WaterPhysics] \"Crate\": floatHeight is -1, not above 0");
    log.Expect(LogLevel::Warning, "[HumanoidCore] \"Humanoid\": swimFloatHeight is 0, not above 0");
    Object* zero = Crate(Vec3(-4, -1, 0), 0.0f);
    Object* negative = Crate(Vec3(4, -1, 0), -1.0f);
    HumanoidCore* core = Spawn(Vec3(0, -2, 4));
    core->advancedSettings.swimFloatHeight = 0.0f;
    Frames(150);
    // All three sink to the bottom 6 m down, their positions finite all the way.
    EXPECT_TRUE(core->isSwimming);
    for (Object* o : {zero, negative, &ModelOf(*core).GetObject()}) {
        const Vec3 p = o->GetTransform().Position();
        EXPECT_TRUE(std::isfinite(p.y)) << o->Name();
        EXPECT_LT(p.y, -5.5f) << o->Name() << " sinks";
    }
    // Each said so once, not every step.
    EXPECT_EQ(log.Count("\"Crate\": floatHeight is 0, not above 0"), 1u);
    EXPECT_EQ(log.Count("floatHeight is -1"), 1u);
    EXPECT_EQ(log.Count("swimFloatHeight is 0"), 1u);
}

// ---- the stand-alone swim component -----------------------------------------------------------

TEST(HumanoidSwimDefaults, ConstructionDefaults) {
    HumanoidSwim s;
    EXPECT_EQ(s.normalSpeed, 2.3f);
    EXPECT_EQ(s.fastSpeed, 2.3f);
    EXPECT_EQ(s.swimHeight, 0.5f);
    EXPECT_EQ(s.waterLevel, 0.0f);
    EXPECT_EQ(s.floatHeight, 0.0f);
    EXPECT_EQ(s.bounceDamp, 0.0f);
    EXPECT_FALSE(s.isSwimming);
    EXPECT_EQ(s.waterLayerMasker, 0);
    EXPECT_EQ(HumanoidSwim::Swimming, HumanoidCore::Swimming);
    WaterPhysics w;
    EXPECT_EQ(w.floatHeight, 0.0f);
    EXPECT_EQ(w.bounceDamp, 0.0f);
    EXPECT_EQ(WaterPhysics::HeightFromGroundRaycast + WaterPhysics::RaycastDownDistance, 5.35f);
}

/// A character with a HumanoidSwim and its core switched off after start-up, so that only the
/// component acts on the body.
class HumanoidSwimTest : public SwimTest {
protected:
    HumanoidSwim* Swimmer(HumanoidCore& core, float waterLevel, float floatHeight) {
        auto* swim = core.GetObject().AddComponent<HumanoidSwim>();
        swim->waterLayerMasker = static_cast<int>(PhysicsLayers::GetMask({"Water"}));
        swim->floatHeight = floatHeight;
        swim->waterLevel = waterLevel;
        core.SetEnabled(false);
        return swim;
    }
};

TEST_F(HumanoidSwimTest, TestsTheWaterEveryStepAndSwitchesGravityAndHeight) {
    struct Case {
        float surface;
        bool swims;
    };
    for (const Case& c : {Case{1.25f, false}, Case{1.3f, true}}) {
        HumanoidCore* core = Held(Vec3(0.0f));
        HumanoidSwim* swim = Swimmer(*core, c.surface, 0.45f);
        Object* pond = Water(c.surface);
        Frames(10);
        EXPECT_EQ(swim->isSwimming, c.swims) << c.surface;
        EXPECT_EQ(core->playerFeatures.useGravity, !c.swims);
        EXPECT_EQ(AnimatorOf(*core).GetBool(HumanoidSwim::Swimming), c.swims);
        EXPECT_EQ(swim->CurrentHeight(), c.swims ? 0.5f : swim->NormalHeight());
        EXPECT_LT(std::abs(core->capsuleCollider->height - swim->CurrentHeight()),
                  std::abs(swim->NormalHeight() - swim->CurrentHeight()) + 1e-6f);
        world->Destroy(&core->GetObject());
        world->Destroy(pond);
        Frames(1);
    }
}

TEST_F(HumanoidSwimTest, SwimsAtItsSpeedsAndFloats) {
    Box(Vec3(0, -6.5f, 0), Vec3(20, 1, 20));
    Water(0.0f);
    HumanoidCore* core = Spawn(Vec3(0, -2, 0));
    HumanoidSwim* swim = Swimmer(*core, 0.0f, 0.45f);
    swim->buoyancyCentreOffset = Vec3(0, 1.4f, 0);
    swim->bounceDamp = 2.0f;
    core->moveAxis = Vec3(3, 0, 4);
    Frames(200);
    EXPECT_TRUE(swim->isSwimming);
    EXPECT_NEAR(ModelOf(*core).Position().y + 1.4f, 0.0f, 0.05f);
    Vec3 v = core->rb->Velocity();
    EXPECT_NEAR(v.x, 2.3f * 0.6f, 1e-3f);
    EXPECT_NEAR(v.z, 2.3f * 0.8f, 1e-3f);
    core->PlayerRun(true);
    swim->fastSpeed = 3.0f;
    Frames(1);
    v = core->rb->Velocity();
    EXPECT_NEAR(v.x, 1.8f, 1e-3f);
    EXPECT_NEAR(v.z, 2.4f, 1e-3f);
}

TEST_F(HumanoidSwimTest, WithoutAFloatHeightItHoldsNothingUp) {
    log.Expect(LogLevel::Warning, "[HumanoidSwim] \"Humanoid\": floatHeight is 0, not above 0");
    Box(Vec3(0, -4.5f, 0), Vec3(20, 1, 20));  // 4 m deep: the ray still starts above
    Water(0.0f);
    HumanoidCore* core = Spawn(Vec3(0, -2, 0));
    HumanoidSwim* swim = Swimmer(*core, 0.0f, 0.0f);
    Frames(150);
    EXPECT_TRUE(swim->isSwimming);
    const float y = ModelOf(*core).Position().y;
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_LT(y, -3.5f);
    EXPECT_EQ(log.Count("floatHeight is 0"), 1u);
}

}  // namespace
