// Quiet bodies: kinematic rigid bodies that meet only triggers (a character's animated bones),
// kept out of Bullet's world while nothing needs them there. Each group (a quiet body and the
// quiet bodies below it in the hierarchy) is one leaf of `quietTree`, bounded by a sphere
// around the top body's origin whose radius, taken in each step from the local offsets alone,
// is the longest chain of offsets from it down to a member plus that member's shapes: turns
// do not lengthen a chain, so the sphere holds the members in every pose the animation gives
// them. A step reads only the top body's pose and those offsets; the members' poses are
// brought into Bullet when a query meets the group's sphere, when a trigger comes near (the
// group then joins Bullet's world, where the trigger contacts arise as for any body) or when
// one of their joints is solved (a ragdoll going limp).
#include <algorithm>
#include <unordered_map>

#include "platform/core/World.h"
#include "platform/physics/PhysicsDetail.h"
#include "platform/physics/PhysicsLayers.h"

namespace Engine::PhysicsDetail {

namespace {

// How far a leaf's box reaches beyond its sphere, so that small moves keep the leaf in place.
constexpr float kLeafMargin = 0.25f;
// How far beyond a trigger's bounds a group joins Bullet's world, so that it is there before
// it touches (a running character moves about 0.15 m in a step).
constexpr float kTriggerReach = 0.5f;

float MaxAbs(const Vec3& v) {
    return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
}

// How far the body's shapes reach from its object's origin.
float ShapeReach(const BodyRec& body) {
    float shape = 0.0f;
    if (const btCollisionShape* s = body.bt->getCollisionShape()) {
        btVector3 mn, mx;
        s->getAabb(btTransform::getIdentity(), mn, mx);  // in the body's frame
        const btVector3 far(std::max(std::fabs(mn.x()), std::fabs(mx.x())),
                            std::max(std::fabs(mn.y()), std::fabs(mx.y())),
                            std::max(std::fabs(mn.z()), std::fabs(mx.z())));
        shape = far.length();
    }
    return Length(body.rb->centerOfMass) + shape;
}

// The transforms from the group's top down to each member, each once, parents first.
void MakeLinks(QuietGroup& g) {
    g.links.clear();
    const Transform* top = &g.top->object->GetTransform();
    std::unordered_map<const Transform*, int> index;
    std::vector<const Transform*> chain;
    for (const BodyRec* m : g.members) {
        if (m == g.top) continue;
        chain.clear();
        for (const Transform* t = &m->object->GetTransform(); t && t != top && !index.count(t);
             t = t->Parent())
            chain.push_back(t);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Transform* t = *it;
            const Transform* p = t->Parent();
            QuietGroup::Link link;
            link.t = t;
            link.parent = p && p != top ? index.at(p) : -1;
            link.scale = p ? MaxAbs(p->LossyScale()) : 1.0f;
            index.emplace(t, static_cast<int>(g.links.size()));
            g.links.push_back(link);
        }
        g.links[static_cast<size_t>(index.at(&m->object->GetTransform()))].shape = ShapeReach(*m);
    }
}

// The sphere around the top's origin that holds every member: the longest chain of offsets
// down to a member plus its shapes' reach. Turns do not lengthen a chain.
float Radius(QuietGroup& g) {
    float radius = ShapeReach(*g.top);
    for (QuietGroup::Link& l : g.links) {
        const float above = l.parent < 0 ? 0.0f : g.links[static_cast<size_t>(l.parent)].reach;
        l.reach = above + Length(l.t->LocalPosition()) * l.scale;
        if (l.shape >= 0.0f) radius = std::max(radius, l.reach + l.shape);
    }
    return radius;
}

uint32_t LayersOf(const QuietGroup& g) {
    uint32_t bits = 0;
    for (const BodyRec* m : g.members)
        for (const ColliderRec* c : m->colliders)
            bits |= PhysicsLayers::Bit(c->collider->GetObject().Layer());
    return bits;
}

btDbvtVolume SphereBox(const Vec3& center, float radius) {
    return btDbvtVolume::FromCR(ToBt(center), radius);
}

}  // namespace

