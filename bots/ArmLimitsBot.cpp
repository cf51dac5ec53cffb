/*
 * Plays a timed script against the excavator's arm and turns what it finds into the exit code.
 * FrameBegin derives the due phase from the game clock and steps phase_ up to it, calling Check
 * for the phase that ends before Enter starts the next, so the joints are read while that phase's
 * input is still held. A mismatch only sets failed_ and the run goes on; Enter reads the flag at
 * phase 5. A missing input service, or a missing panel button at phase 4, ends the run at once.
 */
#include "bots/ArmLimitsBot.h"

#include <initializer_list>

#include "excavator/ExcivtorControllar.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiRect.h"

using namespace Engine;

namespace {

// Finger ids of the bot's two touches; the platform's ids are arbitrary numbers.
constexpr int64_t kFingerA = 0x41524D01, kFingerB = 0x41524D02;

// The keys each key phase holds (index = phase - 1).
const std::initializer_list<KeyCode> kPhaseKeys[] = {
    {KeyCode::K, KeyCode::J, KeyCode::O},
    {KeyCode::I, KeyCode::L},
    {KeyCode::K, KeyCode::U, KeyCode::O},
};

// Phases outside 1 to 3 have no keys and are ignored, so Enter can release phase - 1 without
// testing for 0 or 4.
void HoldKeys(InputService& in, int phase, bool down) {
    if (phase < 1 || phase > 3) return;
    for (KeyCode k : kPhaseKeys[phase - 1]) in.InjectKey(k, down);
}

// The screen centre of a named button of the panel, or false.
bool ButtonCentre(const World& world, const char* name, Vec2& out) {
    const Object* o = world.Find(name);
    const UiRect* r = o ? o->GetComponent<UiRect>() : nullptr;
    if (!r || r->ScreenRect().w <= 0) return false;
    out = r->ScreenCenter();
    return true;
}

}  // namespace

void ArmLimitsBot::FrameBegin(World& world) {
    const double t = world.GetTime().time;
    // The cast drops the fraction: t = 5.9 gives 1 + 0 = 1, t = 6 gives 2, and t = 21 gives 5, the
    // closing step.
    const int due = t < 1.0 ? 0 : 1 + static_cast<int>((t - 1.0) / kPhase);
    // A long frame can make several phases due; they are still checked and entered in order until
    // something asks to quit.
    while (phase_ < due && !world.QuitRequested()) {
        if (phase_ > 0) Check(world, phase_);
        ++phase_;
        Enter(world, phase_);
    }
}

void ArmLimitsBot::Enter(World& world, int phase) {
    InputService* in = InputService::Find(world);
    if (!in) {
        Log::Error("[ArmLimits] no input service");
        world.Quit(1);
        return;
    }
    HoldKeys(*in, phase - 1, false);
    if (phase <= 3) {
        HoldKeys(*in, phase, true);
        Log::Info("[ArmLimits] phase ", phase, ": keys");
    } else if (phase == 4) {
        const ExcivtorControllar* rig = world.FindObjectOfType<ExcivtorControllar>();
        // Taken before the fingers go down, since Check measures the turn from this pose.
        if (rig && rig->mainBody) bodyBefore_ = rig->mainBody->GetTransform().LocalRotation();
        Vec2 a, b;
        if (!ButtonCentre(world, "Btn_baseLeft", a) || !ButtonCentre(world, "Btn_arm1up", b)) {
            Log::Error("[ArmLimits] the arm panel's buttons are not on screen");
            world.Quit(1);
            return;
        }
        in->InjectTouch(kFingerA, PointerPhase::Down, a);
        in->InjectTouch(kFingerB, PointerPhase::Down, b);
        Log::Info("[ArmLimits] phase 4: two fingers on the panel");
    } else {
        Vec2 a, b;
        ButtonCentre(world, "Btn_baseLeft", a);
        ButtonCentre(world, "Btn_arm1up", b);
        in->InjectTouch(kFingerA, PointerPhase::Up, a);
        in->InjectTouch(kFingerB, PointerPhase::Up, b);
        Log::Info("[ArmLimits] ", failed_ ? "a check failed" : "every joint reached its limits");
        world.Quit(failed_ ? 1 : 0);
    }
}

// There is no tolerance, so a joint that stops just short of its limit fails. phase_ still names
// the phase being checked, because FrameBegin raises it only after Check.
bool ArmLimitsBot::Expect(const char* what, float value, float want) {
    if (value == want) return true;
    Log::Error("[ArmLimits] phase ", phase_, ": ", what, " is ", value, ", expected ", want);
    failed_ = true;
    return false;
}

void ArmLimitsBot::Check(World& world, int phase) {
    const ExcivtorControllar* rig = world.FindObjectOfType<ExcivtorControllar>();
    if (!rig) {
        Log::Error("[ArmLimits] the scene has no arm rig");
        failed_ = true;
        return;
    }
    using R = ExcivtorControllar;
    const bool down = phase == 1 || phase == 3;
    Expect("firstArm", rig->FirstArmRotation(), down ? R::kFirstArmMax : R::kFirstArmMin);
    Expect("firstArmShaftHolder", rig->FirstArmShaftHolderRotation(),
           down ? R::kFirstArmShaftHolderMax : R::kFirstArmShaftHolderMin);
    if (phase <= 3) {
        // Phase 2 expects the second arm where phase 1 left it, at its minimum; phase 3 expects
        // the other end.
        Expect("secondArm", rig->secondArmRotation,
               phase == 3 ? R::kSecondArmMax : R::kSecondArmMin);
        Expect("armShaft", rig->ArmShaftRotation(), phase == 3 ? R::kArmShaftMin : R::kArmShaftMax);
        Expect("bucket", rig->bucketRotation, phase == 2 ? R::kBucketMax : R::kBucketMin);
        Expect("bucketShafit", rig->BucketShafitRotation(),
               phase == 2 ? R::kBucketShafitMin : R::kBucketShafitMax);
    } else if (rig->mainBody) {
        // Five seconds of turning left at 10 degrees per second.
        const float turned = Angle(bodyBefore_, rig->mainBody->GetTransform().LocalRotation());
        // One degree either way equals 0.1 s of turning, which leaves room for phases that start
        // and end on whole frames.
        if (turned < 49.0f || turned > 51.0f) {
            Log::Error("[ArmLimits] the upper body turned ", turned, " degrees, expected 50");
            failed_ = true;
        }
    }
    Log::Info("[ArmLimits] phase ", phase, " checked");
}
