// Contacts: pairs tracked from Bullet's manifolds into enter, stay and exit events, and
// their delivery to the components that listen.
#include "platform/physics/PhysicsDetail.h"

namespace Engine::PhysicsDetail {

namespace {

// The exit event that ends a tracked pair.
ContactEvent ExitOf(const PairState& s) {
    ContactEvent ev;
    ev.type = ContactEvent::Type::Exit;
    ev.trigger = s.trigger;
    ev.a = s.a;
    ev.b = s.b;
    ev.bodyObjectA = s.bodyObjectA;
    ev.bodyObjectB = s.bodyObjectB;
    return ev;
}

}  // namespace

namespace {

// Bullet refreshes a pair's old points only by their depth along the normal, so a body moved
// straight through a volume by its transform keeps a point that reads ever deeper until the
// broadphase drops the pair some steps later. No contact exists without overlapping bounds.
bool BoundsOverlap(const btPersistentManifold& m) {
    const btBroadphaseProxy* a = m.getBody0()->getBroadphaseHandle();
    const btBroadphaseProxy* b = m.getBody1()->getBroadphaseHandle();
    if (!a || !b) return true;
    return TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax);
}

}  // namespace

void Impl::CollectContacts() {
    events.clear();
    const uint64_t now = stepCount;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0 || !BoundsOverlap(*m)) continue;
        auto* ra = static_cast<BodyRec*>(m->getBody0()->getUserPointer());
        auto* rb = static_cast<BodyRec*>(m->getBody1()->getUserPointer());
        if (!ra || !rb) continue;
        const bool awake = m->getBody0()->isActive() || m->getBody1()->isActive();
        if (!ra->compound && !rb->compound) {
            // One collider on each side: decide once for the whole manifold.
            ColliderRec* ca = ra->colliders.empty() ? nullptr : ra->colliders[0];
            ColliderRec* cb = rb->colliders.empty() ? nullptr : rb->colliders[0];
            if (!ca || !cb) continue;
            const uint32_t want = ca->trigger || cb->trigger ? Step::Trigger : Step::Collision;
            if (!((ListenSteps(*ca) | ListenSteps(*cb)) & want)) continue;
        }
        for (int p = 0; p < np; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            ColliderRec* ca = ra->ColliderAt(pt.m_index0);
            ColliderRec* cb = rb->ColliderAt(pt.m_index1);
            if (!ca || !cb) continue;
            // Only pairs with someone listening are tracked.
            const bool trigger = ca->trigger || cb->trigger;
            const uint32_t want = trigger ? Step::Trigger : Step::Collision;
            if (!((ListenSteps(*ca) | ListenSteps(*cb)) & want)) continue;
            const uint64_t key = PairKey(*ca->collider, *cb->collider);
            auto it = pairIndex.find(key);
            ContactEvent* ev = nullptr;
            // A pair kept under the slots of colliders since destroyed belongs to others: the
            // new pair starts afresh.
            const bool stale =
                it != pairIndex.end() &&
                pairs[it->second].generations != PairGenerations(*ca->collider, *cb->collider);
            if (stale || it == pairIndex.end()) {
                PairState s;
                s.key = key;
                s.generations = PairGenerations(*ca->collider, *cb->collider);
                s.a = ca->collider;
                s.b = cb->collider;
                s.bodyObjectA = ca->bodyObject;
                s.bodyObjectB = cb->bodyObject;
                s.trigger = trigger;
                s.seen = now;
                if (stale) {
                    pairs[it->second] = s;
                } else {
                    pairIndex.emplace(key, pairs.size());
                    pairs.push_back(s);
                }
                events.emplace_back();
                ev = &events.back();
                ev->type = ContactEvent::Type::Enter;
            } else {
                PairState& s = pairs[it->second];
                if (s.seen == now) {
                    // More points of a pair already captured in this step.
                    if (!trigger && !events.empty()) {
                        ContactEvent& last = events.back();
                        if (last.a == ca->collider && last.b == cb->collider &&
                            last.count < Collision::kMaxContacts) {
                            ContactPoint& cp = last.points[last.count++];
                            cp.point = FromBt(pt.getPositionWorldOnB());
                            cp.normal = FromBt(pt.m_normalWorldOnB);
                            cp.separation = pt.getDistance();
                            last.impulse += pt.getAppliedImpulse();
                        }
                    }
                    continue;
                }
                s.seen = now;
                if (s.trigger != trigger) {
                    // A collider became (or stopped being) a trigger while touching: the old
                    // kind of contact ends and the new one begins.
                    events.push_back(ExitOf(s));
                    s.trigger = trigger;
                    events.emplace_back();
                    ev = &events.back();
                    ev->type = ContactEvent::Type::Enter;
                } else {
                    if (!awake) continue;  // sleeping pairs stay, but report no stay
                    events.emplace_back();
                    ev = &events.back();
                    ev->type = ContactEvent::Type::Stay;
                }
            }
            ev->trigger = trigger;
            ev->a = ca->collider;
            ev->b = cb->collider;
            ev->bodyObjectA = ca->bodyObject;
            ev->bodyObjectB = cb->bodyObject;
            ev->count = 0;
            ev->impulse = 0.0f;
            if (!trigger) {
                ev->velocityA = FromBt(ra->VelocityBefore());
                ev->velocityB = FromBt(rb->VelocityBefore());
                ContactPoint& cp = ev->points[ev->count++];
                cp.point = FromBt(pt.getPositionWorldOnB());
                cp.normal = FromBt(pt.m_normalWorldOnB);
                cp.separation = pt.getDistance();
                ev->impulse = pt.getAppliedImpulse();
            }
        }
    }
    // Pairs not seen in this step have ended: their exits come first, in the order the
    // pairs began, then the enters and stays in the order Bullet holds its contacts.
    std::vector<ContactEvent> exits;
    size_t w = 0;
    for (size_t r = 0; r < pairs.size(); ++r) {
        PairState& s = pairs[r];
        if (s.seen != now) {
            exits.push_back(ExitOf(s));
            continue;
        }
        if (w != r) pairs[w] = pairs[r];
        ++w;
    }
    if (w != pairs.size()) {
        pairs.resize(w);
        pairIndex.clear();
        for (size_t i = 0; i < pairs.size(); ++i) pairIndex.emplace(pairs[i].key, i);
        events.insert(events.begin(), exits.begin(), exits.end());
    }
}

