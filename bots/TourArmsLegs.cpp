#include "bots/TourArmsLegs.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "bots/TourBot.h"
#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "framework/items/HumanoidHealth.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/items/ItemPickup.h"
#include "framework/npc/NpcBehaviour.h"
#include "framework/npc/Waypoint.h"
#include "framework/weapon/ProjectileBase.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

using namespace Engine;
using Action = TourInput::Action;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Weapon::WeaponBase;

namespace TourArmsLegs {
namespace {

// The yard's places (tools/content/tour.py): the armoury's row along z 7 from x 22, the spot
// the man shoots his guns from (south is the tower's side), and the yard's east end, where he
// fires the rocket east down the strip at the barrels against its backstop.
const Vec3 kYardWay(19.0f, 0.0f, 8.0f), kArmouryWest(20.5f, 0.0f, 7.0f),
    kArmouryEast(35.5f, 0.0f, 7.0f), kShootingSpot(26.0f, 0.0f, 7.0f),
    kRocketSpot(48.0f, 0.0f, 7.0f);
const Vec3 kSouth(0.0f, 0.0f, -1.0f), kEast(1.0f, 0.0f, 0.0f);
// From the yard west along the north of the main ground to its west edge, across the gap from
// the patrols' ground, where the workers walk their rounds.
const Vec3 kPatrolWay[] = {
    {19.0f, 0.0f, 8.0f}, {16.0f, 0.0f, 12.0f}, {-16.0f, 0.0f, 12.0f}, {-17.0f, 0.0f, -9.0f}};
// Shots fired per gun, the seconds a phase may wait for the man, and the metres a barrel is
// pushed before the rocket counts as a hit (a blast pushes a 25 kg barrel beside it about 5 cm;
// the gun shots never reach the strip).
constexpr int kShots = 3;
constexpr double kWait = 3.0;
constexpr float kThrown = 0.02f;
// Degrees off the camera's view within which a patrol counts as watched, and the metres a
// watched worker walks before reaching a waypoint for the leg to pass.
constexpr float kWatchAngle = 20.0f, kWatchWalk = 4.0f;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

Gaitwork::Player::HumanoidInventory* InventoryOf(TourBot& tour) {
    return tour.Core().humanoidInventory.Get();
}

WeaponBase* Slot(TourBot& tour, int slot) {
    auto* inventory = InventoryOf(tour);
    if (!inventory || slot < 0 || slot >= inventory->WeaponCount()) return nullptr;
    return inventory->weapons[static_cast<size_t>(slot)].Get();
}

bool Limp(TourBot& tour) {
    const auto* ragdoll = tour.Core().ragdollHelper.Get();
    return ragdoll && ragdoll->ragdolled();
}

// Taps the next weapon button (in the keys form, the slot key of the weapon after the current
// one) about twice a second until the man holds slot `slot`, drawn; true once he does.
bool SwitchTo(TourBot& tour, int slot) {
    HumanoidCore& core = tour.Core();
    if (core.currentWeaponID == slot && core.equippedWeapon && !core.switchingWeapons) return true;
    const int count = std::max(1, core.WeaponCount());
    if (static_cast<int>(tour.PhaseTime() * 2.0) % 2 == 0 && !core.switchingWeapons) {
        if (!core.equippedWeapon) {
            tour.Input().Tap(Action::Draw);
        } else {
            const int next = (core.currentWeaponID + 1) % count;
            tour.Input().NextSlotKey(
                static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + next));
            tour.Input().Tap(Action::Next);
        }
    }
    return false;
}

// Keeps the view turning toward `direction` and the man standing still; true after it has
// looked that way for `settle` s (the view closes in on it on every frame).
bool Settle(TourBot& tour, const Vec3& direction, double settle) {
    tour.Input().Move(Vec2(0.0f));
    if (!tour.Face(direction)) {
        tour.GoPhase(tour.Phase());  // restarts the phase's clock
        return false;
    }
    return tour.PhaseTime() > settle;
}

// Lies a moment when a blast threw the man limp, then stands him up with the jump button;
// true while he is (or is getting) back on his feet.
bool Recovering(TourBot& tour, float& since) {
    const double now = tour.GetWorld().GetTime().time;
    if (!Limp(tour)) {
        since = 0.0f;
        return false;
    }
    if (since == 0.0f) since = static_cast<float>(now);
    if (now - since > 2.0 && static_cast<int>((now - since) * 2.0) % 2 == 0)
        tour.Input().Tap(Action::Jump);
    return true;
}

}  // namespace

