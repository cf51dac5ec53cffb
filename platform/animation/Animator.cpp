#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/ClipSampling.h"
#include "platform/animation/TwoBoneIK.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

// The per-frame passes inline the small vector and quaternion operations they call.
#define SW_HOT [[gnu::flatten]]

namespace Engine {

SW_REFLECT(Animator) {
    type.Field("controller", &Animator::controller);
    type.Field("applyRootMotion", &Animator::applyRootMotion);
    type.Field("speed", &Animator::speed);
    type.Field("humanBones", &Animator::humanBones);
    type.Op("Rebind", &Animator::Rebind);
}

namespace {

using Controller = AnimatorController;

constexpr float kMinWeight = 1e-5f;
// Sentinel below a state's start so that events at its very first instant fire once.
constexpr double kEntryEpsilon = 1e-9;

// Limb chains of the four goals: root, middle, end.
constexpr HumanBone kChains[4][3] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
};

Object* FindDescendant(Object& root, std::string_view name) {
    for (Transform* c : root.GetTransform().Children()) {
        if (c->GetObject().Name() == name) return &c->GetObject();
        if (Object* o = FindDescendant(c->GetObject(), name)) return o;
    }
    return nullptr;
}

bool InMask(const std::vector<std::string>& mask, const std::string& path) {
    if (mask.empty()) return true;
    for (const auto& m : mask)
        if (path == m ||
            (path.size() > m.size() && path.compare(0, m.size(), m) == 0 && path[m.size()] == '/'))
            return true;
    return false;
}

Quat AlignTo(const Quat& q, const Quat& ref) {
    return glm::dot(q, ref) < 0.0f ? -q : q;
}

Quat NormalizedOr(const Quat& q, const Quat& fallback) {
    const float l = glm::dot(q, q);
    return l > 1e-12f ? q * (1.0f / std::sqrt(l)) : fallback;
}

}  // namespace

// ---- binding ---------------------------------------------------------------------------------

bool Animator::EnsureBound() {
    if (!controller) return false;
    if (bound_ != controller) return Bind();
    return true;
}

