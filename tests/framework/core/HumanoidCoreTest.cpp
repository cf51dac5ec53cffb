// The character core: the template's parts, construction defaults, the start-up, the sensors,
// the ground check with its friction rule, the extra gravity, the frame work of a dead
// character, the recoil decay and the events.
#include <cmath>
#include <vector>

#include "framework/core/IKControl.h"
#include "framework/core/RagdollHelper.h"
#include "framework/core/TransformPathMaker.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidEvent;
using Gaitwork::Player::RagdollHelper;

namespace {

using CoreTest = Testing::CharacterTest;

// Writes a field by its reflected name, so it also reaches private ones. The kind check must come
// before the cast, because the write treats the address as a float. A failed ASSERT leaves only
// this helper: the calling test goes on with the field unchanged.
void SetFloatField(Component& c, const char* name, float value) {
    const FieldInfo* field = c.Type().FindField(name);
    ASSERT_NE(field, nullptr) << name;
    ASSERT_EQ(field->type.kind, FieldKind::Float);
    *static_cast<float*>(field->Address(&c)) = value;
}

// The expected components are looked up on the model object itself, and pointers are compared, so
// a reference bound to a component of the right type on another object still fails.
TEST_F(CoreTest, TemplateBindsTheModelObjectParts) {
    Floor();
    HumanoidCore* core = Spawn(Vec3(0, 0, 0));
    ASSERT_NE(core, nullptr);
    Object& model = ModelOf(*core).GetObject();
    EXPECT_EQ(model.Name(), "Model");
    EXPECT_EQ(model.GetTransform().Parent(), &core->GetTransform());
    EXPECT_EQ(core->rb.Get(), model.GetComponent<Rigidbody>());
    EXPECT_EQ(core->capsuleCollider.Get(), model.GetComponent<CapsuleCollider>());
    EXPECT_EQ(core->pathMaker.Get(), model.GetComponent<Gaitwork::Player::TransformPathMaker>());
    EXPECT_EQ(core->ragdollHelper.Get(), model.GetComponent<RagdollHelper>());
    EXPECT_TRUE(core->ikControl);
    EXPECT_EQ(core->transformToRotate.Get(), &model);
    // The tag is needed on both objects: the body and capsule sit on the model, so code that
    // compares the tag of the object it hit finds it without climbing to the root.
    EXPECT_TRUE(core->GetObject().CompareTag("Player"));
    EXPECT_TRUE(model.CompareTag("Player"));
    EXPECT_EQ(model.Layer(), PhysicsLayers::NameToLayer("Humanoid"));
    EXPECT_NE(model.FindChild("Hips/Spine/Chest/Neck/Head"), nullptr);
    EXPECT_TRUE(AnimatorOf(*core).controller);
    // The ground check must not find the character's own capsule.
    EXPECT_EQ(core->groundLayers & PhysicsLayers::Bit(model.Layer()), 0);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

// The core is built on its own, with no object, world or frame, so these values come from
// construction alone. Some differ once Start has run: halfSwitchingWeapons is false here and true
// after start-up.
TEST(HumanoidCoreDefaults, ConstructionDefaults) {
    HumanoidCore core;
    EXPECT_STREQ(HumanoidCore::Version, "1.1.0");
    EXPECT_EQ(core.playerSettings.baseGravity, -9.81f);
    EXPECT_EQ(core.playerSettings.crouchSpeed, 1.0f);
    EXPECT_EQ(core.playerSettings.walkSpeed, 2.3f);
    EXPECT_EQ(core.playerSettings.runSpeed, 4.6f);
    EXPECT_EQ(core.playerSettings.aimWalkSpeed, 1.5f);
    EXPECT_EQ(core.playerSettings.jumpForce, 7.0f);
    EXPECT_EQ(core.playerSettings.crouchHeight, 0.75f);
    const auto& f = core.playerFeatures;
    EXPECT_TRUE(f.useGravity && f.ragdollWhenFall && f.canMeleeAttack && f.canJump && f.canCrouch);
    EXPECT_EQ(core.advancedSettings.switchWeaponTime, 0.5f);
    EXPECT_EQ(core.advancedSettings.swimWaterLevel, 4.5f);
    EXPECT_EQ(core.advancedSettings.spineFacingDirection, HumanoidCore::Direction::Forward);
    EXPECT_EQ(core.HeightFromGroundRaycast(), 5.0f);
    EXPECT_EQ(core.RaycastDownDistance(), 0.35f);
    EXPECT_EQ(core.CapsuleSize(), 0.0f);
    EXPECT_EQ(core.runKeyPressed, 0.0f);
    EXPECT_FALSE(core.halfSwitchingWeapons);
    EXPECT_EQ(core.humanoidStatus, HumanoidCore::Status::Active);
    EXPECT_EQ(core.humanoidType, HumanoidCore::HumanoidType::Player);

    // The fourteen parameter hashes are the animator's hashes of their names.
    const std::vector<std::pair<int32_t, const char*>> names = {
        {HumanoidCore::Move, "Move"},
        {HumanoidCore::Climb1, "Climb"},
        {HumanoidCore::AxisX, "AxisX"},
        {HumanoidCore::AxisY, "AxisY"},
        {HumanoidCore::Grounded, "Grounded"},
        {HumanoidCore::Speed, "Speed"},
        {HumanoidCore::HoldingWeapon, "HoldingWeapon"},
        {HumanoidCore::State, "State"},
        {HumanoidCore::JumpForward, "Jump Forward"},
        {HumanoidCore::JumpStanding, "Jump Standing"},
        {HumanoidCore::CanAttack, "CanAttack"},
        {HumanoidCore::CanAttackCombo, "CanAttackCombo"},
        {HumanoidCore::CanAttackFinish, "CanAttackComboFinish"},
        {HumanoidCore::Swimming, "Swimming"}};
    // The constant's name and the animator's parameter name may differ, as with Climb1 and "Climb"
    // or CanAttackFinish and "CanAttackComboFinish". It is the string that has to match, so
    // renaming a parameter means changing the string behind its hash.
    for (const auto& [hash, name] : names) EXPECT_EQ(hash, Animator::StringToHash(name)) << name;
}

// Lets the character start normally, spoils what start-up had set, then calls Start by hand. Each
// value is first moved away from its expected result, so a second Start that skips a step is
// noticed.
TEST_F(CoreTest, StartUpRunsAgainAndResetsWhatItBinds) {
    Floor();
    HumanoidCore* core = Spawn(Vec3(0, 0, 0), false);
    // A ragdoll bone inside the capsule, with a box and two spheres.
    Object* bone = world->CreateObject("Bone", &ModelOf(*core).GetObject());
    bone->GetTransform().SetLocalPosition(Vec3(0, 1, 0));
    auto* boneBody = bone->AddComponent<Rigidbody>();
    // A kinematic body is not moved by gravity or contacts, so the bone stays at its place inside
    // the capsule.
    boneBody->SetKinematic(true);
    auto* box = bone->AddComponent<BoxCollider>();
    auto* s1 = bone->AddComponent<SphereCollider>();
    // The second sphere catches a start-up that fetches one collider of each type per bone: that
    // would find the box and s1 but leave s2 colliding with the capsule.
    auto* s2 = bone->AddComponent<SphereCollider>();
    // The bone list is filled before the frame runs, because the ignored pairs checked after that
    // frame depend on the bodies named here.
    core->boneRb = {Ref<Rigidbody>(boneBody)};
    Frames(1);
    PhysicsWorld& physics = *PhysicsWorld::Of(*world);
    CapsuleCollider& capsule = *core->capsuleCollider;
    for (Collider* c : std::vector<Collider*>{box, s1, s2})
        EXPECT_TRUE(physics.IsIgnored(capsule, *c));

    core->crouch = true;
    core->halfSwitchingWeapons = false;
    core->rotationAux = core->aimRotationAux = core->aimRotationSpineAux = Euler(0, 45, 0);
    // Clearing the reference proves that Start looks the body up again on the model and does not
    // rely on the earlier binding.
    core->rb = nullptr;
    // Two of the three pairs collide again while s1 stays ignored, so Start meets a mixed state
    // and must end with all three ignored.
    physics.IgnoreCollision(capsule, *box, false);
    physics.IgnoreCollision(capsule, *s2, false);
    core->Start();
    EXPECT_FALSE(core->crouch);
    EXPECT_TRUE(core->halfSwitchingWeapons);
    EXPECT_EQ(core->rotationAux, Identity());
    EXPECT_EQ(core->aimRotationAux, Identity());
    EXPECT_EQ(core->aimRotationSpineAux, Identity());
    EXPECT_EQ(core->rb.Get(), ModelOf(*core).GetObject().GetComponent<Rigidbody>());
    for (Collider* c : std::vector<Collider*>{box, s1, s2})
        EXPECT_TRUE(physics.IsIgnored(capsule, *c));
}

TEST_F(CoreTest, MissingAnimatorIsReportedAndTheCoreStaysStill) {
    Object* root = world->CreateObject("Broken");
    auto* core = root->AddComponent<HumanoidCore>();
    // A non-zero input gives the frame work something to act on, so the three frames also show
    // that it copes without an animator.
    core->moveAxis = Vec3(1, 0, 0);
    Frames(3);
    // Three frames but one error: the missing animator is reported once, not once per frame.
    EXPECT_EQ(log.ErrorCount(), 1u);
    EXPECT_TRUE(log.Contains("playerAnimator is not set"));
    // The commands are called directly, outside the frame work, so they have to cope with the
    // missing animator themselves. For Jump the check is simply that it returns; SetCrouch must
    // also leave the crouch state alone.
    core->Jump();
    core->SetCrouch();
    EXPECT_FALSE(core->crouch);
}

// Scene files set the settings records field by field; the rest keep their defaults.
TEST_F(CoreTest, SceneFilesOverrideTheSettingsRecords) {
    Resources* resources = world->GetSubsystem<Resources>();
    ASSERT_NE(resources, nullptr);
    // Covers several kinds of value: fractions, a whole number for the float jumpForce, a bool, an
    // enum given by its name, and a private field. Each record names only some of its fields, so
    // the checks can tell merging into a record from replacing it.
    const std::string text = R"({"objects": [{"template": "Characters/Humanoid", "name": "Tuned",
        "overrides": [{"component": "HumanoidCore", "fields": {
            "playerSettings": {"walkSpeed": 3.1, "jumpForce": 5},
            "playerFeatures": {"canJump": false},
            "advancedSettings": {"spineFacingDirection": "Left", "swimSpeed": 1.5},
            "heightFromGroundRaycast": 3}}]}]})";
    std::vector<std::string> errors;
    auto file = SceneFile::Parse(text, "tuned.json", resources->Context(), errors);
    ASSERT_TRUE(file) << (errors.empty() ? "" : errors[0]);
    // No frame runs between this build and the checks, so the values read below were put there by
    // the build and not by the frame work.
    const std::vector<Object*> roots = file->Build(*world, false);
    ASSERT_EQ(roots.size(), 1u);
    const HumanoidCore& core = *roots[0]->GetComponent<HumanoidCore>();
    EXPECT_EQ(core.playerSettings.walkSpeed, 3.1f);
    EXPECT_EQ(core.playerSettings.jumpForce, 5.0f);
    EXPECT_EQ(core.playerSettings.runSpeed, 4.6f);
    EXPECT_FALSE(core.playerFeatures.canJump);
    EXPECT_TRUE(core.playerFeatures.canCrouch);
    EXPECT_EQ(core.advancedSettings.spineFacingDirection, HumanoidCore::Direction::Left);
    EXPECT_EQ(core.advancedSettings.swimSpeed, 1.5f);
    EXPECT_EQ(core.advancedSettings.swimFastSpeed, 3.0f);
    EXPECT_EQ(core.HeightFromGroundRaycast(), 3.0f);

    // A misspelt record field is an error naming its place.
    errors.clear();
    const std::string bad = R"({"objects": [{"name": "Bad", "components": [{"type": "HumanoidCore",
        "fields": {"playerSettings": {"walkSped": 2}}}]}]})";
    // The misspelt field must already fail in Parse, before any object is built. The place is
    // written as a path of keys and array indices, and the check searches for it within the
    // message, so the wording around it is free to change.
    EXPECT_FALSE(SceneFile::Parse(bad, "bad.json", resources->Context(), errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("bad.json: /objects/0/components/0/fields/playerSettings/walkSped"),
              std::string::npos)
        << errors[0];
}

