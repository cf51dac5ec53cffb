// The weapon model: set-up and its refusal of an incomplete model, the presets, the spread
// relaxation and the barrel test of each physics step, the pose step and the moves between the
// world and an inventory.
#include "framework/core/HumanoidCore.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/weapon/WeaponFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Weapon::WeaponBase;

namespace {

using WeaponBaseTest = Testing::WeaponTest;

// Compares axis by axis, so a failure names the component that differs. Failures are reported from
// inside this helper, so callers with several cases add a trace.
void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(WeaponBaseTest, SetUpFindsTheModelPartsAndLoadsTheMagazine) {
    WeaponBase* w = WorldWeapon("Rifle");
    ASSERT_TRUE(w && w->Bound());
    // No frame has run yet: the parts, the ammunition and the grip must all be ready as soon as
    // the copy is made.
    EXPECT_EQ(w->currentAmmo, 30);
    EXPECT_TRUE(w->usingLeftHand);  // useLeftHand Yes grips from set-up on
    ASSERT_TRUE(w->barrel && w->leftHand && w->rightHand && w->animator && w->rb && w->bc);
    EXPECT_EQ(w->barrel->Name(), "Barrel");
    EXPECT_EQ(w->Mesh()->Name(), "Mesh");
    // Index 0 of the start arrays is the left hand and index 1 the right.
    EXPECT_EQ(w->startPos[0], w->leftHand->GetTransform().LocalPosition());
    EXPECT_EQ(w->startRot[1], w->rightHand->GetTransform().LocalRotation());
    // The pistol lets go with its left hand except while aiming.
    EXPECT_FALSE(WorldWeapon("Pistol")->usingLeftHand);
}

TEST_F(WeaponBaseTest, AModelLackingAChildLogsItAndStaysInert) {
    // Each round leaves out one of the four required children, so every one of them is shown to be
    // necessary.
    for (const char* missing : {"Mesh", "Barrel", "LeftHand", "RightHand"}) {
        SCOPED_TRACE(missing);
        Object* root = world->CreateObject("Broken");
        Object* model = world->CreateObject("Model", root);
        for (const char* child : {"Mesh", "Barrel", "LeftHand", "RightHand"})
            if (std::string(child) != missing) world->CreateObject(child, model);
        root->AddComponent<AudioSource>();
        auto* w = root->AddComponent<WeaponBase>();
        log.Expect(LogLevel::Error,
                   std::string("[WeaponBase] \"Broken\": the weapon model has no child \"") +
                       missing + "\"; the weapon stays inert");
        EXPECT_FALSE(w->Bound());
        // An empty magazine with 5 bullets in reserve would let a working weapon reload, so a
        // refusal here comes from the incomplete model.
        w->maxInClipBullets = 5;
        w->currentAmmo = 0;
        w->reloadBullets = 5;
        w->Shoot();
        w->Reload();
        w->ToggleRenderer(true);
        EXPECT_FALSE(w->reloadProgress);
        // Showing a complete weapon plays a sound, so a count of zero shows that ToggleRenderer
        // stopped early too.
        EXPECT_EQ(root->GetComponent<AudioSource>()->OneShotCount(), 0u);
        world->Destroy(root);
        // The frame lets the destruction finish before the next round builds another object of the
        // same name.
        Frames(1);
    }
}

TEST_F(WeaponBaseTest, PresetRequestsCopyTheirPosesOnceAndCustomCopiesNothing) {
    WeaponBase* w = WorldWeapon("Pistol");
    Frames(1);  // the template asks for its preset
    EXPECT_FALSE(w->updatePreset);
    EXPECT_EQ(w->currentPositioning.aimingPosition, WeaponBase::aimingPositionPistol);
    EXPECT_EQ(w->currentPositioning.defaultRotation, WeaponBase::defaultRotationPistol);

    struct Case {
        WeaponBase::PositioningPresets preset;
        Vec3 defaultPosition;
    };
    // A value unlike the presets: it must be overwritten by a real preset and survive a Custom
    // request.
    const Vec3 marked(9, 9, 9);
    for (const Case& c :
         {Case{WeaponBase::PositioningPresets::RiflePreset, WeaponBase::defaultPositionRifle},
          Case{WeaponBase::PositioningPresets::RpgPreset, WeaponBase::defaultPositionRpg},
          Case{WeaponBase::PositioningPresets::Custom, marked}}) {
        w->currentPositioning.defaultPosition = marked;
        w->positioningPreset = c.preset;
        w->updatePreset = true;
        const size_t before = log.Count("Preset Updated");
        Frames(1);
        EXPECT_FALSE(w->updatePreset);
        // Each request logs once and clears its flag, Custom included, although that one copies no
        // pose.
        EXPECT_EQ(log.Count("Preset Updated"), before + 1);
        EXPECT_EQ(w->currentPositioning.defaultPosition, c.defaultPosition);
    }
    // The stored quaternions are the raw components, not normalised.
    EXPECT_EQ(WeaponBase::inventoryRot, QuatXYZW(0.5f, -0.35f, 0.0f, 1.0f));
}

TEST_F(WeaponBaseTest, SpreadRelaxesTowardZeroWithOneRayAndTowardAFloorWithMore) {
    struct Case {
        int rays;
        float from;
        float expectedAfter50;
    };
    // 50 steps of lerp(c, target, t): target + (c - target) (1 - t)^50.
    const Case cases[] = {{1, 0.2f, 0.2f * std::pow(0.98f, 50.0f)},
                          {3, 0.2f, 0.025f + 0.175f * std::pow(0.97f, 50.0f)},
                          {3, 0.0f, 0.025f * (1.0f - std::pow(0.97f, 50.0f))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rays << " rays from " << c.from);
        WeaponBase* w = WorldWeapon("Rifle");  // lying in the world: no owner
        w->raysPerShot = c.rays;
        w->currentRecoil = c.from;
        Frames(50);
        EXPECT_NEAR(w->currentRecoil, c.expectedAfter50, 1e-5f);
        // Starting above the floor, the spread approaches it without crossing; starting from 0 it
        // comes from below, so that case is left out.
        if (c.rays > 1 && c.from > 0.025f) {
            EXPECT_GT(w->currentRecoil, 0.025f);
        }
    }
}

TEST_F(WeaponBaseTest, AWeaponInTheWorldTestsNoBarrelAndKeepsItsGrip) {
    Box(Vec3(0, 1, 0.6f), Vec3(2, 2, 0.2f), "Default");  // a wall across the muzzle
    WeaponBase* w = WorldWeapon("Pistol", Vec3(0, 1, 0));
    // A kinematic body does not fall, so the weapon stays in front of the wall for all three
    // frames.
    w->rb->SetKinematic(true);
    Frames(3);
    EXPECT_FALSE(w->isColliding);
    EXPECT_FALSE(w->usingLeftHand);
}

TEST_F(WeaponBaseTest, TheBarrelTestSeesOnlyTheDefaultLayerAlongTheHeldWeapon) {
    HumanoidCore* core = Spawn(Vec3(0.0f));
    WeaponBase* w = WorldWeapon("Rifle");
    Hold(*core, *w);
    Frames(2);
    EXPECT_FALSE(w->isColliding);
    const Transform& t = w->GetTransform();
    // The first wall differs from the later one only in its layer, so the layer alone decides the
    // result.
    Object* wall = Box(t.Position() + t.Forward() * 0.3f, Vec3(3, 3, 0.1f), "Ground");
    Frames(1);
    EXPECT_FALSE(w->isColliding) << "a floor layer does not block the barrel";
    world->Destroy(wall);
    // The position is read afresh, because the held weapon may have moved during the last frame.
    Box(w->GetTransform().Position() + w->GetTransform().Forward() * 0.3f, Vec3(3, 3, 0.1f),
        "Default");
    Frames(1);
    EXPECT_TRUE(w->isColliding);
}

// The pose the step eases toward, reached by running it long enough.
Vec3 SettledPose(WeaponBase& w, Quat* rotation = nullptr) {
    // Calling the step directly advances no world time, so flags a test has set by hand stay as
    // they are until the pose has converged.
    for (int i = 0; i < 3000; ++i) w.MoveTo(nullptr);
    if (rotation) *rotation = w.GetTransform().LocalRotation();
    return w.GetTransform().LocalPosition();
}

TEST_F(WeaponBaseTest, ThePoseFollowsThePostureAndTheSwitchWithTheBellyOffsetAlways) {
    HumanoidCore* core = Spawn(Vec3(0.0f));
    WeaponBase* w = WorldWeapon("Pistol");
    Hold(*core, *w);
    // The template's preset is copied during this frame. The table below copies its rotations when
    // it is built, so the frame has to come first.
    Frames(1);
    const WeaponBase::CurrentPositioning& pose = w->currentPositioning;
    const Vec3 aim = WeaponBase::aimingPositionPistol;
    const Vec3 rest = WeaponBase::defaultPositionPistol;
    struct Case {
        const char* name;
        bool aiming, crouch, grounded, switching, half;
        Vec3 expected;
        Quat rotation;
    };
    // Crouching pulls the resting pose back by 0.1, and being airborne moves it 0.3 up and 0.1
    // forward. When both hold, crouching wins. During a switch the first half overrides even
    // aiming.
    const Case cases[] = {
        // halfSwitchingWeapons starts true, so an owner aiming before any switch aims.
        {"aiming", true, false, true, false, true, aim, pose.aimingRotation},
        {"standing", false, false, true, false, true, rest, pose.defaultRotation},
        {"crouched", false, true, true, false, true, rest - Vec3(0, 0, 0.1f), pose.defaultRotation},
        {"airborne", false, false, false, false, true, rest + Vec3(0, 0.3f, 0.1f),
         pose.defaultRotation},
        {"crouched in the air", false, true, false, false, true, rest - Vec3(0, 0, 0.1f),
         pose.defaultRotation},
        {"first half of a switch, aiming", true, false, true, true, false, WeaponBase::inventoryPos,
         WeaponBase::inventoryRot},
        {"second half of a switch, aiming", true, false, true, true, true, aim,
         pose.aimingRotation},
    };
    for (const float belly : {0.0f, 0.15f}) {
        // The offset is added along z in each case, the holster included. Crouched with 0.15, z
        // ends at the resting value - 0.1 + 0.15, which is 0.05 ahead of rest.
        core->advancedSettings.bellyOffset = belly;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", belly " << belly);
            core->isAiming = c.aiming;
            core->crouch = c.crouch;
            core->grounded = c.grounded;
            core->switchingWeapons = c.switching;
            core->halfSwitchingWeapons = c.half;
            Quat r;
            ExpectNear(SettledPose(*w, &r), c.expected + Vec3(0, 0, belly));
            // A quaternion and its negative are the same rotation, so the absolute dot product is
            // compared with 1. The expected value is normalised because the presets are stored
            // raw.
            EXPECT_NEAR(std::abs(glm::dot(r, Normalized(c.rotation))), 1.0f, 1e-4f);
        }
    }
}