bool Animator::Bind() {
    const Controller& c = *controller;
    bound_ = controller;
    Object& self = GetObject();

    // Parameters: the controller's, then one float per clip curve name not declared there.
    values_.clear();
    types_.clear();
    defaults_.clear();
    curveDriven_.clear();
    index_.clear();
    for (const auto& p : c.parameters) {
        values_.push_back(p.defaultValue);
        defaults_.push_back(p.defaultValue);
        types_.push_back(p.type);
        curveDriven_.push_back(0);
        index_.emplace_back(p.hash, static_cast<int>(index_.size()));
    }
    auto findParam = [&](int32_t hash) {
        for (const auto& [h, i] : index_)
            if (h == hash) return i;
        return -1;
    };

    // Bindings: every path any clip animates, resolved once.
    bindings_.clear();
    std::map<std::string, int, std::less<>> byPath;
    trackMap_.assign(c.leafCount, {});
    curveMap_.assign(c.leafCount, {});
    stateLeafBase_.clear();
    layerStateBase_.clear();
    int leafId = 0;
    for (const auto& layer : c.layers) {
        layerStateBase_.push_back(static_cast<int>(stateLeafBase_.size()));
        for (const auto& state : layer.states) {
            stateLeafBase_.push_back(leafId);
            for (int motionIndex : state.leaves) {
                const AnimationClip& clip = *layer.motions[motionIndex].clip;
                auto& tmap = trackMap_[leafId];
                for (const auto& track : clip.tracks) {
                    int b = -1;
                    if (auto it = byPath.find(track.path); it != byPath.end()) {
                        b = it->second;
                    } else {
                        Object* target = track.path.empty() ? &self : self.FindChild(track.path);
                        if (!target) {
                            Log::Warning("[Animator] ", self.Name(), ": clip \"", clip.name,
                                         "\" animates \"", track.path, "\", which is not below it");
                        } else {
                            Binding bind;
                            bind.object = target;
                            bind.path = track.path;
                            bind.root = target == &self;
                            const Transform& t = target->GetTransform();
                            bind.restPosition = t.LocalPosition();
                            bind.restRotation = t.LocalRotation();
                            bind.restScale = t.LocalScale();
                            b = static_cast<int>(bindings_.size());
                            bindings_.push_back(std::move(bind));
                        }
                        byPath.emplace(track.path, b);
                    }
                    if (b >= 0) {
                        bindings_[b].position |= !track.position.Empty();
                        bindings_[b].rotation |= !track.rotation.Empty();
                        bindings_[b].scale |= !track.scale.Empty();
                    }
                    tmap.push_back(b);
                }
                auto& cmap = curveMap_[leafId];
                for (const auto& curve : clip.curves) {
                    int p = findParam(curve.hash);
                    if (p < 0) {
                        p = static_cast<int>(values_.size());
                        values_.push_back(0.0f);
                        defaults_.push_back(0.0f);
                        types_.push_back(ParameterType::Float);
                        curveDriven_.push_back(1);
                        index_.emplace_back(curve.hash, p);
                    } else if (types_[p] == ParameterType::Float) {
                        curveDriven_[p] = 1;
                    } else {
                        Log::Warning("[Animator] ", self.Name(), ": curve \"", curve.name,
                                     "\" names a parameter that is not a float");
                        p = -1;
                    }
                    cmap.push_back(p);
                }
                ++leafId;
            }
        }
    }
    std::sort(index_.begin(), index_.end());

    // Humanoid bone map: explicit entries first, then descendants named after the role.
    for (auto& r : bones_) r = nullptr;
    const EnumInfo& roles = EnumInfoOf<HumanBone>();
    for (const std::string& entry : humanBones) {
        const size_t eq = entry.find('=');
        int role = -1;
        if (eq == std::string::npos || !roles.Parse(entry.substr(0, eq), role) ||
            role >= kHumanBoneCount) {
            Log::Error("[Animator] ", self.Name(), ": bone map entry \"", entry,
                       "\" is not \"Role=child/path\" with a known role");
            continue;
        }
        Object* o = self.FindChild(entry.substr(eq + 1));
        if (!o)
            Log::Error("[Animator] ", self.Name(), ": bone map entry \"", entry,
                       "\" names no child");
        bones_[role] = o;
    }
    for (int r = 0; r < kHumanBoneCount; ++r)
        if (!bones_[r]) bones_[r] = FindDescendant(self, roles.Name(r));
    if (Transform* head = Bone(HumanBone::Head))
        headForward_ = Inverse(head->Rotation()) * GetTransform().Forward();

    // Mapped bones are written every evaluation (at rest where no clip animates them), so
    // that IK and look-at corrections never accumulate from one frame to the next.
    for (int r = 0; r < kHumanBoneCount; ++r) {
        Object* o = bones_[r].Get();
        if (!o) continue;
        int b = -1;
        for (size_t i = 0; i < bindings_.size() && b < 0; ++i)
            if (bindings_[i].object.Get() == o) b = static_cast<int>(i);
        if (b < 0) {
            Binding bind;
            bind.object = o;
            bind.path = "";
            for (const Transform* t = &o->GetTransform(); t && t != &self.GetTransform();
                 t = t->Parent())
                bind.path = t->GetObject().Name() + (bind.path.empty() ? "" : "/" + bind.path);
            const Transform& t = o->GetTransform();
            bind.restPosition = t.LocalPosition();
            bind.restRotation = t.LocalRotation();
            bind.restScale = t.LocalScale();
            b = static_cast<int>(bindings_.size());
            bindings_.push_back(std::move(bind));
        }
        bindings_[b].rotation = true;
        if (r == static_cast<int>(HumanBone::Hips)) bindings_[b].position = true;
    }

    const size_t n = bindings_.size();
    // Flat copies of what sampling reads for every track, so that it stays in cache.
    slots_.clear();
    slotStart_.clear();
    for (size_t leaf = 0; leaf < trackMap_.size(); ++leaf) {
        slotStart_.push_back(static_cast<int32_t>(slots_.size()));
        for (int b : trackMap_[leaf]) slots_.push_back({b, {0, 0, 0}});
        for (int p : curveMap_[leaf]) slots_.push_back({p, {0, 0, 0}});
    }
    pose_.assign(n, PoseBone{});
    scale_.assign(n, ScaleBone{});
    anyScale_ = false;
    for (size_t b = 0; b < n; ++b) scale_[b].rest = bindings_[b].restScale;
    rootBinding_ = -1;
    for (size_t b = 0; b < n; ++b) {
        Object* o = bindings_[b].object.Get();
        const Transform* parent = o ? o->GetTransform().Parent() : nullptr;
        if (parent == &self.GetTransform()) pose_[b].parent = -1;
        for (size_t q = 0; q < n && parent; ++q)
            if (bindings_[q].object.Get() == &parent->GetObject())
                pose_[b].parent = static_cast<int32_t>(q);
    }
    // Depth-first order over the parent links, so that each binding's subtree is one run.
    order_.clear();
    order_.reserve(n);
    {
        std::vector<int32_t> stack;
        for (size_t b = n; b-- > 0;)
            if (pose_[b].parent < 0) stack.push_back(static_cast<int32_t>(b));
        while (!stack.empty()) {
            const int32_t b = stack.back();
            stack.pop_back();
            pose_[b].rank = static_cast<int32_t>(order_.size());
            order_.push_back(b);
            for (size_t q = n; q-- > 0;)
                if (pose_[q].parent == b) stack.push_back(static_cast<int32_t>(q));
        }
        for (size_t r = n; r-- > 0;) {
            PoseBone& pb = pose_[order_[r]];
            if (pb.subtreeEnd < static_cast<int32_t>(r) + 1)
                pb.subtreeEnd = static_cast<int32_t>(r) + 1;
            if (pb.parent >= 0 && pose_[pb.parent].subtreeEnd < pb.subtreeEnd)
                pose_[pb.parent].subtreeEnd = pb.subtreeEnd;
        }
    }
    flatChains_ = true;
    for (int r = 0; r < kHumanBoneCount; ++r) {
        boneBinding_[r] = -1;
        for (size_t q = 0; q < n; ++q)
            if (bones_[r] && bindings_[q].object.Get() == bones_[r].Get())
                boneBinding_[r] = static_cast<int32_t>(q);
        int depth = 0;
        for (int i = boneBinding_[r]; i >= 0 && flatChains_; i = pose_[i].parent, ++depth) {
            if (pose_[i].parent == -2 || depth > 32 || bindings_[i].scale ||
                bindings_[i].restScale != Vec3(1.0f))
                flatChains_ = false;
        }
    }
    for (size_t b = 0; b < n; ++b) {
        pose_[b].restPos = bindings_[b].restPosition;
        pose_[b].restRot = bindings_[b].restRotation;
        pose_[b].object = bindings_[b].object;
        // The channels the pose writes (WritePose leaves the root to root motion when on).
        pose_[b].writePosition = bindings_[b].position;
        pose_[b].writeRotation = bindings_[b].rotation;
        pose_[b].writeScale = bindings_[b].scale;
        anyScale_ = anyScale_ || bindings_[b].scale;
        if (bindings_[b].root) rootBinding_ = static_cast<int>(b);
    }
    // The parameters each state's blend tree reads, for WeighState.
    weighParams_.clear();
    weighParamStart_.clear();
    for (const auto& layer : c.layers)
        for (const auto& state : layer.states) {
            weighParamStart_.push_back(static_cast<int32_t>(weighParams_.size()));
            std::vector<int> open{state.motion};
            while (!open.empty()) {
                const auto& m = layer.motions[open.back()];
                open.pop_back();
                if (m.kind == Controller::MotionKind::Clip) continue;
                for (int param : {m.paramX, m.paramY})
                    if (param >= 0 && std::find(weighParams_.begin() + weighParamStart_.back(),
                                                weighParams_.end(), param) == weighParams_.end())
                        weighParams_.push_back(param);
                open.insert(open.end(), m.children.begin(), m.children.end());
            }
        }
    weighParamStart_.push_back(static_cast<int32_t>(weighParams_.size()));
    weighSeen_.assign(weighParams_.size(), 0.0f);
    weighValid_.assign(weighParamStart_.size() - 1, 0);
    curveAcc_.assign(values_.size(), 0.0f);
    curveW_.assign(values_.size(), 0.0f);
    leafWeights_.assign(c.leafCount, 0.0f);
    events_.clear();
    events_.reserve(16);

    layers_.assign(c.layers.size(), LayerRun{});
    for (size_t l = 0; l < c.layers.size(); ++l) {
        layers_[l].weight = l == 0 ? 1.0f : c.layers[l].weight;
        layers_[l].mask.resize(n);
        for (size_t b = 0; b < n; ++b)
            layers_[l].mask[b] = InMask(c.layers[l].mask, bindings_[b].path);
    }

    needsReset_ = true;
    ResetStates();
    return true;
}

