#include "bots/LevelBot.h"

#include <algorithm>
#include <cmath>

#include "bots/ButtonTaps.h"
#include "excavator/ArmKeyControls.h"
#include "excavator/ButtonType.h"
#include "excavator/ButtonsControll.h"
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
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/store/Store.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/TouchJoystick.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/vehicle/SteeringWheelControl.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"
#include "shell/LevelSelection.h"

using namespace Engine;

namespace {

constexpr double kPressEvery = 1.0;   // game seconds between two menu presses
constexpr int kPad = 90;              // the bot's game controller, numbered clear of real ones
constexpr double kArmHold = 0.25;     // seconds each arm control is held before the next choice
constexpr double kArmRelearn = 20.0;  // seconds without the bucket nearing its target
// Metres the digging machine may be pushed off its spot, and within which it is back on it.
constexpr float kParkDrift = 1.0f, kParkReturned = 0.4f;
// Metres the bucket may stop short of a target before the machine moves nearer, and the margin
// it moves in by beyond that.
constexpr float kOutOfReach = 1.0f, kReachMargin = 0.5f;
constexpr double kLookEvery = 0.25;  // game seconds between two searches for missing controls

// The pedal and arrow keys of the vehicles' on-screen buttons, in the order of keyButtons_.
constexpr KeyCode kDriveKeys[4] = {KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow,
                                   KeyCode::RightArrow};
constexpr int kGas = 0, kBrake = 1, kLeft = 2, kRight = 3;

// The driving keys, in the same order, for the keyboard.
constexpr KeyCode kKeys[4] = {KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D};

// The control modes a bot can choose: its --mode word, the settings operation that chooses
// it, and the vehicle package's mode.
struct ModeChoice {
    const char* word;
    const char* op;
    MobileControllerMode mode;
};
constexpr ModeChoice kModes[] = {
    {"buttons", "touch", MobileControllerMode::TouchScreen},
    {"tilt", "gyro", MobileControllerMode::Gyro},
    {"wheel", "steering", MobileControllerMode::SteeringWheel},
};
const ModeChoice* ChoiceOf(const std::string& word) {
    for (const ModeChoice& c : kModes)
        if (word == c.word) return &c;
    return nullptr;
}

// Tilt steering: no steering within this roll, full lock at this one (degrees).
constexpr float kTiltDeadZone = 3.0f, kTiltFullLock = 25.0f;

// Whether a control still keeps the press a finger gave it (something laid over it, a
// full-screen ad, ends a press).
bool StillHeld(const Object& widget) {
    if (const auto* b = widget.GetComponent<TouchButton>()) return b->IsHeld();
    if (const auto* j = widget.GetComponent<TouchJoystick>()) return j->IsHeld();
    if (const auto* w = widget.GetComponent<SteeringWheelControl>()) return w->IsHeld();
    if (const auto* a = widget.GetComponent<ButtonsControll>()) return a->pressing;
    return true;
}

// The centre of a control's screen rectangle, where a finger presses it.
Vec2 CentreOf(const Component& control) {
    const UiRect* rect = control.GetComponent<UiRect>();
    return rect ? rect->ScreenCenter() : Vec2(0.0f);
}

// A shown control a finger can press at its centre.
bool Pressable(World& world, const Behaviour& control) {
    return control.IsActiveAndEnabled() && control.GetComponent<UiRect>() &&
           ButtonTaps::Reaches(world, control.GetObject(), CentreOf(control));
}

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

LevelBot::LevelBot(std::vector<int> levels, BotPlay play, bool wrongOrders)
    : levels_(std::move(levels)), play_(std::move(play)), wrongOrders_(wrongOrders) {
    for (size_t i = 0; i < arm_.size(); ++i)
        arm_[i].button = static_cast<int>(ButtonType::arm1up) + static_cast<int>(i);
    modeChosen_ = play_.mode.empty();
}

void LevelBot::SceneLoaded(World& world) {
    ReleaseAll();
    stageSince_ = world.GetTime().time;
    goals_ = nullptr;
    pauseAsked_ = false;
    markerReached_ = false;  // a level left before its completion panel is played again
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
    ++frame_;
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
        if (Press(world, "Button", levels_[current_])) {
            lastPress_ = now + 5.0;  // loads
        } else if (UiButton* button = FindButton(world, "Button", levels_[current_], false);
                   button && !button->Interactable() && now - stageSince_ > 1.0) {
            Refuse(world);
        }
        return;
    }
    if (scene == "MainMenu") {
        if (!modeChosen_) {
            if (ChooseMode(world)) lastPress_ = now;
            return;
        }
        // Play shows the mode choice after its loading panel; the railway mode loads the
        // level list after its advertisement pause. Each press waits for what it started.
        if (Press(world, "Reilway") || Press(world, "Play")) lastPress_ = now + 5.0;
    }
}

