#include "missions/LevelBot.h"

#include <algorithm>
#include <cmath>

#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "framework/player/PlayerController.h"
#include "missions/DropRock.h"
#include "missions/L2Trigger.h"
#include "missions/LevelGoals.h"
#include "missions/ManControl.h"
#include "missions/RockDropAnimation.h"
#include "missions/RockPick.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/store/Store.h"
#include "platform/ui/UiButton.h"
#include "platform/vehicle/VehicleController.h"
#include "shell/ButtonTaps.h"

using namespace Engine;

namespace {

constexpr double kPressEvery = 1.0;  // game seconds between two menu presses
constexpr int kPad = 90;             // the bot's game controller, numbered clear of real ones

// Arm keys in pairs: boom up/down, stick out/in, bucket up/down. Their effect is learnt, so
// the bot needs no knowledge of which way each key turns its joint.
constexpr KeyCode kArmKeys[6] = {KeyCode::I, KeyCode::K, KeyCode::O,
                                 KeyCode::L, KeyCode::U, KeyCode::J};
constexpr KeyCode kSwingKeys[2] = {KeyCode::Q, KeyCode::E};
constexpr double kArmHold = 0.25;  // seconds each arm key is held before the next choice

// The first object of this name below root (root included), depth first.
Object* FindDescendant(Object& root, std::string_view name) {
    if (root.Name() == name) return &root;
    for (Transform* child : root.GetTransform().Children())
        if (Object* found = FindDescendant(child->GetObject(), name)) return found;
    return nullptr;
}

// Angle from one horizontal direction (x, z) to another, degrees, positive from +X toward +Z.
float TurnFromTo(const Vec2& from, const Vec2& to) {
    return SignedAngle(Vec3(from.x, 0.0f, from.y), Vec3(to.x, 0.0f, to.y), -Axis::Up);
}

// Where a volume is: the centre of its box collider, or the object's origin without one.
Vec3 VolumeCentre(const Object& place) {
    if (const BoxCollider* box = place.GetComponent<BoxCollider>())
        return place.GetTransform().TransformPoint(box->center);
    return place.GetTransform().Position();
}

}  // namespace

LevelBot::LevelBot(std::vector<int> levels) : levels_(std::move(levels)) {
    for (size_t i = 0; i < arm_.size(); ++i) arm_[i].key = kArmKeys[i];
}

void LevelBot::SceneLoaded(World& world) {
    ReleaseAll();
    stageSince_ = world.GetTime().time;
    goals_ = nullptr;
    if (world.SceneName() == "GamePlay") {
        stage_ = Stage::Playing;
        step_ = -1;
        task_ = Task::None;
    } else if (stage_ != Stage::Finished) {
        stage_ = world.SceneName() == "LevelSelection" ? Stage::LevelList : Stage::MainMenu;
    }
}

void LevelBot::FrameBegin(World& world) {
    input_ = InputService::Find(world);
    if (!input_ || stage_ == Stage::Finished || current_ >= levels_.size()) return;
    if (stage_ == Stage::Playing)
        Play(world);
    else
        Menus(world);
}

// ---- menus ----

void LevelBot::Menus(World& world) {
    const double now = world.GetTime().time;
    if (now - lastPress_ < kPressEvery) return;
    if (now - stageSince_ > 60.0) return Stuck(world, "the menus of \"" + world.SceneName() + "\"");
    const std::string& scene = world.SceneName();
    if (scene == "LevelSelection") {
        if (Press(world, "Button", levels_[current_])) lastPress_ = now + 5.0;  // loads
        return;
    }
    if (scene == "MainMenu") {
        // Play shows the mode choice after its loading panel; the railway mode loads the
        // level list after its advertisement pause. Each press waits for what it started.
        if (Press(world, "Reilway") || Press(world, "Play")) lastPress_ = now + 5.0;
    }
}

UiButton* LevelBot::FindButton(World& world, const char* op, int arg) {
    const std::string wanted = arg < 0 ? std::string() : std::to_string(arg);
    for (UiButton* button : world.FindObjectsOfType<UiButton>()) {
        if (button->onClick != op || (arg >= 0 && button->onClickArg != wanted)) continue;
        if (ButtonTaps::Tappable(world, button->GetObject().Name())) return button;
    }
    return nullptr;
}

bool LevelBot::Press(World& world, const char* op, int arg) {
    // A full-screen advertisement covers the buttons: close it first, as a player would.
    if (ButtonTaps::CloseAd(world)) {
        Log::Info("[LevelBot] closed an advertisement at ", world.GetTime().time, " s");
        return true;
    }
    UiButton* button = FindButton(world, op, arg);
    if (!button || !ButtonTaps::Tap(world, button->GetObject().Name())) return false;
    Log::Info("[LevelBot] pressed \"", op, arg < 0 ? "" : " " + std::to_string(arg), "\" at ",
              world.GetTime().time, " s");
    return true;
}