void Animator::ResetStates() {
    if (!bound_) return;
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        run.state = bound_->layers[l].defaultState;
        run.time = run.prevTime = 0.0;
        run.entered = true;
        run.next = -1;
        run.fadeElapsed = run.fadeDuration = 0.0f;
    }
    for (size_t i = 0; i < values_.size(); ++i)
        if (types_[i] == ParameterType::Trigger) values_[i] = 0.0f;
    needsReset_ = false;
}

void Animator::Rebind() {
    if (!EnsureBound()) return;
    for (const Binding& b : bindings_)
        if (Object* o = b.object.Get()) {
            Transform& t = o->GetTransform();
            if (b.position && !b.root) t.SetLocalPosition(b.restPosition);
            if (b.rotation && !b.root) t.SetLocalRotation(b.restRotation);
            if (b.scale) t.SetLocalScale(b.restScale);
        }
    values_ = defaults_;
    for (size_t l = 0; l < layers_.size(); ++l)
        layers_[l].weight = l == 0 ? 1.0f : bound_->layers[l].weight;
    ResetStates();
}

// ---- lifecycle -------------------------------------------------------------------------------

void Animator::OnEnable() {
    // Switching the animator on plays every layer's default state from the start.
    needsReset_ = true;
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
    auto it = std::lower_bound(index_.begin(), index_.end(), std::make_pair(hash, INT32_MIN));
    return it != index_.end() && it->first == hash ? it->second : -1;
}

void Animator::SetFloat(int32_t hash, float value) {
    if (!EnsureBound()) return;
    if (int i = ParamIndex(hash); i >= 0 && std::isfinite(value)) values_[i] = value;
}
float Animator::GetFloat(int32_t hash) const {
    const int i = ParamIndex(hash);
    return i >= 0 ? values_[i] : 0.0f;
}
void Animator::SetInteger(int32_t hash, int value) {
    if (!EnsureBound()) return;
    if (int i = ParamIndex(hash); i >= 0) values_[i] = static_cast<float>(value);
}
int Animator::GetInteger(int32_t hash) const {
    const int i = ParamIndex(hash);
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
    if (!EnsureBound() || layer <= 0 || layer >= LayerCount()) return;
    layers_[layer].weight = Clamp01(weight);
}

float Animator::StateLength(int layer, int state, int base) const {
    const auto& st = bound_->layers[layer].states[state];
    float len = 0.0f, wsum = 0.0f;
    for (size_t i = 0; i < st.leaves.size(); ++i) {
        const float w = leafWeights_[base + i];
        len += w * bound_->layers[layer].motions[st.leaves[i]].clip->length;
        wsum += w;
    }
    return wsum > kMinWeight ? len / wsum
                             : bound_->layers[layer].motions[st.leaves[0]].clip->length;
}

AnimatorStateInfo Animator::InfoOf(int layer, int state, double time) const {
    AnimatorStateInfo info;
    const auto& st = bound_->layers[layer].states[state];
    info.nameHash = st.nameHash;
    info.fullPathHash = st.fullPathHash;
    info.normalizedTime = static_cast<float>(time);
    info.loop = st.loop;
    info.speed = st.speed;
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
    CrossFade(stateHash, 0.0f, layer);
    for (int l = 0; l < LayerCount(); ++l)
        if ((layer < 0 || l == layer) && bound_->FindState(l, stateHash) >= 0) {
            LayerRun& run = layers_[l];
            run.time = run.prevTime = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
            return;
        }
}

void Animator::CrossFade(int32_t stateHash, float duration, int layer) {
    if (!EnsureBound()) return;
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
            run.next = s;
            run.nextTime = run.nextPrevTime = 0.0;
            run.nextEntered = true;
            run.fadeDuration = duration;
            run.fadeElapsed = 0.0f;
        }
        return;
    }
}

// ---- state machine ---------------------------------------------------------------------------

