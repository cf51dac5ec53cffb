// The inverse-kinematics pass of a character, on its model object next to the animator. Each
// time the animator asks for it, it corrects the animated pose: the head looks at
// `lookAtPosition` (placed by the player controller late in each frame), the hands grip the
// drawn weapon or reach for the edge being climbed, and the feet stand on the ground the foot
// rays of the last physics step found, the pelvis lowered to the lower foot when asked. Every
// goal eases in and out through weights that move toward their goals at fixed rates.
#pragma once

#include <string>

#include "platform/animation/HumanBone.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace Engine {
class Animator;
class Object;
class Transform;
}  // namespace Engine

namespace Gaitwork::Player {

class HumanoidCore;

class IKControl : public Engine::Behaviour {
    SW_COMPONENT(IKControl, Engine::Behaviour)
public:
    Engine::Ref<HumanoidCore> humanoidCore;
    /// Rates (1/s) of the hand weights: falling to 0 with free hands, while a weapon is drawn,
    /// rising to 1 while climbing.
    float defaultHandLerpSpeed = 6.0f;
    float weaponHandLerpSpeed = 10.0f;
    float climbHandLerpSpeed = 4.0f;
    /// Hand targets in world space.
    Engine::Vec3 rightHandPos{0.0f};
    Engine::Vec3 leftHandPos{0.0f};
    Engine::Quat rightHandRot = Engine::Identity();
    Engine::Quat leftHandRot = Engine::Identity();
    /// World point the head looks at.
    Engine::Vec3 lookAtPosition{0.0f};
    /// The head bone (scene); the player controller reads its position.
    Engine::Ref<Engine::Object> head;
    bool enableFeetIk = true;
    bool enableFeetIkRotation = true;
    bool enableFeetIkPelvisAdjustment = false;
    /// The foot weights come from the two animator floats named below.
    bool useAnimationCurve = true;
    /// Layer mask the foot rays hit.
    int environmentLayer = 0;
    std::string leftFootAnimVariableName = "LeftFootCurve";
    std::string rightFootAnimVariableName = "RightFootCurve";
    /// Foot rays drawn as debug lines (no effect on play).
    bool debug = false;

    /// Each weight w := Lerp(w, to, frame time x t).
    void LerpLookAtWeight(float to, float t);
    void LerpLeftHandWeight(float to, float t);
    void LerpRightHandWeight(float to, float t);
    void LerpLeftHandRotWeight(float to, float t);
    void LerpRightHandRotWeight(float to, float t);

    // ---- read access to private state ---------------------------------------------------------
    float LookAtWeight() const { return lookAtWeight; }
    float LeftHandWeight() const { return leftHandWeight; }
    float RightHandWeight() const { return rightHandWeight; }
    float LeftHandRotWeight() const { return leftHandRotWeight; }
    float RightHandRotWeight() const { return rightHandRotWeight; }
    const Engine::Vec3& LeftFootIkPosition() const { return leftFootIkPosition; }
    const Engine::Vec3& RightFootIkPosition() const { return rightFootIkPosition; }
    float LastPelvisPositionY() const { return lastPelvisPositionY; }

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnIK(int layer) override;

private:
    // Scene configuration of the feet: m above the model origin where the foot rays start and
    // m below it they reach; m added to a foot's ground height; per-pass blend factors of the
    // pelvis and the foot heights (not scaled by the frame time).
    float heightFromGroundRaycast = 0.5f;
    float raycastDownDistance = 0.35f;
    float pelvisOffset = 0.0f;
    float pelvisUpAndDownSpeed = 0.28f;
    float feetToIkPositionSpeed = 0.5f;

    Engine::Ref<Engine::Animator> animator;
    float rightHandWeight = 0.0f;
    float leftHandWeight = 0.0f;
    float rightHandRotWeight = 0.0f;
    float leftHandRotWeight = 0.0f;
    float lookAtWeight = 0.0f;
    Engine::Vec3 rightFootPosition{0.0f};
    Engine::Vec3 leftFootPosition{0.0f};
    Engine::Vec3 leftFootIkPosition{0.0f};
    Engine::Vec3 rightFootIkPosition{0.0f};
    Engine::Quat leftFootIkRotation = Engine::Identity();
    Engine::Quat rightFootIkRotation = Engine::Identity();
    float lastPelvisPositionY = 0.0f;
    float lastRightFootPositionY = 0.0f;
    float lastLeftFootPositionY = 0.0f;
    bool isPlayerAnimatorNull = true;
    // The skeleton bone the aim pivot (and so every held weapon) hangs from, found for the
    // pivot named here; Count while none is.
    Engine::HumanBone pivotBone = Engine::HumanBone::Count;
    Engine::Ref<Engine::Object> pivotBoneOf;
    // The animator's float parameters of the two foot curves, hashed once from their names.
    int32_t leftFootCurve = 0;
    int32_t rightFootCurve = 0;

    bool CanMovePelvis() const;
    void MovePelvisHeight();
    void MoveFeetToIkPoint(Engine::AvatarIKGoal goal, const Engine::Vec3& position,
                           const Engine::Quat& rotation, float& lastFootPositionY);
    void FeetPositionSolver(const Engine::Vec3& skyPosition, Engine::Vec3& feetIkPosition,
                            Engine::Quat& feetIkRotation);
    void AdjustFeetTarget(Engine::Vec3& feetPositions, Engine::HumanBone bone);
    float FrameTime() const;
    void GripTarget(const HumanoidCore& core, const Engine::Transform& grip, Engine::Vec3& position,
                    Engine::Quat& rotation);
};

}  // namespace Gaitwork::Player