// ---- the level ----

void LevelBot::Play(World& world) {
    const double now = world.GetTime().time;
    const int level = levels_[current_];
    if (markerReached_) {
        // The completion sequence runs; the level is done once its progress is stored and the
        // completion panel offers the way on.
        ReleaseAll();
        const Store* store = world.GetSubsystem<Store>();
        const bool stored = store && store->GetInt("Level" + std::to_string(level)) == 1;
        if (now - stepSince_ > kStepTimeout)
            return Stuck(world, "the completion of level " + std::to_string(level));
        if (ButtonTaps::CloseAd(world)) return;  // the interstitial of the completion
        if (!stored || !FindButton(world, "Next")) return;
        Log::Info("[LevelBot] level ", level, " complete at ", now, " s");
        markerReached_ = false;
        step_ = -1;
        task_ = Task::None;
        if (++current_ >= levels_.size()) {
            stage_ = Stage::Finished;
            world.Quit(0);
            return;
        }
        Press(world, "Next");
        stage_ = Stage::LevelList;
        stageSince_ = now;
        lastPress_ = now;
        return;
    }
    // The level's goals are found once per scene; the level root stays for the whole play.
    if (!goals_.Get()) goals_ = LevelGoals::Active(world);
    LevelGoals* goals = goals_.Get();
    if (!goals) {
        if (now - stageSince_ > 10.0) Stuck(world, "the start of level " + std::to_string(level));
        return;
    }
    const int index = goals->CurrentIndex();
    if (index != step_ && index >= 0) {
        if (step_ >= 0)
            Log::Info("[LevelBot] level ", level, " step ", step_ + 1, " \"", stepName_,
                      "\" reached at ", now, " s");
        if (task_ == Task::Finish) {
            markerReached_ = true;
            stepSince_ = now;
            return;
        }
        BeginStep(world, *goals, index);
    }
    if (now - stepSince_ > kStepTimeout)
        return Stuck(world, "step " + std::to_string(step_ + 1) + " \"" + stepName_ + "\"");

    Object* goal = goals->Current();
    Object* place = goal ? LevelGoals::PlaceOf(*goal) : nullptr;
    if (!place) return;
    const Vec3 centre = VolumeCentre(*place);
    switch (task_) {
        case Task::Walk:
            Walk(world, centre);
            break;
        case Task::Drive:
        case Task::Finish:
            Drive(world, centre);
            break;
        case Task::Pick:
            Dig(world, centre, true);
            break;
        case Task::Drop:
            Dig(world, centre, false);
            break;
        case Task::None:
            ReleaseAll();
            break;
    }
}

void LevelBot::BeginStep(World& world, LevelGoals& goals, int index) {
    ReleaseAll();
    step_ = index;
    stepSince_ = world.GetTime().time;
    inside_ = false;
    routeIndex_ = 0;
    route_.clear();
    lastProgress_ = stepSince_;
    reverseUntil_ = -1.0;
    armHeld_ = -1;
    bucket_ = nullptr;
    Object* goal = goals.goals[static_cast<size_t>(index)].Get();
    Object* place = LevelGoals::PlaceOf(*goal);
    stepName_ = place->Name();
    for (Object* p : LevelGoals::RouteOf(*goal)) route_.emplace_back(p);
    if (place->GetComponent<ManControl>())
        task_ = Task::Walk;
    else if (place->GetComponent<L2Trigger>())
        task_ = Task::Drive;
    else if (place->GetComponent<RockPick>())
        task_ = Task::Pick;
    else if (place->GetComponent<RockDropAnimation>() || place->GetComponent<DropRock>())
        task_ = Task::Drop;
    else if (place->Tag() == "Complete")
        task_ = Task::Finish;
    else
        task_ = Task::Drive;
    Log::Info("[LevelBot] heading for \"", stepName_, "\"");
}

Vec3 LevelBot::NextPoint(const Vec3& at, const Vec3& goal, float reach) {
    // Way points first, each passed within `reach` metres.
    while (routeIndex_ < route_.size()) {
        Object* p = route_[routeIndex_].Get();
        if (!p) {
            ++routeIndex_;
            continue;
        }
        const Vec3 w = p->GetTransform().Position();
        if (glm::length(Vec2(w.x - at.x, w.z - at.z)) < reach) {
            ++routeIndex_;
            continue;
        }
        return w;
    }
    return goal;
}

