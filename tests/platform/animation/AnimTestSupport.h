// Helpers of the animation tests: clips and controllers from JSON text, put under asset paths,
// and a component that records the operations animation events call on it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Component.h"

namespace AnimTest {

/// Parses a clip and puts it under `path`; fails the test on a parse error.
inline Engine::Asset<Engine::AnimationClip> PutClip(const std::string& path,
                                                    const std::string& json) {
    std::string error;
    auto clip = Engine::AnimationClip::Parse(json, path, error);
    EXPECT_TRUE(clip) << error;
    if (clip) Engine::AssetRegistry::Put(Engine::AnimationClip::kAssetType, path, clip);
    return clip;
}

inline Engine::Asset<Engine::AnimatorController> MakeController(const std::string& json) {
    std::string error;
    auto c = Engine::AnimatorController::Parse(json, "test.controller.json", error);
    EXPECT_TRUE(c) << error;
    return c;
}

/// Records the event operations called on it, in order.
class EventRecorder : public Engine::Behaviour {
    SW_COMPONENT(EventRecorder, Engine::Behaviour)
public:
    std::vector<std::string> calls;
    void Step() { calls.push_back("Step"); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    /// Switches the animator on its object off (an event that stops play).
    void StopAnimator();
    /// The character's path and attack events, recorded; the attack reset also clears the
    /// three attack flags of the animator, as the character's listener does.
    void PlayPathMaker() { calls.push_back("PlayPathMaker"); }
    void ResetPathMaker() { calls.push_back("ResetPathMaker"); }
    void NextClimbState() { calls.push_back("NextClimbState"); }
    void ResetAttackState();
    size_t CountOf(const std::string& call) const {
        size_t n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};

/// Runs a callback in the IK pass of the animator on its object.
class IKProbe : public Engine::Behaviour {
    SW_COMPONENT(IKProbe, Engine::Behaviour)
public:
    std::function<void(Engine::Animator&, int)> onIK;
    int passes = 0;
    void OnIK(int layer) override;
};

}  // namespace AnimTest
