// Animator binding: resolves a controller against the object hierarchy (parameters, bound
// bones, the humanoid map, the flat pose layout, layer masks) and resets the states.
#include "platform/animation/Animator.h"

#include <algorithm>
#include <map>

#include "platform/animation/AnimatorDetail.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine {

using namespace AnimatorDetail;
using Controller = AnimatorController;

namespace {

// Searches depth first without testing the root itself. A whole branch comes before the next
// sibling, so with children A and X, where A also has a child X, the result is the X under A.
Object* FindDescendant(Object& root, std::string_view name) {
    for (Transform* c : root.GetTransform().Children()) {
        if (c->GetObject().Name() == name) return &c->GetObject();
        if (Object* o = FindDescendant(c->GetObject(), name)) return o;
    }
    return nullptr;
}

// A mask entry covers its path and everything below it. The character after the prefix must be a
// slash: "Spine" covers "Spine/Chest" but not "Spine2". An empty mask covers every path.
bool InMask(const std::vector<std::string>& mask, const std::string& path) {
    if (mask.empty()) return true;
    for (const auto& m : mask)
        if (path == m ||
            (path.size() > m.size() && path.compare(0, m.size(), m) == 0 && path[m.size()] == '/'))
            return true;
    return false;
}

}  // namespace

bool Animator::EnsureBound() {
    if (!controller) return false;
    // The test compares which controller is bound, not its contents. A swapped controller is
    // therefore picked up by the next call that needs a binding, while a change to humanBones
    // alone does not cause one.
    if (bound_ != controller) return Bind();
    return true;
}

bool Animator::Bind() {
    const Controller& c = *controller;
    // The steps below depend on their order. BindTracks adds parameters and bindings, BindHumanoid
    // adds more bindings, and only then can BindPoseLayout and BindLayers size their arrays.
    // ResetStates reads bound_ and layers_, so it comes last.
    bound_ = controller;
    BindParameters(c);
    BindTracks(c);
    BindHumanoid();
    BindPoseLayout();
    BindBlendParameters(c);
    BindLayers(c);
    needsReset_ = true;
    ResetStates();
    return true;
}

void Animator::BindParameters(const Controller& c) {
    // The controller's; BindTracks adds one float per clip curve name not declared there.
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
        // The stored number is the parameter's position in values_, types_, defaults_ and
        // curveDriven_, which must always grow together.
        index_.emplace_back(p.hash, static_cast<int>(index_.size()));
    }
}

void Animator::BindTracks(const Controller& c) {
    Object& self = GetObject();
    // A linear search, because index_ is sorted only at the end of this method and ParamIndex
    // relies on that order.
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
            // Leaf ids count up over all layers and states in the order of these loops. If the
            // first state has two leaves and the second has one, their bases are 0 and 2.
            // trackMap_ and curveMap_ are sized by leafCount, so it must match the number of
            // leaves visited here.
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
                            // Whatever the transform holds at this moment becomes the rest pose,
                            // which Rebind later restores.
                            bind.restPosition = t.LocalPosition();
                            bind.restRotation = t.LocalRotation();
                            bind.restScale = t.LocalScale();
                            b = static_cast<int>(bindings_.size());
                            bindings_.push_back(std::move(bind));
                        }
                        // A path that was not found is stored as -1 too, so its warning appears
                        // once per binding and not for each clip that uses it.
                        byPath.emplace(track.path, b);
                    }
                    if (b >= 0) {
                        bindings_[b].position |= !track.position.Empty();
                        bindings_[b].rotation |= !track.rotation.Empty();
                        bindings_[b].scale |= !track.scale.Empty();
                    }
                    // Unresolved tracks are entered as -1 so that positions in this list match
                    // positions in clip.tracks.
                    tmap.push_back(b);
                }
                auto& cmap = curveMap_[leafId];
                for (const auto& curve : clip.curves) {
                    int p = findParam(curve.hash);
                    // A curve without a declared parameter creates a float one that starts at 0.
                    // findParam sees it immediately, so another clip with a curve of the same name
                    // shares it.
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
                        // The declared parameter keeps its type and value; the curve is entered
                        // with no target, which keeps this list in step with clip.curves.
                        p = -1;
                    }
                    cmap.push_back(p);
                }
                ++leafId;
            }
        }
    }
    // From here on ParamIndex can use its binary search; entries added later would have to keep
    // this order.
    std::sort(index_.begin(), index_.end());
}

