/*
 * Reflects only the state, from which ragdolled() is derived.
 */
#include "framework/core/RagdollHelper.h"

namespace Gaitwork::Player {

SW_REFLECT(RagdollHelper) {
    type.Field("state", &RagdollHelper::state);
}

}  // namespace Gaitwork::Player
