// Names the surface of the floor object it sits on, for the footsteps of the characters that
// walk over it (on the "Ground" and "Water" layers).
#pragma once

#include "platform/core/Component.h"

namespace Gaitwork::Core {

class FloorType : public Engine::Behaviour {
    SW_COMPONENT(FloorType, Engine::Behaviour)
public:
    SW_NESTED_ENUM(Types, Default, Dirt, Grass, Wood, Stone, Metal, Snow, Water)

    Types type = Types::Default;

    /// The name of a surface ("Snow"); "Default" for a value outside the declared ones.
    static const char* NameOf(Types t);
};

}  // namespace Gaitwork::Core