bool Animator::StateHolds(const LayerRun& run, int layer, const Controller::Transition& t) const {
    using M = Controller::ConditionMode;
    for (const auto& c : t.conditions) {
        const float v = values_[c.parameter];
        bool ok = false;
        switch (c.mode) {
            case M::If:
                ok = v != 0.0f;
                break;
            case M::IfNot:
                ok = v == 0.0f;
                break;
            case M::Greater:
                ok = v > c.threshold;
                break;
            case M::Less:
                ok = v < c.threshold;
                break;
            case M::Equals:
                ok = std::lround(v) == std::lround(c.threshold);
                break;
            case M::NotEqual:
                ok = std::lround(v) != std::lround(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    if (!t.hasExitTime) return true;
    const bool loops = bound_->layers[layer].states[run.state].loop;
    if (loops && t.exitTime < 1.0f) {
        // A looping state leaves at the exit time of the pass in which the conditions hold.
        const double lo = run.entered ? run.prevTime - kEntryEpsilon : run.prevTime;
        const double k = std::ceil(lo - t.exitTime);
        const double cross = t.exitTime + std::max(0.0, k);
        return cross > lo && cross <= run.time;
    }
    return run.time >= t.exitTime;
}

void Animator::StartTransition(int layer, const Controller::Transition& t) {
    // Triggers are consumed by the transition that tests them.
    for (const auto& c : t.conditions)
        if (types_[c.parameter] == ParameterType::Trigger) values_[c.parameter] = 0.0f;
    LayerRun& run = layers_[layer];
    if (t.duration <= 0.0f) {
        run.state = t.target;
        run.time = run.prevTime = t.offset;
        run.entered = true;
        run.next = -1;
        return;
    }
    run.next = t.target;
    run.nextTime = run.nextPrevTime = t.offset;
    run.nextEntered = true;
    run.fadeDuration = t.duration;
    run.fadeElapsed = 0.0f;
}

void Animator::CheckTransitions(int layer) {
    LayerRun& run = layers_[layer];
    if (run.next >= 0) return;
    const auto& L = bound_->layers[layer];
    for (const auto& t : L.anyState) {
        if (t.target == run.state && !t.canTransitionToSelf) continue;
        if (StateHolds(run, layer, t)) {
            StartTransition(layer, t);
            return;
        }
    }
    for (const auto& t : L.states[run.state].transitions)
        if (StateHolds(run, layer, t)) {
            StartTransition(layer, t);
            return;
        }
}

void Animator::Weigh(int layer, int motion, float w, int base) {
    const auto& m = bound_->layers[layer].motions[motion];
    if (m.kind == Controller::MotionKind::Clip) {
        leafWeights_[base + m.leaf] += w;
        return;
    }
    const size_t n = m.children.size();
    if (m.kind == Controller::MotionKind::Blend1D) {
        const float v = values_[m.paramX];
        if (n == 1 || v <= m.thresholds.front()) return Weigh(layer, m.children.front(), w, base);
        if (v >= m.thresholds.back()) return Weigh(layer, m.children.back(), w, base);
        size_t i = 0;
        while (i + 2 < n && v >= m.thresholds[i + 1]) ++i;
        const float f = (v - m.thresholds[i]) / (m.thresholds[i + 1] - m.thresholds[i]);
        if (1.0f - f > 0.0f) Weigh(layer, m.children[i], w * (1.0f - f), base);
        if (f > 0.0f) Weigh(layer, m.children[i + 1], w * f, base);
        return;
    }
    // Freeform 2D: gradient bands between every pair of child positions.
    const Vec2 p(values_[m.paramX], values_[m.paramY]);
    float h[32];
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 pi = m.positions[i];
        float hi = 1.0f;
        for (size_t j = 0; j < n && hi > 0.0f; ++j) {
            if (j == i) continue;
            const Vec2 pij = m.positions[j] - pi;
            hi = std::min(hi, Clamp01(1.0f - glm::dot(p - pi, pij) / glm::dot(pij, pij)));
        }
        h[i] = hi;
        sum += hi;
    }
    if (sum <= kMinWeight) {
        size_t best = 0;
        float bestD = INFINITY;
        for (size_t i = 0; i < n; ++i) {
            const Vec2 d = m.positions[i] - p;
            if (glm::dot(d, d) < bestD) bestD = glm::dot(d, d), best = i;
        }
        return Weigh(layer, m.children[best], w, base);
    }
    for (size_t i = 0; i < n; ++i)
        if (h[i] > 0.0f) Weigh(layer, m.children[i], w * h[i] / sum, base);
}

void Animator::WeighState(int layer, int state) {
    const int gs = layerStateBase_[layer] + state;
    const int first = weighParamStart_[gs], last = weighParamStart_[gs + 1];
    // The weights follow from the blend parameters alone: while those hold the values they
    // had when the weights were last found, the weights stand.
    if (weighValid_[gs]) {
        bool same = true;
        for (int k = first; k < last && same; ++k) same = values_[weighParams_[k]] == weighSeen_[k];
        if (same) return;
    }
    const auto& st = bound_->layers[layer].states[state];
    const int base = stateLeafBase_[gs];
    for (size_t i = 0; i < st.leaves.size(); ++i) leafWeights_[base + i] = 0.0f;
    Weigh(layer, st.motion, 1.0f, base);
    for (int k = first; k < last; ++k) weighSeen_[k] = values_[weighParams_[k]];
    weighValid_[gs] = 1;
}

void Animator::CollectEvents(int layer, int state, double prev, double now, bool entered) {
    // Events come from the heaviest clip of the state, so that blended clips with the same
    // events do not call them twice.
    const auto& L = bound_->layers[layer];
    const auto& st = L.states[state];
    const int base = stateLeafBase_[layerStateBase_[layer] + state];
    int best = 0;
    for (size_t i = 1; i < st.leaves.size(); ++i)
        if (leafWeights_[base + i] > leafWeights_[base + best]) best = static_cast<int>(i);
    const AnimationClip& clip = *L.motions[st.leaves[best]].clip;
    if (clip.events.empty() || now < prev) return;
    const double len = clip.length;
    double a = prev * len, b = now * len;
    if (entered) a -= kEntryEpsilon;
    if (!clip.loop) {
        b = std::min(b, len);
        if (a >= b) return;
        for (uint32_t e = 0; e < clip.events.size(); ++e) {
            const double t = clip.events[e].time;
            if (t > a && t <= b) events_.push_back({&clip, e});
        }
        return;
    }
    // Every pass of the loop the interval covers, so that skipped frames still fire once per
    // crossing. A pathological jump is limited to a bounded number of passes.
    double k = std::floor(a / len);
    const double kEnd = std::min(std::floor(b / len), k + 64.0);
    for (; k <= kEnd; k += 1.0)
        for (uint32_t e = 0; e < clip.events.size(); ++e) {
            const double t = k * len + clip.events[e].time;
            if (t > a && t <= b) events_.push_back({&clip, e});
        }
}

void Animator::Advance(int layer, float dt) {
    LayerRun& run = layers_[layer];
    const auto& L = bound_->layers[layer];
    const int sbase = layerStateBase_[layer];
    auto rate = [&](int state) {
        const auto& st = L.states[state];
        const int base = stateLeafBase_[sbase + state];
        WeighState(layer, state);
        float s = st.speed * speed;
        if (st.speedParameter >= 0) s *= values_[st.speedParameter];
        const float len = StateLength(layer, state, base);
        return len > 1e-6f ? static_cast<double>(dt) * s / len : 0.0;
    };
    run.prevTime = run.time;
    run.time += rate(run.state);
    CollectEvents(layer, run.state, run.prevTime, run.time, run.entered);
    run.entered = false;
    if (run.next >= 0) {
        run.nextPrevTime = run.nextTime;
        run.nextTime += rate(run.next);
        CollectEvents(layer, run.next, run.nextPrevTime, run.nextTime, run.nextEntered);
        run.nextEntered = false;
        run.fadeElapsed += dt;
        if (run.fadeElapsed >= run.fadeDuration) {
            run.state = run.next;
            run.time = run.nextTime;
            run.prevTime = run.nextPrevTime;
            run.next = -1;
        }
    }
    const int before = run.state, beforeNext = run.next;
    CheckTransitions(layer);
    if (run.state == before && run.next == beforeNext) return;  // the weights are current
    // A state entered just now starts with its weights for the pose below.
    WeighState(layer, run.state);
    if (run.next >= 0) WeighState(layer, run.next);
}

// ---- pose ------------------------------------------------------------------------------------

SW_HOT void Animator::AccumulateState(int layer, int state, double time, float weight, float dt,
                                      double prevTime) {
    (void)dt;
    const auto& L = bound_->layers[layer];
    const auto& st = L.states[state];
    const int base = stateLeafBase_[layerStateBase_[layer] + state];
    for (size_t i = 0; i < st.leaves.size(); ++i) {
        const float w = weight * leafWeights_[base + i];
        if (w <= kMinWeight) continue;
        const AnimationClip& clip = *L.motions[st.leaves[i]].clip;
        const float t = clip.LocalTime(time * clip.length);
        ChannelSlot* slots = slots_.data() + slotStart_[base + i];
        ClipSampling::KeyPoint kp;  // shared by the channels with the same key times
        for (size_t k = 0; k < clip.tracks.size(); ++k) {
            const int b = slots[k].target;
            if (b < 0) continue;
            const auto& track = clip.tracks[k];
            if (b == rootBinding_ && applyRootMotion) {
                // Root motion: the change of the root track since the last frame, in the
                // root's own axes, with the loop seam crossed as often as play wrapped.
                if (!track.position.Empty() && time > prevTime) {
                    const double a = prevTime * clip.length, bt = time * clip.length;
                    Vec3 d = AnimationClip::SamplePosition(track, t) -
                             AnimationClip::SamplePosition(track, clip.LocalTime(a));
                    if (clip.loop) {
                        const double wraps =
                            std::floor(bt / clip.length) - std::floor(a / clip.length);
                        d += static_cast<float>(wraps) *
                             (AnimationClip::SamplePosition(track, clip.length) -
                              AnimationClip::SamplePosition(track, 0.0f));
                    }
                    const Quat r0 = track.rotation.Empty()
                                        ? Identity()
                                        : AnimationClip::SampleRotation(track, clip.LocalTime(a));
                    rootLocalDelta_ += w * (Inverse(r0) * d);
                }
                if (!track.rotation.Empty() && time > prevTime) {
                    const double a = prevTime * clip.length;
                    const Quat r0 = AnimationClip::SampleRotation(track, clip.LocalTime(a));
                    const Quat r1 = AnimationClip::SampleRotation(track, t);
                    rootDeltaRotation_ = Lerp(Identity(), Inverse(r0) * r1, w) * rootDeltaRotation_;
                }
                continue;
            }
            uint16_t* cur = slots[k].cursor;
            Accumulator& acc = pose_[b].acc;
            if (!track.position.Empty()) {
                acc.pos += w * ClipSampling::SampleChannel(track.position, track.interpolation, t,
                                                           cur[0], kp);
                acc.wPos += w;
            }
            if (!track.rotation.Empty()) {
                acc.rot += w * AlignTo(ClipSampling::SampleRotation(track, t, cur[1], kp),
                                       pose_[b].restRot);
                acc.wRot += w;
            }
            if (!track.scale.Empty()) {
                scale_[b].acc += w * ClipSampling::SampleChannel(track.scale, track.interpolation,
                                                                 t, cur[2], kp);
                scale_[b].w += w;
            }
        }
        ChannelSlot* curveSlots = slots + clip.tracks.size();
        for (size_t k = 0; k < clip.curves.size(); ++k) {
            const int p = curveSlots[k].target;
            if (p < 0) continue;
            const auto& curve = clip.curves[k];
            curveAcc_[p] += w * ClipSampling::SampleChannel(curve.keys, curve.interpolation, t,
                                                            curveSlots[k].cursor[0], kp);
            curveW_[p] += w;
        }
    }
}

SW_HOT void Animator::ComposePose() {
    const size_t n = bindings_.size();
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        for (PoseBone& p : pose_) p.acc = Accumulator{};
        if (anyScale_)
            for (ScaleBone& sb : scale_) sb.acc = Vec3(0.0f), sb.w = 0.0f;
        std::fill(curveAcc_.begin(), curveAcc_.end(), 0.0f);
        std::fill(curveW_.begin(), curveW_.end(), 0.0f);
        float fade = 0.0f;
        if (run.next >= 0)
            fade = run.fadeDuration > 0.0f ? Clamp01(run.fadeElapsed / run.fadeDuration) : 1.0f;
        AccumulateState(static_cast<int>(l), run.state, run.time, 1.0f - fade, 0.0f, run.prevTime);
        if (run.next >= 0)
            AccumulateState(static_cast<int>(l), run.next, run.nextTime, fade, 0.0f,
                            run.nextPrevTime);

        if (l == 0) {
            // The base layer: channels a clip leaves out keep the rest pose in its share.
            for (size_t b = 0; b < n; ++b) {
                pose_[b].outPos =
                    pose_[b].acc.pos + pose_[b].restPos * std::max(0.0f, 1.0f - pose_[b].acc.wPos);
                pose_[b].outRot = NormalizedOr(
                    pose_[b].acc.rot + pose_[b].restRot * std::max(0.0f, 1.0f - pose_[b].acc.wRot),
                    pose_[b].restRot);
            }
            if (anyScale_)
                for (ScaleBone& sb : scale_)
                    sb.out = sb.acc + sb.rest * std::max(0.0f, 1.0f - sb.w);
            for (size_t p = 0; p < values_.size(); ++p)
                if (curveDriven_[p]) values_[p] = curveAcc_[p];
            continue;
        }
        // Upper layers override what they animate, inside their mask, by their weight.
        const float lw = run.weight;
        if (lw <= 0.0f) continue;
        for (size_t b = 0; b < n; ++b) {
            if (!run.mask[b]) continue;
            if (pose_[b].acc.wPos > kMinWeight)
                pose_[b].outPos = Lerp(pose_[b].outPos, pose_[b].acc.pos / pose_[b].acc.wPos, lw);
            if (anyScale_ && scale_[b].w > kMinWeight)
                scale_[b].out = Lerp(scale_[b].out, scale_[b].acc / scale_[b].w, lw);
            if (pose_[b].acc.wRot > kMinWeight)
                pose_[b].outRot = Lerp(
                    pose_[b].outRot,
                    AlignTo(NormalizedOr(pose_[b].acc.rot, pose_[b].outRot), pose_[b].outRot), lw);
        }
        for (size_t p = 0; p < values_.size(); ++p)
            if (curveDriven_[p] && curveW_[p] > kMinWeight)
                values_[p] = Lerp(values_[p], curveAcc_[p] / curveW_[p], lw);
    }
}

void Animator::ApplyRootMotion() {
    if (applyRootMotion) {
        Transform& self = GetTransform();
        deltaPosition_ = self.Rotation() * rootLocalDelta_;
        deltaRotation_ = NormalizedOr(rootDeltaRotation_, Identity());
        if (!IsZero(deltaPosition_)) self.SetPosition(self.Position() + deltaPosition_);
        if (Angle(deltaRotation_, Identity()) > 1e-4f)
            self.SetRotation(self.Rotation() * deltaRotation_);
    } else {
        deltaPosition_ = Vec3(0.0f);
        deltaRotation_ = Identity();
    }
}

void Animator::WritePose() {
    for (size_t b = 0; b < pose_.size(); ++b) {
        const PoseBone& pb = pose_[b];
        if (static_cast<int>(b) == rootBinding_ && applyRootMotion) continue;
        Object* o = pb.object.Get();
        if (!o) continue;
        Transform& t = o->GetTransform();
        // Unchanged values are not written: a write marks the whole subtree for recomputing.
        const bool pos = pb.writePosition && t.LocalPosition() != pb.outPos;
        const bool rot = pb.writeRotation && t.LocalRotation() != pb.outRot;
        if (pos && rot)
            t.SetLocalPositionAndRotation(pb.outPos, pb.outRot);
        else if (pos)
            t.SetLocalPosition(pb.outPos);
        else if (rot)
            t.SetLocalRotation(pb.outRot);
        if (pb.writeScale && t.LocalScale() != scale_[b].out) t.SetLocalScale(scale_[b].out);
    }
}

// ---- evaluation ------------------------------------------------------------------------------

void Animator::Evaluate(float dt) {
    if (!IsActiveAndEnabled() || !EnsureBound()) return;
    if (needsReset_) ResetStates();
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    events_.clear();
    rootLocalDelta_ = Vec3(0.0f);
    rootDeltaRotation_ = Identity();
    // The bone transforms are written at the end; their memory is fetched meanwhile, so
    // that a crowd of animators does not wait for each bone in turn.
    for (const PoseBone& pb : pose_)
        if (const Object* o = pb.object.Get()) {
            const char* t = reinterpret_cast<const char*>(&o->GetTransform());
            __builtin_prefetch(t, 1);
            __builtin_prefetch(t + 64, 1);
            __builtin_prefetch(t + sizeof(Transform) - 1, 1);
        }
    // The flat pose and the track maps are read next; fetch them while the states advance.
    {
        const char* p = reinterpret_cast<const char*>(pose_.data());
        const char* end = p + pose_.size() * sizeof(PoseBone);
        for (; p < end; p += 64) __builtin_prefetch(p, 1);
        const char* m = reinterpret_cast<const char*>(slotStart_.data());
        const char* mEnd = m + slotStart_.size() * sizeof(int32_t);
        for (; m < mEnd; m += 64) __builtin_prefetch(m);
    }
    for (int l = 0; l < LayerCount(); ++l) Advance(l, dt);
    ComposePose();
    ApplyRootMotion();
    // With every chain in the flat pose the IK pass and the solver work on it and the bones
    // are written once, after them; otherwise the solver needs the bones written first.
    const bool ik = HasIKPass();
    const Vec3 rootScale = GetTransform().LossyScale();
    const bool flat = ik && flatChains_ && Length(rootScale - Vec3(1.0f)) < 1e-5f;
    if (!flat) WritePose();
    if (ik) RunIK(flat);
    if (flat) WritePose();
    DispatchEvents();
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
            Component* c = self.Components()[i].get();
            if (c->DestroyPending() || !c->Type().FindOp(ev.op)) continue;
            InvokeOp(c, ev.op, ev.arg);
        }
    }
    events_.clear();
}

