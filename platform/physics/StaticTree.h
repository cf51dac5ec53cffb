// Internal to the physics module: a bounding-volume tree of the static colliders, laid out
// flat in one array (depth first, a node's first child right after it), that the queries walk
// instead of Bullet's pointer-linked broadphase trees. Statics added after the build, or
// moved, wait in a short list that queries test one by one until the next build; removed
// ones are blanked. The tree is rebuilt when a query finds it stale.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <LinearMath/btTransform.h>

#include <cstdint>
#include <vector>

namespace Engine::PhysicsDetail {

struct BodyRec;
struct ColliderRec;

class StaticTree {
public:
    struct Node {
        btDbvtAabbMm box;
        int32_t second = 0;  // inner node: index of its second child; leaf: first item
        int32_t count = 0;   // leaf: number of items; 0 for an inner node
    };
    struct Item {
        btDbvtAabbMm box;
        BodyRec* body = nullptr;     // null once the body left
        ColliderRec* rec = nullptr;  // the body's one collider, read without the body
        btTransform pose;            // the collider's world pose (it leaves the items on a move)
    };

    /// A static body joined the broadphase (or moved there): it waits in the loose list.
    void Add(BodyRec& body);
    /// A static body left the broadphase.
    void Remove(BodyRec& body);
    /// A static body's bounds changed.
    void Moved(BodyRec& body);
    /// Rebuilds from the items and loose bodies when enough changed since the last build.
    void Refresh();
    /// Rebuilds now if anything changed since the last build (a scene has just loaded).
    void Settle();
    /// Builds so far.
    uint64_t Builds() const { return builds_; }

    const std::vector<Node>& Nodes() const { return nodes_; }
    const std::vector<Item>& Items() const { return items_; }
    const std::vector<BodyRec*>& Loose() const { return loose_; }
    /// The bounds a body has in the broadphase.
    static btDbvtAabbMm BoundsOf(const BodyRec& body);

private:
    void Build();
    int32_t BuildRange(int32_t first, int32_t last);

    std::vector<Node> nodes_;
    std::vector<Item> items_;
    std::vector<BodyRec*> loose_;
    size_t blanks_ = 0;  // items whose body left or moved to the loose list
    uint64_t builds_ = 0;
};

}  // namespace Engine::PhysicsDetail