// ---- ground check and friction ---------------------------------------------------------------

TEST_F(CoreTest, EmptyGroundLayersNeverGround) {
    Floor();
    HumanoidCore* core = Spawn(Vec3(0, 0, 0), false);
    // An empty mask matches no layer, so the ground check finds nothing although the capsule rests
    // on the floor. Contact and the grounded flag are separate things.
    core->groundLayers = 0;
    Frames(30);
    EXPECT_FALSE(core->grounded);
    // No input is set yet, so the missing ground alone accounts for the zero friction; a grounded
    // character at rest has 3.
    EXPECT_EQ(core->CapsuleMaterial().StaticFriction(), 0.0f);
    EXPECT_EQ(core->CapsuleMaterial().DynamicFriction(), 0.0f);
    // Standing on the floor all the same, pushing forward moves nothing and no jump starts.
    const Vec3 before = ModelOf(*core).Position();
    core->moveAxis = Vec3(0, 0, 1);
    core->SetYAxis(1);
    core->Jump();
    Frames(30);
    const Vec3 after = ModelOf(*core).Position();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.z, before.z, 1e-3f);
    EXPECT_NEAR(after.y, 0.0f, 0.05f);
}

TEST_F(CoreTest, FrictionGripsAtRestAndLetsGoInTheFrameInputStarts) {
    Floor();
    HumanoidCore* core = Spawn(Vec3(0, 0, 0));
    Frames(5);
    ASSERT_TRUE(core->grounded);
    EXPECT_EQ(core->CapsuleMaterial().StaticFriction(), 3.0f);
    EXPECT_EQ(core->CapsuleMaterial().DynamicFriction(), 3.0f);

    core->moveAxis = Vec3(0, 0, 1e-4f);  // squared length 1e-8: not zero
    Frames(1);
    EXPECT_EQ(core->CapsuleMaterial().StaticFriction(), 0.0f);
    EXPECT_EQ(core->CapsuleMaterial().DynamicFriction(), 0.0f);

    // 9e-6 squared is 8.1e-11, just under the 1e-10 limit, while the 1e-4 above gives 1e-8 and
    // lies over it. The grip must also come back within a single frame.
    core->moveAxis = Vec3(0, 0, 9e-6f);  // squared length below 1e-10: zero
    Frames(1);
    EXPECT_EQ(core->CapsuleMaterial().StaticFriction(), 3.0f);

    // Blending back from a ragdoll grips even while moving.
    core->moveAxis = Vec3(1, 0, 0);
    // The state is written directly, without a real fall, so the blend is the only thing that can
    // bring the friction back to 3 while moveAxis has length 1.
    core->ragdollHelper->state = RagdollHelper::RagdollState::blendToAnim;
    Frames(1);
    EXPECT_EQ(core->CapsuleMaterial().DynamicFriction(), 3.0f);
}

