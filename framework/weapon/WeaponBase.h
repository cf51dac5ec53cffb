// The component on every weapon object. A weapon lies in the world as a physical object, sits
// holstered in a character's inventory (hidden, parented to the owner's aim pivot, without a
// rigid body), or is equipped (shown and eased every physics step toward the pose the owner's
// posture asks for). It fires hit-scan rays through the view of the orbit camera or launches a
// projectile, reloads from its reserve with a falling magazine, and ejects empty shells.
//
// Expected object structure: the weapon object carries this component, a rigid body, a box
// collider and an audio source; its first child is the weapon model with the animator, and the
// model has the direct children "Mesh", "Barrel", "LeftHand" and "RightHand". A weapon whose
// model lacks one of them logs an error naming it and stays inert. See docs/weapons.md.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"
#include "platform/physics/RayHit.h"

namespace Engine {
class Animator;
class AudioClip;
class AudioSource;
class BoxCollider;
class Object;
class ParticleSystem;
class Rigidbody;
struct Sprite;
}  // namespace Engine

namespace Gaitwork::Player {
class HumanoidCore;
}

namespace Gaitwork::Weapon {

class WeaponBase : public Engine::Behaviour {
    SW_COMPONENT(WeaponBase, Engine::Behaviour)
public:
    SW_NESTED_ENUM(PositioningPresets, PistolPreset, RiflePreset, RpgPreset, Custom)
    /// When empty shells leave: at each shot, or during a reload.
    SW_NESTED_ENUM(EjectShellType, EjectShellDirectly, EjectShellWhenReload)
    /// How a shot is delivered: hit-scan rays or a spawned projectile.
    SW_NESTED_ENUM(ShootingMode, Raycast, Projectile)
    SW_NESTED_ENUM(UseLeftHand, No, Yes)

    /// The poses used while equipped, local to the owner's aim pivot.
    struct CurrentPositioning {
        SW_RECORD(CurrentPositioning)
        Engine::Vec3 defaultPosition{0.0f};  // m, neither aiming nor reloading
        Engine::Quat defaultRotation = Engine::Identity();
        Engine::Vec3 aimingPosition{0.0f};  // m, aiming or reloading
        Engine::Quat aimingRotation = Engine::Identity();

        /// Both positions zero, both rotations identity.
        static CurrentPositioning defaultSettings() { return {}; }
    };

