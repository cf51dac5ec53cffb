/*
 * Registers the component for reflection; it has no fields to list.
 */
#include "framework/core/TransformPathMaker.h"

namespace Gaitwork::Player {

SW_REFLECT(TransformPathMaker) {}

}  // namespace Gaitwork::Player