// Characters held still (kinematic) over floors at several depths: the sphere of the ground
// check reaches 0.5 m below the model origin, plus its radius.
TEST_F(CoreTest, GroundIsFoundUpToHalfAMetreBelow) {
    // The last two cases bracket the reach: a top at -0.6 is found only thanks to the sphere's
    // radius, and -0.7 is beyond it, so the radius has to lie between 0.1 and 0.2 m.
    const std::vector<std::pair<float, bool>> cases = {
        {0.0f, true}, {-0.4f, true}, {-0.6f, true}, {-0.7f, false}};
    std::vector<HumanoidCore*> cores;
    for (size_t i = 0; i < cases.size(); ++i) {
        const float x = 10.0f * static_cast<float>(i);
        // The box is 1 m high, so a centre 0.5 m below the wanted height puts its top exactly
        // there. With 10 m between columns and boxes 2 m wide, no character can find its
        // neighbour's floor.
        Box(Vec3(x, cases[i].first - 0.5f, 0), Vec3(2, 1, 2));
        HumanoidCore* core = Spawn(Vec3(x, 0, 0), false);
        // Without this the characters would drop onto the lower floors, and the case at -0.7 would
        // end up grounded.
        ModelOf(*core).GetObject().GetComponent<Rigidbody>()->SetKinematic(true);
        cores.push_back(core);
    }
    Frames(2);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cores[i]->grounded, cases[i].second) << "floor top at " << cases[i].first;
}

