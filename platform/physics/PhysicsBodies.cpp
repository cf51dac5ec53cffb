// Bodies in the simulation: static colliders, rigid bodies with their compound shapes and
// the trigger colliders riding on them; which body a collider belongs to, and how
// colliders and bodies join and leave the world.
#include "platform/physics/PhysicsDetail.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>

#include "platform/core/Log.h"

namespace Engine::PhysicsDetail {

// A static collider enters the broadphase as Bullet's world adds a body without mass (asleep,
// in the static filter group, its bounds from its shape), but stays out of the world's list
// of collision objects: Bullet walks that list in every step (activation, kinematic state,
// bounds), so that every idle static would cost something in every step. Contacts, sweeps of
// fast bodies and the layer's own queries all find statics through the broadphase.
//
// Bullet's broadphase keeps a new proxy in its tree of moving things and carries everything
// that has stood still for two steps over to its tree of resting things in one go: after a
// load of thousands of statics that would be a frozen frame two steps in. A static goes to
// the resting tree at once instead, here, inside the load (its pairs with what moves were
// found as the proxy was made).
void Impl::AddStatic(BodyRec& body) {
    btRigidBody& bt = *body.bt;
    bt.setActivationState(ISLAND_SLEEPING);
    btVector3 mn, mx;
    bt.getCollisionShape()->getAabb(bt.getWorldTransform(), mn, mx);
    auto* proxy = static_cast<btDbvtProxy*>(broadphase.createProxy(
        mn, mx, bt.getCollisionShape()->getShapeType(), &bt, btBroadphaseProxy::StaticFilter,
        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter, &dispatcher));
    bt.setBroadphaseHandle(proxy);
    constexpr int kResting = btDbvtBroadphase::STAGECOUNT;
    btDbvtProxy*& from = broadphase.m_stageRoots[proxy->stage];
    btDbvtProxy*& to = broadphase.m_stageRoots[kResting];
    // Out of its stage's list and into the resting list (the broadphase's own linking).
    if (proxy->links[0])
        proxy->links[0]->links[1] = proxy->links[1];
    else
        from = proxy->links[1];
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
    proxy->links[0] = nullptr;
    proxy->links[1] = to;
    if (to) to->links[0] = proxy;
    to = proxy;
    const btDbvtVolume box = proxy->leaf->volume;
    broadphase.m_sets[0].remove(proxy->leaf);
    proxy->leaf = broadphase.m_sets[1].insert(box, proxy);
    proxy->stage = kResting;
}

void Impl::RemoveStatic(BodyRec& body) {
    btRigidBody& bt = *body.bt;
    if (btBroadphaseProxy* p = bt.getBroadphaseHandle()) {
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(p, &dispatcher);
        broadphase.destroyProxy(p, &dispatcher);
        bt.setBroadphaseHandle(nullptr);
    }
}

void Impl::AddToWorld(BodyRec& body) {
    if (body.inWorld) return;
    if (body.kind == BodyRec::Kind::Static)
        AddStatic(body);
    else if (body.kind == BodyRec::Kind::Rigid && body.quiet)
        QuietJoined(body);
    else
        dyn.addRigidBody(body.bt.get());
    body.inWorld = true;
    if (body.kind == BodyRec::Kind::Static && body.trigger &&
        std::find(staticTriggers.begin(), staticTriggers.end(), &body) == staticTriggers.end())
        staticTriggers.push_back(&body);
    ++boundsEpoch;
    if (body.kind == BodyRec::Kind::Static) staticTree.Add(body);
    if (body.kind == BodyRec::Kind::Rigid && !body.rb->useGravity)
        body.bt->setGravity(btVector3(0, 0, 0));
    structureChanged = true;
}

void Impl::RemoveFromWorld(BodyRec& body) {
    if (!body.inWorld) return;
    WakeAround(body);
    if (body.kind == BodyRec::Kind::Static) {
        staticTree.Remove(body);
        RemoveStatic(body);
    } else if (body.inQuiet) {
        QuietLeft(body);
    } else {
        dyn.removeRigidBody(body.bt.get());
    }
    body.inWorld = false;
    ++boundsEpoch;
    // Out of the resting list too (a body joining the world starts in the moving tree).
    if (body.restingIndex < restingBodies.size() && restingBodies[body.restingIndex] == &body)
        restingBodies[body.restingIndex] = nullptr;
    structureChanged = true;
}

void Impl::WakeInAabb(const btVector3& mn, const btVector3& mx) {
    struct Cb : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            auto* r = static_cast<BodyRec*>(o->getUserPointer());
            // The box may also hold statics and trigger attachments, which have nothing to wake.
            // The user pointer leads from the Bullet object back to its record.
            if (r && r->kind == BodyRec::Kind::Rigid && !o->isActive()) o->activate(true);
            return true;
        }
    } cb;
    broadphase.aabbTest(mn, mx, cb);
}

