/*
 * Wraps a Bullet world behind a facade whose methods validate their arguments and pass the work to
 * one shared Impl, which holds the records of bodies, colliders, joints and tweens. Components
 * point back at their records through rec_, so teardown has to clear those pointers before the
 * records are freed. Changes to the collision rules touch pairs that already exist as well as the
 * stored matrix or ignore list. In a frame, PhysicsStep advances the simulation, and Animate then
 * picks the poses to draw from how far time has run past the last step.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/HeightFieldContactAlgorithm.h"
#include "platform/physics/PhysicsDetail.h"

namespace Engine {

using namespace PhysicsDetail;

namespace PhysicsDetail {

// The filter gets its back pointer before Bullet is given the callback, so it never runs without
// an Impl to ask.
Impl::Impl() {
    filter.impl = this;
    dyn.getPairCache()->setOverlapFilterCallback(&filter);
    dyn.setGravity(ToBt(gravity));
    UseHeightFieldContacts(dispatcher);
    // Static colliders never move by themselves: their bounds are refreshed when their
    // transform changes, not every step.
    dyn.setForceUpdateAllAabbs(false);
    // A new world starts from the project's collision matrix.
    for (int i = 0; i < PhysicsLayers::kCount; ++i)
        matrix[i] = PhysicsLayers::ProjectCollisionRow(i);
    // True as soon as one row lacks a bit; a matrix whose rows all equal kAllLayers leaves it
    // false.
    for (uint32_t row : matrix) anyLayerPairOff |= row != PhysicsLayers::kAllLayers;
}

// Joints go first, as a Bullet constraint refers to its two bodies. Bodies then leave the world,
// the components' and transforms' pointers are cleared, and only then is the memory of the records
// given back.
Impl::~Impl() {
    for (auto& j : jointRecs) {
        if (j->constraint && j->solved) dyn.removeConstraint(j->constraint.get());
        if (j->joint) j->joint->rec_ = nullptr;
    }
    // A static leaves through RemoveStatic because it is not in Bullet's own object list; a parked
    // body is not taken out of Bullet here.
    for (BodyRec* b : owned) {
        if (b->inWorld && b->kind == BodyRec::Kind::Static)
            RemoveStatic(*b);
        else if (b->inWorld && !b->parked)
            dyn.removeRigidBody(b->bt.get());
        // The record itself is the watcher, so it must be unregistered before its slot is freed.
        if (b->kind == BodyRec::Kind::Static) b->object->GetTransform().RemoveWatcher(*b);
        if (b->kind == BodyRec::Kind::Rigid) b->object->GetTransform().SetDrawCorrection(nullptr);
        // With rec_ null a surviving Rigidbody answers from its own fields and its transform.
        if (b->rb) b->rb->rec_ = nullptr;
    }
    for (ColliderRec* c : colliderRecs)
        if (c->collider) c->collider->rec_ = nullptr;
    // The object may be gone, or a body may have taken over its drawing, so the correction is
    // cleared only if it is still this tween's.
    for (auto& w : tweens)
        if (Object* o = w->object.Get(); o && o->GetTransform().GetDrawCorrection() == &w->draw)
            o->GetTransform().SetDrawCorrection(nullptr);
    // The records go back to their pools: the colliders' first, as their shapes are only
    // referred to by the bodies, never used by their destructors.
    for (ColliderRec* c : colliderRecs) colliderPool.Free(c);
    for (BodyRec* b : owned) bodyPool.Free(b);
}

// ---- debug drawing ---------------------------------------------------------------------

namespace {
// Turns Bullet's debug lines into calls of the sink. It keeps a reference to the sink, so it must
// not outlive the call that supplied it.
class LineDrawer : public btIDebugDraw {
public:
    explicit LineDrawer(const PhysicsWorld::LineSink& sink) : sink_(sink) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        sink_(FromBt(from), FromBt(to), Color{color.x(), color.y(), color.z(), 1.0f});
    }
    void drawContactPoint(const btVector3& p, const btVector3& n, btScalar, int,
                          const btVector3& color) override {
        // The normal is drawn 0.2 long: a contact at height 1 with an upward normal gives a line
        // up to 1.2.
        drawLine(p, p + n * 0.2f, color);
    }
    void reportErrorWarning(const char* text) override { Log::Warning("[Physics] ", text); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mode_ = mode; }
    int getDebugMode() const override { return mode_; }

private:
    const PhysicsWorld::LineSink& sink_;
    // DBG_DrawContactPoints is not among these bits, so debugDrawWorld leaves contacts out unless
    // setDebugMode adds it.
    int mode_ = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;
};
}  // namespace

}  // namespace PhysicsDetail

// ---- the subsystem ---------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type; unique_ptr could not delete it from the header's
// forward declaration.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Of(const World& world) {
    return world.GetSubsystem<PhysicsWorld>();
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    impl_->gravity = g;
    impl_->dyn.setGravity(ToBt(g));
    // Bullet passes a new world gravity only to bodies that are awake, so it is set on the movers
    // directly. They are also woken, or a sleeping body would stay put under the new gravity.
    for (BodyRec* b : impl_->movers) {
        if (b->rb->useGravity) b->bt->setGravity(ToBt(g));
        b->bt->activate(true);
    }
}

Vec3 PhysicsWorld::Gravity() const {
    return impl_->gravity;
}

// Keeps the matrix symmetric: switching off layers 3 and 5 clears bit 5 in row 3 and bit 3 in row
// 5, so LayersCollide needs to read only one row.
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= PhysicsLayers::kCount || b < 0 || b >= PhysicsLayers::kCount) {
        Log::Error("[Physics] layer pair ", a, ", ", b, " is outside 0..31");
        return;
    }
    // Read before the matrix changes, so that existing pairs are filtered again only when the
    // answer really differs.
    const bool before = LayersCollide(a, b);
    if (collide) {
        impl_->matrix[a] |= PhysicsLayers::Bit(b);
        impl_->matrix[b] |= PhysicsLayers::Bit(a);
    } else {
        impl_->matrix[a] &= ~PhysicsLayers::Bit(b);
        impl_->matrix[b] &= ~PhysicsLayers::Bit(a);
    }
    // Recomputed from all rows, since switching one pair on does not tell whether another is still
    // off.
    impl_->anyLayerPairOff = false;
    for (uint32_t row : impl_->matrix) impl_->anyLayerPairOff |= row != PhysicsLayers::kAllLayers;
    if (before != collide) impl_->RefilterPairs(collide);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= PhysicsLayers::kCount || b < 0 || b >= PhysicsLayers::kCount) return false;
    return (impl_->matrix[a] & PhysicsLayers::Bit(b)) != 0;
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    const uint64_t key = PairKey(a, b);
    // Asks Ignores instead of looking for the key, because an entry under this key may belong to
    // former colliders.
    const bool was = impl_->Ignores(a, b);
    if (was == ignore) return;
    if (ignore)
        impl_->ignored[key] = PairGenerations(a, b);  // replaces an entry of former colliders
    else
        impl_->ignored.erase(key);
    // Only the two bodies' pair can have become disallowed; re-adding the two bodies makes the
    // broadphase look at their pair again.
    if (ignore) {
        impl_->DropPairIfDisallowed(a, b);
    } else {
        for (Collider* c : {&a, &b})
            if (c->rec_ && c->rec_->body) {
                impl_->RemoveFromWorld(*c->rec_->body);
                impl_->AddToWorld(*c->rec_->body);
            }
    }
}

bool PhysicsWorld::IsIgnored(const Collider& a, const Collider& b) const {
    return impl_->Ignores(a, b);
}

// The drawer is lent to Bullet for this call only, which is why a const query may set it.
void PhysicsWorld::DrawDebugLines(const LineSink& sink) const {
    LineDrawer drawer(sink);
    impl_->dyn.setDebugDrawer(&drawer);
    impl_->dyn.debugDrawWorld();
    // The statics are not in the world's list of objects: drawn here, coloured as Bullet
    // colours an object asleep (or, for a trigger, one kept awake).
    const btIDebugDraw::DefaultColors colors = drawer.getDefaultColors();
    for (const BodyRec* b : impl_->statics) {
        if (!b->inWorld) continue;
        const btCollisionObject& o = *b->bt;
        const btVector3 color = o.getActivationState() == DISABLE_DEACTIVATION
                                    ? colors.m_disabledDeactivationObject
                                    : colors.m_deactivatedObject;
        impl_->dyn.debugDrawObject(o.getWorldTransform(), o.getCollisionShape(), color);
    }
    // The drawer is a local, so Bullet must not keep its address after the return.
    impl_->dyn.setDebugDrawer(nullptr);
}

int PhysicsWorld::BodyCount() const {
    return static_cast<int>(impl_->owned.size());
}

uint64_t PhysicsWorld::StepCount() const {
    return impl_->stepCount;
}

uint64_t PhysicsWorld::StaticTreeBuilds() const {
    return impl_->staticTree.Builds();
}

void PhysicsWorld::SceneUnloading(World&) {
    impl_->DropStaticsOfScene();
}

void PhysicsWorld::SceneLoaded(World&) {
    impl_->ReturnStrayStatics();
    impl_->Settle();
}

void PhysicsWorld::PhysicsStep(World&, float dt) {
    // A step of zero or negative length leaves the simulation as it is.
    if (dt <= 0.0f) return;
    impl_->Step(dt);
}

// The address of a tween's draw correction serves as its key: the object's tween is the one its
// transform points at. Once a body has put its own correction there, no tween is found and
// switching off does nothing.
void PhysicsWorld::SetInterpolated(Object& object, bool on) {
    Transform& t = object.GetTransform();
    auto& tweens = impl_->tweens;
    auto it = std::find_if(tweens.begin(), tweens.end(),
                           [&](const auto& w) { return t.GetDrawCorrection() == &w->draw; });
    if (!on) {
        if (it == tweens.end()) return;
        // Cleared before the erase, which destroys the correction the transform points to.
        t.SetDrawCorrection(nullptr);
        tweens.erase(it);
        return;
    }
    if (it != tweens.end() || t.GetDrawCorrection()) return;  // already, or a body
    // Allocated on its own, so that the address given to the transform stays valid when the vector
    // grows or shifts.
    auto w = std::make_unique<TweenRec>();
    w->object = &object;
    // Both poses start at the present one, so the object does not appear to slide in from
    // elsewhere.
    w->prevPose = w->stepPose = PoseOf(object);
    w->change = t.ChangeCount();
    t.SetDrawCorrection(&w->draw);
    tweens.push_back(std::move(w));
}

void PhysicsWorld::Animate(World& world) {
    // How far the frame's time has run past the last step, in steps.
    const Time& t = world.GetTime();
    const double step = t.fixedDeltaTime;
    // With a step of 0.02, a time of 1.015 and a last step at 1.0, alpha is 0.75. A step length of
    // zero gives 1, and the clamp below keeps a late or early clock from extrapolating.
    const double alpha = step > 0.0 ? (t.time - t.fixedTime) / step : 1.0;
    impl_->InterpolateDrawing(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
}

}  // namespace Engine