// ---- sensors --------------------------------------------------------------------------------

TEST_F(CoreTest, SensorsSeeCeilingLedgeWallAndFloor) {
    Floor();
    HumanoidCore* core = Spawn(Vec3(0, 0, 0));
    core->upwardsSensorLayerMask = static_cast<int>(PhysicsLayers::GetMask({"Default"}));
    // A first frame without the boxes shows the three sensors clear, so the hits found later come
    // from the boxes.
    Frames(1);
    EXPECT_FALSE(core->hasUpwardsSensorHit);
    EXPECT_FALSE(core->hasFrontSensorHit);
    EXPECT_FALSE(core->hasOutwardSensorHit);
    ASSERT_TRUE(core->hasDetectableHit);  // the floor, on the layer "Ground"
    // The ray starts 5 m above the model origin and the floor is at height 0, so the distance
    // equals the start height.
    EXPECT_NEAR(core->detectableHit.distance, 5.0f, 1e-3f);

    Box(Vec3(0, 2.75f, 0), Vec3(1, 0.5f, 1), "Default");       // ceiling 2.5 m up
    // Centre 0.6 with height 1.2 puts the top at 1.2. Centre 0.7 with depth 0.6 puts the near face
    // at 0.7 - 0.3 = 0.4. The front sensor is checked against the top, the outward sensor against
    // the face.
    Box(Vec3(0, 0.6f, 0.7f), Vec3(1, 1.2f, 0.6f), "Default");  // ledge 1.2 m high, 0.4 ahead
    Frames(1);
    EXPECT_TRUE(core->hasUpwardsSensorHit);
    EXPECT_NEAR(core->UpwardsSensorHit().point.y, 2.5f, 1e-3f);
    EXPECT_TRUE(core->hasFrontSensorHit);
    EXPECT_NEAR(core->FrontSensorHit().point.y, 1.2f, 1e-3f);
    EXPECT_TRUE(core->hasOutwardSensorHit);
    EXPECT_NEAR(core->OutwardSensorHit().distance, 0.4f, 1e-3f);
    // The ceiling is not on the detectable layers, so the floor is still what lies below.
    EXPECT_NEAR(core->detectableHit.point.y, 0.0f, 1e-3f);
}

