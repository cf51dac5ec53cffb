// An animator controller asset: parameters, layers of state machines whose states play a clip
// or a 1D/2D blend tree, and the transitions between them. Shared by every animator that
// uses it; the per-animator play state lives in the Animator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace Engine {

enum class ParameterType { Float, Int, Bool, Trigger };

class AnimatorController {
public:
    static constexpr const char* kAssetType = "AnimatorController";

    /// A named parameter; bools and triggers hold 0 or 1 in `defaultValue`.
    struct Parameter {
        std::string name;
        int32_t hash = 0;
        ParameterType type = ParameterType::Float;
        float defaultValue = 0.0f;
    };

    enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

    /// One test of a transition on a parameter (by index into `parameters`).
    struct Condition {
        int parameter = 0;
        ConditionMode mode = ConditionMode::If;
        float threshold = 0.0f;
    };

    /// A transition to `target` (state index in its layer). It fires when all conditions
    /// hold and, with an exit time, once the source's normalised time reaches `exitTime`.
    struct Transition {
        int target = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f;             // normalised time of the source
        float duration = 0.1f;             // cross-fade, seconds
        float offset = 0.0f;               // normalised start time of the target
        bool canTransitionToSelf = false;  // for any-state transitions
    };

    enum class MotionKind { Clip, Blend1D, Blend2D };

    /// A node of a state's motion: a clip, or a blend of child motions over parameters.
    struct Motion {
        MotionKind kind = MotionKind::Clip;
        Asset<AnimationClip> clip;      // Clip
        int leaf = -1;                  // Clip: index of the clip among its state's leaves
        int paramX = -1, paramY = -1;   // blends: parameter indices
        std::vector<int> children;      // motion indices (within the layer)
        std::vector<float> thresholds;  // Blend1D, ascending
        std::vector<Vec2> positions;    // Blend2D
    };

    struct State {
        std::string name;
        int32_t nameHash = 0;      // hash of the name
        int32_t fullPathHash = 0;  // hash of "Layer.Name"
        int motion = -1;           // root motion node index
        float speed = 1.0f;
        int speedParameter = -1;  // multiplies speed when set
        bool loop = false;        // whether any clip of the state loops
        std::vector<int> leaves;  // clip motion indices in leaf order
        std::vector<Transition> transitions;
    };

    struct Layer {
        std::string name;
        float weight = 1.0f;
        int defaultState = 0;
        bool ikPass = false;
        /// Paths (and their descendants) this layer animates; empty means all.
        std::vector<std::string> mask;
        std::vector<State> states;
        std::vector<Transition> anyState;
        std::vector<Motion> motions;
    };

    std::vector<Parameter> parameters;
    std::vector<Layer> layers;
    /// Total number of clip leaves over all layers and states.
    int leafCount = 0;

    /// Parses a controller from JSON; clip paths are asset paths loaded through the asset
    /// registry. Null with `error` ("<source>: <json path>: <problem>") on bad input.
    static std::shared_ptr<AnimatorController> Parse(std::string_view text,
                                                     const std::string& source, std::string& error);
    /// Reads and parses a controller file; the asset loader of this class.
    static std::shared_ptr<AnimatorController> LoadFile(const std::string& file,
                                                        std::string& error);

    /// Index of the parameter with this name hash, or -1.
    int FindParameter(int32_t hash) const;
    /// Index of the state with this name hash (or "Layer.Name" hash) in a layer, or -1.
    int FindState(int layer, int32_t hash) const;
};

}  // namespace Engine
