#include "bots/SoakChaos.h"

#include <cmath>

#include "bots/ButtonTaps.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSystem.h"

using namespace Engine;

namespace {

constexpr int kPad = 91;  // the extra controller, numbered clear of the playing bot's
// Game seconds between two extra inputs, and how long a stick or tilt burst lasts.
constexpr float kGapMin = 3.0f, kGapMax = 9.0f;
constexpr float kBurstMin = 0.3f, kBurstMax = 1.5f;
constexpr float kMaxRollDegrees = 30.0f;
// Seconds a pause panel asked for is looked for to resume it: it shows 3 s after the press,
// and an ad over it may be left standing up to 6 s.
constexpr double kResumeWithin = 15.0;

}  // namespace

UiButton* SoakChaos::FindOp(World& world, const char* op) {
    for (UiButton* button : world.FindObjectsOfType<UiButton>())
        if (button->onClick == op && ButtonTaps::Tappable(world, *button)) return button;
    return nullptr;
}

bool SoakChaos::PressOp(World& world, const char* op) {
    UiButton* button = FindOp(world, op);
    return button && ButtonTaps::Tap(world, *button);
}

void SoakChaos::Release() {
    if (!input_) return;
    if (padConnected_) {
        input_->InjectGamepadAxis(kPad, GamepadAxis::LeftX, 0.0f);
        input_->InjectGamepadAxis(kPad, GamepadAxis::LeftY, 0.0f);
    }
    if (backDown_) input_->InjectKey(KeyCode::Escape, false);
    backDown_ = false;
    if (act_ == Act::Tilt) input_->InjectTilt(Vec3(0.0f, -1.0f, 0.0f));
    act_ = Act::None;
}

bool SoakChaos::Frame(World& world, bool steering) {
    input_ = InputService::Find(world);
    if (!input_) return false;
    const double now = world.GetTime().unscaledTime;
    if (backDown_) {  // the back button is let go the frame after it went down
        input_->InjectKey(KeyCode::Escape, false);
        backDown_ = false;
    }

    // A full-screen ad: closed at once or left standing a few seconds, then closed.
    if (ButtonTaps::AdClosable(world)) {
        if (!adSeen_) {
            adSeen_ = true;
            const bool leave = random_.Value() < 0.5f;
            adUntil_ = leave ? now + random_.Range(1.0f, 6.0f) : now;
            ++(leave ? counts_.adsLeft : counts_.adsClosed);
        }
        if (now < adUntil_) return true;
        ButtonTaps::CloseAd(world);
        return false;
    }
    adSeen_ = false;

    // A pause panel opened by a stray tap is resumed after a moment, as a player does.
    if (act_ != Act::Paused && FindOp(world, "Resume")) {
        if (strayPauseSince_ < 0.0) strayPauseSince_ = now;
        if (now - strayPauseSince_ > 1.0 && PressOp(world, "Resume")) strayPauseSince_ = -1.0;
    } else {
        strayPauseSince_ = -1.0;
    }
    if (act_ != Act::None && now >= actUntil_) {
        if (act_ == Act::Paused) {
            // Resumed as a player does; tried again while the panel is not there yet (it
            // shows after its advertisement, which may be left standing a while).
            if (!PressOp(world, "Resume") && now < actUntil_ + kResumeWithin) return false;
        }
        Release();
        nextAct_ = now + random_.Range(kGapMin, kGapMax);
    }
    if (act_ == Act::None && now >= nextAct_) Choose(world, now, steering);
    return false;
}

void SoakChaos::Choose(World& world, double now, bool steering) {
    nextAct_ = now + random_.Range(kGapMin, kGapMax);
    const float burst = random_.Range(kBurstMin, kBurstMax);
    int pick = random_.Range(0, 5);
    if (!steering && pick < 2) pick += 2;  // the tilt or the pause panel instead
    switch (pick) {
        case 0: {  // a tap anywhere
            const UiSystem* ui = UiSystem::Find(world);
            const Vec2 size = ui ? ui->ScreenSize() : Vec2(1920.0f, 1080.0f);
            const Vec2 at(random_.Range(0.0f, size.x), random_.Range(0.0f, size.y));
            const int64_t finger = ++nextFinger_;
            input_->InjectTouch(finger, PointerPhase::Down, at);
            input_->InjectTouch(finger, PointerPhase::Up, at);
            ++counts_.taps;
            Log::Info("[Soak] taps at (", at.x, ", ", at.y, ") at ", world.GetTime().time, " s");
            break;
        }
        case 1: {  // a second controller's stick pushed somewhere
            if (!padConnected_) input_->InjectGamepadConnected(kPad, true);
            padConnected_ = true;
            const Vec2 push = random_.InsideUnitCircle();
            input_->InjectGamepadAxis(kPad, GamepadAxis::LeftX, push.x);
            input_->InjectGamepadAxis(kPad, GamepadAxis::LeftY, push.y);
            act_ = Act::Stick;
            actUntil_ = now + burst;
            ++counts_.sticks;
            break;
        }
        case 2: {  // the device tilted
            const float roll = random_.Range(-kMaxRollDegrees, kMaxRollDegrees) * kDeg2Rad;
            input_->InjectTilt(Vec3(std::sin(roll), -std::cos(roll), 0.0f));
            act_ = Act::Tilt;
            actUntil_ = now + burst;
            ++counts_.tilts;
            break;
        }
        case 3:  // the pause panel, resumed after a moment
            if (PressOp(world, "PausePunction")) {
                act_ = Act::Paused;
                actUntil_ = now + random_.Range(0.5f, 3.0f);
                ++counts_.pauses;
                Log::Info("[Soak] pauses at ", world.GetTime().time, " s");
            }
            break;
        default:  // the device's back button
            input_->InjectKey(KeyCode::Escape, true);
            backDown_ = true;
            ++counts_.backs;
            Log::Info("[Soak] presses back at ", world.GetTime().time, " s");
            break;
    }
}