    // ---- configuration and state, in declared order ------------------------------------------
    /// The owner; set when the weapon enters an inventory, empty while it lies in the world.
    Engine::Ref<Player::HumanoidCore> humanoidCore;
    /// The weapon's own rigid body and box collider; the collider's z size sizes the barrel
    /// obstruction test.
    Engine::Ref<Engine::Rigidbody> rb;
    Engine::Ref<Engine::BoxCollider> bc;
    /// The model's child "Barrel": start of the muzzle rays and spawn point of projectiles.
    Engine::Ref<Engine::Object> barrel;
    bool useMuzzleEffects = true;
    Engine::Ref<Engine::ParticleSystem> bulletTracerFX;
    Engine::Ref<Engine::ParticleSystem> muzzleFlashFX;
    Engine::Ref<Engine::ParticleSystem> muzzleSmokeFX;
    bool useShellEjection = false;
    EjectShellType ejectShellType = EjectShellType::EjectShellDirectly;
    float shellEjectDelay = 0.1f;  // s
    /// Template resource path of the empty shell (it must carry a rigid body).
    std::string emptyShell;
    int shellCount = 0;  // shells per ejection
    /// Where shells appear.
    Engine::Ref<Engine::Object> emptyShellPosRot;
    /// Force given to each shell, N, in the shell's own axes.
    Engine::Vec3 shellEjectPosition{0.0f};
    bool useMagEjection = false;
    float magEjectDelay = 0.1f;  // s, from the reload start to the magazine drop
    /// The magazine mounted on the weapon, hidden while a loose one falls.
    Engine::Ref<Engine::Object> currentMag;
    /// Template resource path of the magazine that falls away (it must carry a rigid body).
    std::string emptyMag;
    Engine::Ref<Engine::Object> fullMag;  // configuration only
    float fullMagAppearDelay = 0.5f;      // s, from the drop to the mounted magazine's return
    /// The left hand grips the weapon now (read by the hand inverse kinematics).
    bool usingLeftHand = false;
    bool canShoot = false;  // configuration only
    /// The model's children "LeftHand" and "RightHand": anchors of the hands.
    Engine::Ref<Engine::Object> leftHand;
    Engine::Ref<Engine::Object> rightHand;
    /// The weapon model's animator, playing its states "Shoot" and "Reload".
    Engine::Ref<Engine::Animator> animator;
    bool shootProgress = false;   // a shot sequence is running
    bool isColliding = false;     // the barrel is obstructed; an obstructed weapon does not fire
    bool reloadProgress = false;  // a reload is running
    /// The weapon's name; an inventory treats two weapons of one name as the same weapon.
    std::string weapon;
    int raysPerShot = 1;
    ShootingMode shootingMode = ShootingMode::Raycast;
    /// Template resource path of the projectile spawned per shot in Projectile mode.
    std::string projectile;
    int damage = 0;            // health removed per ray that hits a character
    int maxInClipBullets = 0;  // magazine capacity
    int reloadBullets = 0;     // reserve outside the magazine
    float fireRate = 0.0f;     // s, wait after each shot
    /// Ceiling of the spread growth and base of the owner's aim kick.
    float recoil = 0.0f;
    float reloadTime = 0.0f;  // s
    int currentAmmo = 0;      // bullets in the magazine; maxInClipBullets at set-up
    bool previewHands = false;
    UseLeftHand useLeftHand = UseLeftHand::Yes;
    /// One-shot request: copy `positioningPreset` into `currentPositioning` next frame.
    bool updatePreset = false;
    PositioningPresets positioningPreset = PositioningPresets::PistolPreset;
    CurrentPositioning currentPositioning = CurrentPositioning::defaultSettings();
    /// Local placement of the hand anchors at set-up, [0] left and [1] right; shots and
    /// reloads restore the anchors to them when they end.
    std::vector<Engine::Vec3> startPos{Engine::Vec3(0.0f), Engine::Vec3(0.0f)};
    std::vector<Engine::Quat> startRot{Engine::Quat(0, 0, 0, 0), Engine::Quat(0, 0, 0, 0)};
    /// Current spread radius of ray shots; also scales the HUD crosshair.
    float currentRecoil = 0.0f;
    std::shared_ptr<Engine::AudioClip> pickUpAudio;  // configuration only
    std::shared_ptr<Engine::AudioClip> shotAudio;
    std::shared_ptr<Engine::AudioClip> noAmmoAudio;
    std::shared_ptr<Engine::AudioClip> reloadAudio;
    /// Played when the owner starts or stops aiming with this weapon drawn.
    std::shared_ptr<Engine::AudioClip> aimAudio;
    /// Played whenever the weapon is shown.
    std::shared_ptr<Engine::AudioClip> switchAudio;
    std::shared_ptr<Engine::Sprite> icon;         // HUD weapon icon
    std::shared_ptr<Engine::Sprite> centerCross;  // HUD crosshair

    /// s a bullet hole stays on its object, and an ejected shell or magazine in the world.
    static constexpr float BulletHoleLifetime = 10.0f;
    static constexpr float EjectedLifetime = 10.0f;