// ---- humanoid and IK -------------------------------------------------------------------------

Transform* Animator::Bone(HumanBone b) const {
    Object* o = bones_[static_cast<int>(b)].Get();
    return o ? &o->GetTransform() : nullptr;
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
    const int i = static_cast<int>(bone);
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    // Binding resolves the map; doing it on first use leaves the animator's behaviour as is.
    const_cast<Animator*>(this)->EnsureBound();
    return Bone(bone);
}

Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    Goal& g = goals_[static_cast<int>(goal) & 3];
    if (!g.positionKnown) {
        Quat r;
        if (!BoneWorld(kChains[static_cast<int>(goal) & 3][2], g.position, r))
            g.position = Vec3(0.0f);
        g.positionKnown = true;
    }
    return g.position;
}
void Animator::SetIKPosition(AvatarIKGoal goal, const Vec3& p) {
    Goal& g = goals_[static_cast<int>(goal) & 3];
    g.position = p;
    g.positionKnown = true;
}
Quat Animator::GetIKRotation(AvatarIKGoal goal) const {
    Goal& g = goals_[static_cast<int>(goal) & 3];
    if (!g.rotationKnown) {
        Vec3 p;
        if (!BoneWorld(kChains[static_cast<int>(goal) & 3][2], p, g.rotation))
            g.rotation = Identity();
        g.rotationKnown = true;
    }
    return g.rotation;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const Quat& r) {
    goals_[static_cast<int>(goal) & 3].rotation = NormalizedOr(r, Identity());
    goals_[static_cast<int>(goal) & 3].rotationKnown = true;
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return goals_[static_cast<int>(goal) & 3].positionWeight;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float w) {
    goals_[static_cast<int>(goal) & 3].positionWeight = Clamp01(w);
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return goals_[static_cast<int>(goal) & 3].rotationWeight;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float w) {
    goals_[static_cast<int>(goal) & 3].rotationWeight = Clamp01(w);
}
void Animator::SetIKHintPosition(AvatarIKHint hint, const Vec3& p) {
    goals_[static_cast<int>(hint) & 3].hint = p;
    goals_[static_cast<int>(hint) & 3].hintKnown = true;
}
void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float w) {
    goals_[static_cast<int>(hint) & 3].hintWeight = Clamp01(w);
}
void Animator::SetLookAtPosition(const Vec3& p) {
    lookAtPosition_ = p;
}
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight,
                               float clampWeight) {
    lookAtWeight_ = Clamp01(weight);
    lookBodyWeight_ = Clamp01(bodyWeight);
    lookHeadWeight_ = Clamp01(headWeight);
    lookClamp_ = Clamp01(clampWeight);
}
Vec3 Animator::BodyPosition() const {
    if (bodyPositionSet_) return bodyPosition_;
    Vec3 p;
    Quat r;
    return BoneWorld(HumanBone::Hips, p, r) ? p : GetTransform().Position();
}
void Animator::SetBodyPosition(const Vec3& p) {
    bodyPosition_ = p;
    bodyPositionSet_ = true;
}

