// The keyframed mover on a character's model object. The core finds it at start-up; it moves
// nothing yet (climbing drives it).
#pragma once

#include "platform/core/Component.h"

namespace Gaitwork::Player {

class TransformPathMaker : public Engine::Behaviour {
    SW_COMPONENT(TransformPathMaker, Engine::Behaviour)
};

}  // namespace Gaitwork::Player