// Walks the armoury's row and takes every item and weapon.
LegResult PickUpEverything(TourBot& tour) {
    switch (tour.Phase()) {
        case 0:
            if (tour.GoTo(kYardWay, true)) tour.Next();
            return LegResult::Going;
        case 1:
            if (tour.GoTo(kArmouryWest)) tour.Next();
            return LegResult::Going;
        case 2:
            if (tour.GoTo(kArmouryEast, false, 0.3f)) tour.Next();
            return LegResult::Going;
        default:
            break;
    }
    // Wait a moment for the last item's trigger; then count what is left.
    if (tour.PhaseTime() < 0.5) return LegResult::Going;
    int left = 0;
    if (Object* area = tour.Area())
        if (Transform* armoury = area->GetTransform().Find("Tour Armoury"))
            for (Transform* child : armoury->Children()) {
                const auto* item = child->GetObject().GetComponent<Gaitwork::Core::ItemPickup>();
                if (item && item->Enabled() && child->GetObject().ActiveInHierarchy()) ++left;
            }
    const auto* inventory = InventoryOf(tour);
    std::string weapons;
    for (int slot = 0; inventory && slot < inventory->WeaponCount(); ++slot)
        if (const WeaponBase* w = Slot(tour, slot))
            weapons += (weapons.empty() ? "" : ", ") + w->weapon;
    tour.Note(Format("%d left on the row, %d items kept, weapons: %s", left,
                     inventory ? inventory->ItemCount() : 0,
                     weapons.empty() ? "none" : weapons.c_str()));
    return left == 0 && inventory && inventory->WeaponCount() >= 3 ? LegResult::Passed
                                                                   : LegResult::Failed;
}

// Draws the first weapon, switches to the next, and aims over one shoulder and the other.
LegResult DrawSwitchAndAim(TourBot& tour) {
    HumanoidCore& core = tour.Core();
    auto* rig = tour.Rig();
    float& first = tour.Kept(0);  // slot drawn, then the side aimed over first
    float& side = tour.Kept(1);
    switch (tour.Phase()) {
        case 0:
            if (tour.GoTo(kShootingSpot)) tour.Next();
            return LegResult::Going;
        case 1:
            if (Settle(tour, kSouth, 0.3)) tour.Next();
            return LegResult::Going;
        case 2:
            if (core.equippedWeapon && !core.switchingWeapons) {
                first = static_cast<float>(core.currentWeaponID);
                tour.Next();
            } else if (tour.PhaseTime() > kWait) {
                tour.Note("the draw button drew no weapon");
                return LegResult::Failed;
            } else if (!core.equippedWeapon && static_cast<int>(tour.PhaseTime() * 2.0) % 2 == 0) {
                tour.Input().Tap(Action::Draw);
            }
            return LegResult::Going;
        case 3: {
            const int next = (static_cast<int>(first) + 1) % std::max(1, core.WeaponCount());
            if (SwitchTo(tour, next)) tour.Next();
            return LegResult::Going;
        }
        case 4:
            // Aims, and notes the shoulder the camera is on.
            tour.Input().Hold(Action::Aim, true);
            if (!core.isAiming) {
                if (tour.PhaseTime() > kWait) {
                    tour.Note("the aim button did not aim");
                    return LegResult::Failed;
                }
                return LegResult::Going;
            }
            if (tour.PhaseTime() > 0.8 && rig) {
                side = rig->targetOffset.x;
                tour.Input().Tap(Action::Side);
                tour.Next();
            }
            return LegResult::Going;
        default: {
            tour.Input().Hold(Action::Aim, true);
            const float now = rig ? rig->targetOffset.x : side;
            if (now * side >= 0.0f) {
                if (tour.PhaseTime() > kWait) {
                    tour.Note("the side button did not move the camera to the other shoulder");
                    return LegResult::Failed;
                }
                return LegResult::Going;
            }
            if (tour.PhaseTime() < 0.8) return LegResult::Going;
            if (!core.isAiming) {
                tour.Note("stopped aiming on the other shoulder");
                return LegResult::Failed;
            }
            tour.Input().Hold(Action::Aim, false);
            const WeaponBase* a = Slot(tour, static_cast<int>(first));
            const WeaponBase* b = Slot(tour, core.currentWeaponID);
            tour.Note(
                Format("drew the %s, switched to the %s, aimed over the %s shoulder and the %s",
                       a ? a->weapon.c_str() : "?", b ? b->weapon.c_str() : "?",
                       side > 0.0f ? "right" : "left", side > 0.0f ? "left" : "right"));
            return LegResult::Passed;
        }
    }
}

