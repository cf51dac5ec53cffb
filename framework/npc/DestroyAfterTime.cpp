#include "framework/npc/DestroyAfterTime.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace Gaitwork::Core::Helpers {

SW_REFLECT(DestroyAfterTime) {
    type.Field("time", &DestroyAfterTime::time);
}

void DestroyAfterTime::OnCreate() {
    // A negative or non-finite delay removes the object at the end of this frame, as 0 does.
    const float delay = std::isfinite(time) ? std::max(time, 0.0f) : 0.0f;
    GetWorld().Destroy(&GetObject(), delay);
}

}  // namespace Gaitwork::Core::Helpers
