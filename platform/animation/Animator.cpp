// The Animator: reflection, lifecycle, parameters, state queries and playing, and the
// per-frame evaluation that runs the passes of the other Animator*.cpp files in order.
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimatorDetail.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Engine {

using namespace AnimatorDetail;
using Controller = AnimatorController;

// The strings are the names by which the type system finds these members, as FindOp does in
// DispatchEvents, so they must stay stable even if a member is renamed.
SW_REFLECT(Animator) {
    type.Field("controller", &Animator::controller);
    type.Field("applyRootMotion", &Animator::applyRootMotion);
    type.Field("speed", &Animator::speed);
    type.Field("humanBones", &Animator::humanBones);
    type.Op("Rebind", &Animator::Rebind);
}

// ---- lifecycle -------------------------------------------------------------------------------

void Animator::OnEnable() {
    // Switching the animator on plays every layer's default state from the start.
    needsReset_ = true;
    // Before the first binding there are no layers to reset; Bind then resets them itself once an
    // evaluation or a setter triggers it.
    if (bound_) ResetStates();
    if (auto* sys = GetWorld().GetSubsystem<AnimationSystem>()) sys->Add(*this);
}

void Animator::OnDisable() {
    if (auto* sys = GetWorld().GetSubsystem<AnimationSystem>()) sys->Remove(*this);
}

void Animator::OnDestroy() {
    if (auto* sys = GetWorld().GetSubsystem<AnimationSystem>()) sys->Remove(*this);
}

// ---- parameters ------------------------------------------------------------------------------

int Animator::ParamIndex(int32_t hash) const {
    // index_ is sorted by hash and then index. INT32_MIN sorts before every real index, so the
    // search lands on the first entry with this hash: with (5,0) and (9,1), looking for 9 stops at
    // (9,1). Before binding the index is empty and the result is -1.
    auto it = std::lower_bound(index_.begin(), index_.end(), std::make_pair(hash, INT32_MIN));
    return it != index_.end() && it->first == hash ? it->second : -1;
}

// Setters bind on demand, because values_ is empty until then and the value would be lost. A NaN
// or infinity is dropped and the old value stays.
void Animator::SetFloat(int32_t hash, float value) {
    if (!EnsureBound()) return;
    if (int i = ParamIndex(hash); i >= 0 && std::isfinite(value)) values_[i] = value;
}
// Getters do not bind: until something else has bound the animator they return 0, even for a
// parameter whose default is different.
float Animator::GetFloat(int32_t hash) const {
    const int i = ParamIndex(hash);
    return i >= 0 ? values_[i] : 0.0f;
}
void Animator::SetInteger(int32_t hash, int value) {
    if (!EnsureBound()) return;
    // All parameter types share one float array, so integers are exact only up to 16777216 in
    // magnitude.
    if (int i = ParamIndex(hash); i >= 0) values_[i] = static_cast<float>(value);
}
int Animator::GetInteger(int32_t hash) const {
    const int i = ParamIndex(hash);
    // Rounds to the nearest integer instead of truncating: a stored 2.6 reads as 3.
    return i >= 0 ? static_cast<int>(std::lround(values_[i])) : 0;
}
void Animator::SetBool(int32_t hash, bool value) {
    if (!EnsureBound()) return;
    if (int i = ParamIndex(hash); i >= 0) values_[i] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(int32_t hash) const {
    const int i = ParamIndex(hash);
    return i >= 0 && values_[i] != 0.0f;
}
void Animator::SetTrigger(int32_t hash) {
    SetBool(hash, true);
}
void Animator::ResetTrigger(int32_t hash) {
    SetBool(hash, false);
}
bool Animator::HasParameter(int32_t hash) const {
    return ParamIndex(hash) >= 0;
}

// ---- states ----------------------------------------------------------------------------------

int Animator::LayerCount() const {
    return static_cast<int>(layers_.size());
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Layer 0 is refused, so the base layer keeps the full weight that BindLayers gives it.
    if (!EnsureBound() || layer <= 0 || layer >= LayerCount()) return;
    layers_[layer].weight = Clamp01(weight);
}

AnimatorStateInfo Animator::InfoOf(int layer, int state, double time) const {
    AnimatorStateInfo info;
    const auto& st = bound_->layers[layer].states[state];
    info.nameHash = st.nameHash;
    info.fullPathHash = st.fullPathHash;
    // The time is not wrapped: 2.25 means a quarter of the way through the third pass.
    info.normalizedTime = static_cast<float>(time);
    info.loop = st.loop;
    info.speed = st.speed;
    // States are numbered across all layers. If layer 0 has 3 states, state 1 of layer 1 is entry
    // 3 + 1 = 4 of stateLeafBase_, which holds the id of its first leaf.
    const int base = stateLeafBase_[layerStateBase_[layer] + state];
    info.length = StateLength(layer, state, base);
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!bound_ || layer < 0 || layer >= LayerCount()) return {};
    return InfoOf(layer, layers_[layer].state, layers_[layer].time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!bound_ || layer < 0 || layer >= LayerCount() || layers_[layer].next < 0) return {};
    return InfoOf(layer, layers_[layer].next, layers_[layer].nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return bound_ && layer >= 0 && layer < LayerCount() && layers_[layer].next >= 0;
}

// Looks the name up first so that an unknown one can be logged; the hash overload changes nothing
// in that case and stays silent.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!EnsureBound()) return;
    const int32_t h = NameHash(stateName);
    for (int l = 0; l < LayerCount(); ++l)
        if ((layer < 0 || l == layer) && bound_->FindState(l, h) >= 0) {
            Play(h, l, normalizedTime);
            return;
        }
    Log::Error("[Animator] ", GetObject().Name(), ": no state \"", stateName, "\" to play");
}

void Animator::Play(int32_t stateHash, int layer, float normalizedTime) {
    // A zero duration makes CrossFade switch at once, at time 0. The loop below repeats its
    // search, which picks the same first matching layer, and then moves the start time.
    CrossFade(stateHash, 0.0f, layer);
    for (int l = 0; l < LayerCount(); ++l)
        if ((layer < 0 || l == layer) && bound_->FindState(l, stateHash) >= 0) {
            LayerRun& run = layers_[l];
            // Both times move together, so the jump leaves no played span between them. A time
            // that is not finite becomes 0.
            run.time = run.prevTime = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
            return;
        }
}

void Animator::CrossFade(int32_t stateHash, float duration, int layer) {
    if (!EnsureBound()) return;
    // A reset still pending must happen now, or the next Evaluate would do it and throw away the
    // state chosen here.
    if (needsReset_) ResetStates();
    for (int l = 0; l < LayerCount(); ++l) {
        if (layer >= 0 && l != layer) continue;
        const int s = bound_->FindState(l, stateHash);
        if (s < 0) continue;
        LayerRun& run = layers_[l];
        if (duration <= 0.0f) {
            run.state = s;
            run.time = run.prevTime = 0.0;
            run.entered = true;
            run.next = -1;
        } else {
            // A fade already running loses its target to the new one and starts over from zero
            // elapsed time; the current state remains the source.
            run.next = s;
            run.nextTime = run.nextPrevTime = 0.0;
            run.nextEntered = true;
            run.fadeDuration = duration;
            run.fadeElapsed = 0.0f;
        }
        // Only the first layer that has the state is changed, even when every layer is searched.
        return;
    }
}

// ---- evaluation ------------------------------------------------------------------------------

void Animator::Evaluate(float dt) {
    if (!IsActiveAndEnabled() || !EnsureBound()) return;
    if (needsReset_) ResetStates();
    // The negated comparison catches NaN as well as negative steps. Such a step counts as zero, so
    // the pose is still composed and written.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    // DispatchEvents can return early and leave entries behind; they must not fire in a later
    // evaluation.
    events_.clear();
    rootLocalDelta_ = Vec3(0.0f);
    rootDeltaRotation_ = Identity();
    // The bone transforms are written at the end and the flat pose is read next: their
    // memory is fetched while the states advance (a crowd's loop asked for it earlier).
    {
        const char* p = reinterpret_cast<const char*>(pose_.data());
        const char* end = p + pose_.size() * sizeof(PoseBone);
        for (; p < end; p += 64) __builtin_prefetch(p, 1);
    }
    PrefetchTransforms();
    for (int l = 0; l < LayerCount(); ++l) Advance(l, dt);
    ComposePose();
    ApplyRootMotion();
    // With every chain in the flat pose the IK pass and the solver work on it and the bones
    // are written once, after them; otherwise the solver needs the bones written first.
    const bool ik = HasIKPass();
    const Vec3 rootScale = GetTransform().LossyScale();
    // flatChains_ covers only the bones below the object, so the object's own world scale is
    // tested here. A uniform scale of 1.1 is about 0.17 away from one, far over the tolerance, and
    // takes the path that writes the bones first.
    const bool flat = ik && flatChains_ && Length(rootScale - Vec3(1.0f)) < 1e-5f;
    if (!flat) WritePose();
    if (ik) RunIK(flat);
    if (flat) WritePose();
    // Events come last, so a handler that reads a bone finds this evaluation's pose, IK included.
    DispatchEvents();
}

void Animator::PrefetchBones() const {
    // The components the IK pass asks for their steps (the list arrived with the object).
    for (const auto& c : GetObject().Components()) __builtin_prefetch(c.get());
    PrefetchTransforms();
}

void Animator::PrefetchTransforms() const {
    for (const PoseBone& pb : pose_) {
        const char* t = reinterpret_cast<const char*>(pb.transformHint);
        if (!t) continue;
        __builtin_prefetch(t, 1);
        __builtin_prefetch(t + 64, 1);
        // A transform need not start on a cache line boundary, so its last byte can lie on a
        // further line.
        __builtin_prefetch(t + sizeof(Transform) - 1, 1);
    }
}

void Animator::PrefetchPose() const {
    const auto fetch = [](const void* data, size_t bytes) {
        const char* p = static_cast<const char*>(data);
        const char* end = p + bytes;
        for (; p < end; p += 64) __builtin_prefetch(p, 1);
    };
    // The array addresses and sizes used below are read from the animator itself, so it should
    // have been fetched a stage earlier.
    fetch(&GetObject(), sizeof(Object));  // its transform, activity and component list
    fetch(pose_.data(), pose_.size() * sizeof(PoseBone));
    fetch(slotStart_.data(), slotStart_.size() * sizeof(int32_t));
    fetch(slots_.data(), slots_.size() * sizeof(ChannelSlot));
    fetch(leafWeights_.data(), leafWeights_.size() * sizeof(float));
    fetch(layers_.data(), layers_.size() * sizeof(LayerRun));
}

void Animator::DispatchEvents() {
    if (events_.empty()) return;
    Object& self = GetObject();
    for (size_t e = 0; e < events_.size(); ++e) {
        // An event may switch the animator off or replace its controller; later ones then
        // do not fire.
        if (!IsActiveAndEnabled() || bound_ != controller) return;
        const AnimationClip::Event& ev = events_[e].clip->events[events_[e].index];
        // Components added by an event are also offered the later events of this frame.
        for (size_t i = 0; i < self.Components().size(); ++i) {
            // Access by index keeps working when a handler adds components and the list grows,
            // where an iterator could become invalid.
            Component* c = self.Components()[i].get();
            // Every component that has an operation of this name is called, not just the first; an
            // event that none of them has passes without a message.
            if (c->DestroyPending() || !c->Type().FindOp(ev.op)) continue;
            InvokeOp(c, ev.op, ev.arg);
        }
    }
    events_.clear();
}

}  // namespace Engine
