// The Animator component: plays an animator controller on its object's hierarchy. Each frame
// (after the frame steps, through the AnimationSystem) it advances the state machines, blends
// the clips into a flat pose, writes the bones, runs the IK pass of the object's components
// and the IK solver, and calls the animation events that play crossed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorStateInfo.h"
#include "platform/animation/HumanBone.h"
#include "platform/core/Component.h"

namespace Engine {

class Animator : public Behaviour {
    SW_COMPONENT(Animator, Behaviour)
public:
    /// The stable hash parameters and states are addressed by; compute it once and keep it.
    static int32_t StringToHash(std::string_view name) { return NameHash(name); }

    // ---- configuration ----
    /// The state machines and clips to play (shared asset).
    Asset<AnimatorController> controller;
    /// Clip tracks of the animator's own object ("" path) move the object by their change
    /// each frame instead of setting its placement.
    bool applyRootMotion = false;
    /// Play speed factor of every layer.
    float speed = 1.0f;
    /// Bone map overrides, "Role=child/path" (roles as in HumanBone); unlisted roles are
    /// found as descendants named after the role.
    std::vector<std::string> humanBones;

    // ---- parameters (by name hash; unknown hashes are ignored or read 0) ----
    void SetFloat(int32_t hash, float value);
    float GetFloat(int32_t hash) const;
    void SetInteger(int32_t hash, int value);
    int GetInteger(int32_t hash) const;
    void SetBool(int32_t hash, bool value);
    bool GetBool(int32_t hash) const;
    /// Sets a trigger; it stays set until a transition that tests it fires.
    void SetTrigger(int32_t hash);
    void ResetTrigger(int32_t hash);
    /// True when the controller has this parameter (or a clip curve of this name).
    bool HasParameter(int32_t hash) const;

    // ---- states ----
    int LayerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// The state being faded into, or an empty record (nameHash 0) outside a transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    /// Plays a state at once from `normalizedTime`; layer -1 searches every layer. An unknown
    /// state is an error in the log and changes nothing.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    void Play(int32_t stateHash, int layer = -1, float normalizedTime = 0.0f);
    /// Fades into a state over `duration` seconds.
    void CrossFade(int32_t stateHash, float duration, int layer = -1);
    /// Back to the initial state: parameters at their defaults, every layer in its default
    /// state from the start, bones at the rest pose they had when first bound.
    void Rebind();

    // ---- evaluation ----
    /// Advances by `dt` seconds and applies pose, IK and events. The AnimationSystem calls
    /// this every frame for enabled animators; it does nothing while disabled.
    void Evaluate(float dt);
    /// Ask the memory for what the next evaluation reads without waiting for it, in two
    /// stages: first the flat pose and the channel slots, then (once those have arrived) the
    /// bones' transforms. A loop over many animators calls them a few animators ahead of the
    /// one it evaluates. They change nothing.
    void PrefetchPose() const;
    void PrefetchBones() const;

    // ---- humanoid ----
    /// The mapped bone of a role, or null.
    Transform* GetBoneTransform(HumanBone bone) const;
    /// World placement of a mapped bone as this evaluation posed it. Inside the IK pass the
    /// bones' transforms may still hold the last frame's pose (they are written after the
    /// pass), and so may whatever hangs below them; this is the pose the solver works on.
    /// False for a bone that is not mapped.
    bool GetBoneWorldPose(HumanBone bone, Vec3& position, Quat& rotation) const;

    // ---- IK (set in the IK pass, applied right after it; reset every evaluation) ----
    /// Goal position: the animated position of the limb's end bone until set.
    Vec3 GetIKPosition(AvatarIKGoal goal) const;
    void SetIKPosition(AvatarIKGoal goal, const Vec3& worldPosition);
    Quat GetIKRotation(AvatarIKGoal goal) const;
    void SetIKRotation(AvatarIKGoal goal, const Quat& worldRotation);
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    /// Bend hint of a knee or elbow (world position) and how much it counts.
    void SetIKHintPosition(AvatarIKHint hint, const Vec3& worldPosition);
    void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
    /// World point the head (and with bodyWeight the spine) turns toward.
    void SetLookAtPosition(const Vec3& worldPosition);
    /// Look-at strength 0..1 shared by head and spine: the spine takes bodyWeight of it, the
    /// head headWeight; clampWeight limits the turn (0 free, 1 none).
    void SetLookAtWeight(float weight, float bodyWeight = 0.3f, float headWeight = 1.0f,
                         float clampWeight = 0.5f);
    /// Pelvis (hips) world position: the animated one until set.
    Vec3 BodyPosition() const;
    void SetBodyPosition(const Vec3& worldPosition);

