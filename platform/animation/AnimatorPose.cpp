// Animator pose evaluation: samples the clips of the playing states into the flat pose,
// composes the layers, applies root motion and writes the bones.
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimatorDetail.h"
#include "platform/animation/ClipSampling.h"
#include "platform/core/Object.h"

namespace Engine {

using namespace AnimatorDetail;
using Controller = AnimatorController;

// Turns the play position of the layers into bone transforms. ComposePose takes the layers in
// order, lets AccumulateState sum the weighted samples of the current state and, during a fade, of
// the next one, then folds the sums into pose_, scale_ and values_. With applyRootMotion on, the
// root track bypasses the pose: its change gathers in rootLocalDelta_ and rootDeltaRotation_,
// which ApplyRootMotion turns into movement of the animator's own transform. WritePose copies the
// composed values to the bones, so it needs ComposePose first, and leafWeights_ must be current
// before either.
Animator::Accumulator* Animator::AccumulatorScratch(size_t bones) {
    // One buffer per thread, shared by the animators evaluated on it. It only grows and keeps old
    // contents, so the caller clears what it uses; a later, larger request may move it.
    thread_local std::vector<Accumulator> scratch;
    if (scratch.size() < bones) scratch.resize(bones);
    return scratch.data();
}

// Adds to the sums and never resets them, so two states can share one set during a fade; the
// caller clears them beforehand.
SW_HOT void Animator::AccumulateState(Accumulator* accs, int layer, int state, double time,
                                      float weight, double prevTime) {
    const auto& L = bound_->layers[layer];
    const auto& st = L.states[state];
    const int base = stateLeafBase_[layerStateBase_[layer] + state];
    for (size_t i = 0; i < st.leaves.size(); ++i) {
        const float w = weight * leafWeights_[base + i];
        if (w <= kMinWeight) continue;
        const AnimationClip& clip = *L.motions[st.leaves[i]].clip;
        // State time counts lengths, not seconds, which keeps blended clips in phase: 1.5 is 3.0 s
        // into a 2 s clip and 1.5 s into a 1 s clip, both halfway through the second pass.
        const float t = clip.LocalTime(time * clip.length);
        ChannelSlot* slots = slots_.data() + slotStart_[base + i];
        // Must be fresh for each leaf, because a key point is valid for one clip at one time t.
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
                    // Across the seam this difference points backwards. For a 2 s looping clip
                    // moving 1 unit per second, going from 1.8 s to 2.2 s gives 0.2 - 1.8 = -1.6;
                    // one wrap adds the full travel of 2, leaving the true 0.4.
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
                    // Undoing the root's rotation at the start of the step makes the delta
                    // independent of the direction the clip faces, so ApplyRootMotion can turn it
                    // by the object's own rotation.
                    rootLocalDelta_ += w * (Inverse(r0) * d);
                }
                if (!track.rotation.Empty() && time > prevTime) {
                    const double a = prevTime * clip.length;
                    const Quat r0 = AnimationClip::SampleRotation(track, clip.LocalTime(a));
                    const Quat r1 = AnimationClip::SampleRotation(track, t);
                    // Interpolating from identity by w takes only this clip's share of the turn.
                    rootDeltaRotation_ = Lerp(Identity(), Inverse(r0) * r1, w) * rootDeltaRotation_;
                }
                continue;
            }
            // Three cursors per track: position, rotation and scale, in that order, as each
            // channel can have its own key times.
            uint16_t* cur = slots[k].cursor;
            Accumulator& acc = accs[b];
            if (!track.position.Empty()) {
                acc.pos += w * ClipSampling::SampleChannel(track.position, track.interpolation, t,
                                                           cur[0], kp);
                acc.wPos += w;
            }
            if (!track.rotation.Empty()) {
                // q and -q are the same rotation but would cancel in a sum, so samples are first
                // aligned to one reference, the rest rotation.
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
        // The slots of the curves follow those of the tracks in the same run.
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
    Accumulator* acc = AccumulatorScratch(n);
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        // The sums belong to one layer; left uncleared, a layer would blend in the samples of the
        // one below.
        std::fill(acc, acc + n, Accumulator{});
        if (anyScale_)
            for (ScaleBone& sb : scale_) sb.acc = Vec3(0.0f), sb.w = 0.0f;
        std::fill(curveAcc_.begin(), curveAcc_.end(), 0.0f);
        std::fill(curveW_.begin(), curveW_.end(), 0.0f);
        float fade = 0.0f;
        if (run.next >= 0)
            fade = run.fadeDuration > 0.0f ? Clamp01(run.fadeElapsed / run.fadeDuration) : 1.0f;
        // Without a next state fade is 0, so the current state gets the full weight.
        AccumulateState(acc, static_cast<int>(l), run.state, run.time, 1.0f - fade, run.prevTime);
        if (run.next >= 0)
            AccumulateState(acc, static_cast<int>(l), run.next, run.nextTime, fade,
                            run.nextPrevTime);

        // This layer ignores its weight and mask, since it gives the upper layers a complete pose
        // to work on. With wPos at 0.75, the rest position fills the remaining 0.25.
        if (l == 0) {
            // The base layer: channels a clip leaves out keep the rest pose in its share.
            for (size_t b = 0; b < n; ++b) {
                pose_[b].outPos =
                    acc[b].pos + pose_[b].restPos * std::max(0.0f, 1.0f - acc[b].wPos);
                pose_[b].outRot =
                    NormalizedOr(acc[b].rot + pose_[b].restRot * std::max(0.0f, 1.0f - acc[b].wRot),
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
        // Dividing by the gathered weight gives the average of just the clips that animate the
        // channel; lw alone then sets the layer's influence. A position sum of 2 at weight 0.5 is
        // 4, and with lw 0.25 over a lower value of 0 the result is 1.
        for (size_t b = 0; b < n; ++b) {
            if (!run.mask[b]) continue;
            if (acc[b].wPos > kMinWeight)
                pose_[b].outPos = Lerp(pose_[b].outPos, acc[b].pos / acc[b].wPos, lw);
            if (anyScale_ && scale_[b].w > kMinWeight)
                scale_[b].out = Lerp(scale_[b].out, scale_[b].acc / scale_[b].w, lw);
            if (acc[b].wRot > kMinWeight)
                pose_[b].outRot =
                    Lerp(pose_[b].outRot,
                         AlignTo(NormalizedOr(acc[b].rot, pose_[b].outRot), pose_[b].outRot), lw);
        }
        for (size_t p = 0; p < values_.size(); ++p)
            if (curveDriven_[p] && curveW_[p] > kMinWeight)
                values_[p] = Lerp(values_[p], curveAcc_[p] / curveW_[p], lw);
    }
}

void Animator::ApplyRootMotion() {
    if (applyRootMotion) {
        Transform& self = GetTransform();
        // Uses the rotation from before this step's turn, so the position must be handled before
        // SetRotation below.
        deltaPosition_ = self.Rotation() * rootLocalDelta_;
        deltaRotation_ = NormalizedOr(rootDeltaRotation_, Identity());
        if (!IsZero(deltaPosition_)) self.SetPosition(self.Position() + deltaPosition_);
        if (Angle(deltaRotation_, Identity()) > 1e-4f)
            self.SetRotation(self.Rotation() * deltaRotation_);
    } else {
        // Zeroed so that the deltas of an earlier frame do not linger once root motion is off.
        deltaPosition_ = Vec3(0.0f);
        deltaRotation_ = Identity();
    }
}

void Animator::WritePose() {
    for (size_t b = 0; b < pose_.size(); ++b) {
        const PoseBone& pb = pose_[b];
        // The root bone's motion has gone to the animator's transform; writing it here too would
        // apply it twice.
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

}  // namespace Engine
