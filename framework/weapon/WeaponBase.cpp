/*
 * Takes one weapon from binding its model through posing, firing, reloading and stowing. OnCreate
 * has to find the model's parts and set bound_; until then posing, firing and reloading return
 * early. Shoot and Reload only decide whether they may act, then start a sequence that waits
 * between its steps, while shootProgress and reloadProgress hold off further shots. A shot is
 * aimed from the camera but leaves from the barrel, as rays or as a launched copy. The physics
 * step supplies two values that firing depends on: the spread in currentRecoil and the isColliding
 * block.
 */
#include "framework/weapon/WeaponBase.h"

#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "framework/weapon/CharacterDamage.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Sprite.h"

using namespace Engine;

namespace Gaitwork::Weapon {

SW_REFLECT_RECORD(WeaponBase::CurrentPositioning) {
    type.Field("defaultPosition", &CurrentPositioning::defaultPosition);
    type.Field("defaultRotation", &CurrentPositioning::defaultRotation);
    type.Field("aimingPosition", &CurrentPositioning::aimingPosition);
    type.Field("aimingRotation", &CurrentPositioning::aimingRotation);
}

SW_REFLECT(WeaponBase) {
    type.Field("humanoidCore", &WeaponBase::humanoidCore);
    type.Field("rb", &WeaponBase::rb);
    type.Field("bc", &WeaponBase::bc);
    type.Field("barrel", &WeaponBase::barrel);
    type.Field("useMuzzleEffects", &WeaponBase::useMuzzleEffects);
    type.Field("bulletTracerFX", &WeaponBase::bulletTracerFX);
    type.Field("muzzleFlashFX", &WeaponBase::muzzleFlashFX);
    type.Field("muzzleSmokeFX", &WeaponBase::muzzleSmokeFX);
    type.Field("useShellEjection", &WeaponBase::useShellEjection);
    type.Field("ejectShellType", &WeaponBase::ejectShellType);
    type.Field("shellEjectDelay", &WeaponBase::shellEjectDelay);
    type.Field("emptyShell", &WeaponBase::emptyShell);
    type.Field("shellCount", &WeaponBase::shellCount);
    type.Field("emptyShellPosRot", &WeaponBase::emptyShellPosRot);
    type.Field("shellEjectPosition", &WeaponBase::shellEjectPosition);
    type.Field("useMagEjection", &WeaponBase::useMagEjection);
    type.Field("magEjectDelay", &WeaponBase::magEjectDelay);
    type.Field("currentMag", &WeaponBase::currentMag);
    type.Field("emptyMag", &WeaponBase::emptyMag);
    type.Field("fullMag", &WeaponBase::fullMag);
    type.Field("fullMagAppearDelay", &WeaponBase::fullMagAppearDelay);
    type.Field("usingLeftHand", &WeaponBase::usingLeftHand);
    type.Field("canShoot", &WeaponBase::canShoot);
    type.Field("leftHand", &WeaponBase::leftHand);
    type.Field("rightHand", &WeaponBase::rightHand);
    type.Field("animator", &WeaponBase::animator);
    type.Field("shootProgress", &WeaponBase::shootProgress);
    type.Field("isColliding", &WeaponBase::isColliding);
    type.Field("reloadProgress", &WeaponBase::reloadProgress);
    type.Field("weapon", &WeaponBase::weapon);
    type.Field("raysPerShot", &WeaponBase::raysPerShot);
    type.Field("shootingMode", &WeaponBase::shootingMode);
    type.Field("projectile", &WeaponBase::projectile);
    type.Field("damage", &WeaponBase::damage);
    type.Field("maxInClipBullets", &WeaponBase::maxInClipBullets);
    type.Field("reloadBullets", &WeaponBase::reloadBullets);
    type.Field("fireRate", &WeaponBase::fireRate);
    type.Field("recoil", &WeaponBase::recoil);
    type.Field("reloadTime", &WeaponBase::reloadTime);
    type.Field("currentAmmo", &WeaponBase::currentAmmo);
    type.Field("previewHands", &WeaponBase::previewHands);
    type.Field("useLeftHand", &WeaponBase::useLeftHand);
    type.Field("updatePreset", &WeaponBase::updatePreset);
    type.Field("positioningPreset", &WeaponBase::positioningPreset);
    type.Field("currentPositioning", &WeaponBase::currentPositioning);
    type.Field("startPos", &WeaponBase::startPos);
    type.Field("startRot", &WeaponBase::startRot);
    type.Field("currentRecoil", &WeaponBase::currentRecoil);
    type.Field("pickUpAudio", &WeaponBase::pickUpAudio);
    type.Field("shotAudio", &WeaponBase::shotAudio);
    type.Field("noAmmoAudio", &WeaponBase::noAmmoAudio);
    type.Field("reloadAudio", &WeaponBase::reloadAudio);
    type.Field("aimAudio", &WeaponBase::aimAudio);
    type.Field("switchAudio", &WeaponBase::switchAudio);
    type.Field("icon", &WeaponBase::icon);
    type.Field("centerCross", &WeaponBase::centerCross);
    type.Op("Shoot", &WeaponBase::Shoot);
    type.Op("Reload", &WeaponBase::Reload);
    type.Op("AimAudio", &WeaponBase::AimAudio);
    type.Op("PutInInventory", &WeaponBase::PutInInventory);
    type.Op("RemoveFromInventory", &WeaponBase::RemoveFromInventory);
    type.Op("ToggleRenderer", &WeaponBase::ToggleRenderer);
    // Run by name after a delay (the shot schedules the shells, the drop the full magazine).
    type.Op("ShellEjection", &WeaponBase::ShellEjection);
    // The string must match the one MagEjection hands to Invoke.
    type.Op("FullMagAppear", &WeaponBase::FullMagAppear);
}

namespace {

constexpr const char* kBulletHole = "Prefabs/Particles/BulletHole";
// A shot given while the owner is not aiming waits this long for the aim to come up.
constexpr float kAimGrace = 0.25f;  // s
// Spread: growth per shot, and the relaxation target and rate per physics step.
constexpr float kSpreadStep = 0.02f;
// Multi-ray weapons settle at this spread instead of 0, so their rays still fan out after a long
// pause.
constexpr float kMultiRaySpread = 0.025f;
constexpr float kSingleRayRelax = 0.02f;
constexpr float kMultiRayRelax = 0.03f;
// Pose step rates (per second) and the posture adjustments, m.
constexpr float kPoseMoveRate = 6.0f;
constexpr float kPoseTurnRate = 8.0f;
constexpr float kCrouchPull = 0.1f;
constexpr float kAirLift = 0.3f;
constexpr float kAirPush = 0.1f;
// Bullet holes: offset off the surface, m, and the range of their size.
constexpr float kHoleLift = 0.02f;
constexpr float kHoleMin = 0.1f;
constexpr float kHoleMax = 0.2f;

}  // namespace

// ---- set-up ---------------------------------------------------------------------------------

void WeaponBase::OnCreate() {
    // A weapon set to UseLeftHand::No is handled in OnPhysicsStep instead, where the flag follows
    // the owner's aim.
    if (useLeftHand == UseLeftHand::Yes) usingLeftHand = true;
    // The clip starts full, overwriting whatever currentAmmo held before; the reserve in
    // reloadBullets is left as set.
    currentAmmo = maxInClipBullets;
    Object& self = GetObject();
    rb = self.GetComponent<Rigidbody>();
    bc = self.GetComponent<BoxCollider>();
    audioS = self.GetComponent<AudioSource>();

    Transform& t = GetTransform();
    // The model is taken by position, as the first child, but its parts are found by name, so
    // reordering the children or renaming a part can leave the weapon unbound.
    Object* model = t.ChildCount() > 0 ? &t.Child(0)->GetObject() : nullptr;
    const char* missing = nullptr;
    Object* meshObject = model ? model->FindChild("Mesh") : nullptr;
    Object* barrelObject = model ? model->FindChild("Barrel") : nullptr;
    Object* left = model ? model->FindChild("LeftHand") : nullptr;
    Object* right = model ? model->FindChild("RightHand") : nullptr;
    // Only the first gap is reported: a model lacking both Barrel and LeftHand logs Barrel.
    if (!model)
        missing = "has no model (first child)";
    else if (!meshObject)
        missing = "has no child \"Mesh\"";
    else if (!barrelObject)
        missing = "has no child \"Barrel\"";
    else if (!left)
        missing = "has no child \"LeftHand\"";
    else if (!right)
        missing = "has no child \"RightHand\"";
    if (missing) {
        Log::Error("[WeaponBase] \"", self.Name(), "\": the weapon model ", missing,
                   "; the weapon stays inert");
        return;
    }
    // The animator is not among the required parts and may be null; both sequences test it before
    // playing.
    animator = model->GetComponent<Animator>();
    leftHand = left;
    rightHand = right;
    mesh = meshObject;
    barrel = barrelObject;
    // Rest poses of the hand anchors, left at index 0 and right at index 1, the order
    // RestoreHandAnchors reads them in.
    startPos = {left->GetTransform().LocalPosition(), right->GetTransform().LocalPosition()};
    startRot = {left->GetTransform().LocalRotation(), right->GetTransform().LocalRotation()};
    // Set only once the parts and rest poses are stored, because Shoot, Reload, MoveTo and
    // ToggleRenderer take it as leave to use them.
    bound_ = true;
}

Object* WeaponBase::Mesh() const {
    return mesh.Get();
}

// Changes only the target poses; the weapon itself moves when MoveTo next eases toward them.
void WeaponBase::SetDefaultPositioning(const Vec3& defaultPos, const Quat& defaultRot,
                                       const Vec3& aimPos, const Quat& aimRot) {
    currentPositioning.defaultPosition = defaultPos;
    currentPositioning.defaultRotation = defaultRot;
    currentPositioning.aimingPosition = aimPos;
    currentPositioning.aimingRotation = aimRot;
}

// ---- each frame: the preset request -----------------------------------------------------------

void WeaponBase::OnFrame() {
    if (!updatePreset) return;
    switch (positioningPreset) {
        case PositioningPresets::PistolPreset:
            SetDefaultPositioning(defaultPositionPistol, defaultRotationPistol,
                                  aimingPositionPistol, aimingRotationPistol);
            break;
        case PositioningPresets::RiflePreset:
            SetDefaultPositioning(defaultPositionRifle, defaultRotationRifle, aimingPositionRifle,
                                  aimingRotationRifle);
            break;
        case PositioningPresets::RpgPreset:
            SetDefaultPositioning(defaultPositionRpg, defaultRotationRpg, aimingPositionRpg,
                                  aimingRotationRpg);
            break;
        // Custom keeps the four poses already in currentPositioning.
        case PositioningPresets::Custom:
            break;
    }
    // The request is used up, so later edits to currentPositioning stay until updatePreset is set
    // again.
    updatePreset = false;
    Log::Info("Preset Updated");
}

// ---- each physics step: spread relaxation and the barrel test ----------------------------------

void WeaponBase::OnPhysicsStep() {
    // Each step closes a fixed share of the gap, so the spread fades instead of dropping: a
    // single-ray weapon at 0.1 goes to 0.098, then to about 0.096. This comes before the owner
    // test below, so a stowed or ownerless weapon settles too.
    if (raysPerShot == 1)
        currentRecoil = Lerp(currentRecoil, 0.0f, kSingleRayRelax);
    else
        currentRecoil = Lerp(currentRecoil, kMultiRaySpread, kMultiRayRelax);

    const Player::HumanoidCore* owner = humanoidCore.Get();
    if (!bound_ || !owner || owner->currentWeapon.Get() != this) return;
    if (useLeftHand == UseLeftHand::No) usingLeftHand = owner->isAiming;

    const BoxCollider* box = bc.Get();
    // Without a box there is no length to probe with, so the weapon counts as clear and may fire.
    if (!box) {
        isColliding = false;
        return;
    }
    const Transform& t = GetTransform();
    const float d = box->size.z;
    const Vec3 f = t.Forward();
    const Vec3 p = t.Position();
    const int layer = PhysicsLayers::NameToLayer("Default");
    // A mask with one layer's bit: index 0 gives 1, index 3 gives 8. A negative index must not be
    // shifted; it gives 0, and the line test is then skipped.
    const uint32_t defaultOnly = layer >= 0 ? 1u << layer : 0u;
    // The line starts two box lengths behind the weapon and ends one ahead; a box 0.5 m long is
    // probed from 1 m behind to 0.5 m in front. Starting behind lets it find a wall the barrel has
    // already been pushed through.
    isColliding = defaultOnly != 0 && Physics::Linecast(GetWorld(), p - f * (2.0f * d), p + f * d,
                                                        nullptr, defaultOnly);
}

// ---- the pose step --------------------------------------------------------------------------

void WeaponBase::MoveTo(Object* reference) {
    (void)reference;  // the pose is local to the aim pivot whatever the caller passes
    // Picks a target pose from the owner's state and eases one step toward it, so it has to be
    // called repeatedly for the weapon to arrive. The order matters: the base pose comes first,
    // stowing may replace it, and the belly offset is added last.
    const Player::HumanoidCore* owner = humanoidCore.Get();
    if (!bound_ || !owner) return;
    Vec3 p = currentPositioning.defaultPosition;
    Quat r = Identity();
    if (owner->isAiming || reloadProgress) {
        if (reloadProgress) usingLeftHand = true;
        // The aiming pose needs halfSwitchingWeapons as well; with that flag down the target is
        // the default position with no rotation.
        if (owner->halfSwitchingWeapons) {
            p = currentPositioning.aimingPosition;
            r = currentPositioning.aimingRotation;
        }
    } else {
        r = currentPositioning.defaultRotation;
        // Crouching takes precedence over being airborne, so the two adjustments do not add up.
        // From a z of 0.5, a crouch gives 0.4, while being in the air gives 0.6 and raises y by
        // 0.3.
        if (owner->crouch) {
            p.z -= kCrouchPull;
        } else if (!owner->grounded) {
            p.y += kAirLift;
            p.z += kAirPush;
        }
    }
    // Until a switch reaches its half, the stowed pose replaces whatever was chosen above, posture
    // adjustments included.
    if (owner->switchingWeapons && !owner->halfSwitchingWeapons) {
        p = inventoryPos;
        r = inventoryRot;
    }
    // Added after the pose is chosen, so it shifts the stowed pose as well.
    p.z += owner->advancedSettings.bellyOffset;

    const float dt = GetWorld().GetTime().deltaTime;
    Transform& t = GetTransform();
    // Interpolating from the current pose makes the motion fast at first and slow near the target.
    // A frame of 0.02 s uses a factor of 0.12 for the position and 0.16 for the rotation.
    t.SetLocalPositionAndRotation(Slerp(t.LocalPosition(), p, dt * kPoseMoveRate),
                                  Slerp(t.LocalRotation(), Normalized(r), dt * kPoseTurnRate));
}

// ---- inventory ------------------------------------------------------------------------------

void WeaponBase::PutInInventory() {
    // The body goes at the end of the frame; until then it follows the weapon instead of
    // falling away from the holstered placement in the frame's remaining physics steps.
    if (Rigidbody* body = rb.Get()) {
        body->SetKinematic(true);
        GetWorld().Destroy(body);
    }
    // The reference is dropped now and not at the end of the frame, so nothing reaches the dying
    // body through rb in between.
    rb.Reset();
    // The box is disabled but bc is kept, because the barrel test in OnPhysicsStep still reads its
    // size.
    if (BoxCollider* box = bc.Get()) box->SetEnabled(false);
    GetTransform().SetLocalPositionAndRotation(inventoryPos, Normalized(inventoryRot));
}

// Reverses PutInInventory except for the pose: the weapon stays where it is when its body and box
// come back.
void WeaponBase::RemoveFromInventory() {
    // A body still waiting to be freed is searched past, so a second body never doubles it.
    Rigidbody* body = GetObject().GetComponent<Rigidbody>();
    rb = body ? body : GetObject().AddComponent<Rigidbody>();
    if (BoxCollider* box = bc.Get()) box->SetEnabled(true);
}

// Only the mesh object is switched. Hiding also snaps the weapon to its stowed pose, so once shown
// again it eases out from there through MoveTo.
void WeaponBase::ToggleRenderer(bool value) {
    if (!bound_) return;
    if (Object* m = mesh.Get()) m->SetActive(value);
    if (value)
        PlayOnce(switchAudio);
    else
        GetTransform().SetLocalPositionAndRotation(inventoryPos, Normalized(inventoryRot));
}

void WeaponBase::AimAudio() {
    PlayOnce(aimAudio);
}

void WeaponBase::PlayOnce(const std::shared_ptr<AudioClip>& clip) {
    if (AudioSource* source = audioS.Get(); source && clip) source->PlayOneShot(clip);
}

// ---- firing ---------------------------------------------------------------------------------

void WeaponBase::Shoot() {
    // A blocked barrel or a running sequence returns before the ammunition is looked at, so no
    // click sounds and no reload starts.
    if (!bound_ || isColliding) return;
    if (reloadProgress || shootProgress) return;
    if (currentAmmo >= 1) {
        StartSequence(ShootProgress());
        return;
    }
    if (currentAmmo == 0) {
        AudioSource* source = audioS.Get();
        // The click is skipped while the source is still playing, so repeated calls on an empty
        // clip do not pile up sounds.
        if (source && !source->IsPlaying()) PlayOnce(noAmmoAudio);
        // An empty clip asks for its own reload; Reload does nothing if the reserve is empty too.
        Reload();
    }
}

Sequence WeaponBase::ShootProgress() {
    // Raised before the first wait, so another Shoot during the aim grace or the firing interval
    // is refused.
    shootProgress = true;
    if (const Player::HumanoidCore* owner = humanoidCore.Get(); !owner || !owner->isAiming) {
        co_await Wait{kAimGrace};
        // The owner is read again because it may have changed or gone during the wait. If there is
        // still no aim, the shot is dropped with its round unspent and nothing played.
        owner = humanoidCore.Get();
        if (!owner || !owner->isAiming) {
            shootProgress = false;
            co_return;
        }
    }
    if (Animator* a = animator.Get()) {
        a->Rebind();
        a->Play("Shoot", -1, 0.0f);
    }
    if (useMuzzleEffects) {
        for (const Ref<ParticleSystem>& fx : {muzzleFlashFX, muzzleSmokeFX, bulletTracerFX})
            if (ParticleSystem* system = fx.Get()) system->Play();
    }
    Random& random = GetWorld().GetRandom();
    // The owner's kick is drawn anew for each shot, between recoil and twice recoil: 0.1 gives 0.1
    // to 0.2. It is separate from currentRecoil, which spreads the rays.
    if (Player::HumanoidCore* owner = humanoidCore.Get())
        owner->recoil = random.Range(recoil, 2.0f * recoil);
    // Weapons that eject on firing do it here, those that eject on reloading in ReloadProgress;
    // the type selects one of the two.
    if (ejectShellType == EjectShellType::EjectShellDirectly)
        Invoke("ShellEjection", shellEjectDelay);
    PlayOnce(shotAudio);
    // The round is spent before the shot is worked out, so it is gone even if nothing is hit or no
    // camera is found.
    currentAmmo -= 1;
    if (shootingMode == ShootingMode::Projectile)
        ProjectileShoot();
    else
        RaycastShoot();
    // The spread grows after the shot, which therefore flew with the earlier value. The test
    // precedes the addition, so the result can pass recoil by less than one step: with recoil 0.05
    // and no relaxation it runs 0, 0.02, 0.04, 0.06 and stops.
    if (currentRecoil < recoil) currentRecoil += kSpreadStep;
    // A pause in seconds, not shots per second: 0.1 allows about ten shots a second at most.
    co_await Wait{fireRate};
    shootProgress = false;
    RestoreHandAnchors();
}

// Null when there is no rig or the rig has no camera; rays are then not cast at all, while a
// projectile still leaves along the barrel.
Object* WeaponBase::AimCamera() const {
    Camera::CameraCore* rig = Camera::CameraCore::Instance(GetWorld());
    if (!rig) return nullptr;
    Engine::Camera* camera = rig->cameraObject.Get();
    return camera ? &camera->GetObject() : nullptr;
}

// Each ray is cast twice: from the camera to find the point in view, then from the barrel toward
// that point. An obstacle in front of the barrel thus takes the hit even when the camera sees past
// it. Hits are handled ray by ray, so one shot can damage the same character several times.
void WeaponBase::RaycastShoot() {
    const Object* cameraObject = AimCamera();
    const Object* muzzle = barrel.Get();
    if (!cameraObject || !muzzle) return;
    const World& world = GetWorld();
    Random& random = GetWorld().GetRandom();
    const Transform& view = cameraObject->GetTransform();
    const Vec3 from = view.Position();
    const Vec3 forward = view.Forward();
    const Vec3 start = muzzle->GetTransform().Position();
    for (int i = 0; i < raysPerShot; ++i) {
        Vec3 deviation = random.InsideUnitSphere() * currentRecoil;
        // Rays 0 and 1 stray by up to currentRecoil, later ones in proportion to their index: at
        // 0.025, ray 2 strays by up to 0.05 and ray 4 by up to 0.1.
        if (i >= 1) deviation *= static_cast<float>(i);
        RayHit aimed;
        // A ray that meets nothing gives no point to aim the barrel at; it is lost, and the next
        // one still gets its turn.
        if (!Physics::Raycast(world, from, forward + deviation, aimed)) continue;
        RayHit hit;
        if (!Physics::Raycast(world, start, aimed.point - start, hit)) continue;
        const Object* object = hit.object.Get();
        if (!object) break;
        Log::Info("We have a Transform: ", object->Name());
        HandleHit(hit);
    }
}

void WeaponBase::HandleHit(const RayHit& h) {
    Object* object = h.object.Get();
    if (!object) return;
    // The collider struck may be a limb, so the damage goes to its root, where the health is
    // looked up. The return lies outside the core test, so an Npc object gets no bullet hole
    // either way.
    if (object->CompareTag("Npc")) {
        Object& root = object->GetTransform().Root().GetObject();
        if (root.GetComponent<Player::HumanoidCore>()) DamageCharacter(root, damage);
        return;
    }
    ShotVisuals(h);
}

void WeaponBase::ShotVisuals(const RayHit& h) {
    Object* object = h.object.Get();
    if (!object) return;
    const std::string& tag = object->Tag();
    if (tag.empty() || tag == "Weapon" || tag == "Player" || tag == "Npc") return;
    // Brings the hole's up axis onto the surface normal, so x and z lie in the surface. The random
    // size below therefore applies to those two and leaves y at 1.
    const Quat rotation = FromToRotation(Axis::Up, h.normal);
    const float s = GetWorld().GetRandom().Range(kHoleMin, kHoleMax);
    Object* hole = Spawn(kBulletHole, holeOriginal_, h.point, rotation);
    if (!hole) return;
    Transform& t = hole->GetTransform();
    t.Translate(h.normal * kHoleLift);
    t.SetLocalScale(Vec3(s, 1.0f, s));
    // Parented after scaling and with its world placement kept, so the struck object's own scale
    // does not distort the hole, which then moves along with the object.
    t.SetParent(&object->GetTransform(), true);
    GetWorld().Destroy(hole, BulletHoleLifetime);
}

// The copy starts with the barrel's rotation and is turned to the point in view only if the
// camera's ray struck an object and the owner is aiming. The turn has to follow the spawn
// directly, because a ProjectileBase pushes itself along its forward axis once it starts.
void WeaponBase::ProjectileShoot() {
    const Object* muzzle = barrel.Get();
    if (!muzzle) return;
    RayHit aimed;
    bool sawTarget = false;
    if (const Object* cameraObject = AimCamera()) {
        const Transform& view = cameraObject->GetTransform();
        sawTarget = Physics::Raycast(GetWorld(), view.Position(), view.Forward(), aimed) &&
                    aimed.object.Get();
    }
    const Transform& b = muzzle->GetTransform();
    Object* copy = Spawn(projectile, projectileOriginal_, b.Position(), b.Rotation());
    if (!copy) return;
    const Player::HumanoidCore* owner = humanoidCore.Get();
    if (sawTarget && owner && owner->isAiming) copy->GetTransform().LookAt(aimed.point);
}

// ---- reload and ejection ------------------------------------------------------------------------

void WeaponBase::Reload() {
    if (!bound_) return;
    // Needs room in the clip, something in reserve and no reload under way, so two reloads cannot
    // draw on the reserve at once.
    if (currentAmmo < maxInClipBullets && reloadBullets >= 1 && !reloadProgress)
        StartSequence(ReloadProgress());
}

Sequence WeaponBase::ReloadProgress() {
    const int toRefill = maxInClipBullets - currentAmmo;
    shootProgress = false;
    reloadProgress = true;
    if (Animator* a = animator.Get()) a->Play("Reload", -1, 0.0f);
    PlayOnce(reloadAudio);
    // The ejections run alongside the reload with delays counted from its start; the reload does
    // not wait for them.
    if (ejectShellType == EjectShellType::EjectShellWhenReload) StartSequence(ShellEjectProgress());
    StartSequence(MagEjectProgress());
    co_await Wait{reloadTime};
    // A short reserve goes in whole, otherwise only the missing rounds move. With a clip of 30
    // holding 12, 18 are missing: a reserve of 10 leaves 22 in the clip and 0 in reserve, a
    // reserve of 40 leaves 30 and 22.
    if (reloadBullets < toRefill) {
        currentAmmo += reloadBullets;
        reloadBullets = 0;
    } else {
        reloadBullets -= toRefill;
        currentAmmo += toRefill;
    }
    reloadProgress = false;
    RestoreHandAnchors();
}

Sequence WeaponBase::ShellEjectProgress() {
    co_await Wait{shellEjectDelay};
    ShellEjection();
}

Sequence WeaponBase::MagEjectProgress() {
    co_await Wait{magEjectDelay};
    MagEjection();
}

void WeaponBase::ShellEjection() {
    if (!useShellEjection) return;
    const Object* at = emptyShellPosRot.Get();
    if (!at) return;
    const Transform& place = at->GetTransform();
    // Read once, so the shells of one batch all start with the owner's motion and do not lag
    // behind a running character.
    const Vec3 velocity = OwnerVelocity();
    Random& random = GetWorld().GetRandom();
    for (int i = 0; i < shellCount; ++i) {
        Object* shell = Spawn(emptyShell, shellOriginal_, place.Position(), place.Rotation());
        if (!shell) return;
        // Scheduled before the body is looked for, so a shell without one is removed as well.
        GetWorld().Destroy(shell, EjectedLifetime);
        Rigidbody* body = shell->GetComponent<Rigidbody>();
        if (!body) continue;
        body->SetVelocity(velocity);
        // The force acts along the shell's own axes, which it took from emptyShellPosRot, so
        // turning that object turns the ejection.
        body->AddRelativeForce(shellEjectPosition, ForceMode::Force);
        const Vec3 spin(static_cast<float>(random.Range(-100, 100)),
                        static_cast<float>(random.Range(-100, 100)),
                        static_cast<float>(random.Range(200, 500)));
        body->AddRelativeTorque(spin, ForceMode::VelocityChange);
    }
}

void WeaponBase::MagEjection() {
    if (!useMagEjection) return;
    Object* mounted = currentMag.Get();
    if (!mounted) return;
    // Hidden and not destroyed, because FullMagAppear shows this same object again as the full
    // magazine.
    mounted->SetActive(false);
    const Transform& place = mounted->GetTransform();
    if (Object* loose = Spawn(emptyMag, magOriginal_, place.Position(), place.Rotation())) {
        GetWorld().Destroy(loose, EjectedLifetime);
        if (Rigidbody* body = loose->GetComponent<Rigidbody>()) body->SetVelocity(OwnerVelocity());
    }
    // Scheduled even when no loose magazine was spawned; otherwise the mounted one would stay
    // hidden.
    Invoke("FullMagAppear", fullMagAppearDelay);
}

void WeaponBase::FullMagAppear() {
    if (Object* mounted = currentMag.Get()) mounted->SetActive(true);
}

// Undoes any displacement of the hand anchors during a shot or reload, using the local poses noted
// in OnCreate.
void WeaponBase::RestoreHandAnchors() {
    if (Object* left = leftHand.Get())
        left->GetTransform().SetLocalPositionAndRotation(startPos[0], startRot[0]);
    if (Object* right = rightHand.Get())
        right->GetTransform().SetLocalPositionAndRotation(startPos[1], startRot[1]);
}

Vec3 WeaponBase::OwnerVelocity() const {
    // A weapon lying in the world has no owner, and an owner may have no body: such ejected
    // objects simply start at rest.
    const Player::HumanoidCore* owner = humanoidCore.Get();
    const Rigidbody* body = owner ? owner->rb.Get() : nullptr;
    return body ? body->Velocity() : Vec3(0.0f);
}

Object* WeaponBase::Spawn(const std::string& path, Ref<Object>& cache, const Vec3& position,
                          const Quat& rotation) {
    // An empty path means the effect is not configured, and callers treat the null result as
    // nothing to spawn.
    if (path.empty()) return nullptr;
    Object* original = cache.Get();
    if (!original) {
        // The template is loaded on first use and kept in the caller's cache, one per kind of
        // object. A failed load leaves the cache empty, so the next call tries again.
        original = Resources::LoadTemplate(GetWorld(), path);
        cache = original;
    }
    return original ? GetWorld().Instantiate(*original, position, rotation) : nullptr;
}

}  // namespace Gaitwork::Weapon
