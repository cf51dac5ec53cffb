// Which pairs of bodies meet: the layer matrix, ignored collider pairs and the
// static/kinematic rules, applied by the broadphase filter and when the rules change.
#include "platform/physics/PhysicsDetail.h"

namespace Engine::PhysicsDetail {

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a = static_cast<BodyRec*>(o0->getUserPointer());
    auto* b = static_cast<BodyRec*>(o1->getUserPointer());
    if (!a || !b) return true;
    return impl->PairAllowed(a, b);
}

bool Impl::LayersOk(const ColliderRec& a, const ColliderRec& b) const {
    const int la = a.collider->GetObject().Layer(), lb = b.collider->GetObject().Layer();
    if (!(matrix[la] & PhysicsLayers::Bit(lb))) return false;
    if (!ignored.empty() && Ignores(*a.collider, *b.collider)) return false;
    return true;
}

bool Impl::PairAllowed(BodyRec* a, BodyRec* b) const {
    if (a->Owner() && a->Owner() == b->Owner()) return false;
    const bool dynA = a->IsDynamic(), dynB = b->IsDynamic();
    if (!dynA && !dynB) {
        // Static and kinematic bodies meet only through a trigger, and only when one of the
        // two is a rigid body (a static trigger on static scenery reports nothing).
        const bool trig = a->IsTrigger() || b->IsTrigger();
        const bool body = a->kind != BodyRec::Kind::Static || b->kind != BodyRec::Kind::Static;
        if (!trig || !body) return false;
    }
    if (a->colliders.empty() || b->colliders.empty()) return false;
    if (!anyLayerPairOff && ignored.empty()) return true;
    for (const ColliderRec* ca : a->colliders)
        for (const ColliderRec* cb : b->colliders)
            if (LayersOk(*ca, *cb)) return true;
    return false;
}

namespace {
struct RemoveDisallowed : btOverlapCallback {
    Impl* impl;
    explicit RemoveDisallowed(Impl* i) : impl(i) {}
    bool processOverlap(btBroadphasePair& pair) override {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        auto* a = static_cast<BodyRec*>(o0->getUserPointer());
        auto* b = static_cast<BodyRec*>(o1->getUserPointer());
        return a && b && !impl->PairAllowed(a, b);
    }
};
}  // namespace

void Impl::RefilterPairs(bool readdMovers) {
    RemoveDisallowed cb(this);
    dyn.getPairCache()->processAllOverlappingPairs(&cb, &dispatcher);
    if (readdMovers) {
        // Pairs that are allowed again are found when the bodies enter the broadphase anew.
        for (BodyRec* b : movers) {
            RemoveFromWorld(*b);
            AddToWorld(*b);
        }
        for (BodyRec* b : attachments) {
            RemoveFromWorld(*b);
            AddToWorld(*b);
        }
    }
    structureChanged = true;
}

void Impl::DropPairIfDisallowed(const Collider& a, const Collider& b) {
    BodyRec* ba = a.rec_ ? a.rec_->body : nullptr;
    BodyRec* bb = b.rec_ ? b.rec_->body : nullptr;
    if (!ba || !bb || ba == bb) return;
    btBroadphaseProxy* pa = ba->bt->getBroadphaseHandle();
    btBroadphaseProxy* pb = bb->bt->getBroadphaseHandle();
    if (!pa || !pb || PairAllowed(ba, bb)) return;  // other colliders of the two still meet
    dyn.getPairCache()->removeOverlappingPair(pa, pb, &dispatcher);
    structureChanged = true;
}

bool Impl::Ignores(const Collider& a, const Collider& b) const {
    auto it = ignored.find(PairKey(a, b));
    return it != ignored.end() && it->second == PairGenerations(a, b);
}

}  // namespace Engine::PhysicsDetail