// The detectable sensor starts heightFromGroundRaycast above the model origin and reaches
// raycastDownDistance below it. Cases: the two settings, a surface height relative to the model
// origin, and whether it is found.
TEST_F(CoreTest, DetectableSensorSpanFollowsItsSettings) {
    struct Case {
        float height, down, surface;
        bool hit;
    };
    // Surfaces lie just inside and just outside the span. With 5 and 0.35 it runs from 5 down to
    // -0.35, so -0.3 and 4.9 are found while -0.4 and 5.1 are missed. The other settings show that
    // both ends move with their fields.
    const std::vector<Case> cases = {{5, 0.35f, -0.3f, true},    {5, 0.35f, -0.4f, false},
                                     {5, 0.35f, 4.9f, true},     {5, 0.35f, 5.1f, false},
                                     {2, 1.0f, -0.9f, true},     {2, 1.0f, 2.2f, false},
                                     {0.5f, 0.1f, -0.05f, true}, {0.5f, 0.1f, -0.15f, false}};
    std::vector<HumanoidCore*> cores;
    for (size_t i = 0; i < cases.size(); ++i) {
        const float x = 10.0f * static_cast<float>(i);
        Box(Vec3(x, cases[i].surface - 0.05f, 0), Vec3(2, 0.1f, 2));
        HumanoidCore* core = Spawn(Vec3(x, 0, 0), false);
        ModelOf(*core).GetObject().GetComponent<Rigidbody>()->SetKinematic(true);
        // Private scene configuration, set the way a scene file sets it.
        SetFloatField(*core, "heightFromGroundRaycast", cases[i].height);
        // Both fields are written before the only frame of this test, so that frame's sensor pass
        // already works with them.
        SetFloatField(*core, "raycastDownDistance", cases[i].down);
        cores.push_back(core);
    }
    Frames(1);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cores[i]->hasDetectableHit, cases[i].hit)
            << "span " << cases[i].height << " / " << cases[i].down << ", surface at "
            << cases[i].surface;
}

