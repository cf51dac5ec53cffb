// Walks the agent on its object through `points` (world positions) in a loop, moving on to the
// next one when it has arrived: a simple way to see agents move in a test scene.
#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace Engine {

class NavMeshPatrol : public Behaviour {
    SW_COMPONENT(NavMeshPatrol, Behaviour)
public:
    std::vector<Vec3> points;
    /// How close to a point counts as arrived, metres.
    float arriveDistance = 0.5f;

    void OnFrame() override;

private:
    int next_ = 0;
    bool sent_ = false;
};

}  // namespace Engine
