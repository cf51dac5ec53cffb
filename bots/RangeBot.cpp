/*
 * Plays a timed list of finger touches on the man's on-screen buttons and then judges the outcome.
 * FrameBegin starts its clock on the first frame that has a player character and runs every step
 * that has come due, in order. Press and Lift turn steps into injected touches and share downAt_
 * and down_, which remember where each finger rests. A Turn step leaves its distance in dragLeft_,
 * and the frames that follow spend it before the script goes on. The closing Check compares bullet
 * sums noted earlier with the present ones, counts holes and limp dummies, and sets the exit code.
 */
#include "bots/RangeBot.h"

#include <algorithm>
#include <vector>

#include "bots/ButtonTaps.h"
#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "framework/player/PlayerController.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiRect.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::PlayerController;
using Gaitwork::Weapon::WeaponBase;

namespace {

// The fingers: one for taps, one that holds aim, one that holds fire.
constexpr int kTap = 0, kAim = 1, kFire = 2, kLook = 3;
// Screen pixels a look drag moves per frame.
constexpr float kDragStep = 3.0f;
// Added to a finger's number to make its touch id, so fingers 0 to 3 go out as 700 to 703. Down,
// Move and Up of one finger must carry the same id to count as one touch.
constexpr int64_t kFingerBase = 700;

// Steps must be listed by rising `at`: FrameBegin stops at the first one not yet due, so an
// earlier time placed after a later one would be held up by it.
struct ScriptStep {
    double at;  // s after the man was found
    enum Kind { Down, Up, Turn, Check } kind;
    // Also the index into downAt_ and down_, so it must stay below 8.
    int finger;
    // Needed by Down and Turn, which look the widget up by name; Up and Check never read it and
    // pass null.
    const char* button;
    float drag = 0.0f;  // Turn: screen pixels to drag the look pad to the right
};

// The script. A tap is a finger down and, two frames later, up.
const std::vector<ScriptStep>& Script() {
    static const std::vector<ScriptStep> steps = {
        // Turn the view to the second target board on the left, away from the dummies.
        {0.2, ScriptStep::Turn, kLook, "LookPad", -18.0f},
        {0.5, ScriptStep::Down, kTap, "EquipButton"},
        {0.55, ScriptStep::Up, kTap, nullptr},
        {1.2, ScriptStep::Down, kAim, "AimButton"},
        {1.8, ScriptStep::Down, kTap, "FireButton"},
        {1.85, ScriptStep::Up, kTap, nullptr},
        {2.2, ScriptStep::Down, kTap, "FireButton"},
        {2.25, ScriptStep::Up, kTap, nullptr},
        {2.6, ScriptStep::Down, kTap, "FireButton"},
        {2.65, ScriptStep::Up, kTap, nullptr},
        {3.0, ScriptStep::Down, kTap, "ReloadButton"},
        {3.05, ScriptStep::Up, kTap, nullptr},
        {4.4, ScriptStep::Up, kAim, nullptr},
        {4.6, ScriptStep::Down, kTap, "NextButton"},
        {4.65, ScriptStep::Up, kTap, nullptr},
        {5.6, ScriptStep::Down, kAim, "AimButton"},
        {6.0, ScriptStep::Down, kFire, "FireButton"},
        {6.6, ScriptStep::Up, kFire, nullptr},
        {6.7, ScriptStep::Down, kTap, "ReloadButton"},
        {6.75, ScriptStep::Up, kTap, nullptr},
        {8.8, ScriptStep::Up, kAim, nullptr},
        // Back to the middle of the range, where a dummy stands, for the rocket.
        {9.0, ScriptStep::Turn, kLook, "LookPad", 18.0f},
        {9.2, ScriptStep::Down, kTap, "NextButton"},
        {9.25, ScriptStep::Up, kTap, nullptr},
        {10.2, ScriptStep::Down, kAim, "AimButton"},
        {10.8, ScriptStep::Down, kTap, "FireButton"},
        {10.85, ScriptStep::Up, kTap, nullptr},
        {12.0, ScriptStep::Up, kAim, nullptr},
        {14.0, ScriptStep::Check, 0, nullptr},
    };
    return steps;
}

// Matches the owner as well as the name, so a weapon of the same name on another character is not
// counted. Null when this character has none.
WeaponBase* Slot(const HumanoidCore& core, const char* name) {
    for (WeaponBase* w : core.GetWorld().FindObjectsOfType<WeaponBase>(true))
        if (w->humanoidCore.Get() == &core && w->weapon == name) return w;
    return nullptr;
}

}  // namespace

