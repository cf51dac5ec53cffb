// The inverse-kinematics pass of a character, on its model object next to the animator. It
// corrects nothing yet: the look-at, hand and foot goals come with their features.
#pragma once

#include "platform/core/Component.h"

namespace Gaitwork::Player {

class IKControl : public Engine::Behaviour {
    SW_COMPONENT(IKControl, Engine::Behaviour)
};

}  // namespace Gaitwork::Player