SW_HOT void Animator::ComputeWorld(int binding) const {
    PoseBone& pb = pose_[binding];
    Vec3 pp = rootPos_;
    Quat pr = rootRot_;
    if (pb.parent >= 0) WorldOf(pb.parent, pp, pr);
    pb.worldPos = pp + pr * pb.outPos;
    pb.worldRot = pr * pb.outRot;
    pb.worldStamp = worldStamp_;
}

void Animator::WorldOf(int binding, Vec3& position, Quat& rotation) const {
    const PoseBone& pb = pose_[binding];
    if (pb.worldStamp != worldStamp_) ComputeWorld(binding);
    position = pb.worldPos;
    rotation = pb.worldRot;
}

void Animator::Moved(int binding) {
    const PoseBone& pb = pose_[binding];
    for (int32_t r = pb.rank; r < pb.subtreeEnd; ++r) pose_[order_[r]].worldStamp = 0;
}

bool Animator::BoneWorld(HumanBone bone, Vec3& position, Quat& rotation) const {
    const int role = static_cast<int>(bone);
    if (flatIK_ && boneBinding_[role] >= 0) {
        WorldOf(boneBinding_[role], position, rotation);
        return true;
    }
    const Transform* t = Bone(bone);
    if (!t) return false;
    position = t->Position();
    rotation = t->Rotation();
    return true;
}