// On false no touch was sent and no state changed, so the caller may simply try again in a later
// frame.
bool RangeBot::Press(World& world, int finger, const std::string& name) {
    InputService* input = InputService::Find(world);
    Object* widget = world.Find(name);
    const UiRect* rect = widget ? widget->GetComponent<UiRect>() : nullptr;
    if (!input || !rect) return false;
    // The middle of the widget, or, where a button lies over it (the look pad under the
    // thumb buttons), the first free point to its left.
    Vec2 at = rect->ScreenCenter();
    const Vec2 centre = at;
    // Tries the centre and then up to eight points, each 40 px further left: 40, 80 and so on to
    // 320. Offsets are taken from the centre, not from the last point, so they do not add up.
    for (int step = 1; !ButtonTaps::Reaches(world, *widget, at); ++step) {
        if (step > 8) return false;
        at = centre - Vec2(40.0f * static_cast<float>(step), 0.0f);
    }
    input->InjectTouch(kFingerBase + finger, PointerPhase::Down, at);
    downAt_[finger] = at;
    down_[finger] = true;
    return true;
}

// Sends the Up at the finger's last known place, which a look drag has moved on since the Down. A
// finger that is not down is left alone, so a surplus Up step does no harm.
void RangeBot::Lift(World& world, int finger) {
    InputService* input = InputService::Find(world);
    if (!input || !down_[finger]) return;
    input->InjectTouch(kFingerBase + finger, PointerPhase::Up, downAt_[finger]);
    down_[finger] = false;
}

// Asks for the end of the run but does not leave the caller, which has to return by itself.
void RangeBot::Fail(World& world, const std::string& why) {
    Log::Error("[RangeBot] " + why);
    world.Quit(1);
}

