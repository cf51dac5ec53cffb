// One physics step: moved transforms in, drag, the Bullet step, poses out, then contacts.
#include "platform/physics/PhysicsDetail.h"

#include <algorithm>
#include <cstdlib>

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
    staticTree.Moved(b);
    WakeAround(b);
    structureChanged = true;
}

// Bodies join the broadphase trees one by one (and Bullet moves bodies at rest into its
// second tree one by one), which leaves a tree unbalanced; after it has grown or shrunk by
// many leaves (a scene load) it is rebuilt top-down, so that rays walk short paths.
void Impl::BalanceBroadphase() {
    for (int s = 0; s < 2; ++s) {
        btDbvt& tree = broadphase.m_sets[s];
        const int was = treeLeaves[s];
        if (std::abs(tree.m_leaves - was) > std::max(64, was / 8)) {
            tree.optimizeTopDown();
            treeLeaves[s] = tree.m_leaves;
        }
    }
}

void Impl::Settle() {
    staticTree.Settle();
    BalanceBroadphase();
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
        if (b->parked) continue;  // read when a query meets it (PhysicsQuiet)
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
            bt.setWorldTransform(BodyPose(*b));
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
    RefreshQuiet();

    const bool run = anyActive || structureChanged;
    structureChanged = false;
    if (run) {
        dyn.stepSimulation(dt, 0, dt);
        // Dynamic bodies write their pose out, parents before children: a child's change
        // count is read after its parent's write has moved it.
        for (BodyRec* b : movers) {
            if (b->rb->isKinematic || !b->bt->isActive()) continue;
            const btTransform w = b->bt->getWorldTransform() * ComOffset(*b->rb).inverse();
            Transform& t = b->object->GetTransform();
            t.SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
            b->lastChange = t.ChangeCount();
        }
        for (BodyRec* a : attachments) PlaceAttachment(*a);
    }
    for (BodyRec* b : movers) b->stepPose = b->bt->getWorldTransform();
    // Interpolated objects: their pose at the end of this step (their own physics-step work
    // ran before it). One that is gone, or has become a body, leaves the list.
    std::erase_if(tweens, [](const std::unique_ptr<TweenRec>& w) {
        const Object* o = w->object.Get();
        if (!o || o->GetTransform().GetDrawCorrection() != &w->draw) return true;
        w->prevPose = w->stepPose;
        w->stepPose = PoseOf(*o);
        w->change = o->GetTransform().ChangeCount();
        return false;
    });
    BalanceBroadphase();
    ++stepCount;
    if (run) CollectContacts();
    stepping = false;
    ++boundsEpoch;  // the step moved bodies' bounds
    Deliver();
}

namespace {

// The correction that carries the pose `to` onto the pose `alpha` of the way from `from`.
void Blend(Transform::DrawCorrection& d, const btTransform& from, const btTransform& to,
           float alpha, uint64_t change) {
    d.active = !(from.getOrigin() == to.getOrigin() && from.getBasis() == to.getBasis());
    if (!d.active) return;
    // The drawn pose, then the world-space turn and shift that carry the step pose onto it.
    const btTransform drawn(from.getRotation().slerp(to.getRotation(), alpha),
                            from.getOrigin().lerp(to.getOrigin(), alpha));
    const btTransform c = drawn * to.inverse();
    const Quat r = FromBt(c.getRotation());
    d.rotation = r;
    d.matrix = glm::translate(Mat4(1.0f), FromBt(c.getOrigin())) * glm::mat4_cast(r);
    d.change = change;
}

// The correction of a body that code turned after its step but left where the step put it (a
// controller turning a character each frame): its origin is drawn between its last two steps,
// its turn as the code set it. A body code moved away gets none and is drawn where it was put.
void BlendTurned(BodyRec& b, float alpha, uint64_t change) {
    Transform::DrawCorrection& d = b.draw;
    const Transform& t = b.object->GetTransform();
    const btTransform com = ComOffset(*b.rb).inverse();
    const Vec3 from = FromBt((b.prevPose * com).getOrigin());
    const Vec3 to = FromBt((b.stepPose * com).getOrigin());
    const Vec3 at = t.Position();
    // A millimetre's tolerance: the transform holds the step's pose after a round trip
    // through its parent's placement.
    d.active = from != to && glm::dot(at - to, at - to) < 1e-6f;
    if (!d.active) return;
    d.rotation = Identity();
    d.matrix = glm::translate(Mat4(1.0f), LerpUnclamped(from, to, alpha) - at);
    d.change = change;
}

}  // namespace

void Impl::InterpolateDrawing(float alpha) {
    for (BodyRec* b : movers) {
        if (b->parked) {
            b->draw.active = false;  // drawn where its transform is
            continue;
        }
        const uint64_t change = b->object->GetTransform().ChangeCount();
        if (change == b->lastChange)
            Blend(b->draw, b->prevPose, b->stepPose, alpha, b->lastChange);
        else
            BlendTurned(*b, alpha, change);
    }
    for (auto& w : tweens) Blend(w->draw, w->prevPose, w->stepPose, alpha, w->change);
}

}  // namespace Engine::PhysicsDetail