void Impl::WakeAround(BodyRec& body) {
    // Without a broadphase proxy there are no bounds to compare, so nothing is woken.
    if (!body.inWorld || !body.bt->getBroadphaseHandle()) return;
    const btBroadphaseProxy* p = body.bt->getBroadphaseHandle();
    // Only rigid bodies sleep. With few of them, their bounds are tested directly: a scene
    // of thousands of statics that is unloaded (or moved) then never searches the tree.
    if (movers.size() > 32) {
        WakeInAabb(p->m_aabbMin, p->m_aabbMax);
        return;
    }
    // The list can include the body itself; its bounds overlap themselves, so it is woken too when
    // asleep.
    for (BodyRec* m : movers) {
        btRigidBody& bt = *m->bt;
        const btBroadphaseProxy* q = bt.getBroadphaseHandle();
        if (bt.isActive() || !q) continue;
        if (TestAabbAgainstAabb2(p->m_aabbMin, p->m_aabbMax, q->m_aabbMin, q->m_aabbMax))
            bt.activate(true);
    }
}

const std::vector<std::pair<btDbvtAabbMm, BodyRec*>>& Impl::MoverBounds() {
    if (moverBoundsEpoch == boundsEpoch) return moverBounds;
    moverBounds.clear();
    for (const std::vector<BodyRec*>* list : {&movers, &attachments})
        for (BodyRec* b : *list)
            if (b->inWorld && b->bt->getBroadphaseHandle())
                moverBounds.emplace_back(StaticTree::BoundsOf(*b), b);
    moverBoundsEpoch = boundsEpoch;
    return moverBounds;
}

const std::vector<BodyRec*>& Impl::RestingBodies() {
    if (restingListStep == stepCount) return restingBodies;
    restingBodies.clear();
    for (const std::vector<BodyRec*>* list : {&movers, &attachments})
        for (BodyRec* b : *list) {
            if (!b->inWorld) continue;
            const auto* proxy = static_cast<const btDbvtProxy*>(b->bt->getBroadphaseHandle());
            if (proxy && proxy->stage == btDbvtBroadphase::STAGECOUNT) {
                b->restingIndex = restingBodies.size();
                restingBodies.push_back(b);
            }
        }
    restingListStep = stepCount;
    return restingBodies;
}

void Impl::PlaceStatic(BodyRec& body) {
    // MakeStatic gives a static body exactly one collider, so the first entry is the whole body.
    ColliderRec& rec = *body.colliders[0];
    body.bt->setWorldTransform(CenterPose(rec));
    body.bt->setInterpolationWorldTransform(body.bt->getWorldTransform());
    // Notes which state of the transform this pose belongs to, so that a later move can be told
    // from it.
    body.lastChange = body.object->GetTransform().ChangeCount();
}

void Impl::PlaceAttachment(BodyRec& body) {
    // The owner's pose times the collider's pose in the owner's frame: without rotation, an owner
    // at x = 10 and a local x of 2 give 12.
    const btTransform w = body.owner->bt->getWorldTransform() * body.colliders[0]->local;
    body.bt->setWorldTransform(w);
}