TEST_F(WeaponBaseTest, AReloadAimsTheWeaponAndTakesTheLeftHand) {
    HumanoidCore* core = Spawn(Vec3(0.0f));
    WeaponBase* w = WorldWeapon("Pistol");
    Hold(*core, *w);
    Frames(1);
    // A partly empty magazine is needed, since a full one refuses to reload.
    w->currentAmmo = 3;
    w->Reload();
    ASSERT_TRUE(w->reloadProgress);
    // With aiming off and the left hand released, only the running reload can produce the aiming
    // pose and the grip checked below. No frame follows, so the reload cannot finish meanwhile.
    core->isAiming = false;
    w->usingLeftHand = false;
    Quat r;
    ExpectNear(SettledPose(*w, &r), WeaponBase::aimingPositionPistol);
    EXPECT_TRUE(w->usingLeftHand);
}

TEST_F(WeaponBaseTest, IntoAndOutOfAnInventory) {
    WeaponBase* w = WorldWeapon("Rifle");
    AudioSource* audio = w->GetObject().GetComponent<AudioSource>();
    w->PutInInventory();
    EXPECT_FALSE(w->rb);
    // The body is gone as soon as the call returns, both as the weapon's reference and as a
    // component, whereas the collider stays and is merely disabled.
    EXPECT_EQ(w->GetObject().GetComponent<Rigidbody>(), nullptr);
    EXPECT_FALSE(w->bc->Enabled());
    EXPECT_EQ(w->GetTransform().LocalPosition(), WeaponBase::inventoryPos);

    const uint64_t sounds = audio->OneShotCount();
    w->ToggleRenderer(false);
    EXPECT_FALSE(w->Mesh()->ActiveSelf());
    // Hiding is silent; only showing plays the switch sound.
    EXPECT_EQ(audio->OneShotCount(), sounds);
    w->ToggleRenderer(true);
    w->ToggleRenderer(true);  // shown already: the switch sound plays again
    EXPECT_TRUE(w->Mesh()->ActiveSelf());
    EXPECT_EQ(audio->OneShotCount(), sounds + 2);

    // The frame separates the removal of the old body from the adding of a new one.
    Frames(1);
    w->RemoveFromInventory();
    ASSERT_TRUE(w->rb);
    // The reference must point at the body now on the object, not at the one removed earlier.
    EXPECT_EQ(w->GetObject().GetComponent<Rigidbody>(), w->rb.Get());
    EXPECT_TRUE(w->bc->Enabled());
}

}  // namespace
