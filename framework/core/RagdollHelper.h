// The ragdoll switch on a character's model object. While `animated` the animator poses the
// body and the bones' rigid bodies are kinematic, carried by the pose; `ragdolled` hands the
// bones to the physics engine with the animator off; switching back records the lying pose,
// plays the get-up animation that fits it ("Get Up Front" lying on the front, "Get Up Back"
// on the back) and, late in each frame while `blendToAnim`, re-places the model object under
// the lying body and eases the bones from that pose into the animation.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace Engine {
class Animator;
class Object;
}  // namespace Engine

namespace Gaitwork::Player {

class HumanoidCore;

class RagdollHelper : public Engine::Behaviour {
    SW_COMPONENT(RagdollHelper, Engine::Behaviour)
public:
    SW_NESTED_ENUM(RagdollState, animated, ragdolled, blendToAnim)

    /// A bone with a rigid body and the world placement it had when the get-up began.
    struct BodyPart {
        Engine::Ref<Engine::Object> transform;
        Engine::Vec3 storedPosition{0.0f};
        Engine::Quat storedRotation = Engine::Identity();
    };

    /// The core of this character (scene).
    Engine::Ref<HumanoidCore> pB;
    /// Current ragdoll state.
    RagdollState state = RagdollState::animated;
    /// s over which the bones blend from the lying pose into the animation.
    float ragdollToAnimBlendTime = 0.3f;

    /// True whenever the body is not purely animated (limp, or blending back).
    bool ragdolled() const { return state != RagdollState::animated; }
    /// true: the body falls limp (only from `animated`); false: the get-up begins (only from
    /// `ragdolled`). Other changes do nothing.
    void ragdolled(bool newValue);
    /// Sets the kinematic switch of every bone's rigid body (not the body on this object).
    void setKinematic(bool newValue);

    // ---- read access to private state ---------------------------------------------------------
    const std::vector<BodyPart>& BodyParts() const { return bodyParts; }
    double RagdollingEndTime() const { return ragdollingEndTime; }

    void OnStart() override;
    void OnLateFrame() override;

private:
    /// s at the start of a get-up during which the root is re-placed and nothing blends.
    float animToGetUpTransitionTime = 0.05f;
    double ragdollingEndTime = -100.0;
    Engine::Vec3 ragdolledHipPosition{0.0f};
    Engine::Vec3 ragdolledHeadPosition{0.0f};
    Engine::Vec3 ragdolledFeetPosition{0.0f};
    std::vector<BodyPart> bodyParts;
    Engine::Ref<Engine::Animator> anim;

    /// Places the model object under the lying body: on the ground below the recorded hips,
    /// turned so that the animated body lies along the recorded one.
    void PlaceRootUnderBody();
    /// The most a downward ray from the hips may report, hits of this character aside.
    static constexpr int MaxGroundHits = 16;
};

}  // namespace Gaitwork::Player