// ---- gravity --------------------------------------------------------------------------------

// A character high in the air with the body's own gravity off: only the extra gravity acts.
TEST_F(CoreTest, ExtraGravityAddsBaseGravityEachStepWhereItApplies) {
    struct Case {
        const char* what;
        bool feature, swimming, dead;
        RagdollHelper::RagdollState ragdoll;
        float expectedVy;  // after 10 steps
    };
    // The recoil test below ties kStep to 0.02 s, so ten steps give -9.81 * 0.02 * 10 = -1.962
    // m/s. In the cases expecting 0, even one stray step of 0.196 m/s would exceed the tolerance.
    const float fall = -9.81f * kStep * 10.0f;
    const std::vector<Case> cases = {
        {"animated", true, false, false, RagdollHelper::RagdollState::animated, fall},
        {"feature off", false, false, false, RagdollHelper::RagdollState::animated, 0},
        {"swimming", true, true, false, RagdollHelper::RagdollState::animated, 0},
        {"ragdolled", true, false, false, RagdollHelper::RagdollState::ragdolled, 0},
        {"blending back", true, false, false, RagdollHelper::RagdollState::blendToAnim, 0},
        {"dead", true, false, true, RagdollHelper::RagdollState::animated, 0}};
    std::vector<HumanoidCore*> cores;
    for (size_t i = 0; i < cases.size(); ++i) {
        // There is no floor in this test, and 50 m of height with 10 m between characters keeps
        // contacts from changing the measured speed.
        HumanoidCore* core = Spawn(Vec3(10.0f * static_cast<float>(i), 50, 0));
        core->rb->SetUseGravity(false);
        core->playerFeatures.useGravity = cases[i].feature;
        core->isSwimming = cases[i].swimming;
        core->ragdollHelper->state = cases[i].ragdoll;
        // Held in its state: a running blend back ends itself and turns the body's gravity on.
        core->ragdollHelper->SetEnabled(false);
        if (cases[i].dead) core->humanoidStatus = HumanoidCore::Status::Dead;
        cores.push_back(core);
    }
    // Speeds are cleared only after every character is set up, so anything gained before then does
    // not count towards the ten measured steps.
    for (HumanoidCore* core : cores) core->rb->SetVelocity(Vec3(0.0f));
    Frames(10);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(cores[i]->rb->Velocity().y, cases[i].expectedVy, 1e-3f) << cases[i].what;
}

// ---- a dead character -----------------------------------------------------------------------

TEST_F(CoreTest, DeadCharacterSensesButNeverMovesItself) {
    Floor();
    HumanoidCore* core = Spawn(Vec3(0, 0, 0));
    Frames(20);
    core->humanoidStatus = HumanoidCore::Status::Dead;
    const float size = core->CapsuleSize();
    const Vec3 before = ModelOf(*core).Position();
    // Movement input is given on purpose. It also drops the friction to 0, so the character
    // staying in place cannot be put down to grip.
    core->moveAxis = Vec3(0, 0, 1);
    core->SetYAxis(1);
    core->isSwimming = true;  // written to the animator by the frame work
    Box(Vec3(0, 2.75f, 0), Vec3(1, 0.5f, 1), "Default");
    core->upwardsSensorLayerMask = static_cast<int>(PhysicsLayers::GetMask({"Default"}));
    core->recoil = 1.0f;
    Frames(30);
    const Vec3 after = ModelOf(*core).Position();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.z, before.z, 1e-3f);
    EXPECT_EQ(core->CapsuleSize(), size);                            // no crouch step
    EXPECT_TRUE(core->grounded);                                     // ground check
    EXPECT_EQ(core->CapsuleMaterial().StaticFriction(), 0.0f);       // moveAxis set
    EXPECT_TRUE(core->hasUpwardsSensorHit);                          // sensors
    EXPECT_TRUE(AnimatorOf(*core).GetBool(HumanoidCore::Swimming));  // animator drive
    EXPECT_GT(AnimatorOf(*core).GetFloat(HumanoidCore::Move), 0.5f);
    // At a factor of 0.8 per frame, 30 frames leave about 0.0012 of the recoil, well under the
    // limit.
    EXPECT_LT(core->recoil, 0.01f);  // recoil decay
    // Posture commands are refused.
    core->SetCrouch();
    EXPECT_FALSE(core->crouch);
}