// Bullet keeps a body's origin at its centre of mass, so a rigid body's pose is the object's pose
// shifted by ComOffset. Collider poses are taken relative to this one and have to be retaken when
// the offset changes.
btTransform Impl::BodyPose(const BodyRec& body) {
    const btTransform pose = PoseOf(*body.object);
    return body.rb ? pose * ComOffset(*body.rb) : pose;
}

void Impl::MoveCenterOfMass(BodyRec& body) {
    body.bt->setWorldTransform(BodyPose(body));
    body.bt->setInterpolationWorldTransform(body.bt->getWorldTransform());
    body.prevPose = body.stepPose = body.bt->getWorldTransform();  // nothing to draw between
    // The rebuild retakes the collider poses against the shifted origin and puts the body back
    // into the world at its new pose.
    RebuildRigid(body);
}

// Stores the collider's pose in the body's frame: without rotation, a body at x = 10 and a
// collider centre at x = 13 give 3. The change count noted with it is what FollowChildColliders
// and FollowAttachment compare to see whether the collider moved relative to the body.
void Impl::TakeLocal(ColliderRec& rec, const BodyRec& owner) {
    rec.local = BodyPose(owner).inverse() * CenterPose(rec);
    rec.localChange = rec.object->GetTransform().ChangeCountBelow(owner.object->GetTransform());
}

void Impl::FollowChildColliders(BodyRec& body) {
    const Transform& bodyT = body.object->GetTransform();
    bool moved = false, rebuild = false;
    for (ColliderRec* c : body.colliders) {
        if (c->object == body.object) continue;
        const Transform& t = c->object->GetTransform();
        if (t.ChangeCountBelow(bodyT) == c->localChange) continue;
        if (t.LossyScale() != c->scale) {
            rescaledScratch.push_back(c);  // the shape itself changes
            continue;
        }
        TakeLocal(*c, body);
        if (body.compound)
            body.compound->updateChildTransform(c->child, c->local, false);
        else
            rebuild = true;
        moved = true;
    }
    if (!rescaledScratch.empty()) {
        for (ColliderRec* c : rescaledScratch) RebuildCollider(*c);
        rescaledScratch.clear();
        return;  // the body was rebuilt with every collider where it is now
    }
    if (!moved) return;
    if (rebuild || !body.compound) {
        RebuildRigid(body);
        return;
    }
    body.compound->recalculateLocalAabb();
    btRigidBody& bt = *body.bt;
    if (body.dynamic) {
        // The mass stays; its spread follows the shape.
        const float mass = std::max(body.rb->mass, 1e-4f);
        btVector3 inertia;
        body.compound->calculateLocalInertia(mass, inertia);
        bt.setMassProps(mass, inertia);
        bt.updateInertiaTensor();
        bt.activate(true);
    }
    if (body.inWorld) {
        WakeAround(body);
        UpdateAabb(body);
        ++boundsEpoch;
        WakeAround(body);
    }
}

// True means that a is gone: RebuildCollider detaches the collider, which destroys this body, so
// the caller must not use it again. On false a still stands, perhaps with a new local pose, which
// PlaceAttachment applies.
bool Impl::FollowAttachment(BodyRec& a) {
    ColliderRec& rec = *a.colliders[0];
    const Transform& t = rec.object->GetTransform();
    if (t.ChangeCountBelow(a.owner->object->GetTransform()) == rec.localChange) return false;
    if (t.LossyScale() != rec.scale) {
        RebuildCollider(rec);  // a new attachment takes this one's place at the end
        return true;
    }
    TakeLocal(rec, *a.owner);
    return false;
}

// Starts at the object itself and climbs. A rigid body without a record is passed over, so a
// switched-off one hands its colliders to the next body up.
BodyRec* Impl::NearestBody(const Object& o) const {
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent()) {
        // The first rigid body in the world up the hierarchy owns the collider.
        for (const auto& comp : t->GetObject().Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_) return rb->rec_;
    }
    return nullptr;
}