void Impl::UpdateAabb(BodyRec& body) {
    if (body.parked) {
        body.quietChange = UINT64_MAX;  // its bounds are taken again when next queried
        return;
    }
    if (body.bt->getBroadphaseHandle()) dyn.updateSingleAabb(body.bt.get());
}

void Impl::QuietJoined(BodyRec& body) {
    body.inQuiet = true;
    body.parked = true;
    body.quietChange = UINT64_MAX;
    quietDirty = true;
}

void Impl::QuietLeft(BodyRec& body) {
    if (body.parked) {
        // Whatever comes next (a rebuild, going limp) starts from where the body is now.
        btRigidBody& bt = *body.bt;
        bt.setWorldTransform(BodyPose(body));
        bt.setInterpolationWorldTransform(bt.getWorldTransform());
        body.lastChange = body.object->GetTransform().ChangeCount();
    } else {
        dyn.removeRigidBody(body.bt.get());
    }
    if (QuietGroup* g = body.group) {
        std::erase(g->members, &body);
        if (g->top == &body) g->top = nullptr;
    }
    body.group = nullptr;
    body.inQuiet = false;
    body.parked = false;
    quietDirty = true;
}

void Impl::Unpark(QuietGroup& g) {
    for (BodyRec* m : g.members) {
        if (!m->parked) continue;
        btRigidBody& bt = *m->bt;
        bt.setWorldTransform(BodyPose(*m));
        bt.setInterpolationWorldTransform(bt.getWorldTransform());
        bt.setLinearVelocity(btVector3(0, 0, 0));
        bt.setAngularVelocity(btVector3(0, 0, 0));
        m->lastChange = m->object->GetTransform().ChangeCount();
        m->parked = false;
        dyn.addRigidBody(&bt);
    }
    g.inBullet = true;
    ++boundsEpoch;
    structureChanged = true;
}

void Impl::Park(QuietGroup& g) {
    for (BodyRec* m : g.members) {
        if (m->parked) continue;
        dyn.removeRigidBody(m->bt.get());
        m->bt->setLinearVelocity(btVector3(0, 0, 0));
        m->bt->setAngularVelocity(btVector3(0, 0, 0));
        m->velocityBefore.setZero();
        m->parked = true;
        m->quietChange = UINT64_MAX;
    }
    g.inBullet = false;
    ++boundsEpoch;
    structureChanged = true;
}

void Impl::EnsureQuietGroups() {
    if (!quietDirty) {
        // An object's layer changed somewhere: the groups read their members' layers again.
        if (!quietGroups.empty()) {
            const uint64_t changes = quietGroups[0]->top->object->GetWorld().LayerChanges();
            if (changes != quietLayerChanges) {
                for (auto& g : quietGroups) g->layers = LayersOf(*g);
                quietLayerChanges = changes;
            }
        }
        return;
    }
    quietDirty = false;
    quietTree.clear();
    quietGroups.clear();
    quietGrown.clear();
    // The top of each quiet body: the highest quiet body up its chain of bodies.
    std::unordered_map<BodyRec*, QuietGroup*> byTop;
    for (BodyRec* b : movers) {
        if (!b->inQuiet) continue;
        BodyRec* top = b;
        for (;;) {
            const Transform* parent = top->object->GetTransform().Parent();
            BodyRec* above = parent ? NearestBody(parent->GetObject()) : nullptr;
            if (!above || !above->inQuiet) break;
            top = above;
        }
        QuietGroup*& g = byTop[top];
        if (!g) {
            quietGroups.push_back(std::make_unique<QuietGroup>());
            g = quietGroups.back().get();
            g->top = top;
            g->members.push_back(top);
        }
        if (b != top) g->members.push_back(b);
        b->group = g;
    }
    for (auto& g : quietGroups) {
        bool anyIn = false;
        for (BodyRec* m : g->members) {
            anyIn |= !m->parked;
            for (const JointRec* j : m->joints) g->pinned |= j->solved;
        }
        MakeLinks(*g);
        g->radius = Radius(*g);
        g->layers = LayersOf(*g);
        quietLayerChanges = g->top->object->GetWorld().LayerChanges();
        // Members in Bullet's world and members out of it are not mixed within a group.
        if (anyIn || g->pinned) Unpark(*g);
        const Vec3 center = g->top->object->GetTransform().Position();
        g->leaf = quietTree.insert(SphereBox(center, g->radius + kLeafMargin), g.get());
    }
}