void Animator::BindHumanoid() {
    Object& self = GetObject();
    // Humanoid bone map: explicit entries first, then descendants named after the role.
    for (auto& r : bones_) r = nullptr;
    const EnumInfo& roles = EnumInfoOf<HumanBone>();
    for (const std::string& entry : humanBones) {
        // The split is at the first equals sign: "Head=Spine/Neck/Head" gives the role "Head" and
        // the path "Spine/Neck/Head".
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
        // For a role listed twice the last entry wins. A path that names no child leaves the role
        // empty, and the search by name below then gets its turn.
        bones_[role] = o;
    }
    for (int r = 0; r < kHumanBoneCount; ++r)
        if (!bones_[r]) bones_[r] = FindDescendant(self, roles.Name(r));
    // Stores the animator's forward direction in the head's own frame as posed at binding. Turning
    // it by the head's rotation yields the facing direction, whichever way the bone's axes point.
    if (Transform* head = Bone(HumanBone::Head))
        headForward_ = Inverse(head->Rotation()) * GetTransform().Forward();

    // Mapped bones are written every evaluation (at rest where no clip animates them), so
    // that IK and look-at corrections never accumulate from one frame to the next.
    for (int r = 0; r < kHumanBoneCount; ++r) {
        Object* o = bones_[r].Get();
        if (!o) continue;
        int b = -1;
        // The match is by object, so a bone that a clip already animates keeps its binding and is
        // not written twice.
        for (size_t i = 0; i < bindings_.size() && b < 0; ++i)
            if (bindings_[i].object.Get() == o) b = static_cast<int>(i);
        if (b < 0) {
            Binding bind;
            bind.object = o;
            bind.path = "";
            // Builds the path from the bone upward, for example "Hand", then "Arm/Hand", then
            // "Spine/Arm/Hand", stopping below the animator. BindLayers compares it with the layer
            // masks just like the path of a clip track.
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
        // SetBodyPosition can move the hips, so their position has to be written every evaluation
        // as well; other mapped bones get theirs written only where a clip animates it.
        if (r == static_cast<int>(HumanBone::Hips)) bindings_[b].position = true;
    }
}

void Animator::BindPoseLayout() {
    Object& self = GetObject();
    const size_t n = bindings_.size();
    // Flat copies of what sampling reads for every track, so that it stays in cache.
    slots_.clear();
    slotStart_.clear();
    for (size_t leaf = 0; leaf < trackMap_.size(); ++leaf) {
        // Tracks come first and curves follow. A leaf with tracks on bindings 0 and 2 and a curve
        // on parameter 5 has the targets 0, 2, 5, and the next leaf starts three slots later.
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
        // The loop below replaces -1 with the index of the animator's own binding if there is one.
        // A parent that is neither the animator nor bound leaves the initial -2.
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
        // Every binding without a bound parent starts a run of its own. Pushing in reverse makes
        // the lowest index come off the stack first, here and for the children below.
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
        // Children have higher ranks than their parent, so going backward completes each subtree
        // before its end is passed up. For A with children B and C at ranks 0, 1 and 2, C ends at
        // 3, B at 2, and A takes 3, so its subtree is entries 0 to 2.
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
        // Climbs from the mapped bone until the parent is the animator. An unbound link, an
        // animated scale or a rest scale other than one rules out the flat pose for the whole
        // animator, and so does a chain of more than 33 bindings, which also bounds the walk.
        // After that only this climb is skipped; boneBinding_ is still filled for the remaining
        // roles.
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
        const Object* bone = bindings_[b].object.Get();
        pose_[b].transformHint = bone ? &bone->GetTransform() : nullptr;
        // The channels the pose writes (WritePose leaves the root to root motion when on).
        pose_[b].writePosition = bindings_[b].position;
        pose_[b].writeRotation = bindings_[b].rotation;
        pose_[b].writeScale = bindings_[b].scale;
        anyScale_ = anyScale_ || bindings_[b].scale;
        if (bindings_[b].root) rootBinding_ = static_cast<int>(b);
    }
}

void Animator::BindBlendParameters(const Controller& c) {
    // The parameters each state's blend tree reads, for WeighState.
    weighParams_.clear();
    weighParamStart_.clear();
    for (const auto& layer : c.layers)
        for (const auto& state : layer.states) {
            weighParamStart_.push_back(static_cast<int32_t>(weighParams_.size()));
            // Walks the state's blend tree with an explicit stack. Duplicates are looked for only
            // among this state's own entries: if one state reads parameters 0 and 1 and the next
            // reads 1, the list is 0, 1, 1 and the starts are 0, 2, 3.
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
    // The closing entry gives the last state an end as well, which is why there is one start more
    // than there are states.
    weighParamStart_.push_back(static_cast<int32_t>(weighParams_.size()));
    weighSeen_.assign(weighParams_.size(), 0.0f);
    // Marks the leaf weights of every state as not current, since leafWeights_ is about to be
    // cleared by BindLayers.
    weighValid_.assign(weighParamStart_.size() - 1, 0);
}

void Animator::BindLayers(const Controller& c) {
    const size_t n = bindings_.size();
    // Sized from values_ and not from the controller's parameters, because the curves may have
    // added some.
    curveAcc_.assign(values_.size(), 0.0f);
    curveW_.assign(values_.size(), 0.0f);
    leafWeights_.assign(c.leafCount, 0.0f);
    events_.clear();
    events_.reserve(16);

    layers_.assign(c.layers.size(), LayerRun{});
    for (size_t l = 0; l < c.layers.size(); ++l) {
        // The base layer gets full weight whatever the controller says; SetLayerWeight refuses to
        // change it later.
        layers_[l].weight = l == 0 ? 1.0f : c.layers[l].weight;
        // The path comparisons are done once here, leaving one byte per binding to test during
        // evaluation.
        layers_[l].mask.resize(n);
        for (size_t b = 0; b < n; ++b)
            layers_[l].mask[b] = InMask(c.layers[l].mask, bindings_[b].path);
    }
}

// Restarts the layers but keeps their weights and all parameters except triggers, so switching the
// animator off and on does not lose values set by other code. Rebind is the way to get the
// defaults back.
void Animator::ResetStates() {
    if (!bound_) return;
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        run.state = bound_->layers[l].defaultState;
        run.time = run.prevTime = 0.0;
        run.entered = true;
        // Cancels a running fade; nextTime may keep an old value because CrossFade sets it again
        // when it starts a fade.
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
            // The root's position and rotation are left alone, so the object stays where it is in
            // the world; only its scale goes back to rest.
            if (b.position && !b.root) t.SetLocalPosition(b.restPosition);
            if (b.rotation && !b.root) t.SetLocalRotation(b.restRotation);
            if (b.scale) t.SetLocalScale(b.restScale);
        }
    // Both arrays were filled in step, so indices stay valid and parameters created by curves
    // return to 0.
    values_ = defaults_;
    for (size_t l = 0; l < layers_.size(); ++l)
        layers_[l].weight = l == 0 ? 1.0f : bound_->layers[l].weight;
    // Must follow the copy of the defaults: it clears the triggers, including one whose default is
    // not 0.
    ResetStates();
}

}  // namespace Engine