void Impl::MakeStatic(ColliderRec& rec) {
    BodyRec* body = bodyPool.Make();
    body->impl = this;
    body->kind = BodyRec::Kind::Static;
    body->trigger = rec.trigger;
    body->object = &rec.collider->GetObject();
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, rec.shape.get());
    info.m_friction = rec.collider->dynamicFriction;
    info.m_restitution = rec.collider->bounciness;
    body->bt.emplace(info);
    body->bt->setUserPointer(body);
    if (rec.trigger) {
        body->bt->setCollisionFlags(body->bt->getCollisionFlags() |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // An awake trigger meets sleeping bodies too.
        body->bt->setActivationState(DISABLE_DEACTIVATION);
    }
    body->colliders.push_back(&rec);
    rec.body = body;
    rec.child = 0;
    rec.local = btTransform::getIdentity();
    rec.bodyObject = body->object;
    rec.ownCount = SIZE_MAX;
    PlaceStatic(*body);
    body->listIndex = statics.size();
    statics.push_back(body);
    body->object->GetTransform().AddWatcher(*body);
    body->ownedIndex = owned.size();
    owned.push_back(body);
    AddToWorld(*body);
    if (rec.trigger) body->bt->setActivationState(DISABLE_DEACTIVATION);
    WakeAround(*body);
}

void Impl::DestroyBody(BodyRec* body) {
    for (JointRec* j : std::vector<JointRec*>(body->joints)) BreakJoint(*j);
    RemoveFromWorld(*body);
    switch (body->kind) {
        case BodyRec::Kind::Static:
            SwapRemove(statics, body);
            if (body->trigger) std::erase(staticTriggers, body);
            body->object->GetTransform().RemoveWatcher(*body);
            // A queued body leaves the queue (or the batch the step is working through).
            for (std::vector<BodyRec*>* q : {&movedStatics, &movedScratch})
                if (body->movedIndex < q->size() && (*q)[body->movedIndex] == body)
                    (*q)[body->movedIndex] = nullptr;
            break;
        case BodyRec::Kind::Rigid:
            body->object->GetTransform().SetDrawCorrection(nullptr);
            SwapRemove(movers, body);
            moversUnsorted = true;
            break;
        case BodyRec::Kind::Attachment:
            SwapRemove(attachments, body);
            break;
    }
    const size_t i = body->ownedIndex;
    owned[i] = owned.back();
    owned[i]->ownedIndex = i;
    owned.pop_back();
    bodyPool.Free(body);
}

void Impl::Home(ColliderRec& rec) {
    rec.rejectedBy = nullptr;
    // A collider that is being destroyed, or on an object being switched off, is about to
    // leave as well: it stays out of the world.
    if (rec.collider->DestroyPending()) return;
    for (const Transform* t = &rec.collider->GetObject().GetTransform(); t; t = t->Parent())
        if (!t->GetObject().ActiveInHierarchy()) return;
    BodyRec* rigid = NearestBody(rec.collider->GetObject());
    if (!rigid) {
        if (rec.shape) MakeStatic(rec);
        return;
    }
    rec.bodyObject = rigid->object;
    rec.ownCount = SIZE_MAX;
    if (rec.kind == Collider::ShapeKind::Mesh || rec.kind == Collider::ShapeKind::HeightField) {
        Log::Error("[Physics] collider on \"", rec.collider->GetObject().Name(),
                   "\" is a static mesh or height field and cannot move with the rigid body of \"",
                   rigid->object->Name(), "\"; it is left out");
        rec.rejectedBy = rigid;
        rigid->rejected.push_back(&rec);
        return;
    }
    TakeLocal(rec, *rigid);
    if (rec.trigger) {
        // Trigger volumes ride on the body as their own no-response objects, so that the
        // body's solid shape stays free of them.
        BodyRec* body = bodyPool.Make();
        body->impl = this;
        body->kind = BodyRec::Kind::Attachment;
        body->trigger = true;
        body->owner = rigid;
        body->object = &rec.collider->GetObject();
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, rec.shape.get());
        body->bt.emplace(info);
        body->bt->setUserPointer(body);
        body->bt->setCollisionFlags(body->bt->getCollisionFlags() |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
        body->bt->setActivationState(DISABLE_DEACTIVATION);
        body->colliders.push_back(&rec);
        rec.body = body;
        rec.child = 0;
        body->listIndex = attachments.size();
        attachments.push_back(body);
        rigid->attachments.push_back(body);
        body->ownedIndex = owned.size();
        owned.push_back(body);
        PlaceAttachment(*body);
        AddToWorld(*body);
        return;
    }
    rec.body = rigid;
    rigid->colliders.push_back(&rec);
    RebuildRigid(*rigid);
}