void Impl::GrowQuietLeaves() {
    for (QuietGroup* g : quietGrown) {
        btDbvtVolume box = SphereBox(g->top->object->GetTransform().Position(), g->radius);
        quietTree.update(g->leaf, box, kLeafMargin);
    }
    quietGrown.clear();
}

void Impl::RefreshQuiet() {
    EnsureQuietGroups();
    if (quietGroups.empty()) return;
    for (auto& g : quietGroups) {
        g->radius = Radius(*g);
        btDbvtVolume box = SphereBox(g->top->object->GetTransform().Position(), g->radius);
        quietTree.update(g->leaf, box, kLeafMargin);
    }
    // Groups near a trigger (one riding on a body, or a static one) join Bullet's world.
    struct Near : btDbvt::ICollide {
        uint64_t step = 0;
        void Process(const btDbvtNode* leaf) override {
            static_cast<QuietGroup*>(leaf->data)->nearStep = step;
        }
    } near;
    near.step = stepCount;
    auto mark = [&](const BodyRec* t) {
        const btBroadphaseProxy* p = t->bt->getBroadphaseHandle();
        if (!p) return;
        const btVector3 reach(kTriggerReach, kTriggerReach, kTriggerReach);
        quietTree.collideTV(quietTree.m_root,
                            btDbvtVolume::FromMM(p->m_aabbMin - reach, p->m_aabbMax + reach), near);
    };
    for (const BodyRec* a : attachments) mark(a);
    for (const BodyRec* s : staticTriggers)
        if (s && s->inWorld) mark(s);
    for (auto& g : quietGroups) {
        const bool want = g->pinned || g->nearStep == stepCount;
        if (want && !g->inBullet)
            Unpark(*g);
        else if (!want && g->inBullet)
            Park(*g);
    }
}

void Impl::SyncQuiet(QuietGroup& g) {
    const Vec3 center = g.top->object->GetTransform().Position();
    for (BodyRec* m : g.members) {
        const Transform& t = m->object->GetTransform();
        const uint64_t change = t.ChangeCount();
        if (change == m->quietChange) continue;
        btRigidBody& bt = *m->bt;
        bt.setWorldTransform(BodyPose(*m));
        bt.setInterpolationWorldTransform(bt.getWorldTransform());
        btVector3 mn(0, 0, 0), mx(0, 0, 0);
        if (const btCollisionShape* s = bt.getCollisionShape()) {
            s->getAabb(bt.getWorldTransform(), mn, mx);
        } else {
            mn = mx = bt.getWorldTransform().getOrigin();
        }
        m->quietBox = btDbvtAabbMm::FromMM(mn, mx);
        m->quietChange = change;
        // A member that reaches beyond the group's sphere (its chain stretched) widens it; the
        // leaf follows once the walk that got here is done (GrowQuietLeaves).
        const btVector3 c = ToBt(center);
        const btVector3 far(std::max(std::fabs(mn.x() - c.x()), std::fabs(mx.x() - c.x())),
                            std::max(std::fabs(mn.y() - c.y()), std::fabs(mx.y() - c.y())),
                            std::max(std::fabs(mn.z() - c.z()), std::fabs(mx.z() - c.z())));
        if (far.length() > g.radius) {
            g.radius = far.length() * 1.1f;
            quietGrown.push_back(&g);
        }
    }
}

}  // namespace Engine::PhysicsDetail
