/*
 * Drives the tour one frame at a time. Once the wanted scene has loaded, the bot brings in its
 * templates, finds the man, his core and his camera rig, and from then on runs the current leg's
 * step at each frame's start until that leg passes, fails or times out. Legs act through the
 * helpers at the end, which turn a world position or direction into stick and look input, so the
 * man is moved by input and not placed. Input is begun before the leg runs, since taps are counted
 * there. The first failure ends the run, while a pass moves to the next leg.
 */
#include "bots/TourBot.h"

#include <algorithm>
#include <cmath>

#include "bots/TourLegs.h"
#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "framework/player/PlayerController.h"
#include "framework/weapon/WeaponTouchButtons.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

using namespace Engine;
using Gaitwork::Camera::CameraCore;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::PlayerController;
using Gaitwork::Weapon::WeaponTouchButtons;

namespace {

// Game seconds the man stands at the start before the first leg: his capsule grows in its
// first steps and he settles on the ground.
constexpr double kSettle = 1.0;
// Degrees of view turn per unit of look input: the mouse's pixels, or a finger's travel on
// the look pad (the controller turns by 3° per unit of the look axis).
constexpr float kMouseDegrees = 0.3f, kPadDegrees = 0.45f;
// The view turns by this share of what is left to turn each frame, at most kMaxTurn degrees.
constexpr float kTurnShare = 0.25f, kMaxTurn = 6.0f;

// Gives a unit vector on the ground plane, or zero when the input is almost vertical, so callers
// must allow for a length of 0.
Vec3 Flat(const Vec3& v) {
    const Vec3 flat(v.x, 0.0f, v.z);
    const float length = Length(flat);
    return length > 1e-6f ? flat / length : Vec3(0.0f);
}

}  // namespace

TourBot::TourBot(const BotPlay& play) : input_(play.touch) {}

void TourBot::SceneLoaded(World& world) {
    world_ = &world;
    if (started_ || world.SceneName() != kScene) return;
    Start(world);
}

// Marked as started before anything can fail, so a later load of the scene does not bring in the
// templates again.
void TourBot::Start(World& world) {
    started_ = true;
    startedAt_ = world.GetTime().time;
    // The places and the touch panel only the tour needs.
    Object* original = Resources::LoadTemplate(world, kTemplate);
    Object* panel = Resources::LoadTemplate(world, kPanelTemplate);
    if (original) area_ = world.Instantiate(*original);
    Object* panelCopy = panel ? world.Instantiate(*panel) : nullptr;
    // The man of the test ground, seen through his own camera as his player sees him.
    PlayerController* controller = world.FindObjectOfType<PlayerController>();
    HumanoidCore* core = controller ? controller->humanoidCore.Get() : nullptr;
    CameraCore* rig = world.FindObjectOfType<CameraCore>();
    Object* yaw = rig && !rig->cameraPivot.empty() ? rig->cameraPivot[0].Get() : nullptr;
    Camera* camera = rig ? rig->GetObject().GetComponentInChildren<Camera>() : nullptr;
    // Everything is checked together before any reference is stored; a gap ends the run with code
    // 1 and leaves the legs unplayed.
    if (!original || !panel || !core || !core->playerAnimator || !yaw || !camera) {
        Log::Error("[Tour] \"", kScene,
                   "\" needs a man with a player controller and a camera rig, and the templates \"",
                   kTemplate, "\" and \"", kPanelTemplate, "\"");
        done_ = true;
        world.Quit(1);
        return;
    }
    camera->depth = 10.0f;
    // The panel's weapon buttons serve this man (left empty they would serve the ground's
    // first character of the player's kind, maybe another).
    if (auto* buttons = panelCopy->GetComponentInChildren<WeaponTouchButtons>())
        buttons->humanoidCore = core;
    core_ = core;
    model_ = &core->playerAnimator->GetObject();
    yaw_ = yaw;
    rig_ = rig;
    camera_ = camera;
    Log::Info("[Tour] the tour starts in \"", kScene, "\" by ",
              input_.Touch() ? "the touch panel" : "keys and the mouse");
}

void TourBot::FrameBegin(World& world) {
    world_ = &world;
    if (done_) return;
    const double now = world.GetTime().time;
    // Until the scene has loaded, the bot waits up to 5 game seconds from its first frame, then
    // gives up.
    if (!started_) {
        if (firstFrame_ < 0.0) firstFrame_ = now;
        if (now - firstFrame_ > 5.0) {
            Log::Error("[Tour] the tour plays in \"", kScene, "\" (--scene ", kScene, ")");
            done_ = true;
            world.Quit(1);
        }
        return;
    }
    // Core() dereferences its reference without a check, so the legs rely on this test being made
    // before each step.
    if (!core_.Get() || !model_.Get() || !yaw_.Get()) {
        return EndLeg(world, false, "the man of the tour is gone");
    }
    input_.Begin(world);
    if (now - startedAt_ < kSettle) return;
    const std::vector<TourLeg>& legs = TourLegs();
    if (leg_ >= legs.size()) return;
    // A start time of 0 marks a leg that has not begun. The phase, kept values, marks and note are
    // cleared here, so nothing carries over from the leg before.
    if (legSince_ <= 0.0) {
        legSince_ = phaseSince_ = now;
        phase_ = 0;
        std::fill(std::begin(kept_), std::end(kept_), 0.0f);
        marks_.clear();
        note_.clear();
    }
    const TourLeg& leg = legs[leg_];
    const LegResult result = leg.step(*this);
    // The timeout counts only while the leg is still going: a step that passes on a late frame
    // still passes.
    if (result == LegResult::Going && now - legSince_ > leg.timeout)
        return EndLeg(world, false,
                      "not done within " + std::to_string(static_cast<int>(leg.timeout)) +
                          " s (in its step " + std::to_string(phase_) + ")");
    if (result != LegResult::Going) EndLeg(world, result == LegResult::Passed, note_);
}