// Each gun in turn (the rocket launcher has its own leg): aims at the tower's side, fires a
// few shots and reloads the magazine full.
LegResult FireAndReload(TourBot& tour) {
    HumanoidCore& core = tour.Core();
    float& slot = tour.Kept(0);
    float& before = tour.Kept(1);
    float& fired = tour.Kept(2);
    switch (tour.Phase()) {
        case 0:
            if (Settle(tour, kSouth, 0.3)) tour.Next();
            return LegResult::Going;
        case 1: {
            // The next gun that fires rays.
            int s = static_cast<int>(slot);
            while (s < core.WeaponCount() && Slot(tour, s) && !Slot(tour, s)->projectile.empty())
                ++s;
            slot = static_cast<float>(s);
            if (s >= core.WeaponCount()) return LegResult::Passed;
            tour.Next();
            return LegResult::Going;
        }
        case 2:
            tour.Face(kSouth);
            if (SwitchTo(tour, static_cast<int>(slot))) tour.Next();
            return LegResult::Going;
        case 3:
            tour.Face(kSouth);
            tour.Input().Hold(Action::Aim, true);
            if (core.isAiming && tour.PhaseTime() > 0.6) {
                before = static_cast<float>(Slot(tour, core.currentWeaponID)->currentAmmo);
                tour.Next();
            }
            return LegResult::Going;
        case 4: {
            const WeaponBase* gun = Slot(tour, core.currentWeaponID);
            fired = before - static_cast<float>(gun->currentAmmo);
            if (fired >= kShots || gun->currentAmmo == 0 || tour.PhaseTime() > kWait) {
                tour.Input().Hold(Action::Fire, false);
                if (fired <= 0.0f) {
                    tour.Note("the fire button fired no shot of the " + gun->weapon);
                    return LegResult::Failed;
                }
                tour.Next();
                return LegResult::Going;
            }
            tour.Input().Hold(Action::Fire, true);
            return LegResult::Going;
        }
        case 5: {
            const WeaponBase* gun = Slot(tour, core.currentWeaponID);
            if (!gun->reloadProgress && gun->currentAmmo == gun->maxInClipBullets &&
                tour.PhaseTime() > 0.2) {
                tour.Input().Hold(Action::Aim, false);
                tour.NoteText() +=
                    Format("%s%s %d shots, reloaded to %d", tour.NoteText().empty() ? "" : "; ",
                           gun->weapon.c_str(), static_cast<int>(fired), gun->currentAmmo);
                slot += 1.0f;
                tour.GoPhase(1);
                return LegResult::Going;
            }
            if (tour.PhaseTime() > gun->reloadTime + kWait) {
                tour.Note("the reload button did not reload the " + gun->weapon);
                return LegResult::Failed;
            }
            if (!gun->reloadProgress && static_cast<int>(tour.PhaseTime() * 2.0) % 2 == 0)
                tour.Input().Tap(Action::Reload);
            return LegResult::Going;
        }
        default:
            return LegResult::Failed;
    }
}

