// A path planned on the navigation mesh: its corners from the start to the end point (the
// closest reachable point when the target cannot be reached) and whether it got there.
#pragma once

#include <vector>

#include "platform/math/Math.h"

namespace Engine {

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

class NavMeshPath {
public:
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vec3> corners;

    /// Sum of the corner-to-corner lengths, metres.
    float Length() const;
    void Clear() {
        status = NavMeshPathStatus::PathInvalid;
        corners.clear();
    }
};

}  // namespace Engine
