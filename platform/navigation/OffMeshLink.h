// A link across a gap or down a ledge that the mesh itself does not join: agents may be routed
// from `start` to `end` (and back, when `bidirectional`), both points in the object's space.
// Links are read when the navigation mesh is built.
#pragma once

#include "platform/core/Component.h"

namespace Engine {

class OffMeshLink : public Component {
    SW_COMPONENT(OffMeshLink, Component)
public:
    Vec3 start{0.0f};
    Vec3 end{0.0f, 0.0f, 1.0f};
    /// How far from each end point the link may be entered, metres.
    float radius = 0.5f;
    bool bidirectional = true;
};

}  // namespace Engine