// ---- recoil ---------------------------------------------------------------------------------

TEST_F(CoreTest, RecoilDecaysByTenTimesTheFrameTime) {
    Floor();
    HumanoidCore* core = Spawn(Vec3(0, 0, 0));
    core->recoil = 1.0f;
    float expected = 1.0f;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        // Repeats the decay as a blend towards zero, in float like the field, so rounding stays
        // within EXPECT_FLOAT_EQ. With a factor of 0.2 the values run 0.8, 0.64, 0.512, 0.4096,
        // 0.32768.
        expected = expected + (0.0f - expected) * (kStep * 10.0f);
        EXPECT_FLOAT_EQ(core->recoil, expected);
    }
    // The closed form does not use kStep, so it also pins the step: 1 - 10 * kStep must be 0.8,
    // which means 0.02 s. Another step length would fail here even if the loop above passed.
    EXPECT_NEAR(core->recoil, std::pow(0.8f, 5.0f), 1e-6f);
    core->recoil = 0.0f;
    Frames(3);
    EXPECT_EQ(core->recoil, 0.0f);
}

// ---- events ---------------------------------------------------------------------------------

TEST(HumanoidEventTest, CallsEverySubscriberInOrder) {
    HumanoidEvent event;
    event.Raise();  // nobody listens: nothing happens
    std::vector<int> calls;
    const auto a = event.Subscribe([&] { calls.push_back(1); });
    event.Subscribe([&] { calls.push_back(2); });
    const auto c = event.Subscribe([&] { calls.push_back(3); });
    event.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    // Unknown tokens, 0 included, must be refused without touching the list; the raise that
    // follows confirms that all three subscribers are still there, in order.
    EXPECT_FALSE(event.Unsubscribe(999));  // never added
    EXPECT_FALSE(event.Unsubscribe(0));
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    EXPECT_TRUE(event.Unsubscribe(a));
    // A token works once. Using it again must return false and must not remove one of the
    // remaining subscribers.
    EXPECT_FALSE(event.Unsubscribe(a));
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<int>{2, 3}));
    (void)c;
}

TEST(HumanoidEventTest, SubscribersMayChangeTheListWhileItIsRaised) {
    HumanoidEvent event;
    std::vector<int> calls;
    HumanoidEvent::Token second = 0;
    event.Subscribe([&] {
        calls.push_back(1);
        // The lambda holds second by reference, because the token is assigned only after this
        // subscriber is added. By the time of the raise it names the subscriber that pushes 2.
        event.Unsubscribe(second);                     // removed: not called now
        event.Subscribe([&] { calls.push_back(4); });  // added: from the next raise
    });
    second = event.Subscribe([&] { calls.push_back(2); });
    event.Subscribe([&] { calls.push_back(3); });
    event.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    // Three subscribers, less the one removed, plus the one added, makes three. Only one raise is
    // made, since each further one would add another subscriber that pushes 4.
    EXPECT_EQ(event.SubscriberCount(), 3u);
}

TEST(HumanoidEventTest, CarriesItsArgumentToEverySubscriber) {
    Gaitwork::Player::HumanoidEventOf<int> event;
    std::vector<int> heard;
    event.Subscribe([&](int v) { heard.push_back(v); });
    const auto second = event.Subscribe([&](int v) { heard.push_back(-v); });
    event.Raise(7);
    event.Unsubscribe(second);
    // Zero looks the same from both subscribers, since -0 is 0 for an int, so the removal shows in
    // the length of the list: one 0 at the end, not two.
    event.Raise(0);
    EXPECT_EQ(heard, (std::vector<int>{7, -7, 0}));
}

}  // namespace