SW_HOT void Animator::SetBoneWorldRotation(HumanBone bone, const Quat& rotation) {
    const int role = static_cast<int>(bone);
    if (flatIK_ && boneBinding_[role] >= 0) {
        const int b = boneBinding_[role];
        Vec3 parentPos = rootPos_;
        Quat parentRot = rootRot_;
        if (pose_[b].parent >= 0) WorldOf(pose_[b].parent, parentPos, parentRot);
        PoseBone& pb = pose_[b];
        pb.outRot = NormalizedOr(Inverse(parentRot) * rotation, pb.outRot);
        Moved(b);
        // Its own placement follows from the parent's at hand, as the cache would compute it.
        pb.worldPos = parentPos + parentRot * pb.outPos;
        pb.worldRot = parentRot * pb.outRot;
        pb.worldStamp = worldStamp_;
        return;
    }
    if (Transform* t = Bone(bone)) t->SetRotation(rotation);
}

void Animator::SetBoneWorldPosition(HumanBone bone, const Vec3& position) {
    const int role = static_cast<int>(bone);
    if (flatIK_ && boneBinding_[role] >= 0) {
        const int b = boneBinding_[role];
        Vec3 parentPos = rootPos_;
        Quat parentRot = rootRot_;
        if (pose_[b].parent >= 0) WorldOf(pose_[b].parent, parentPos, parentRot);
        pose_[b].outPos = Inverse(parentRot) * (position - parentPos);
        Moved(b);
        return;
    }
    if (Transform* t = Bone(bone)) t->SetPosition(position);
}

bool Animator::HasIKPass() const {
    bool anyPass = false;
    for (const auto& L : bound_->layers) anyPass = anyPass || L.ikPass;
    if (!anyPass) return false;
    for (const auto& c : GetObject().Components())
        if (c->Steps() & Step::IK) return true;
    return false;
}