// Takes the rocket launcher, aims east down the yard at the barrels by the backstop and fires;
// passes when the blast threw a barrel, the man is back on his feet and the launcher reloaded.
LegResult RocketAtTheBarrels(TourBot& tour) {
    HumanoidCore& core = tour.Core();
    float& slot = tour.Kept(0);
    float& thrown = tour.Kept(1);
    float& limpSince = tour.Kept(2);
    float& wentLimp = tour.Kept(3);
    std::vector<Vec3>& barrels = tour.Marks();
    std::vector<Object*> now;
    if (Object* area = tour.Area())
        if (Transform* group = area->GetTransform().Find("Tour Barrels"))
            for (Transform* child : group->Children()) now.push_back(&child->GetObject());
    if (barrels.empty())
        for (Object* b : now) barrels.push_back(b->GetTransform().Position());
    for (size_t i = 0; i < now.size() && i < barrels.size(); ++i)
        thrown = std::max(thrown, Length(now[i]->GetTransform().Position() - barrels[i]));
    if (Limp(tour)) wentLimp = 1.0f;
    switch (tour.Phase()) {
        case 0: {
            int s = 0;
            while (s < core.WeaponCount() && Slot(tour, s) && Slot(tour, s)->projectile.empty())
                ++s;
            if (s >= core.WeaponCount()) {
                tour.Note("the man holds no rocket launcher");
                return LegResult::Failed;
            }
            slot = static_cast<float>(s);
            tour.Next();
            return LegResult::Going;
        }
        case 1:
            if (tour.GoTo(kRocketSpot, true, 0.3f)) tour.Next();
            return LegResult::Going;
        case 2:
            tour.Face(kEast);
            if (SwitchTo(tour, static_cast<int>(slot))) tour.Next();
            return LegResult::Going;
        case 3:
            tour.Input().Hold(Action::Aim, true);
            if (core.isAiming && Settle(tour, kEast, 1.0)) tour.Next();
            return LegResult::Going;
        case 4: {
            tour.Face(kEast);
            const WeaponBase* launcher = Slot(tour, core.currentWeaponID);
            if (launcher && launcher->currentAmmo < launcher->maxInClipBullets) {
                tour.Input().Hold(Action::Aim, false);
                tour.Next();
            } else if (tour.PhaseTime() > kWait) {
                tour.Note("the fire button launched no rocket");
                return LegResult::Failed;
            } else if (static_cast<int>(tour.PhaseTime() * 2.0) % 2 == 0) {
                tour.Input().Tap(Action::Fire);
            }
            return LegResult::Going;
        }
        case 5:
            // The rocket flies; the blast throws the barrels (and, near enough, the man).
            if (Recovering(tour, limpSince)) return LegResult::Going;
            if (thrown > kThrown && tour.PhaseTime() > 1.5) tour.Next();
            if (tour.PhaseTime() > 6.0) {
                tour.Note(Format("the rocket pushed no barrel (%.2f m at most)", thrown));
                return LegResult::Failed;
            }
            return LegResult::Going;
        case 6:
            if (Recovering(tour, limpSince)) return LegResult::Going;
            if (tour.PhaseTime() > 1.0) tour.Next();
            return LegResult::Going;
        default: {
            const WeaponBase* launcher = Slot(tour, static_cast<int>(slot));
            if (!launcher) return LegResult::Failed;
            if (!core.equippedWeapon || core.currentWeaponID != static_cast<int>(slot)) {
                SwitchTo(tour, static_cast<int>(slot));
                return LegResult::Going;
            }
            if (!launcher->reloadProgress && launcher->currentAmmo == launcher->maxInClipBullets) {
                tour.Note(Format("a barrel pushed %.2f m%s; reloaded", thrown,
                                 wentLimp > 0.0f ? ", the man thrown limp and up again" : ""));
                return LegResult::Passed;
            }
            if (tour.PhaseTime() > launcher->reloadTime + 2.0 * kWait) {
                tour.Note("the reload button did not reload the launcher");
                return LegResult::Failed;
            }
            if (!launcher->reloadProgress && static_cast<int>(tour.PhaseTime() * 2.0) % 2 == 0)
                tour.Input().Tap(Action::Reload);
            return LegResult::Going;
        }
    }
}