void LevelBot::Walk(World& world, const Vec3& goalPoint) {
    // The man walks where the left stick points, taken relative to the camera's view.
    if (!walker_.Get()) walker_ = world.FindObjectOfType<Gaitwork::Player::PlayerController>();
    const Gaitwork::Player::PlayerController* controller = walker_.Get();
    const auto* camera = Gaitwork::Camera::CameraCore::Instance(world);
    const Gaitwork::Player::HumanoidCore* core =
        controller ? controller->humanoidCore.Get() : nullptr;
    const Object* body = core ? core->transformToRotate.Get() : nullptr;
    const Engine::Camera* view = camera ? camera->cameraObject.Get() : nullptr;
    if (!body || !view) return Stick(Vec2(0.0f));
    const Vec3 at = body->GetTransform().Position();
    const Vec3 target = NextPoint(at, goalPoint, 1.0f);
    Vec2 d(target.x - at.x, target.z - at.z);
    if (glm::length(d) < 0.05f) return Stick(Vec2(0.0f));
    d = glm::normalize(d);
    const Vec3 f3 = view->GetTransform().Forward();
    const Vec3 r3 = view->GetTransform().Right();
    Vec2 f(f3.x, f3.z), r(r3.x, r3.z);
    if (glm::length(f) < 1e-3f || glm::length(r) < 1e-3f) return Stick(Vec2(0.0f));
    f = glm::normalize(f);
    r = glm::normalize(r);
    Vec2 stick(glm::dot(d, r), glm::dot(d, f));
    stick /= std::max(glm::length(stick), 1e-3f);
    Stick(stick);
}

void LevelBot::Stick(const Vec2& value) {
    if (!input_) return;
    if (!padConnected_) {
        input_->InjectGamepadConnected(kPad, true);
        padConnected_ = true;
    }
    if (value == stick_) return;
    stick_ = value;
    input_->InjectGamepadAxis(kPad, GamepadAxis::LeftX, value.x);
    input_->InjectGamepadAxis(kPad, GamepadAxis::LeftY, -value.y);  // the pad's y is downward
}

void LevelBot::Drive(World& world, const Vec3& goalPoint) {
    VehicleController* vehicle = VehicleController::ActivePlayer(world);
    if (!vehicle) return ReleaseAll();
    const double now = world.GetTime().time;
    Transform& t = vehicle->GetTransform();
    const Vec3 pos = t.Position();
    const Vec3 target = NextPoint(pos, goalPoint, 5.0f);
    const Vec2 to(target.x - pos.x, target.z - pos.z);
    const float distance = glm::length(to);
    const Vec3 f = t.Forward();
    const float err = -TurnFromTo(Vec2(f.x, f.z), to);  // positive: target to the right
    // A jam: no progress for four seconds backs out for two, steering the other way.
    if (distance + 0.5f < glm::length(Vec2(lastPlace_.x - target.x, lastPlace_.z - target.z))) {
        lastPlace_ = pos;
        lastProgress_ = now;
    } else if (now - lastProgress_ > 4.0 && reverseUntil_ < now) {
        reverseUntil_ = now + 2.0;
        lastProgress_ = now + 2.0;
        lastPlace_ = pos;
    }
    const bool reversing = now < reverseUntil_;
    const float speed = vehicle->ForwardSpeed();
    const float wanted = std::clamp(distance * 0.5f, 2.5f, vehicle->tracked ? 4.0f : 9.0f) *
                         (std::abs(err) > 45.0f ? 0.5f : 1.0f);
    const bool steerRight = reversing ? err < 0.0f : err > 0.0f;
    Hold(KeyCode::D, std::abs(err) > 4.0f && steerRight);
    Hold(KeyCode::A, std::abs(err) > 4.0f && !steerRight);
    if (reversing) {
        Hold(KeyCode::W, false);
        Hold(KeyCode::S, true);
        return;
    }
    // A tracked machine turns on the spot before it sets off.
    if (vehicle->tracked && std::abs(err) > 10.0f) {
        Hold(KeyCode::W, false);
        Hold(KeyCode::S, speed > 0.5f);
        return;
    }
    Hold(KeyCode::W, speed < wanted);
    Hold(KeyCode::S, speed > wanted + 2.5f);
}

