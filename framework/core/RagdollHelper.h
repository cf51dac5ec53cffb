// The ragdoll switch on a character's model object. For now it holds only the state that the
// core reads: while `animated` the animator poses the body; the limp body and the blend back
// come with the ragdoll itself.
#pragma once

#include "platform/core/Component.h"

namespace Gaitwork::Player {

class RagdollHelper : public Engine::Behaviour {
    SW_COMPONENT(RagdollHelper, Engine::Behaviour)
public:
    SW_NESTED_ENUM(RagdollState, animated, ragdolled, blendToAnim)

    /// Current ragdoll state.
    RagdollState state = RagdollState::animated;

    /// True whenever the body is not purely animated (limp, or blending back).
    bool ragdolled() const { return state != RagdollState::animated; }
};

}  // namespace Gaitwork::Player
