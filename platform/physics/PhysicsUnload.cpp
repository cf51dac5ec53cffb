// A scene's statics leave the broadphase in one batch as the scene unloads: their pairs in one
// pass over the pair cache, the resting tree emptied at once and the statics that stay put
// back, instead of each static searching every pair twice and refitting the tree on its own.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>

#include "platform/physics/PhysicsDetail.h"

namespace Engine::PhysicsDetail {

namespace {

constexpr int kResting = btDbvtBroadphase::STAGECOUNT;

BodyRec* BodyOf(const btBroadphaseProxy* p) {
    return static_cast<BodyRec*>(
        static_cast<btCollisionObject*>(p->m_clientObject)->getUserPointer());
}

bool Dropping(const btBroadphaseProxy* p) {
    const BodyRec* b = BodyOf(p);
    return b && b->dropping;
}

struct DropPairs : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
        return Dropping(pair.m_pProxy0) || Dropping(pair.m_pProxy1);
    }
};

// How far ahead the walks below ask for the memory they are about to read.
constexpr size_t kAhead = 16;

// Frees every node of a tree. Bullet's own clear walks it depth first and waits for each node
// to arrive from memory; here the walk goes level by level and asks for the nodes a few places
// ahead in its queue while it frees this one. `queue` is scratch, kept by the caller; it is
// sized before the first node is freed (growing it among the frees would make the allocator
// merge them all at once).
void FreeAllNodes(btDbvt& tree, std::vector<btDbvtNode*>& queue) {
    queue.clear();
    queue.reserve(2 * static_cast<size_t>(tree.m_leaves) + 1);
    if (tree.m_root) queue.push_back(tree.m_root);
    for (size_t at = 0; at < queue.size(); ++at) {
        if (at + kAhead < queue.size()) {
            // A node may straddle two cache lines: its children are at its end.
            const btDbvtNode* ahead = queue[at + kAhead];
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->childs[1]);
        }
        btDbvtNode* n = queue[at];
        if (n->isinternal()) {
            queue.push_back(n->childs[0]);
            queue.push_back(n->childs[1]);
        }
        btAlignedFree(n);
    }
    queue.clear();
    tree.m_root = nullptr;
    tree.m_leaves = 0;
    tree.clear();  // the node it keeps for reuse, and its paths
}

}  // namespace

void Impl::DropStaticsOfScene() {
    std::vector<BodyRec*>& going = dropScratch;
    going.clear();
    int resting = 0;
    for (size_t i = 0; i < statics.size(); ++i) {
        // The records a few places ahead, and the objects and proxies of the next ones.
        if (i + 2 * kAhead < statics.size()) __builtin_prefetch(statics[i + 2 * kAhead]);
        if (i + kAhead < statics.size()) {
            const BodyRec* next = statics[i + kAhead];
            __builtin_prefetch(next->object);
            __builtin_prefetch(next->bt->getBroadphaseHandle());
        }
        BodyRec* b = statics[i];
        if (!b->inWorld || !b->bt->getBroadphaseHandle()) continue;
        if (b->object->KeptOnSceneLoad() || b->object->Dormant()) continue;
        going.push_back(b);
        if (static_cast<btDbvtProxy*>(b->bt->getBroadphaseHandle())->stage == kResting) ++resting;
    }
    btDbvt& tree = broadphase.m_sets[1];
    // A few, or few of the resting tree's leaves: one by one (as their colliders go) is as cheap.
    if (going.size() < 64 || resting * 2 < tree.m_leaves) return;
    for (BodyRec* b : going) b->dropping = true;
    DropPairs pairs;
    dyn.getPairCache()->processAllOverlappingPairs(&pairs, &dispatcher);
    // The resting tree emptied, and what stays in it put back in its list order (when all of
    // it goes, its list is not walked).
    std::vector<btDbvtProxy*> kept;
    if (resting < tree.m_leaves)
        for (btDbvtProxy* p = broadphase.m_stageRoots[kResting]; p; p = p->links[1])
            if (!Dropping(p)) kept.push_back(p);
    FreeAllNodes(tree, nodeScratch);
    broadphase.m_stageRoots[kResting] = nullptr;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        btDbvtProxy* p = *it;
        p->links[0] = nullptr;
        p->links[1] = broadphase.m_stageRoots[kResting];
        if (p->links[1]) p->links[1]->links[0] = p;
        broadphase.m_stageRoots[kResting] = p;
        p->leaf = tree.insert(btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax), p);
    }
    for (size_t i = 0; i < going.size(); ++i) {
        if (i + kAhead < going.size())
            __builtin_prefetch(going[i + kAhead]->bt->getBroadphaseHandle());
        BodyRec* b = going[i];
        auto* p = static_cast<btDbvtProxy*>(b->bt->getBroadphaseHandle());
        if (p->stage == kResting)
            btAlignedFree(p);  // its leaf went with the tree, its pairs with the pass above
        else
            broadphase.destroyProxy(p, &dispatcher);  // moved lately: in the moving tree
        b->bt->setBroadphaseHandle(nullptr);
        staticTree.Remove(*b);
        b->inWorld = false;
        b->dropping = false;
    }
    broadphase.m_needcleanup = true;
    broadphase.m_fixedleft = std::min(broadphase.m_fixedleft, tree.m_leaves);
    treeLeaves[1] = tree.m_leaves;
    // What stays and sleeps may have rested on what went.
    for (BodyRec* m : movers) m->bt->activate(true);
    structureChanged = true;
}

void Impl::ReturnStrayStatics() {
    // A static of the unloaded scene that was not destroyed after all (it was moved under a
    // kept object while the scene unloaded) comes back into the broadphase.
    for (BodyRec* b : statics)
        if (!b->inWorld) AddToWorld(*b);
}

}  // namespace Engine::PhysicsDetail
