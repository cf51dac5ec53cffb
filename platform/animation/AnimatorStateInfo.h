// A snapshot of the state a layer of an animator plays: which state, and how far into it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/animation/NameHash.h"

namespace Engine {

struct AnimatorStateInfo {
    /// Hash of the state's name; 0 when the layer plays nothing.
    int32_t nameHash = 0;
    /// Hash of "Layer.State".
    int32_t fullPathHash = 0;
    /// Play position in state lengths: 0 at the start, 1 at the end of the first pass; the
    /// integer part counts the loops completed.
    float normalizedTime = 0.0f;
    /// Duration of one pass of the state in seconds at speed 1.
    float length = 0.0f;
    /// Speed factor the state plays at.
    float speed = 1.0f;
    /// Whether the state loops.
    bool loop = false;

    /// True when `name` is the state's name or its "Layer.State" path.
    bool IsName(std::string_view name) const {
        const int32_t h = NameHash(name);
        return nameHash != 0 && (h == nameHash || h == fullPathHash);
    }
};

}  // namespace Engine