// Leaves the record without a body, whatever role it had, and does nothing for one that had none.
// The shape stays with the record. A solid part costs its rigid body a rebuild.
void Impl::Detach(ColliderRec& rec) {
    if (rec.rejectedBy) {
        std::erase(rec.rejectedBy->rejected, &rec);
        rec.rejectedBy = nullptr;
    }
    BodyRec* body = rec.body;
    rec.body = nullptr;
    if (!body) return;
    switch (body->kind) {
        case BodyRec::Kind::Static:
            DestroyBody(body);
            break;
        case BodyRec::Kind::Attachment:
            // DestroyBody frees the attachment but does not touch its owner's list, so the entry
            // is erased here first.
            std::erase(body->owner->attachments, body);
            DestroyBody(body);
            break;
        case BodyRec::Kind::Rigid:
            std::erase(body->colliders, &rec);
            RebuildRigid(*body);
            break;
    }
}

void Impl::RebuildRigid(BodyRec& body) {
    RemoveFromWorld(body);
    Rigidbody& rb = *body.rb;
    btCollisionShape* shape = nullptr;
    for (size_t i = 0; i < body.colliders.size(); ++i) {
        ColliderRec& c = *body.colliders[i];
        c.child = static_cast<int>(i);
        TakeLocal(c, body);
    }
    auto identity = [](const btTransform& t) {
        return t.getOrigin().length2() < 1e-12f && std::fabs(t.getRotation().getW()) > 1.0f - 1e-7f;
    };
    body.compound.reset();
    // A lone collider centred on the body's own object is the body's shape; one on a child
    // object goes in a compound, whose child pose can follow the child's moves.
    if (body.colliders.size() == 1 && body.colliders[0]->object == body.object &&
        identity(body.colliders[0]->local)) {
        body.colliders[0]->local = btTransform::getIdentity();
        shape = body.colliders[0]->shape.get();
    } else {
        body.compound = std::make_unique<btCompoundShape>(body.colliders.size() > 8);
        for (ColliderRec* c : body.colliders)
            body.compound->addChildShape(c->local, c->shape.get());
        shape = body.compound.get();
    }
    body.bt->setCollisionShape(shape);
    // setMassProps sets or clears the static flag, so the kinematic flag goes on after it.
    const int flags = body.bt->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    body.bt->setCollisionFlags(flags);
    if (rb.isKinematic) {
        body.bt->setMassProps(0.0f, btVector3(0, 0, 0));
        body.bt->setCollisionFlags(body.bt->getCollisionFlags() |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
        body.bt->setActivationState(DISABLE_DEACTIVATION);
        body.bt->setLinearVelocity(btVector3(0, 0, 0));
        body.bt->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        const float mass = std::max(rb.mass, 1e-4f);
        btVector3 inertia(mass / 6.0f, mass / 6.0f, mass / 6.0f);
        if (!body.colliders.empty()) shape->calculateLocalInertia(mass, inertia);
        body.bt->setMassProps(mass, inertia);
        // Fast small bodies (shells, rockets) would step through thin walls: a body that moves
        // more than half its smallest extent in a step is swept as a sphere that fits inside.
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 ext = mx - mn;
        const float smallest =
            body.colliders.empty() ? 0.0f : std::min(ext.x(), std::min(ext.y(), ext.z()));
        body.bt->setCcdMotionThreshold(smallest * 0.5f);
        body.bt->setCcdSweptSphereRadius(smallest * 0.4f);
        if (body.bt->getActivationState() == DISABLE_DEACTIVATION)
            body.bt->forceActivationState(ACTIVE_TAG);
        body.bt->activate(true);
    }
    body.bt->updateInertiaTensor();
    body.built = ValuesOf(rb);
    body.dynamic = !rb.isKinematic;
    body.quiet = rb.isKinematic && rb.kinematicMeetsOnlyTriggers;
    const btVector3 freeze(rb.freezeRotationX ? 0.0f : 1.0f, rb.freezeRotationY ? 0.0f : 1.0f,
                           rb.freezeRotationZ ? 0.0f : 1.0f);
    body.bt->setAngularFactor(freeze);
    body.bt->setDamping(0.0f, 0.0f);
    body.bt->setSleepingThresholds(rb.sleepThreshold, rb.sleepThreshold);
    if (!body.colliders.empty()) {
        body.bt->setFriction(body.colliders[0]->collider->dynamicFriction);
        body.bt->setRestitution(body.colliders[0]->collider->bounciness);
    }
    body.bt->setFlags(rb.useGravity ? body.bt->getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                    : body.bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.bt->setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    AddToWorld(body);
    SolveJointsOf(body);
}

void Impl::AddBody(Rigidbody& rb) {
    if (rb.rec_) return;
    BodyRec* body = bodyPool.Make();
    body->impl = this;
    body->kind = BodyRec::Kind::Rigid;
    body->rb = &rb;
    body->object = &rb.GetObject();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), nullptr, nullptr);
    body->bt.emplace(info);
    body->bt->setUserPointer(body);
    body->bt->setWorldTransform(BodyPose(*body));
    body->bt->setInterpolationWorldTransform(body->bt->getWorldTransform());
    body->bt->setLinearVelocity(ToBt(rb.velocity_));
    body->bt->setAngularVelocity(ToBt(rb.angularVelocity_));
    body->lastChange = body->object->GetTransform().ChangeCount();
    body->prevPose = body->stepPose = body->bt->getWorldTransform();
    body->object->GetTransform().SetDrawCorrection(&body->draw);
    body->depth = Depth(*body->object);
    rb.rec_ = body;
    body->listIndex = movers.size();
    movers.push_back(body);
    moversUnsorted = true;
    body->ownedIndex = owned.size();
    owned.push_back(body);

    // Colliders of this object and below it whose nearest body is now this one move here.
    std::vector<Collider*> found;
    rb.GetObject().GetComponentsInChildren(found, false);
    std::vector<ColliderRec*> moving;
    for (Collider* c : found)
        if (c->rec_ && NearestBody(c->GetObject()) == body) moving.push_back(c->rec_);
    for (ColliderRec* c : moving) Detach(*c);
    for (ColliderRec* c : moving) {
        c->bodyObject = body->object;
        c->ownCount = SIZE_MAX;
        if (c->trigger || c->kind == Collider::ShapeKind::Mesh ||
            c->kind == Collider::ShapeKind::HeightField) {
            Home(*c);
        } else {
            c->body = body;
            body->colliders.push_back(c);
        }
    }
    RebuildRigid(*body);
    jointsPending = true;
}

