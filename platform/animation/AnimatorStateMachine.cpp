// Animator state machine: transition conditions and exit times, blend-tree weights, state
// play rates and the animation events a step of play crosses.
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimatorDetail.h"

namespace Engine {

using namespace AnimatorDetail;
using Controller = AnimatorController;

// Moves the layers' play forward and decides what they play. For one layer, Advance finds the
// blend weights through WeighState, turns the time step into state lengths with StateLength,
// queues crossed events in events_, finishes a fade that has run out and only then lets
// CheckTransitions start a new transition. Play times and fade progress live in the layer's
// LayerRun, parameters in values_, and clip weights in leafWeights_, where StateLength,
// CollectEvents and pose evaluation read them. The weights must therefore be found before the
// length or the events.
float Animator::StateLength(int layer, int state, int base) const {
    const auto& st = bound_->layers[layer].states[state];
    float len = 0.0f, wsum = 0.0f;
    for (size_t i = 0; i < st.leaves.size(); ++i) {
        const float w = leafWeights_[base + i];
        len += w * bound_->layers[layer].motions[st.leaves[i]].clip->length;
        wsum += w;
    }
    // The weighted mean: lengths 2 and 1 at weights 0.25 and 0.75 give 1.25. With next to no
    // weight the first leaf's length stands in, so a state needs at least one leaf.
    return wsum > kMinWeight ? len / wsum
                             : bound_->layers[layer].motions[st.leaves[0]].clip->length;
}

// The conditions must all hold, and an empty list passes. The exit time is measured on the state
// now playing, also for an any-state transition.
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
                // Both sides are rounded because integers are kept as floats: 1.9996 equals 2.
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
        // Finds the first exit point after the step's start. With exit time 0.75 and a step from
        // 2.6 to 2.8, k is ceil(1.85) = 2, so the point is 2.75 and the transition may go. The max
        // keeps it from falling before the first pass.
        const double cross = t.exitTime + std::max(0.0, k);
        return cross > lo && cross <= run.time;
    }
    // Once reached, this stays true, so conditions met later still let the state leave.
    return run.time >= t.exitTime;
}

void Animator::StartTransition(int layer, const Controller::Transition& t) {
    // Triggers are consumed by the transition that tests them.
    for (const auto& c : t.conditions)
        if (types_[c.parameter] == ParameterType::Trigger) values_[c.parameter] = 0.0f;
    LayerRun& run = layers_[layer];
    if (t.duration <= 0.0f) {
        run.state = t.target;
        // Equal times mean no play has elapsed yet, so the new state adds no root motion until it
        // advances.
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
    // A running fade cannot be interrupted; further transitions wait until it ends.
    if (run.next >= 0) return;
    const auto& L = bound_->layers[layer];
    // Any-state transitions go before the state's own, and within a list the first that holds
    // wins, so order is priority.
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

// Splits w down the blend tree until it reaches clips. It adds to the leaf weights, so they must
// be zeroed first, as WeighState does.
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
        // The checks above leave v strictly between the outer thresholds, which must ascend. For
        // thresholds 0, 2, 6 and v = 3, i is 1 and f is 0.25, so the children get 0.75 and 0.25 of
        // w.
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
            // Influence falls from 1 at the child's own position to 0 at the other's, and the
            // smallest value over the pairs counts. Between (0,0) and (2,0), the point (0.5,0)
            // gives 0.75 and 0.25.
            hi = std::min(hi, Clamp01(1.0f - glm::dot(p - pi, pij) / glm::dot(pij, pij)));
        }
        h[i] = hi;
        sum += hi;
    }
    // No child has influence here, so dividing by sum is ruled out and the nearest child takes the
    // whole weight.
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
        // A state without blend parameters has an empty range and is weighed just once.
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
    // Backward play queues nothing.
    if (clip.events.empty() || now < prev) return;
    const double len = clip.length;
    double a = prev * len, b = now * len;
    // The interval excludes its start so that consecutive steps do not repeat an event; on entry
    // it is widened slightly, or an event exactly at the start would be missed.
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
    // For a 2 s clip with an event at 0.5 s and a step from 1.8 s to 4.6 s, passes 0 to 2 are
    // tried and 2.5 and 4.5 fire.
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
        // With dt 0.1, speed 2 and length 0.5 the state moves 0.4 lengths. A near-zero length
        // stands still instead of dividing by it.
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
        // The fade runs on dt alone, unaffected by play speed.
        run.fadeElapsed += dt;
        if (run.fadeElapsed >= run.fadeDuration) {
            run.state = run.next;
            run.time = run.nextTime;
            // The start of the step is carried over too, so root motion still covers the whole
            // step.
            run.prevTime = run.nextPrevTime;
            run.next = -1;
        }
    }
    const int before = run.state, beforeNext = run.next;
    // Runs after the times have moved, since exit times are tested against the step just taken.
    CheckTransitions(layer);
    if (run.state == before && run.next == beforeNext) return;  // the weights are current
    // A state entered just now starts with its weights for the pose below.
    WeighState(layer, run.state);
    if (run.next >= 0) WeighState(layer, run.next);
}

}  // namespace Engine