void RangeBot::FrameBegin(World& world) {
    PlayerController* controller = world.FindObjectOfType<PlayerController>();
    HumanoidCore* core = controller ? controller->humanoidCore.Get() : nullptr;
    const double now = world.GetTime().time;
    // A scene may need a moment to bring up its character, so its absence counts as a failure only
    // after 2 s of game time.
    if (!core) {
        if (now > 2.0) Fail(world, "no player controller with a character in the scene");
        return;
    }
    // Script times count from here, so a slow start of the scene does not shift the steps.
    if (!started_) {
        started_ = true;
        startTime_ = now;
    }
    const double t = now - startTime_;
    // The script stands still during a drag while t runs on; steps that came due meanwhile are
    // taken once the finger is lifted.
    if (dragLeft_ != 0.0f) {
        // A look drag under way: move the finger on, and lift it at the end.
        const float step = std::clamp(dragLeft_, -kDragStep, kDragStep);
        downAt_[kLook].x += step;
        dragLeft_ -= step;
        if (InputService* input = InputService::Find(world))
            input->InjectTouch(kFingerBase + kLook, PointerPhase::Move, downAt_[kLook]);
        // The exact comparison works because clamp returns the remainder itself once it is within
        // 3 px, and subtracting it gives exactly 0. A drag of -18 takes six frames of -3; one of
        // -7 would go -3, -3, -1.
        if (dragLeft_ == 0.0f) Lift(world, kLook);
        return;
    }
    const std::vector<ScriptStep>& script = Script();
    while (step_ < static_cast<int>(script.size()) && script[step_].at <= t) {
        const ScriptStep& s = script[step_];
        if (s.kind == ScriptStep::Down) {
            if (!Press(world, s.finger, s.button)) {
                // A Down that finds no reachable button keeps step_ where it is, holding back all
                // later steps, for up to a second past its time: the FireButton due at 1.8 is
                // tried until t passes 2.8.
                if (t > s.at + 1.0)
                    Fail(world, std::string("the button ") + s.button + " never came up");
                return;  // try again next frame
            }
            // Noted once, at the first shot; -1 means not yet noted. Loaded and spare bullets are
            // added up so that moving them from one to the other in a reload does not look like
            // spending.
            if (std::string(s.button) == "FireButton" && pistolBefore_ < 0) {
                const WeaponBase* pistol = Slot(*core, "Pistol");
                pistolBefore_ = pistol ? pistol->currentAmmo + pistol->reloadBullets : 0;
            }
            // The rifle's sum is noted when aiming with slot 1 in hand, ahead of the burst. The
            // slot test keeps the earlier aim with another weapon from setting it.
            if (std::string(s.button) == "AimButton" && core->currentWeaponID == 1 &&
                rifleBefore_ < 0) {
                const WeaponBase* rifle = Slot(*core, "Rifle");
                rifleBefore_ = rifle ? rifle->currentAmmo + rifle->reloadBullets : 0;
            }
        } else if (s.kind == ScriptStep::Turn) {
            // Unlike a Down, a Turn is not tried again: a look pad out of reach ends the run at
            // once.
            if (!Press(world, s.finger, s.button))
                return Fail(world, "the look pad is out of reach");
            dragLeft_ = s.drag;
            // The return below skips the increment at the end of the loop; without this one the
            // same drag would start over when finished.
            ++step_;
            return;
        } else if (s.kind == ScriptStep::Up) {
            Lift(world, s.finger);
        } else {
            // Here -1 stands for a weapon not found, apart from 0 for one that is empty.
            const WeaponBase* pistol = Slot(*core, "Pistol");
            const WeaponBase* rifle = Slot(*core, "Rifle");
            const int pistolLeft = pistol ? pistol->currentAmmo + pistol->reloadBullets : -1;
            const int rifleLeft = rifle ? rifle->currentAmmo + rifle->reloadBullets : -1;
            int holes = 0, limp = 0;
            for (const auto& o : world.Objects())
                if (o && !o->Dormant() && o->Name() == "BulletHole") ++holes;
            // The man himself is left out, so his own fall cannot pass for a dummy thrown by the
            // blast.
            for (HumanoidCore* c : world.FindObjectsOfType<HumanoidCore>())
                if (c != core && c->ragdollHelper && c->ragdollHelper->ragdolled()) ++limp;
            // The rocket count goes to the log only; the rocket is judged by the limp dummies.
            const WeaponBase* launcher = Slot(*core, "RocketLauncher");
            Log::Info(
                "[RangeBot] slot " + std::to_string(core->currentWeaponID) + ", rockets " +
                std::to_string(launcher ? launcher->currentAmmo + launcher->reloadBullets : -1) +
                ", pistol " + std::to_string(pistolBefore_) + " -> " + std::to_string(pistolLeft) +
                ", rifle " + std::to_string(rifleBefore_) + " -> " + std::to_string(rifleLeft) +
                ", " + std::to_string(holes) + " bullet holes, " + std::to_string(limp) +
                " dummies limp");
            // Each sum must have strictly fallen: 36 to 33 passes, 36 to 36 does not. A gun
            // missing when its sum was noted left 0 there, which no count from 0 up can undercut,
            // so that fails too.
            const bool ok = pistolLeft >= 0 && pistolLeft < pistolBefore_ && rifleLeft >= 0 &&
                            rifleLeft < rifleBefore_ && holes > 0 && limp > 0;
            if (!ok) return Fail(world, "the range was not shot up as scripted");
            world.Quit(0);
        }
        ++step_;
    }
}