void Impl::RemoveBody(Rigidbody& rb) {
    BodyRec* body = rb.rec_;
    if (!body) return;
    rb.velocity_ = FromBt(body->bt->getLinearVelocity());
    rb.angularVelocity_ = FromBt(body->bt->getAngularVelocity());
    // Solid parts, triggers and rejected colliders are gathered before the lists are emptied,
    // because they are homed after the body is gone.
    std::vector<ColliderRec*> members(body->colliders);
    for (BodyRec* a : body->attachments) members.push_back(a->colliders[0]);
    for (ColliderRec* c : body->rejected) members.push_back(c);
    for (BodyRec* a : std::vector<BodyRec*>(body->attachments)) {
        // Cleared before the record it points to is freed.
        a->colliders[0]->body = nullptr;
        DestroyBody(a);
    }
    body->attachments.clear();
    for (ColliderRec* c : body->colliders) c->body = nullptr;
    for (ColliderRec* c : body->rejected) c->rejectedBy = nullptr;
    body->colliders.clear();
    body->rejected.clear();
    // Cleared before the colliders are homed, so that NearestBody does not find this body again.
    rb.rec_ = nullptr;
    DestroyBody(body);
    // The colliders go to the next body up, or become static.
    for (ColliderRec* c : members) Home(*c);
}