void Animator::RunIK(bool flat) {
    Object& self = GetObject();
    const Transform& root = GetTransform();
    flatIK_ = flat;
    rootPos_ = root.Position();
    rootRot_ = root.Rotation();
    // A new pose: no cached placement is valid (0 marks a dropped one).
    if (++worldStamp_ == 0) worldStamp_ = 1;

    // The goals start at the animated pose (read when first asked for), with no weight.
    for (Goal& goal : goals_) {
        goal.positionWeight = goal.rotationWeight = goal.hintWeight = 0.0f;
        goal.positionKnown = goal.rotationKnown = goal.hintKnown = false;
    }
    lookAtWeight_ = 0.0f;
    bodyPositionSet_ = false;

    inIK_ = true;
    for (int l = 0; l < LayerCount(); ++l) {
        if (!bound_->layers[l].ikPass) continue;
        for (size_t i = 0; i < self.Components().size(); ++i) {
            Component* c = self.Components()[i].get();
            if ((c->Steps() & Step::IK) && c->IsActiveAndEnabled() && !c->DestroyPending())
                c->OnIK(l);
        }
        if (!IsActiveAndEnabled() || bound_ != controller) {
            inIK_ = false;
            flatIK_ = false;
            return;
        }
    }
    inIK_ = false;

    // Goals weighted but not placed hold the animated pose, read before the solver moves it.
    for (int g = 0; g < 4; ++g) {
        if (goals_[g].positionWeight > 0.0f) GetIKPosition(static_cast<AvatarIKGoal>(g));
        if (goals_[g].rotationWeight > 0.0f) GetIKRotation(static_cast<AvatarIKGoal>(g));
    }
    if (bodyPositionSet_) SetBoneWorldPosition(HumanBone::Hips, bodyPosition_);
    SolveLookAt();
    for (int g = 0; g < 4; ++g) SolveLimb(g);

    flatIK_ = false;
}

SW_HOT void Animator::SolveLimb(int g) {
    const Goal& goal = goals_[g];
    if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) return;
    const HumanBone ra = kChains[g][0], rb = kChains[g][1], rc = kChains[g][2];
    Vec3 pa, pb, pc;
    Quat qa, qb, qc;
    const int ia = boneBinding_[static_cast<int>(ra)], ib = boneBinding_[static_cast<int>(rb)],
              ic = boneBinding_[static_cast<int>(rc)];
    const bool direct = flatIK_ && ia >= 0 && ib >= 0 && ic >= 0 && pose_[ib].parent == ia &&
                        pose_[ic].parent == ib;
    if (direct) {
        // A parent-child chain on the flat pose: placements from the cache, each computed
        // from its parent's.
        WorldOf(ia, pa, qa);
        WorldOf(ib, pb, qb);
        WorldOf(ic, pc, qc);
    } else if (!BoneWorld(ra, pa, qa) || !BoneWorld(rb, pb, qb) || !BoneWorld(rc, pc, qc)) {
        return;
    }
    if (goal.positionWeight > 0.0f) {
        const Vec3 target = Lerp(pc, goal.position, goal.positionWeight);
        // Knees bend forward and elbows backward when the limb is straight.
        const Vec3 fwd = rootRot_ * Axis::Forward;
        const Vec3 fallback = pb + (g < 2 ? fwd : -fwd) - pa;
        Quat dA, dB;
        const bool hint = goal.hintWeight > 0.0f && goal.hintKnown;
        TwoBoneIK::Solve(pa, pb, pc, target, Lerp(pb, goal.hint, goal.hintWeight), hint, fallback,
                         dA, dB);
        SetBoneWorldRotation(ra, dA * qa);
        if (direct) {
            pose_[ib].outRot = NormalizedOr(Inverse(dA * qa) * (dB * qb), pose_[ib].outRot);
            Moved(ib);
        } else {
            SetBoneWorldRotation(rb, dB * qb);
        }
        qc = dB * qc;  // the end bone turns with the middle one
    }
    if (goal.rotationWeight <= 0.0f) return;
    const Quat end = Lerp(qc, AlignTo(goal.rotation, qc), goal.rotationWeight);
    if (direct) {
        Moved(ic);
        pose_[ic].outRot =
            NormalizedOr(Inverse(qc * Inverse(pose_[ic].outRot)) * end, pose_[ic].outRot);
    } else {
        SetBoneWorldRotation(rc, end);
    }
}

SW_HOT void Animator::SolveLookAt() {
    if (lookAtWeight_ <= 0.0f) return;
    Vec3 hp;
    Quat hr;
    if (!BoneWorld(HumanBone::Head, hp, hr)) return;
    const float maxAngle = (1.0f - lookClamp_) * 180.0f;
    auto turnToward = [&](HumanBone bone, float share) {
        Vec3 bp, headPos;
        Quat br, headRot;
        if (share <= 0.0f || !BoneWorld(bone, bp, br) ||
            !BoneWorld(HumanBone::Head, headPos, headRot))
            return;
        const Vec3 fwd = Normalized(headRot * headForward_);
        const Vec3 dir = Normalized(lookAtPosition_ - headPos);
        if (IsZero(dir) || IsZero(fwd)) return;
        // The turn taking the head's forward onto the direction, limited to the clamp angle,
        // by this bone's share: one axis, one angle.
        const float cosAngle = Clamp(Dot(fwd, dir), -1.0f, 1.0f);
        Vec3 axis = Cross(fwd, dir);
        if (SqrLength(axis) < 1e-12f) {
            if (cosAngle > 0.0f) return;  // already looking there
            // Straight behind: any axis across the forward serves.
            axis = Cross(Axis::Forward, fwd);
            if (SqrLength(axis) < 1e-6f) axis = Cross(Axis::Right, fwd);
        }
        axis = glm::normalize(axis);
        const float angle = std::min(std::acos(cosAngle), maxAngle * kDeg2Rad) * share;
        const float h = 0.5f * angle;
        const float sh = std::sin(h);
        const Quat delta = QuatXYZW(axis.x * sh, axis.y * sh, axis.z * sh, std::cos(h));
        SetBoneWorldRotation(bone, delta * br);
    };
    // The spine and chest take the body's share of the turn, the head the rest.
    const float body = lookAtWeight_ * lookBodyWeight_;
    turnToward(HumanBone::Spine, body * 0.5f);
    turnToward(HumanBone::Chest, body * 0.5f);
    turnToward(HumanBone::Head, lookAtWeight_ * lookHeadWeight_);
}

}  // namespace Engine