// Holsters the weapon and punches: a first blow, the combo's second and its finish.
LegResult MeleeCombo(TourBot& tour) {
    HumanoidCore& core = tour.Core();
    float& stage = tour.Kept(0);
    const Animator* animator = core.playerAnimator.Get();
    if (animator && tour.Phase() > 0) {
        if (animator->GetBool(HumanoidCore::CanAttack)) stage = std::max(stage, 1.0f);
        if (animator->GetBool(HumanoidCore::CanAttackCombo)) stage = std::max(stage, 2.0f);
        if (animator->GetBool(HumanoidCore::CanAttackFinish)) stage = std::max(stage, 3.0f);
    }
    switch (tour.Phase()) {
        case 0:
            tour.Input().Move(Vec2(0.0f));
            if (!core.equippedWeapon && !core.switchingWeapons) {
                tour.Next();
            } else if (tour.PhaseTime() > kWait) {
                tour.Note("the holster button kept the weapon drawn");
                return LegResult::Failed;
            } else if (core.equippedWeapon && static_cast<int>(tour.PhaseTime() * 2.0) % 2 == 0) {
                tour.Input().Tap(Action::Draw);
            }
            return LegResult::Going;
        default:
            if (stage >= 3.0f) {
                tour.Note(Format("a blow, the combo's second and its finish in %.0f punches",
                                 tour.Kept(1)));
                return LegResult::Passed;
            }
            if (tour.PhaseTime() > 2.0 * kWait) {
                tour.Note(Format("the combo stopped at blow %.0f", stage));
                return LegResult::Failed;
            }
            // A punch every 0.4 s, the pace of a thumb on the button.
            if (tour.PhaseTime() >= 0.4 * tour.Kept(1)) {
                tour.Input().Tap(Action::Punch);
                tour.Kept(1) += 1.0f;
            }
            return LegResult::Going;
    }
}

// Walks to the west edge of the main ground and watches a worker of the patrols, the view on
// him, until he walks on and reaches a waypoint of his round.
LegResult WatchThePatrols(TourBot& tour) {
    const int ways = static_cast<int>(std::size(kPatrolWay));
    if (tour.Phase() < ways) {
        if (tour.GoTo(kPatrolWay[tour.Phase()], true, 0.8f)) tour.Next();
        return LegResult::Going;
    }
    // The patrolling worker nearest the man.
    Gaitwork::Npc::NpcBehaviour* watched = nullptr;
    float nearest = 1e9f;
    for (auto* npc : tour.GetWorld().FindObjectsOfType<Gaitwork::Npc::NpcBehaviour>()) {
        const HumanoidCore* core = npc->humanoidCore.Get();
        if (!core || !core->playerAnimator || !npc->nextWaypoint ||
            npc->aiType != Gaitwork::Npc::NpcBehaviour::AITarget::Waypoints)
            continue;
        const float d = Length(core->playerAnimator->GetTransform().Position() - tour.At());
        if (d < nearest) nearest = d, watched = npc;
    }
    if (!watched) {
        if (tour.PhaseTime() > kWait) {
            tour.Note("no worker walks a patrol");
            return LegResult::Failed;
        }
        return LegResult::Going;
    }
    const Vec3 at = watched->humanoidCore->playerAnimator->GetTransform().Position();
    tour.Input().Move(Vec2(0.0f));
    tour.Face(at - tour.At());
    // In view: within a few degrees of the camera's axis, as the player sees him.
    const Camera* camera = tour.View();
    bool inView = false;
    if (camera) {
        const Transform& eye = camera->GetTransform();
        inView = Angle(eye.Forward(), at + Vec3(0.0f, 1.0f, 0.0f) - eye.Position()) < kWatchAngle;
    }
    std::vector<Vec3>& marks = tour.Marks();  // [0]: where he was last seen, [1].x: metres
    std::string& heading = tour.NoteText();
    const std::string next = watched->nextWaypoint->GetObject().Name();
    if (!inView || marks.empty()) {
        marks.assign({at, Vec3(0.0f)});
        heading = next;
        return LegResult::Going;
    }
    marks[1].x += Length(Vec3(at.x - marks[0].x, 0.0f, at.z - marks[0].z));
    marks[0] = at;
    if (next == heading) return LegResult::Going;
    if (marks[1].x < kWatchWalk) {
        marks[1].x = 0.0f;
        heading = next;
        return LegResult::Going;
    }
    tour.Note(Format("watched %s walk %.1f m to %s of his round, on to %s",
                     watched->GetObject().Name().c_str(), marks[1].x, heading.c_str(),
                     next.c_str()));
    return LegResult::Passed;
}

}  // namespace TourArmsLegs