    // ---- fixed poses (local to the owner's aim pivot; raw quaternions, not unit) -------------
    static inline const Engine::Vec3 inventoryPos{0.0f, -0.5f, 0.2f};
    static inline const Engine::Quat inventoryRot = Engine::QuatXYZW(0.5f, -0.35f, 0.0f, 1.0f);
    static inline const Engine::Vec3 defaultPositionPistol{0.0f, -0.7f, 0.2f};
    static inline const Engine::Quat defaultRotationPistol =
        Engine::QuatXYZW(0.45f, -0.47f, 0.25f, 1.0f);
    static inline const Engine::Vec3 aimingPositionPistol{0.2f, -0.15f, 0.55f};
    static inline const Engine::Quat aimingRotationPistol =
        Engine::QuatXYZW(0.0f, 0.0f, 0.0f, 1.0f);
    static inline const Engine::Vec3 defaultPositionRifle{0.0f, -0.45f, 0.2f};
    static inline const Engine::Quat defaultRotationRifle =
        Engine::QuatXYZW(0.35f, -0.7f, 0.25f, 1.0f);
    static inline const Engine::Vec3 aimingPositionRifle{0.2f, -0.15f, 0.35f};
    static inline const Engine::Quat aimingRotationRifle = Engine::QuatXYZW(0.0f, 0.0f, 0.0f, 1.0f);
    static inline const Engine::Vec3 defaultPositionRpg{0.1f, -0.05f, 0.25f};
    static inline const Engine::Quat defaultRotationRpg = Engine::QuatXYZW(0.0f, 0.0f, 0.0f, 1.0f);
    static inline const Engine::Vec3 aimingPositionRpg{0.1f, -0.05f, 0.5f};
    static inline const Engine::Quat aimingRotationRpg = Engine::QuatXYZW(0.0f, 0.0f, 0.0f, 1.0f);

    // ---- operations ---------------------------------------------------------------------------
    /// Fires once if the barrel is free, a bullet is loaded and no shot or reload runs; an
    /// empty magazine plays the empty sound (when the source is silent) and asks for a reload.
    void Shoot();
    /// Starts a reload when the magazine is not full, the reserve holds a bullet and no reload
    /// runs.
    void Reload();
    /// Plays the aim sound once.
    void AimAudio();
    /// Drops the rigid body, disables the box collider and snaps to the holster pose.
    void PutInInventory();
    /// Gives the weapon a new rigid body and enables its box collider again.
    void RemoveFromInventory();
    /// Shows the mesh (with the switch sound) or hides it and snaps to the holster pose.
    void ToggleRenderer(bool value);
    /// The pose step, each physics step while equipped; `reference` does not enter it.
    void MoveTo(Engine::Object* reference);

    /// Whether set-up found the model and its four children; an inert weapon does nothing.
    bool Bound() const { return bound_; }
    Engine::Object* Mesh() const;

    // ---- engine hooks -------------------------------------------------------------------------
    void OnCreate() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    void SetDefaultPositioning(const Engine::Vec3& defaultPos, const Engine::Quat& defaultRot,
                               const Engine::Vec3& aimPos, const Engine::Quat& aimRot);
    Engine::Sequence ShootProgress();
    void RaycastShoot();
    void HandleHit(const Engine::RayHit& h);
    void ShotVisuals(const Engine::RayHit& h);
    void ProjectileShoot();
    Engine::Sequence ReloadProgress();
    Engine::Sequence ShellEjectProgress();
    Engine::Sequence MagEjectProgress();
    void ShellEjection();
    void MagEjection();
    void FullMagAppear();
    void RestoreHandAnchors();
    /// The owner's body velocity, zero without an owner or body.
    Engine::Vec3 OwnerVelocity() const;
    /// A live copy of the template at `path`, or null (the load has logged why).
    Engine::Object* Spawn(const std::string& path, Engine::Ref<Engine::Object>& cache,
                          const Engine::Vec3& position, const Engine::Quat& rotation);
    void PlayOnce(const std::shared_ptr<Engine::AudioClip>& clip);
    /// The camera the shots aim through: the orbit camera's camera object, or null.
    Engine::Object* AimCamera() const;

    Engine::Ref<Engine::Object> mesh;
    Engine::Ref<Engine::AudioSource> audioS;
    // Dormant originals of the templates, loaded on first use.
    Engine::Ref<Engine::Object> shellOriginal_;
    Engine::Ref<Engine::Object> magOriginal_;
    Engine::Ref<Engine::Object> projectileOriginal_;
    Engine::Ref<Engine::Object> holeOriginal_;
    bool bound_ = false;
};

}  // namespace Gaitwork::Weapon