bool LevelBot::ChooseMode(World& world) {
    // As a player does: open the settings, tap the mode, see it taken, close the settings.
    const ModeChoice* choice = ChoiceOf(play_.mode);
    if (!choice) {
        modeChosen_ = true;
        return false;
    }
    if (VehicleSettings::Mode(world) == choice->mode && FindButton(world, choice->op)) {
        if (!Press(world, "SettingBack")) return false;
        Log::Info("[LevelBot] chose the control mode \"", play_.mode, "\"");
        modeChosen_ = true;
        return true;
    }
    return Press(world, choice->op) || Press(world, "setting");
}

void LevelBot::Refuse(World& world) {
    const int level = levels_[current_];
    std::string earlier;
    for (int i = 0; i < level; ++i)
        earlier += (i == 0 ? "" : i + 1 == level ? " and " : ", ") + std::to_string(i + 1);
    Log::Error("[LevelBot] level ", level + 1, " is locked on this store: finish level",
               level > 1 ? "s " : " ", earlier, " first (--bot levels plays every level in order)");
    ReleaseAll();
    stage_ = Stage::Finished;
    world.Quit(2);
}

UiButton* LevelBot::FindButton(World& world, const char* op, int arg, bool tappable) {
    const std::string wanted = arg < 0 ? std::string() : std::to_string(arg);
    for (UiButton* button : world.FindObjectsOfType<UiButton>()) {
        if (button->onClick != op || (arg >= 0 && button->onClickArg != wanted)) continue;
        if (!tappable || ButtonTaps::Tappable(world, *button)) return button;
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
    if (!button || !ButtonTaps::Tap(world, *button)) return false;
    Log::Info("[LevelBot] pressed \"", op, arg < 0 ? "" : " " + std::to_string(arg), "\" at ",
              world.GetTime().time, " s");
    return true;
}

// ---- the level ----

void LevelBot::Play(World& world) {
    const double now = world.GetTime().time;
    const int level = levels_[current_];
    const int seen = level + 1;  // the level's number as the player sees it
    if (markerReached_) {
        // The completion sequence runs; the level is done once its progress is stored and the
        // completion panel offers the way on.
        ReleaseAll();
        // A stray tap on the level list may have chosen another level than the bot's: the
        // completion stores the level really played.
        const int played = LevelSelection::Levelno;
        const Store* store = world.GetSubsystem<Store>();
        const bool stored = store && store->GetInt("Level" + std::to_string(played)) == 1;
        if (now - stepSince_ > kStepTimeout) return Stuck(world, "the completion");
        if (ButtonTaps::CloseAd(world)) return;  // the interstitial of the completion
        if (!stored || !FindButton(world, "Next")) return;
        if (played != level) {
            Log::Info("[LevelBot] level ", played + 1, " was played instead of level ", seen,
                      ": back to the level list at ", now, " s");
            markerReached_ = false;
            step_ = -1;
            task_ = Task::None;
            Press(world, "Next");
            stage_ = Stage::LevelList;
            stageSince_ = now;
            lastPress_ = now;
            return;
        }
        Log::Info("[LevelBot] level ", seen, " complete at ", now, " s");
        markerReached_ = false;
        step_ = -1;
        task_ = Task::None;
        if (++current_ >= levels_.size()) {
            stage_ = Stage::Finished;
            if (finished_)
                finished_(world);
            else
                world.Quit(0);
            return;
        }
        Press(world, "Next");
        stage_ = Stage::LevelList;
        stageSince_ = now;
        lastPress_ = now;
        return;
    }
    // A full-screen ad covers the controls (the fingers on them are let go): close it.
    if (ButtonTaps::CloseAd(world)) {
        Log::Info("[LevelBot] closed an advertisement at ", now, " s");
        return;
    }
    // The pause panel asked for to right the machine is still open once it stands again.
    if (pauseAsked_ && tippedSince_ < 0.0 && now - lastPress_ >= kPressEvery) {
        if (Press(world, "Resume")) {
            lastPress_ = now;
            pauseAsked_ = false;
            return;
        }
        if (now - pausedAt_ > 10.0) pauseAsked_ = false;  // it never opened
    }
    // The level's goals are found once per scene; the level root stays for the whole play.
    if (!goals_.Get()) goals_ = LevelGoals::Active(world);
    LevelGoals* goals = goals_.Get();
    if (!goals) {
        if (now - stageSince_ > 10.0) Stuck(world, "the start of the level");
        return;
    }
    const int index = goals->CurrentIndex();
    if (index != step_ && index >= 0) {
        // On foot on his way to the bay, the man may take the truck; any later step would
        // have started without it.
        if (task_ == Task::Walk && !detours_.empty()) {
            Object* next = goals->Current();
            Object* place = next ? LevelGoals::PlaceOf(*next) : nullptr;
            if (!place || !place->GetComponent<L2Trigger>())
                return Stuck(world,
                             "the loading bay: it went on with the man on foot, before "
                             "the truck came");
        }
        if (step_ >= 0)
            Log::Info("[LevelBot] level ", seen, " step ", step_ + 1, " \"", stepName_,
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
    noPedalTold_ = false;
    tippedSince_ = -1.0;
    routeIndex_ = 0;
    route_.clear();
    lastProgress_ = stepSince_;
    reverseUntil_ = -1.0;
    jams_ = 0;
    armHeld_ = -1;
    ForgetArm();
    armBestSince_ = stepSince_;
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
    // A dig after a drive is dug from where the machine stops; later digs from the same place.
    if (task_ != Task::Pick && task_ != Task::Drop) parked_ = false;
    returning_ = false;
    Log::Info("[LevelBot] heading for \"", stepName_, "\"");
    detours_.clear();
    detourSince_ = -1.0;
    if (wrongOrders_) PlanDetours(world, goals);
}

void LevelBot::PlanDetours(World& world, LevelGoals& goals) {
    // The loading bay and the place after it (where the excavator works).
    const Object* bay = nullptr;
    const Object* after = nullptr;
    for (const Ref<Object>& g : goals.goals) {
        Object* place = g.Get() ? LevelGoals::PlaceOf(*g.Get()) : nullptr;
        if (!place) continue;
        if (bay && !after) after = place;
        if (!bay && place->GetComponent<L2Trigger>()) bay = place;
    }
    if (!bay) return;
    const Vec3 b = VolumeCentre(*bay);
    if (task_ == Task::Walk) {
        // On foot round what stands in the way, along the navigation mesh when there is one.
        const auto* controller = world.FindObjectOfType<Gaitwork::Player::PlayerController>();
        const auto* core = controller ? controller->humanoidCore.Get() : nullptr;
        const Object* body = core ? core->transformToRotate.Get() : nullptr;
        const NavigationSystem* navigation = NavigationSystem::Of(world);
        const NavMesh* mesh = navigation ? navigation->Mesh() : nullptr;
        if (body && mesh) {
            NavMeshPath path;
            mesh->FindPath(body->GetTransform().Position(), b, Vec3(2.0f, 4.0f, 2.0f), path);
            for (size_t i = 1; i + 1 < path.corners.size(); ++i)
                detours_.push_back({path.corners[i], 0.0, {}});
        }
        detours_.push_back({b, 3.0, "the man stood in the loading bay"});
    } else if (task_ == Task::Drive && bay->Name() == stepName_) {
        // Past the bay, beside it on the side away from the excavator's work, straight across
        // from where the truck stands instead of along the road.
        const VehicleController* truck = VehicleController::ActivePlayer(world);
        const Vec3 from = truck ? truck->GetTransform().Position() : b;
        Vec3 along(b.x - from.x, 0.0f, b.z - from.z);
        if (glm::length(along) < 1.0f) return;
        along = glm::normalize(along);
        Vec3 side(along.z, 0.0f, -along.x);
        if (after) {
            const Vec3 a = VolumeCentre(*after);
            if (glm::dot(side, Vec3(a.x - b.x, 0.0f, a.z - b.z)) > 0.0f) side = -side;
        }
        detours_.push_back({b + along * 14.0f + side * 8.0f, 0.0,
                            "the truck left its route and drove past the loading bay"});
    }
}

Vec3 LevelBot::Heading(World& world, const Vec3& at, const Vec3& goal, float reach) {
    const double now = world.GetTime().time;
    while (!detours_.empty()) {
        const Detour& d = detours_.front();
        if (glm::length(Vec2(d.place.x - at.x, d.place.z - at.z)) > reach && detourSince_ < 0.0)
            return d.place;
        if (detourSince_ < 0.0) detourSince_ = now;
        if (now - detourSince_ < d.stay) return at;  // stays
        if (!d.what.empty()) Log::Info("[LevelBot] wrong order: ", d.what, " at ", now, " s");
        detours_.erase(detours_.begin());
        // Off the route, the way back to the goal goes straight to it.
        if (detours_.empty() && task_ == Task::Drive) routeIndex_ = route_.size();
        detourSince_ = -1.0;
        lastProgress_ = now;
    }
    return NextPoint(at, goal, reach);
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
    if (!body || !view) return Stick(world, Vec2(0.0f));
    const Vec3 at = body->GetTransform().Position();
    const Vec3 target = Heading(world, at, goalPoint, 1.0f);
    Vec2 d(target.x - at.x, target.z - at.z);
    if (glm::length(d) < 0.05f) return Stick(world, Vec2(0.0f));
    d = glm::normalize(d);
    const Vec3 f3 = view->GetTransform().Forward();
    const Vec3 r3 = view->GetTransform().Right();
    Vec2 f(f3.x, f3.z), r(r3.x, r3.z);
    if (glm::length(f) < 1e-3f || glm::length(r) < 1e-3f) return Stick(world, Vec2(0.0f));
    f = glm::normalize(f);
    r = glm::normalize(r);
    Vec2 stick(glm::dot(d, r), glm::dot(d, f));
    stick /= std::max(glm::length(stick), 1e-3f);
    Stick(world, stick);
}

void LevelBot::Drive(World& world, const Vec3& goalPoint) {
    VehicleController* vehicle = VehicleController::ActivePlayer(world);
    if (!vehicle) return ReleaseAll();
    const double now = world.GetTime().time;
    Transform& t = vehicle->GetTransform();
    // On its side (over 60 degrees from upright): let go, and set it upright as a player does.
    if (t.Up().y < 0.5f) return Right(world, *vehicle);
    if (tippedSince_ >= 0.0) {
        Log::Info("[LevelBot] \"", vehicle->GetObject().Name(), "\" is upright again at ", now,
                  " s");
        tippedSince_ = -1.0;
        lastProgress_ = now;
    }
    const Vec3 pos = t.Position();
    const Vec3 target = Heading(world, pos, goalPoint, 5.0f);
    const Vec2 to(target.x - pos.x, target.z - pos.z);
    const float distance = glm::length(to);
    const Vec3 f = t.Forward();
    const float err = -TurnFromTo(Vec2(f.x, f.z), to);  // positive: target to the right
    // A jam: no progress for four seconds backs out for two, steering the other way, or
    // (when heading straight at what holds it) to either side in turn.
    if (distance + 0.5f < glm::length(Vec2(lastPlace_.x - target.x, lastPlace_.z - target.z))) {
        lastPlace_ = pos;
        lastProgress_ = now;
    } else if (now - lastProgress_ > 4.0 && reverseUntil_ < now) {
        reverseUntil_ = now + 2.0;
        lastProgress_ = now + 2.0;
        lastPlace_ = pos;
        ++jams_;
    }
    const bool reversing = now < reverseUntil_;
    const float speed = vehicle->ForwardSpeed();
    const float wanted = std::clamp(distance * 0.5f, 2.5f, vehicle->tracked ? 4.0f : 9.0f) *
                         (std::abs(err) > 45.0f ? 0.5f : 1.0f);
    // Steering: full lock from 25 degrees off, nothing within 4.
    const float steer = std::abs(err) > 4.0f ? std::clamp(err / 25.0f, -1.0f, 1.0f) : 0.0f;
    const float away = std::abs(steer) > 0.3f ? -steer : jams_ % 2 == 1 ? 1.0f : -1.0f;
    Steer(world, reversing ? away : steer);
    bool pedal = true;
    if (reversing)
        pedal = Pedals(world, false, true);
    else if (vehicle->tracked && std::abs(err) > 10.0f && !TiltSteers(world))
        pedal = Pedals(world, false, speed > 0.5f);  // turns on the spot before it sets off
    else
        pedal = Pedals(world, speed<wanted, speed> wanted + 2.5f);
    if (!pedal && !noPedalTold_) {
        noPedalTold_ = true;
        Log::Warning("[LevelBot] no on-screen pedal for \"", vehicle->GetObject().Name(),
                     "\" that a finger can reach");
    }
}

void LevelBot::ForgetArm() {
    for (ArmControl& k : arm_) {
        k.effect = Vec2(0.0f);
        k.lastTried = -1.0;
    }
    swingRate_ = 0.0f;
    swingProbeSince_ = -1.0;
    swingWay_ = 0;
    swingPressed_ = 0;
    armBest_ = 1e9f;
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
    // Moved off its spot (a stray stick or pedal drove it), the machine is driven back before
    // the arm goes on: from elsewhere the target may be out of the arm's reach.
    if (!parked_) {
        parked_ = true;
        parkedAt_ = axis;
    }
    const float drift = glm::length(Vec2(axis.x - parkedAt_.x, axis.z - parkedAt_.z));
    if (!returning_ && drift > kParkDrift) {
        Log::Info("[LevelBot] \"", vehicle->GetObject().Name(), "\" moved ", drift,
                  " m off its digging spot at ", now, " s; driving back");
        ReleaseAll();
        returning_ = true;
    }
    if (returning_) {
        if (drift > kParkReturned) return Drive(world, parkedAt_);
        ReleaseAll();
        returning_ = false;
        ForgetArm();
        armBestSince_ = now;
    }
    Vec3 tip = bucket->GetTransform().Position();
    if (const BoxCollider* box = bucket->GetComponentInChildren<BoxCollider>())
        tip = box->GetTransform().TransformPoint(box->center);
    // For a pick, once in the volume, lift the bucket well out of it.
    if (!inside_ && glm::length(tip - volumeCentre) < 0.6f) {
        inside_ = true;
        armBest_ = 1e9f;  // a new target: out of the volume
        armBestSince_ = now;
    }
    const Vec3 target =
        inside_ && leaveAfter ? volumeCentre + Vec3(0.0f, 3.5f, 0.0f) : volumeCentre;
    if (inside_ && !leaveAfter) return ReleaseAll();  // wait in the volume for the drop
    // The bucket coming no nearer its target for a while: what was learnt of the arm no
    // longer holds (random input upset it); the arm is re-read from scratch.
    const float off = glm::length(tip - target);
    if (off < armBest_ - 0.1f) {
        armBest_ = off;
        armBestSince_ = now;
    } else if (now - armBestSince_ > kArmRelearn) {
        ReleaseAll();
        armHeld_ = -1;
        ForgetArm();
        armBestSince_ = now;
        // The target farther out than the bucket gets (the machine stopped far in its bay, or
        // was pushed back): the machine moves that much nearer, and digs from there.
        const Vec2 out(target.x - axis.x, target.z - axis.z);
        const float shortBy = glm::length(out) - glm::length(Vec2(tip.x - axis.x, tip.z - axis.z));
        if (shortBy > kOutOfReach && glm::length(out) > 1e-3f) {
            const Vec2 way = glm::normalize(out) * (shortBy + kReachMargin);
            parkedAt_ = axis + Vec3(way.x, 0.0f, way.y);
            returning_ = true;
            Log::Info("[LevelBot] \"", vehicle->GetObject().Name(), "\" is ", shortBy,
                      " m short of the target at ", now, " s; driving nearer");
        }
        return;
    }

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
            ArmButton(world, static_cast<int>(ButtonType::baseRight), true);
            return;
        }
        if (now - swingProbeSince_ < 0.5) return;
        float turned = bearing - swingProbeStart_;
        turned -= 360.0f * std::round(turned / 360.0f);
        swingRate_ = turned / static_cast<float>(now - swingProbeSince_);
        if (std::abs(swingRate_) < 0.5f) swingRate_ = 0.0f, swingProbeSince_ = -1.0;
        ArmButton(world, static_cast<int>(ButtonType::baseRight), false);
        return;
    }
    if (std::abs(swingError) > 1.5f) {
        // Near half a turn either way is as good: keep the way already taken.
        int way = swingError > 0.0f ? 1 : -1;
        if (std::abs(swingError) > 150.0f && swingWay_ != 0) way = swingWay_;
        swingWay_ = way;
        // Bearings grow clockwise seen from above, angles between vectors the other way.
        const bool right = (way > 0) == (swingRate_ < 0.0f);
        ArmButton(world, static_cast<int>(ButtonType::baseRight), right);
        ArmButton(world, static_cast<int>(ButtonType::baseLeft), !right);
        // The buttons may turn the other way as the view changes (they turn as seen from the
        // camera): a held swing that turns the wrong way turns the learnt rate round.
        const int pressed = right ? 1 : -1;
        if (pressed != swingPressed_) {
            swingPressed_ = pressed;
            swingCheckSince_ = now;
            swingCheckBearing_ = bearing;
        } else if (now - swingCheckSince_ > 0.3) {
            float turned = bearing - swingCheckBearing_;
            turned -= 360.0f * std::round(turned / 360.0f);
            if (std::abs(turned) > 0.5f && turned * static_cast<float>(pressed) * swingRate_ < 0.0f)
                swingRate_ = -swingRate_;
            swingCheckSince_ = now;
            swingCheckBearing_ = bearing;
        }
    } else {
        swingWay_ = 0;
        swingPressed_ = 0;
        ArmButton(world, static_cast<int>(ButtonType::baseLeft), false);
        ArmButton(world, static_cast<int>(ButtonType::baseRight), false);
    }

    // Reach: radial distance and height in the swing plane.
    const Vec2 now2(glm::length(fromAxis), tip.y);
    const Vec2 error(glm::length(toAxis) - now2.x, target.y - now2.y);
    if (armHeld_ >= 0) {
        ArmControl& k = arm_[static_cast<size_t>(armHeld_)];
        if (now - armSince_ < kArmHold) return;
        const float held = static_cast<float>(now - armSince_);
        k.effect = (now2 - armStart_) / held;
        ArmButton(world, k.button, false);
        armHeld_ = -1;
    }
    if (glm::length(error) < 0.25f) return;
    // The control whose last seen effect brings the bucket closest, or, when none helps, the
    // control tried longest ago.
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
    ArmControl& k = arm_[static_cast<size_t>(best)];
    k.lastTried = now;
    armHeld_ = best;
    armSince_ = now;
    armStart_ = now2;
    ArmButton(world, k.button, true);
}

// ---- the controls: keys and the game controller, or fingers ----

void LevelBot::Stick(World& world, const Vec2& value) {
    if (!play_.touch) return PadStick(value);
    TouchJoystick* stick = Joystick(world);
    if (!stick || value == Vec2(0.0f)) return Lift(kStickFinger);
    // The finger goes down on the middle of the stick and is dragged out to its edge in the
    // way to go; the screen's y grows downward.
    const UiRect* rect = stick->GetComponent<UiRect>();
    const PixelRect& r = rect->ScreenRect();
    const float reach =
        stick->range > 0.0f ? stick->range * rect->ScreenScale().x : std::min(r.w, r.h) * 0.5f;
    const Vec2 centre = rect->ScreenCenter();
    Touch(world, kStickFinger, &stick->GetObject(), centre,
          centre + Vec2(value.x, -value.y) * (0.9f * reach));
}

bool LevelBot::Pedals(World& world, bool gas, bool brake) {
    if (!play_.touch) {
        Hold(kKeys[kGas], gas);
        Hold(kKeys[kBrake], brake && !gas);
        return true;
    }
    // One thumb on the pedals: gas or brake.
    TouchButton* pedal = gas     ? KeyButton(world, kDriveKeys[kGas])
                         : brake ? KeyButton(world, kDriveKeys[kBrake])
                                 : nullptr;
    PressCentre(world, kGasFinger, pedal);
    return pedal || (!gas && !brake);
}

void LevelBot::Steer(World& world, float amount) {
    if (!play_.touch) {
        Hold(kKeys[kLeft], amount < 0.0f);
        Hold(kKeys[kRight], amount > 0.0f);
        return;
    }
    // The arrow buttons when they show, else the steering wheel, else the device's tilt.
    if (TouchButton* left = KeyButton(world, kDriveKeys[kLeft])) {
        TouchButton* right = KeyButton(world, kDriveKeys[kRight]);
        TouchButton* arrow = amount < 0.0f ? left : amount > 0.0f ? right : nullptr;
        PressCentre(world, kSteerFinger, arrow);
        return;
    }
    if (SteeringWheelControl* wheel = Wheel(world)) {
        // A finger on the rim, dragged round the centre (clockwise steers right) until the
        // wheel stands at the turn wanted, at most a sixth of a turn per frame.
        const UiRect* rect = wheel->GetComponent<UiRect>();
        const Vec2 centre = rect->ScreenCenter();
        const float radius = rect->ScreenRect().h * 0.35f;
        FingerState& f = fingers_[kSteerFinger];
        if (f.id == 0 || f.widget.Get() != &wheel->GetObject()) {
            const Vec2 top = centre + Vec2(0.0f, -radius);
            if (Touch(world, kSteerFinger, &wheel->GetObject(), top, top)) f.angle = -90.0f;
            return;
        }
        const float wanted = amount * 0.9f * wheel->maxAngle;
        f.angle += std::clamp(wanted - wheel->Angle(), -60.0f, 60.0f);
        const float a = f.angle * kDeg2Rad;
        Touch(world, kSteerFinger, &wheel->GetObject(), f.at,
              centre + Vec2(std::cos(a), std::sin(a)) * radius);
        return;
    }
    Lift(kSteerFinger);
    if (VehicleSettings::Mode(world) == MobileControllerMode::Gyro) {
        const float roll =
            amount == 0.0f
                ? 0.0f
                : (amount < 0.0f ? -1.0f : 1.0f) *
                      (kTiltDeadZone + 0.5f + std::abs(amount) * (kTiltFullLock - kTiltDeadZone));
        Tilt(roll);
    }
}

void LevelBot::Right(World& world, const VehicleController& vehicle) {
    // From the pause panel's button when it offers one; else (the panel closed again) the
    // machine is left to right itself.
    const double now = world.GetTime().time;
    if (tippedSince_ < 0.0) {
        tippedSince_ = now;
        pauseAsked_ = false;
        Log::Info("[LevelBot] \"", vehicle.GetObject().Name(), "\" lies on its side at ", now,
                  " s");
        ReleaseAll();
    }
    if (now - tippedSince_ < 1.0 || now - lastPress_ < kPressEvery) return;
    if (!pauseAsked_) {
        pauseAsked_ = Press(world, "PausePunction");
        pausedAt_ = now;
    } else if (!Press(world, "RightVehicle") && !Press(world, "Resume")) {
        return;
    }
    lastPress_ = now;
}

bool LevelBot::TiltSteers(World& world) const {
    // Tilt steers a tracked machine only while a pedal is held, so it turns as it drives.
    return play_.touch && VehicleSettings::Mode(world) == MobileControllerMode::Gyro;
}

void LevelBot::ArmButton(World& world, int button, bool down) {
    if (button < 0 || button >= kButtonTypeCount) return;
    if (!play_.touch)
        return Hold(ArmKeyControls::Bindings()[static_cast<size_t>(button)].keys[0], down);
    // One thumb swings the upper body, the other works the boom, stick and bucket.
    const bool swing = button == static_cast<int>(ButtonType::baseLeft) ||
                       button == static_cast<int>(ButtonType::baseRight);
    const Finger finger = swing ? kSwingFinger : kReachFinger;
    const FingerState& f = fingers_[finger];
    ButtonsControll* control = ArmPanelButton(world, button);
    Object* widget = control ? &control->GetObject() : nullptr;
    if (down)
        PressCentre(world, finger, control);
    else if (f.id != 0 && (!widget || f.widget.Get() == widget))
        Lift(finger);
}

void LevelBot::ReleaseAll() {
    if (input_)
        for (KeyCode key : held_) input_->InjectKey(key, false);
    held_.clear();
    armHeld_ = -1;
    if (padConnected_) PadStick(Vec2(0.0f));
    for (int f = 0; f < kFingers; ++f) Lift(static_cast<Finger>(f));
    if (tiltSent_) Tilt(0.0f);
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

void LevelBot::PadStick(const Vec2& value) {
    if (!input_) return;
    if (!padConnected_) {
        input_->InjectGamepadConnected(kPad, true);
        padConnected_ = true;
    }
    if (value == padStick_) return;
    padStick_ = value;
    input_->InjectGamepadAxis(kPad, GamepadAxis::LeftX, value.x);
    input_->InjectGamepadAxis(kPad, GamepadAxis::LeftY, -value.y);  // the pad's y is downward
}

bool LevelBot::Touch(World& world, Finger finger, Object* widget, const Vec2& press,
                     const Vec2& at) {
    FingerState& f = fingers_[finger];
    if (!widget || !input_) {
        Lift(finger);
        return false;
    }
    if (f.id != 0) {
        // Another control: lift the finger now, put it down there in the next frame. The
        // same control, which let go of the press (something came over it): lift and press
        // again, as a thumb does.
        if (f.widget.Get() != widget || (frame_ > f.downFrame + 1 && !StillHeld(*widget))) {
            Lift(finger);
            return false;
        }
        if (at != f.at) {
            input_->InjectTouch(f.id, PointerPhase::Move, at);
            f.at = at;
        }
        return true;
    }
    if (!ButtonTaps::Reaches(world, *widget, press)) return false;
    f.id = nextFinger_++;
    f.widget = widget;
    f.at = press;
    f.downFrame = frame_;
    input_->InjectTouch(f.id, PointerPhase::Down, press);
    return true;
}

bool LevelBot::PressCentre(World& world, Finger finger, const Component* control) {
    if (!control) return Touch(world, finger, nullptr, Vec2(0.0f), Vec2(0.0f));
    const Vec2 at = CentreOf(*control);
    return Touch(world, finger, &control->GetObject(), at, at);
}

void LevelBot::Lift(Finger finger) {
    FingerState& f = fingers_[finger];
    if (f.id != 0 && input_) input_->InjectTouch(f.id, PointerPhase::Up, f.at);
    f = FingerState{};
}

void LevelBot::Tilt(float rollDegrees) {
    // Gravity in the screen's axes for a device rolled right by this angle (0: upright).
    if (tiltSent_ && rollDegrees == roll_) return;
    roll_ = rollDegrees;
    tiltSent_ = true;
    const float a = rollDegrees * kDeg2Rad;
    if (input_) input_->InjectTilt(Vec3(std::sin(a), -std::cos(a), 0.0f));
}

template <class T, class Fits>
T* LevelBot::Look(World& world, Found<T>& found, Fits fits) {
    if (T* c = found.ref.Get(); c && fits(*c)) return c;
    found.ref = nullptr;
    const double now = world.GetTime().time;
    if (now < found.nextLook) return nullptr;
    for (T* c : world.FindObjectsOfType<T>())
        if (fits(*c)) return (found.ref = c).Get();
    found.nextLook = now + kLookEvery;
    return nullptr;
}

TouchButton* LevelBot::KeyButton(World& world, KeyCode key) {
    const auto slot = static_cast<size_t>(
        std::find(std::begin(kDriveKeys), std::end(kDriveKeys), key) - std::begin(kDriveKeys));
    return Look(world, keyButtons_[slot],
                [&](TouchButton& b) { return b.key == key && Pressable(world, b); });
}

SteeringWheelControl* LevelBot::Wheel(World& world) {
    // Pressed on its rim, not in the middle: the finger's angle round the centre turns it.
    return Look(world, wheel_, [&](SteeringWheelControl& w) {
        const UiRect* rect = w.GetComponent<UiRect>();
        return w.IsActiveAndEnabled() && rect &&
               ButtonTaps::Reaches(
                   world, w.GetObject(),
                   rect->ScreenCenter() + Vec2(0.0f, -0.35f * rect->ScreenRect().h));
    });
}

TouchJoystick* LevelBot::Joystick(World& world) {
    // The stick that walks: the one feeding the movement axes.
    return Look(world, joystick_, [&](TouchJoystick& j) {
        return j.horizontalAxis == "Horizontal" && j.verticalAxis == "Vertical" &&
               Pressable(world, j);
    });
}

ButtonsControll* LevelBot::ArmPanelButton(World& world, int button) {
    return Look(world, armButtons_[static_cast<size_t>(button)], [&](ButtonsControll& b) {
        return static_cast<int>(b.currentBtn) == button && Pressable(world, b);
    });
}

void LevelBot::Stuck(World& world, const std::string& why) {
    ReleaseAll();
    const int level = current_ < levels_.size() ? levels_[current_] + 1 : 0;
    Log::Error("[LevelBot] level ", level, " stuck at ", why, " after ",
               world.GetTime().time - stepSince_, " s");
    stage_ = Stage::Finished;
    world.Quit(1);
}
