/*
 * Registers the component for reflection, with no fields of its own.
 */
#include "framework/core/IKControl.h"

namespace Gaitwork::Player {

SW_REFLECT(IKControl) {}

}  // namespace Gaitwork::Player