void LevelBot::Dig(World& world, const Vec3& volumeCentre, bool leaveAfter) {
    VehicleController* vehicle = VehicleController::ActivePlayer(world);
    if (!vehicle) return ReleaseAll();
    // The bucket is looked up once per step: the machine does not change during one.
    if (!bucket_.Get()) bucket_ = FindDescendant(vehicle->GetObject(), "bucket");
    Object* bucket = bucket_.Get();
    if (!bucket) return Stuck(world, "an excavator without a bucket");
    const double now = world.GetTime().time;
    const Vec3 axis = vehicle->GetTransform().Position();
    Vec3 tip = bucket->GetTransform().Position();
    if (const BoxCollider* box = bucket->GetComponentInChildren<BoxCollider>())
        tip = box->GetTransform().TransformPoint(box->center);
    // For a pick, once in the volume, lift the bucket well out of it.
    if (!inside_ && glm::length(tip - volumeCentre) < 0.6f) inside_ = true;
    const Vec3 target =
        inside_ && leaveAfter ? volumeCentre + Vec3(0.0f, 3.5f, 0.0f) : volumeCentre;
    if (inside_ && !leaveAfter) return ReleaseAll();  // wait in the volume for the drop

    // Swing: turn the upper body until the bucket lies in the target's direction. Which key
    // turns which way is learnt first, by holding one of them for a moment.
    const Vec2 fromAxis(tip.x - axis.x, tip.z - axis.z);
    const Vec2 toAxis(target.x - axis.x, target.z - axis.z);
    const float bearing = std::atan2(fromAxis.x, fromAxis.y) * kRad2Deg;
    const float swingError = TurnFromTo(fromAxis, toAxis);
    if (swingRate_ == 0.0f) {
        if (swingProbeSince_ < 0.0) {
            swingProbeSince_ = now;
            swingProbeStart_ = bearing;
            Hold(kSwingKeys[1], true);
            return;
        }
        if (now - swingProbeSince_ < 0.5) return;
        float turned = bearing - swingProbeStart_;
        turned -= 360.0f * std::round(turned / 360.0f);
        swingRate_ = turned / static_cast<float>(now - swingProbeSince_);
        if (std::abs(swingRate_) < 0.5f) swingRate_ = 0.0f, swingProbeSince_ = -1.0;
        Hold(kSwingKeys[1], false);
        return;
    }
    if (std::abs(swingError) > 1.5f) {
        // Near half a turn either way is as good: keep the way already taken.
        int way = swingError > 0.0f ? 1 : -1;
        if (std::abs(swingError) > 150.0f && swingWay_ != 0) way = swingWay_;
        swingWay_ = way;
        // Bearings grow clockwise seen from above, angles between vectors the other way.
        const bool useE = (way > 0) == (swingRate_ < 0.0f);
        Hold(kSwingKeys[1], useE);
        Hold(kSwingKeys[0], !useE);
    } else {
        swingWay_ = 0;
        Hold(kSwingKeys[0], false);
        Hold(kSwingKeys[1], false);
    }

    // Reach: radial distance and height in the swing plane.
    const Vec2 now2(glm::length(fromAxis), tip.y);
    const Vec2 error(glm::length(toAxis) - now2.x, target.y - now2.y);
    if (armHeld_ >= 0) {
        ArmKey& k = arm_[static_cast<size_t>(armHeld_)];
        if (now - armSince_ < kArmHold) return;
        const float held = static_cast<float>(now - armSince_);
        k.effect = (now2 - armStart_) / held;
        Hold(k.key, false);
        armHeld_ = -1;
    }
    if (glm::length(error) < 0.25f) return;
    // The key whose last seen effect brings the bucket closest, or, when none helps, the
    // key tried longest ago.
    int best = -1;
    float bestGain = 0.02f * glm::length(error);
    for (size_t i = 0; i < arm_.size(); ++i) {
        const Vec2 moved = arm_[i].effect * static_cast<float>(kArmHold);
        const float gain = glm::length(error) - glm::length(error - moved);
        if (gain > bestGain) {
            bestGain = gain;
            best = static_cast<int>(i);
        }
    }
    if (best < 0) {
        double oldest = 1e30;
        for (size_t i = 0; i < arm_.size(); ++i)
            if (arm_[i].lastTried < oldest) {
                oldest = arm_[i].lastTried;
                best = static_cast<int>(i);
            }
    }
    ArmKey& k = arm_[static_cast<size_t>(best)];
    k.lastTried = now;
    armHeld_ = best;
    armSince_ = now;
    armStart_ = now2;
    Hold(k.key, true);
}

void LevelBot::Hold(KeyCode key, bool down) {
    const auto it = std::find(held_.begin(), held_.end(), key);
    const bool isDown = it != held_.end();
    if (down == isDown || !input_) return;
    input_->InjectKey(key, down);
    if (down)
        held_.push_back(key);
    else
        held_.erase(it);
}

void LevelBot::ReleaseAll() {
    if (input_)
        for (KeyCode key : held_) input_->InjectKey(key, false);
    held_.clear();
    armHeld_ = -1;
    if (padConnected_) Stick(Vec2(0.0f));
}

void LevelBot::Stuck(World& world, const std::string& why) {
    ReleaseAll();
    const int level = current_ < levels_.size() ? levels_[current_] : -1;
    Log::Error("[LevelBot] level ", level, " stuck at ", why, " after ",
               world.GetTime().time - stepSince_, " s");
    stage_ = Stage::Finished;
    world.Quit(1);
}