namespace {

bool Receives(const Object* o) {
    return o && o->ActiveInHierarchy() && !o->DestroyPending();
}

void Call(Component& c, const ContactEvent& e, Collider& other, const Collision* col) {
    const uint32_t bit = e.trigger ? Step::Trigger : Step::Collision;
    if (!(c.Steps() & bit) || c.DestroyPending() || !c.IsActiveAndEnabled()) return;
    if (e.trigger) {
        switch (e.type) {
            case ContactEvent::Type::Enter:
                c.OnTriggerEnter(other);
                break;
            case ContactEvent::Type::Stay:
                c.OnTriggerStay(other);
                break;
            case ContactEvent::Type::Exit:
                c.OnTriggerExit(other);
                break;
        }
    } else {
        switch (e.type) {
            case ContactEvent::Type::Enter:
                c.OnCollisionEnter(*col);
                break;
            case ContactEvent::Type::Stay:
                c.OnCollisionStay(*col);
                break;
            case ContactEvent::Type::Exit:
                c.OnCollisionExit(*col);
                break;
        }
    }
}

void DeliverSide(const ContactEvent& e, Collider& self, Object* bodyObject, Collider& other,
                 bool flip) {
    Collision col;
    if (!e.trigger) {
        col.thisCollider = &self;
        col.collider = &other;
        col.rigidbody = other.AttachedRigidbody();
        col.object = &other.GetObject();
        col.relativeVelocity = flip ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
        col.impulse = e.impulse;
        col.contactCount = e.count;
        for (int i = 0; i < e.count; ++i) {
            col.contacts[i] = e.points[i];
            if (flip) col.contacts[i].normal = -col.contacts[i].normal;
        }
    }
    Object* targets[2] = {&self.GetObject(),
                          bodyObject != &self.GetObject() ? bodyObject : nullptr};
    for (Object* o : targets) {
        // Indices, not iterators: a callback may add components to the object.
        for (size_t i = 0; Receives(o) && i < o->Components().size(); ++i)
            Call(*o->Components()[i], e, other, &col);
    }
}

}  // namespace

void Impl::Deliver() {
    if (events.empty()) return;
    // Callbacks may add or remove bodies and run queries: deliver from a private copy.
    std::vector<ContactEvent> batch;
    batch.swap(events);
    for (const ContactEvent& e : batch) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        if (e.type != ContactEvent::Type::Exit &&
            (a->DestroyPending() || b->DestroyPending() || a->GetObject().DestroyPending() ||
             b->GetObject().DestroyPending()))
            continue;
        DeliverSide(e, *a, e.bodyObjectA.Get(), *b, false);
        DeliverSide(e, *b, e.bodyObjectB.Get(), *a, true);
    }
    batch.clear();
    if (events.empty()) events.swap(batch);  // keep the capacity
}

}  // namespace Engine::PhysicsDetail