// ---- colliders -------------------------------------------------------------------------

void Impl::AddCollider(Collider& c) {
    if (c.rec_) return;
    ColliderRec* rec = colliderPool.Make();
    rec->impl = this;
    rec->collider = &c;
    rec->object = &c.GetObject();
    c.rec_ = rec;
    rec->ownedIndex = colliderRecs.size();
    colliderRecs.push_back(rec);
    BuildShape(*rec);
    if (rec->shape) Home(*rec);
}

void Impl::RemoveCollider(Collider& c) {
    ColliderRec* rec = c.rec_;
    if (!rec) return;
    Detach(*rec);
    c.rec_ = nullptr;
    // The last record fills the gap, so that a removal costs the same in any world.
    const size_t i = rec->ownedIndex;
    colliderRecs[i] = colliderRecs.back();
    colliderRecs[i]->ownedIndex = i;
    colliderRecs.pop_back();
    colliderPool.Free(rec);
}

void Impl::RebuildCollider(ColliderRec& rec) {
    if (ReshapeInPlace(rec)) return;
    Detach(rec);
    BuildShape(rec);
    if (rec.shape) Home(rec);
}

void Impl::MaterialChanged(ColliderRec& rec) {
    rec.built = ValuesOf(*rec.collider, rec.kind);
    BodyRec* body = rec.body;
    if (!body) return;
    // A later part of a compound has no say in the body's material; the single collider of a
    // static body or attachment is the first.
    if (body->colliders.empty() || body->colliders[0] != &rec) return;
    body->bt->setFriction(rec.collider->dynamicFriction);
    body->bt->setRestitution(rec.collider->bounciness);
}

// Combines the step masks of the components on the collider's object and on its body's object: 1
// and 4 give 5. The result is kept until either component count differs from the one noted.
uint32_t Impl::ListenSteps(ColliderRec& rec) {
    const Object& own = *rec.object;
    // Null when both are the same object, so its components are not gone through twice.
    const Object* bodyObj = rec.bodyObject && rec.bodyObject != &own ? rec.bodyObject : nullptr;
    const size_t n = own.Components().size();
    const size_t m = bodyObj ? bodyObj->Components().size() : 0;
    if (n != rec.ownCount || m != rec.bodyCount) {
        uint32_t steps = 0;
        for (const auto& c : own.Components()) steps |= c->Steps();
        if (bodyObj)
            for (const auto& c : bodyObj->Components()) steps |= c->Steps();
        rec.steps = steps;
        rec.ownCount = n;
        rec.bodyCount = m;
    }
    return rec.steps;
}

// Queues a moved static body once. movedIndex is SIZE_MAX while it is not queued and its queue
// position otherwise, so ten moves while it waits make one entry.
void BodyRec::TransformMoved(Transform&) {
    if (kind != Kind::Static || movedIndex != SIZE_MAX) return;
    movedIndex = impl->movedStatics.size();
    impl->movedStatics.push_back(this);
}

}  // namespace Engine::PhysicsDetail