void TourBot::EndLeg(World& world, bool passed, const std::string& why) {
    const std::vector<TourLeg>& legs = TourLegs();
    const char* name = leg_ < legs.size() ? legs[leg_].name : "?";
    const double now = world.GetTime().time;
    input_.Release();
    if (!passed) {
        Log::Error("[Tour] leg ", leg_ + 1, " \"", name, "\" failed at ", now, " s",
                   why.empty() ? "" : ": ", why);
        done_ = true;
        world.Quit(1);
        return;
    }
    Log::Info("[Tour] leg ", leg_ + 1, " \"", name, "\" passed at ", now, " s",
              why.empty() ? "" : ": ", why);
    // Back to the "not begun" mark, so the next frame sets up the following leg.
    legSince_ = 0.0;
    if (++leg_ < legs.size()) return;
    Log::Info("[Tour] every leg passed at ", now, " s");
    done_ = true;
    // With a callback set, the run goes on and the callback decides what follows; done_ is already
    // true, so FrameBegin does nothing more.
    if (finished_)
        finished_(world);
    else
        world.Quit(0);
}

Vec3 TourBot::At() const {
    return model_.Get() ? model_->GetTransform().Position() : Vec3(0.0f);
}

// The vertical part is left out, so a fall or a jump does not count: a velocity of (3, 5, 4) gives
// 5.
float TourBot::Speed() const {
    const Rigidbody* body = core_.Get() ? core_->rb.Get() : nullptr;
    if (!body) return 0.0f;
    const Vec3 v = body->Velocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
}

void TourBot::Next() {
    ++phase_;
    phaseSince_ = world_->GetTime().time;
}

Object* TourBot::Area() const {
    return area_.Get();
}

CameraCore* TourBot::Rig() const {
    return rig_.Get();
}

Camera* TourBot::View() const {
    return camera_.Get();
}

void TourBot::GoPhase(int phase) {
    phase_ = phase;
    phaseSince_ = world_->GetTime().time;
}

double TourBot::PhaseTime() const {
    return world_->GetTime().time - phaseSince_;
}

double TourBot::LegTime() const {
    return world_->GetTime().time - legSince_;
}

// Turns by a share of the remaining angle, so the view slows as it nears the target. 60° off gives
// 15°, clamped to 6°, which is 20 mouse pixels; 8° off gives 2°. The result tells of the angle
// before this frame's turn.
bool TourBot::Face(const Vec3& direction) {
    const Vec3 ahead = Flat(yaw_->GetTransform().Forward());
    const Vec3 want = Flat(direction);
    // Flat returns length 1 or 0, so this catches a vertical direction; it counts as faced, and a
    // leg waiting on it is not stuck.
    if (Length(want) < 0.5f || Length(ahead) < 0.5f) return true;
    const float off = SignedAngle(ahead, want, Axis::Up);  // degrees, positive to the right
    const float turn = std::clamp(off * kTurnShare, -kMaxTurn, kMaxTurn);
    input_.Look(turn / (input_.Touch() ? kPadDegrees : kMouseDegrees));
    return std::fabs(off) < 10.0f;
}

// Must be called every frame until it returns true, as the stick is set afresh from the man's
// present position. Height is ignored in the distance.
bool TourBot::GoTo(const Vec3& target, bool run, float reach) {
    const Vec3 at = At();
    const Vec3 to(target.x - at.x, 0.0f, target.z - at.z);
    const float distance = Length(to);
    if (distance < reach) {
        input_.Move(Vec2(0.0f));
        input_.Hold(TourInput::Action::Run, false);
        return true;
    }
    const Vec3 direction = to / distance;
    Face(direction);
    const Vec3 ahead = Flat(yaw_->GetTransform().Forward());
    const Vec3 right = Flat(yaw_->GetTransform().Right());
    // The direction is split along the view's own axes, so he heads for the target even while the
    // view is still turning: a target straight to the right gives (1, 0), one straight ahead (0,
    // 1).
    input_.Move(Vec2(Dot(direction, right), Dot(direction, ahead)));
    input_.Hold(TourInput::Action::Run, run);
    return false;
}
