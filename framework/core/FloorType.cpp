/*
 * Exposes the surface type of a floor object to scene data and turns it into a fixed name.
 */
#include "framework/core/FloorType.h"

namespace Gaitwork::Core {

SW_REFLECT(FloorType) {
    type.Field("type", &FloorType::type);
}

const char* FloorType::NameOf(Types t) {
    switch (t) {
        case Types::Default:
            return "Default";
        case Types::Dirt:
            return "Dirt";
        case Types::Grass:
            return "Grass";
        case Types::Wood:
            return "Wood";
        case Types::Stone:
            return "Stone";
        case Types::Metal:
            return "Metal";
        case Types::Snow:
            return "Snow";
        case Types::Water:
            return "Water";
    }
    // Reached only by a value outside the enumerators, such as a bad cast, so callers never get
    // null.
    return "Default";
}

}  // namespace Gaitwork::Core
