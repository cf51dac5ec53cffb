/*
 * Walks from the object up through its parents until it meets either root, so the cost grows with
 * depth.
 */
#include "platform/physics/QuerySkip.h"

#include "platform/core/Object.h"

namespace Engine {

bool QuerySkip::Covers(const Object& object) const {
    // A null root matches nothing, as the walk ends before t becomes null.
    const Transform* a = below ? &below->GetTransform() : nullptr;
    const Transform* b = alsoBelow ? &alsoBelow->GetTransform() : nullptr;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (t == a || t == b) return true;
    return false;
}

}  // namespace Engine
