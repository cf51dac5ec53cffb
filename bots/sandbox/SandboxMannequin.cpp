// The Sandbox's animated mannequins: a row of humanoid mannequins in front of the crates, each
// showing clips of the humanoid controller (idle, walk, run, crouch, aim, the melee combo,
// jumps, climb, get-up, swim), some looking at the camera through the IK pass.
#include <string>
#include <vector>

#include "bots/sandbox/Sandbox.h"
#include "platform/animation/Animator.h"
#include "platform/animation/content/Mannequin.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {

const int32_t kState = Animator::StringToHash("State");
const int32_t kMove = Animator::StringToHash("Move");
const int32_t kAxisX = Animator::StringToHash("AxisX");
const int32_t kAxisY = Animator::StringToHash("AxisY");
const int32_t kSwimming = Animator::StringToHash("Swimming");

// Holds the locomotion parameters of its mannequin and replays a list of states in turn.
class SandboxMannequinDriver : public Behaviour {
    SW_COMPONENT(SandboxMannequinDriver, Behaviour)
public:
    float state = 1.0f;  // the "State" band: 0 crouched, 1 upright, 2 aiming, 3 guard
    float move = 0.0f;   // the "Move" speed level: 0 still, 1 walking, 2 running
    Vec2 axis{0.0f};     // "AxisX", "AxisY" while aiming
    bool swimming = false;
    std::vector<std::string> replay;  // states played one after another
    float every = 2.0f;               // seconds between replays
    Ref<Object> lookAt;               // looked at through the IK pass when set

    void OnFrame() override {
        Animator* a = GetComponent<Animator>();
        if (!a) return;
        a->SetFloat(kState, state);
        a->SetFloat(kMove, move);
        a->SetFloat(kAxisX, axis.x);
        a->SetFloat(kAxisY, axis.y);
        a->SetBool(kSwimming, swimming);
        if (replay.empty()) return;
        clock_ -= GetWorld().GetTime().deltaTime;
        if (clock_ > 0.0f) return;
        clock_ += every;
        a->Play(replay[next_ % replay.size()]);
        ++next_;
    }
    void OnIK(int) override {
        Object* target = lookAt.Get();
        if (!target) return;
        Animator* a = GetComponent<Animator>();
        a->SetLookAtPosition(target->GetTransform().Position());
        a->SetLookAtWeight(0.8f, 0.3f, 1.0f, 0.5f);
    }

private:
    float clock_ = 0.0f;
    size_t next_ = 0;
};

SW_REFLECT(SandboxMannequinDriver) {
    type.Field("state", &SandboxMannequinDriver::state);
    type.Field("move", &SandboxMannequinDriver::move);
    type.Field("axis", &SandboxMannequinDriver::axis);
    type.Field("swimming", &SandboxMannequinDriver::swimming);
    type.Field("replay", &SandboxMannequinDriver::replay);
    type.Field("every", &SandboxMannequinDriver::every);
    type.Field("lookAt", &SandboxMannequinDriver::lookAt);
}

struct Pose {
    const char* name;
    float state, move;
    Vec2 axis;
    bool swimming;
    std::vector<std::string> replay;
    float every;
    bool look;
};

}  // namespace

void AddSandboxMannequin(World& world, SandboxObjects& objects) {
    const Pose poses[] = {
        {"Idle", 1, 0, {0, 0}, false, {}, 2, true},
        {"Walk", 1, 1, {0, 0}, false, {}, 2, false},
        {"Run", 1, 2, {0, 0}, false, {}, 2, false},
        {"Crouch", 0, 1, {0, 0}, false, {}, 2, false},
        {"Aim", 2, 0, {0.0f, 0.6f}, false, {}, 2, true},
        {"Combo", 3, 0, {0, 0}, false, {"Attack1", "Attack2", "Attack3"}, 0.75f, false},
        {"Jump", 1, 0, {0, 0}, false, {"Jump Standing", "Jump Forward"}, 1.6f, false},
        {"Climb", 1, 0, {0, 0}, false, {"Climb"}, 2.4f, false},
        {"Get Up", 1, 0, {0, 0}, false, {"Get Up Back", "Get Up Front"}, 3.0f, false},
        {"Swim", 1, 1, {0, 0}, true, {}, 2, false},
    };
    // A row across the view, on the pad behind the barriers, facing the camera's start.
    const Vec3 centre{-3.2f, 0.0f, -4.1f};
    const Vec3 across{0.866f, 0.0f, -0.5f};
    const int n = static_cast<int>(sizeof(poses) / sizeof(poses[0]));
    for (int i = 0; i < n; ++i) {
        const Pose& p = poses[i];
        Object* model = BuildMannequin(world, std::string("Mannequin ") + p.name);
        model->GetTransform().SetPositionAndRotation(
            centre + across * (1.25f * (static_cast<float>(i) - 0.5f * static_cast<float>(n - 1))),
            Euler(0, 210, 0));
        auto* d = model->AddComponent<SandboxMannequinDriver>();
        d->state = p.state;
        d->move = p.move;
        d->axis = p.axis;
        d->swimming = p.swimming;
        d->replay = p.replay;
        d->every = p.every;
        if (p.look) d->lookAt = objects.camera;
    }
}
