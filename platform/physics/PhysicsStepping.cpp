// One physics step: moved transforms in, drag, the Bullet step, poses out, then contacts.
#include "platform/physics/PhysicsDetail.h"

#include <algorithm>

namespace Engine::PhysicsDetail {

void Impl::FollowStatic(BodyRec& b) {
    const Transform& t = b.object->GetTransform();
    if (t.ChangeCount() == b.lastChange) {
        t.Position();  // read, so that the next move is reported
        return;
    }
    ColliderRec& rec = *b.colliders[0];
    // Rescaled, reshaped, or moved under a rigid body: the collider is made anew.
    if (t.LossyScale() != rec.scale || NearestBody(*b.object) ||
        !rec.built.SameShape(ValuesOf(*rec.collider, rec.kind))) {
        RebuildCollider(rec);
        return;
    }
    WakeAround(b);
    PlaceStatic(b);
    dyn.updateSingleAabb(b.bt.get());
    WakeAround(b);
    structureChanged = true;
}

void Impl::Step(float dt) {
    stepping = true;
    if (jointsPending) {
        jointsPending = false;
        for (auto& j : jointRecs)
            if (j->joint->IsActiveAndEnabled() && !BuildJoint(*j)) jointsPending = true;
    }
    // Static colliders whose transform changed move (or resize) with it. Only those the
    // transforms reported are read, in the order of the statics list.
    if (!movedStatics.empty()) {
        std::erase(movedStatics, nullptr);
        std::sort(movedStatics.begin(), movedStatics.end(),
                  [](const BodyRec* x, const BodyRec* y) { return x->listIndex < y->listIndex; });
        movedScratch.swap(movedStatics);
        for (size_t i = 0; i < movedScratch.size(); ++i) movedScratch[i]->movedIndex = i;
        for (size_t i = 0; i < movedScratch.size(); ++i) {
            BodyRec* b = movedScratch[i];
            if (!b) continue;  // freed by an earlier entry's rebuild
            b->movedIndex = SIZE_MAX;
            FollowStatic(*b);
        }
        movedScratch.clear();
    }
    if (moversUnsorted) {
        std::stable_sort(movers.begin(), movers.end(),
                         [](const BodyRec* x, const BodyRec* y) { return x->depth < y->depth; });
        for (size_t i = 0; i < movers.size(); ++i) movers[i]->listIndex = i;
        moversUnsorted = false;
    }
    bool anyActive = !attachments.empty();
    for (BodyRec* b : movers) {
        PickUpFieldWrites(*b);
        btRigidBody& bt = *b->bt;
        const Transform& t = b->object->GetTransform();
        const bool kinematic = b->rb->isKinematic;
        b->prevPose = bt.getWorldTransform();
        if (t.ChangeCount() != b->lastChange) {
            b->lastChange = t.ChangeCount();
            const int d = Depth(*b->object);
            if (d != b->depth) {
                b->depth = d;
                moversUnsorted = true;
            }
            bt.setWorldTransform(PoseOf(*b->object));
            // A kinematic body keeps its previous pose as the interpolation pose: the step
            // derives its velocity from the move, so that it pushes what it meets.
            if (!kinematic) {
                bt.setInterpolationWorldTransform(bt.getWorldTransform());
                bt.activate(true);
                b->prevPose = bt.getWorldTransform();  // a teleport is drawn where it lands
            }
            dyn.updateSingleAabb(&bt);
        }
        if (kinematic) {
            anyActive = true;
            b->velocityBefore = bt.getLinearVelocity();
            continue;
        }
        if (!bt.isActive()) {
            b->velocityBefore.setZero();
            continue;
        }
        anyActive = true;
        const Rigidbody& rb = *b->rb;
        if (rb.drag > 0.0f)
            bt.setLinearVelocity(bt.getLinearVelocity() * (1.0f / (1.0f + rb.drag * dt)));
        if (rb.angularDrag > 0.0f)
            bt.setAngularVelocity(bt.getAngularVelocity() * (1.0f / (1.0f + rb.angularDrag * dt)));
        b->velocityBefore = bt.getLinearVelocity();  // contacts report the approach speed
    }
    // Colliders on child objects of a body follow the child when something moved it
    // relative to the body (an animated bucket, a tipping bed).
    for (size_t i = 0; i < movers.size(); ++i) FollowChildColliders(*movers[i]);
    for (size_t i = 0; i < attachments.size();)
        if (!FollowAttachment(*attachments[i])) ++i;
    ApplyChangedColliders();
    for (BodyRec* a : attachments) PlaceAttachment(*a);

    const bool run = anyActive || structureChanged;
    structureChanged = false;
    if (run) {
        dyn.stepSimulation(dt, 0, dt);
        // Dynamic bodies write their pose out, parents before children: a child's change
        // count is read after its parent's write has moved it.
        for (BodyRec* b : movers) {
            if (b->rb->isKinematic || !b->bt->isActive()) continue;
            const btTransform& w = b->bt->getWorldTransform();
            Transform& t = b->object->GetTransform();
            t.SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
            b->lastChange = t.ChangeCount();
        }
        for (BodyRec* a : attachments) PlaceAttachment(*a);
    }
    for (BodyRec* b : movers) b->stepPose = b->bt->getWorldTransform();
    ++stepCount;
    if (run) CollectContacts();
    stepping = false;
    Deliver();
}

void Impl::InterpolateDrawing(float alpha) {
    for (BodyRec* b : movers) {
        Transform::DrawCorrection& d = b->draw;
        const btTransform& from = b->prevPose;
        const btTransform& to = b->stepPose;
        d.active = !(from.getOrigin() == to.getOrigin() && from.getBasis() == to.getBasis());
        if (!d.active) continue;
        // The drawn pose, then the world-space turn and shift that carry the step pose onto it.
        const btTransform drawn(from.getRotation().slerp(to.getRotation(), alpha),
                                from.getOrigin().lerp(to.getOrigin(), alpha));
        const btTransform c = drawn * to.inverse();
        const Quat r = FromBt(c.getRotation());
        d.rotation = r;
        d.matrix = glm::translate(Mat4(1.0f), FromBt(c.getOrigin())) * glm::mat4_cast(r);
        d.change = b->lastChange;
    }
}

}  // namespace Engine::PhysicsDetail