    // ---- root motion ----
    /// World movement of the object taken from the root track in the last evaluation.
    Vec3 DeltaPosition() const { return deltaPosition_; }
    Quat DeltaRotation() const { return deltaRotation_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Binding {
        Ref<Object> object;
        std::string path;
        Vec3 restPosition{0.0f};
        Quat restRotation = Identity();
        Vec3 restScale{1.0f};
        bool position = false, rotation = false, scale = false;  // channels any clip animates
        bool root = false;
    };
    struct LayerRun {
        int state = 0;
        double time = 0.0, prevTime = 0.0;  // normalised, unwrapped
        bool entered = true;
        int next = -1;
        double nextTime = 0.0, nextPrevTime = 0.0;
        bool nextEntered = true;
        float fadeDuration = 0.0f, fadeElapsed = 0.0f;
        float weight = 1.0f;
        std::vector<uint8_t> mask;  // per binding: animated by this layer
    };
    struct Goal {
        Vec3 position{0.0f};
        Quat rotation = Identity();
        float positionWeight = 0.0f, rotationWeight = 0.0f;
        Vec3 hint{0.0f};
        float hintWeight = 0.0f;
        // Position and rotation are read from the pose on first use in a pass.
        bool positionKnown = false, rotationKnown = false, hintKnown = false;
    };
    struct PendingEvent {
        const AnimationClip* clip;
        uint32_t index;
    };

    void PrefetchTransforms() const;  // the bones' transforms, through the flat pose
    bool EnsureBound();
    // Binding, in order: parameters, the bones the clips animate, the humanoid map, the flat
    // pose layout, the parameters of the blend trees, the layers.
    bool Bind();
    void BindParameters(const AnimatorController& c);
    void BindTracks(const AnimatorController& c);
    void BindHumanoid();
    void BindPoseLayout();
    void BindBlendParameters(const AnimatorController& c);
    void BindLayers(const AnimatorController& c);
    void ResetStates();
    int ParamIndex(int32_t hash) const;
    bool StateHolds(const LayerRun& run, int layer, const AnimatorController::Transition& t) const;
    void CheckTransitions(int layer);
    void StartTransition(int layer, const AnimatorController::Transition& t);
    void Weigh(int layer, int motion, float w, int base);
    // Sets the leaf weights of a state's blend tree from the parameters.
    void WeighState(int layer, int state);
    float StateLength(int layer, int state, int base) const;
    void Advance(int layer, float dt);
    void CollectEvents(int layer, int state, double prev, double now, bool entered);
    struct Accumulator;
    void AccumulateState(Accumulator* acc, int layer, int state, double time, float weight,
                         double prevTime);
    void ComposePose();
    void WritePose();
    bool HasIKPass() const;
    void RunIK(bool flat);
    void ApplyRootMotion();
    void SolveLimb(int goal);
    void SolveLookAt();
    void DispatchEvents();
    AnimatorStateInfo InfoOf(int layer, int state, double time) const;
    Transform* Bone(HumanBone b) const;
    // World placement of a mapped bone, from the flat pose where its chain is bound.
    bool BoneWorld(HumanBone b, Vec3& position, Quat& rotation) const;
    void SetBoneWorldRotation(HumanBone b, const Quat& rotation);
    void SetBoneWorldPosition(HumanBone b, const Vec3& position);

    // Bound runtime; rebuilt when the controller changes.
    std::shared_ptr<const AnimatorController> bound_;  // held, so its clips outlive a swap
    std::vector<float> values_;
    std::vector<ParameterType> types_;
    std::vector<float> defaults_;
    std::vector<uint8_t> curveDriven_;
    std::vector<std::pair<int32_t, int>> index_;  // sorted by hash
    std::vector<Binding> bindings_;
    std::vector<LayerRun> layers_;
    std::vector<int> stateLeafBase_;  // per layer, per state: first global leaf id
    std::vector<int> layerStateBase_;
    std::vector<std::vector<int>> trackMap_;  // per leaf: binding of each track or -1
    // What sampling needs of one clip channel group, per leaf side by side: each track's
    // binding (or -1) and key segments of position, rotation and scale, then each curve's
    // parameter (or -1) and key segment.
    struct ChannelSlot {
        int32_t target = -1;
        uint16_t cursor[3] = {0, 0, 0};
    };
    std::vector<ChannelSlot> slots_;
    std::vector<int32_t> slotStart_;  // per leaf: its first track slot; curves follow
    int rootBinding_ = -1;            // the binding of the animator's own object
    std::array<int32_t, kHumanBoneCount> boneBinding_{};  // per role: its binding or -1
    bool flatChains_ = false;  // every mapped bone's chain is bound, scale 1
    bool flatIK_ = false;      // this pass solves on the flat pose
    Vec3 rootPos_{0.0f};
    Quat rootRot_ = Identity();
    std::vector<std::vector<int>> curveMap_;  // per leaf: parameter of each curve
    std::vector<float> leafWeights_;
    // Per state (over all layers): the parameters its blend tree reads, entries
    // [weighParamStart_[s], weighParamStart_[s + 1]) of weighParams_, their values when the
    // leaf weights were last found, and whether those weights are current.
    std::vector<int32_t> weighParams_, weighParamStart_;
    std::vector<float> weighSeen_;
    std::vector<uint8_t> weighValid_;
    // Flat pose buffers: the layer being accumulated and the composed result.
    // The accumulator lives only while a pose is composed: one scratch array per thread,
    // shared by all animators (it stays in the cache), not a part of each animator's pose.
    struct Accumulator {
        Quat rot{0, 0, 0, 0};  // weighted sum, neighbours aligned to the rest rotation
        Vec3 pos{0.0f};
        float wPos = 0.0f;
        float wRot = 0.0f;
    };
    // Scale of a bound bone, apart from the rest: most skeletons never animate it.
    struct ScaleBone {
        Vec3 acc{0.0f};  // weighted sum of the layer being blended
        float w = 0.0f;
        Vec3 out{1.0f};  // the composed pose
        Vec3 rest{1.0f};
    };
    // Everything the per-frame passes read and write about one bound bone, side by side.
    static Accumulator* AccumulatorScratch(size_t bones);
    struct PoseBone {
        Quat outRot = Identity();  // the composed pose
        Vec3 outPos{0.0f};
        Quat restRot = Identity();  // the rest pose
        Vec3 restPos{0.0f};
        int32_t parent = -2;  // parent binding, -1 the animator's object, -2 unbound
        // What the pose writes, copied from the binding so that writing reads this array only.
        Ref<Object> object;
        // Where that object's transform was at binding: only ever an address to prefetch
        // (a prefetch never faults), never read through; `object` is what is used.
        const Transform* transformHint = nullptr;
        bool writePosition = false, writeRotation = false, writeScale = false;
        // World placement during the IK pass, valid while worldStamp equals the animator's.
        Vec3 worldPos{0.0f};
        Quat worldRot = Identity();
        uint32_t worldStamp = 0;
        // This binding and the bound ones below it: entries [rank, subtreeEnd) of order_.
        int32_t rank = 0, subtreeEnd = 0;
    };
    // Mutable for the world placements the IK queries cache.
    mutable std::vector<PoseBone> pose_;
    std::vector<ScaleBone> scale_;  // per binding
    bool anyScale_ = false;         // some clip animates a scale
    mutable uint32_t worldStamp_ = 1;
    std::vector<int32_t> order_;  // bindings depth first, each parent before its children
    void WorldOf(int binding, Vec3& position, Quat& rotation) const;
    void ComputeWorld(int binding) const;
    // Drops the cached world placements of a binding whose local pose changed and of the
    // bindings below it; the others stay valid.
    void Moved(int binding);
    std::vector<float> curveAcc_, curveW_;
    std::vector<PendingEvent> events_;
    bool needsReset_ = true;

    // Humanoid map and IK.
    std::array<Ref<Object>, kHumanBoneCount> bones_{};
    Vec3 headForward_{0, 0, 1};
    mutable std::array<Goal, 4> goals_{};
    Vec3 lookAtPosition_{0.0f};
    float lookAtWeight_ = 0.0f, lookBodyWeight_ = 0.3f, lookHeadWeight_ = 1.0f, lookClamp_ = 0.5f;
    Vec3 bodyPosition_{0.0f};
    bool bodyPositionSet_ = false;
    bool inIK_ = false;

    Vec3 deltaPosition_{0.0f};
    Quat deltaRotation_ = Identity();
    Vec3 rootLocalDelta_{0.0f};
    Quat rootDeltaRotation_ = Identity();
};

}  // namespace Engine
