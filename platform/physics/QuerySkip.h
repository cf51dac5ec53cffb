// Which colliders a ray or sphere cast passes through: those on up to two objects and on every
// object below them. A character's own capsule and ragdoll bones live below its root, and
// while it lies limp its root bone (with every bone below it) hangs free in the world, so a
// character's casts name its root and its root bone.
#pragma once

namespace Engine {

class Object;

struct QuerySkip {
    const Object* below = nullptr;
    const Object* alsoBelow = nullptr;

    /// Whether `object` is one of the two or lies below one of them.
    bool Covers(const Object& object) const;
};

}  // namespace Engine
