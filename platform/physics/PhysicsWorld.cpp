#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsDetail.h"
#include "platform/physics/SphereCollider.h"

namespace Engine {

using namespace PhysicsDetail;

namespace PhysicsDetail {

namespace {

int Depth(const Object& o) {
    int d = 0;
    for (const Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) ++d;
    return d;
}

btTransform PoseOf(const Object& o) {
    const Transform& t = o.GetTransform();
    return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

template <class T>
void SwapRemove(std::vector<T*>& list, BodyRec* body) {
    const size_t i = body->listIndex;
    if (i >= list.size() || list[i] != body) return;
    list[i] = list.back();
    list[i]->listIndex = i;
    list.pop_back();
}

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

// Frees one record of a list that owns them; the order of the others does not matter.
template <class T>
void EraseOwned(std::vector<std::unique_ptr<T>>& owners, const T* rec) {
    for (size_t i = 0; i < owners.size(); ++i)
        if (owners[i].get() == rec) {
            owners[i] = std::move(owners.back());
            owners.pop_back();
            return;
        }
}

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a = static_cast<BodyRec*>(o0->getUserPointer());
    auto* b = static_cast<BodyRec*>(o1->getUserPointer());
    if (!a || !b) return true;
    return impl->PairAllowed(a, b);
}

Impl::Impl() {
    filter.impl = this;
    dyn.getPairCache()->setOverlapFilterCallback(&filter);
    dyn.setGravity(ToBt(gravity));
    // Static colliders never move by themselves: their bounds are refreshed when their
    // transform changes, not every step.
    dyn.setForceUpdateAllAabbs(false);
    for (uint32_t& row : matrix) row = PhysicsLayers::kAllLayers;
}

Impl::~Impl() {
    for (auto& j : jointRecs) {
        if (j->constraint) dyn.removeConstraint(j->constraint.get());
        if (j->joint) j->joint->rec_ = nullptr;
    }
    for (auto& b : owned) {
        if (b->inWorld) dyn.removeRigidBody(b->bt.get());
        if (b->rb) b->rb->rec_ = nullptr;
    }
    for (auto& c : colliderRecs)
        if (c->collider) c->collider->rec_ = nullptr;
}

// ---- pair rules ------------------------------------------------------------------------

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

// ---- shapes ----------------------------------------------------------------------------

ShapeValues Impl::ValuesOf(const Collider& c, Collider::ShapeKind kind) {
    ShapeValues v;
    v.trigger = c.isTrigger;
    v.dynamicFriction = c.dynamicFriction;
    v.staticFriction = c.staticFriction;
    v.bounciness = c.bounciness;
    switch (kind) {
        case Collider::ShapeKind::Box: {
            const auto& b = static_cast<const BoxCollider&>(c);
            v.center = b.center;
            v.dims = b.size;
            break;
        }
        case Collider::ShapeKind::Sphere: {
            const auto& sp = static_cast<const SphereCollider&>(c);
            v.center = sp.center;
            v.dims = Vec3(sp.radius);
            break;
        }
        case Collider::ShapeKind::Capsule: {
            const auto& cp = static_cast<const CapsuleCollider&>(c);
            v.center = cp.center;
            v.dims = Vec3(cp.radius, cp.height, 0.0f);
            v.direction = cp.direction;
            break;
        }
        default:
            break;  // meshes and height fields change only through their setters
    }
    return v;
}

btTransform Impl::BodyPose(const BodyRec& body) {
    const btTransform pose = PoseOf(*body.object);
    return body.rb ? pose * ComOffset(*body.rb) : pose;
}

void Impl::MoveCenterOfMass(BodyRec& body) {
    body.bt->setWorldTransform(BodyPose(body));
    body.bt->setInterpolationWorldTransform(body.bt->getWorldTransform());
    RebuildRigid(body);
}

BodyValues Impl::ValuesOf(const Rigidbody& rb) {
    BodyValues v;
    v.centerOfMass = rb.centerOfMass;
    v.mass = rb.mass;
    v.sleepThreshold = rb.sleepThreshold;
    v.kinematic = rb.isKinematic;
    v.gravity = rb.useGravity;
    v.freezeX = rb.freezeRotationX;
    v.freezeY = rb.freezeRotationY;
    v.freezeZ = rb.freezeRotationZ;
    return v;
}

// Fields of moving bodies and their colliders may be written directly while the game runs
// (a crouching capsule, a body made kinematic): such writes are taken in before each step.
void Impl::PickUpFieldWrites(BodyRec& b) {
    if (b.built.centerOfMass != b.rb->centerOfMass)
        MoveCenterOfMass(b);
    else if (!(ValuesOf(*b.rb) == b.built))
        RebuildRigid(b);
    // Capsules are the shapes characters resize as they move (crouching); other shapes of a
    // running body change through their setters, which keeps this pass off their memory.
    for (ColliderRec* c : b.colliders) {
        if (c->kind != Collider::ShapeKind::Capsule) continue;
        const ShapeValues now = ValuesOf(*c->collider, c->kind);
        if (!c->built.SameShape(now) || !c->built.SameMaterial(now)) changedScratch.push_back(c);
    }
}

void Impl::ApplyChangedColliders() {
    for (ColliderRec* c : changedScratch) {
        if (c->built.SameShape(ValuesOf(*c->collider, c->kind)))
            MaterialChanged(*c);
        else
            RebuildCollider(*c);
    }
    changedScratch.clear();
}

bool Impl::BuildShape(ColliderRec& rec) {
    Collider& c = *rec.collider;
    rec.built = ValuesOf(c, c.Kind());
    const Vec3 s = c.GetObject().GetTransform().LossyScale();
    rec.scale = s;
    rec.kind = c.Kind();
    rec.trigger = c.isTrigger;
    rec.shape.reset();
    rec.mesh.reset();
    switch (rec.kind) {
        case Collider::ShapeKind::Box: {
            auto& b = static_cast<BoxCollider&>(c);
            Vec3 h = glm::abs(b.size * s) * 0.5f;
            h = glm::max(h, Vec3(1e-4f));
            rec.halfExtents = h;
            auto* shape = new btBoxShape(ToBt(h));
            // Thin boxes keep a margin that fits inside them.
            const float minHalf = std::min(h.x, std::min(h.y, h.z));
            if (minHalf < 0.08f) shape->setMargin(minHalf * 0.5f);
            rec.shape.reset(shape);
            break;
        }
        case Collider::ShapeKind::Sphere: {
            auto& sp = static_cast<SphereCollider&>(c);
            const float k = std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
            rec.radius = std::max(1e-4f, std::fabs(sp.radius) * k);
            rec.shape.reset(new btSphereShape(rec.radius));
            break;
        }
        case Collider::ShapeKind::Capsule: {
            auto& cp = static_cast<CapsuleCollider&>(c);
            const int ax = std::clamp(cp.direction, 0, 2);
            rec.axis = ax;
            const float along = std::fabs(s[ax]);
            const float across = MaxAbs(s[(ax + 1) % 3], s[(ax + 2) % 3]);
            rec.radius = std::max(1e-4f, std::fabs(cp.radius) * across);
            const float total = std::max(std::fabs(cp.height) * along, 2.0f * rec.radius);
            rec.halfSegment = total * 0.5f - rec.radius;
            const float cyl = rec.halfSegment * 2.0f;
            if (ax == 0)
                rec.shape.reset(new btCapsuleShapeX(rec.radius, cyl));
            else if (ax == 1)
                rec.shape.reset(new btCapsuleShape(rec.radius, cyl));
            else
                rec.shape.reset(new btCapsuleShapeZ(rec.radius, cyl));
            break;
        }
        case Collider::ShapeKind::Mesh: {
            auto& m = static_cast<MeshCollider&>(c);
            if (m.Indices().empty()) return false;
            auto* arr = new btTriangleIndexVertexArray();
            btIndexedMesh im;
            im.m_numTriangles = static_cast<int>(m.Indices().size() / 3);
            im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.Indices().data());
            im.m_triangleIndexStride = 3 * sizeof(uint32_t);
            im.m_numVertices = static_cast<int>(m.Vertices().size());
            im.m_vertexBase = reinterpret_cast<const unsigned char*>(m.Vertices().data());
            im.m_vertexStride = sizeof(Vec3);
            im.m_indexType = PHY_INTEGER;
            im.m_vertexType = PHY_FLOAT;
            arr->addIndexedMesh(im, PHY_INTEGER);
            rec.mesh.reset(arr);
            auto* shape = new btBvhTriangleMeshShape(arr, true);
            shape->setLocalScaling(ToBt(s));
            rec.shape.reset(shape);
            break;
        }
        case Collider::ShapeKind::HeightField: {
            auto& h = static_cast<HeightFieldCollider&>(c);
            if (h.Heights().empty()) return false;
            rec.heights = h.Heights();
            float lo = rec.heights[0], hi = rec.heights[0];
            for (float v : rec.heights) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            if (hi - lo < 1e-3f) hi = lo + 1e-3f;
            auto* shape = new btHeightfieldTerrainShape(h.Columns(), h.Rows(), rec.heights.data(),
                                                        1.0f, lo, hi, 1, PHY_FLOAT, false);
            shape->setLocalScaling(btVector3(h.CellSize() * s.x, s.y, h.CellSize() * s.z));
            rec.halfSegment = (lo + hi) * 0.5f * s.y;  // Bullet centres the field on its mid height
            rec.shape.reset(shape);
            break;
        }
    }
    return true;
}

btTransform Impl::ColliderWorld(const ColliderRec& rec) const {
    const btTransform& w = rec.body->bt->getWorldTransform();
    if (rec.body->kind == BodyRec::Kind::Rigid && rec.body->compound) return w * rec.local;
    return w;
}

namespace {
// The collider's centre pose in world space (static and attachment colliders carry it
// directly; solid colliders of a body store it relative to the body).
btTransform CenterPose(const ColliderRec& rec) {
    const Collider& c = *rec.collider;
    const Transform& t = c.GetObject().GetTransform();
    Vec3 center{0.0f};
    switch (rec.kind) {
        case Collider::ShapeKind::Box:
            center = static_cast<const BoxCollider&>(c).center;
            break;
        case Collider::ShapeKind::Sphere:
            center = static_cast<const SphereCollider&>(c).center;
            break;
        case Collider::ShapeKind::Capsule:
            center = static_cast<const CapsuleCollider&>(c).center;
            break;
        case Collider::ShapeKind::HeightField:
            center = Vec3(0.0f, 0.0f, 0.0f);
            break;
        case Collider::ShapeKind::Mesh:
            break;
    }
    Vec3 p = t.TransformPoint(center);
    if (rec.kind == Collider::ShapeKind::HeightField)
        p += t.Rotation() * Vec3(0, rec.halfSegment, 0);
    return btTransform(ToBt(t.Rotation()), ToBt(p));
}
}  // namespace

// ---- bodies ----------------------------------------------------------------------------

void Impl::AddToWorld(BodyRec& body) {
    if (body.inWorld) return;
    dyn.addRigidBody(body.bt.get());
    body.inWorld = true;
    if (body.kind == BodyRec::Kind::Rigid && !body.rb->useGravity)
        body.bt->setGravity(btVector3(0, 0, 0));
    structureChanged = true;
}

void Impl::RemoveFromWorld(BodyRec& body) {
    if (!body.inWorld) return;
    WakeAround(body);
    dyn.removeRigidBody(body.bt.get());
    body.inWorld = false;
    structureChanged = true;
}

void Impl::WakeInAabb(const btVector3& mn, const btVector3& mx) {
    struct Cb : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            auto* r = static_cast<BodyRec*>(o->getUserPointer());
            if (r && r->kind == BodyRec::Kind::Rigid && !o->isActive()) o->activate(true);
            return true;
        }
    } cb;
    broadphase.aabbTest(mn, mx, cb);
}

void Impl::WakeAround(BodyRec& body) {
    if (!body.inWorld || !body.bt->getBroadphaseHandle()) return;
    const btBroadphaseProxy* p = body.bt->getBroadphaseHandle();
    WakeInAabb(p->m_aabbMin, p->m_aabbMax);
}

void Impl::PlaceStatic(BodyRec& body) {
    ColliderRec& rec = *body.colliders[0];
    body.bt->setWorldTransform(CenterPose(rec));
    body.bt->setInterpolationWorldTransform(body.bt->getWorldTransform());
    body.lastChange = body.object->GetTransform().ChangeCount();
}

void Impl::PlaceAttachment(BodyRec& body) {
    const btTransform w = body.owner->bt->getWorldTransform() * body.colliders[0]->local;
    body.bt->setWorldTransform(w);
}

BodyRec* Impl::NearestBody(const Object& o) const {
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent()) {
        // The first rigid body in the world up the hierarchy owns the collider.
        for (const auto& comp : t->GetObject().Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_) return rb->rec_;
    }
    return nullptr;
}

void Impl::MakeStatic(ColliderRec& rec) {
    auto owner = std::make_unique<BodyRec>();
    BodyRec* body = owner.get();
    body->impl = this;
    body->kind = BodyRec::Kind::Static;
    body->trigger = rec.trigger;
    body->object = &rec.collider->GetObject();
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, rec.shape.get());
    info.m_friction = rec.collider->dynamicFriction;
    info.m_restitution = rec.collider->bounciness;
    body->bt = std::make_unique<btRigidBody>(info);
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
    owner->ownedIndex = owned.size();
    owned.push_back(std::move(owner));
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
            break;
        case BodyRec::Kind::Rigid:
            SwapRemove(movers, body);
            moversUnsorted = true;
            break;
        case BodyRec::Kind::Attachment:
            SwapRemove(attachments, body);
            break;
    }
    const size_t i = body->ownedIndex;
    owned[i] = std::move(owned.back());
    owned[i]->ownedIndex = i;
    owned.pop_back();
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
    const btTransform bodyPose = BodyPose(*rigid);
    rec.local = bodyPose.inverse() * CenterPose(rec);
    if (rec.trigger) {
        // Trigger volumes ride on the body as their own no-response objects, so that the
        // body's solid shape stays free of them.
        auto owner = std::make_unique<BodyRec>();
        BodyRec* body = owner.get();
        body->impl = this;
        body->kind = BodyRec::Kind::Attachment;
        body->trigger = true;
        body->owner = rigid;
        body->object = &rec.collider->GetObject();
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, rec.shape.get());
        body->bt = std::make_unique<btRigidBody>(info);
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
        owner->ownedIndex = owned.size();
        owned.push_back(std::move(owner));
        PlaceAttachment(*body);
        AddToWorld(*body);
        return;
    }
    rec.body = rigid;
    rigid->colliders.push_back(&rec);
    RebuildRigid(*rigid);
}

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
    const btTransform bodyPose = BodyPose(body);
    for (size_t i = 0; i < body.colliders.size(); ++i) {
        ColliderRec& c = *body.colliders[i];
        c.child = static_cast<int>(i);
        c.local = bodyPose.inverse() * CenterPose(c);
    }
    auto identity = [](const btTransform& t) {
        return t.getOrigin().length2() < 1e-12f && std::fabs(t.getRotation().getW()) > 1.0f - 1e-7f;
    };
    body.compound.reset();
    if (body.colliders.size() == 1 && identity(body.colliders[0]->local)) {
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
}

void Impl::AddBody(Rigidbody& rb) {
    if (rb.rec_) return;
    auto owner = std::make_unique<BodyRec>();
    BodyRec* body = owner.get();
    body->impl = this;
    body->kind = BodyRec::Kind::Rigid;
    body->rb = &rb;
    body->object = &rb.GetObject();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), nullptr, nullptr);
    body->bt = std::make_unique<btRigidBody>(info);
    body->bt->setUserPointer(body);
    body->bt->setWorldTransform(BodyPose(*body));
    body->bt->setInterpolationWorldTransform(body->bt->getWorldTransform());
    body->bt->setLinearVelocity(ToBt(rb.velocity_));
    body->bt->setAngularVelocity(ToBt(rb.angularVelocity_));
    body->lastChange = body->object->GetTransform().ChangeCount();
    body->depth = Depth(*body->object);
    rb.rec_ = body;
    body->listIndex = movers.size();
    movers.push_back(body);
    moversUnsorted = true;
    owner->ownedIndex = owned.size();
    owned.push_back(std::move(owner));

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
    std::vector<ColliderRec*> members(body->colliders);
    for (BodyRec* a : body->attachments) members.push_back(a->colliders[0]);
    for (ColliderRec* c : body->rejected) members.push_back(c);
    for (BodyRec* a : std::vector<BodyRec*>(body->attachments)) {
        a->colliders[0]->body = nullptr;
        DestroyBody(a);
    }
    body->attachments.clear();
    for (ColliderRec* c : body->colliders) c->body = nullptr;
    for (ColliderRec* c : body->rejected) c->rejectedBy = nullptr;
    body->colliders.clear();
    body->rejected.clear();
    rb.rec_ = nullptr;
    DestroyBody(body);
    // The colliders go to the next body up, or become static.
    for (ColliderRec* c : members) Home(*c);
}

// ---- colliders -------------------------------------------------------------------------

void Impl::AddCollider(Collider& c) {
    if (c.rec_) return;
    auto owner = std::make_unique<ColliderRec>();
    ColliderRec* rec = owner.get();
    rec->impl = this;
    rec->collider = &c;
    rec->object = &c.GetObject();
    c.rec_ = rec;
    colliderRecs.push_back(std::move(owner));
    BuildShape(*rec);
    if (rec->shape) Home(*rec);
}

void Impl::RemoveCollider(Collider& c) {
    ColliderRec* rec = c.rec_;
    if (!rec) return;
    Detach(*rec);
    c.rec_ = nullptr;
    EraseOwned(colliderRecs, rec);
}

void Impl::RebuildCollider(ColliderRec& rec) {
    Detach(rec);
    BuildShape(rec);
    if (rec.shape) Home(rec);
}

void Impl::MaterialChanged(ColliderRec& rec) {
    rec.built = ValuesOf(*rec.collider, rec.kind);
    BodyRec* body = rec.body;
    if (!body) return;
    if (body->colliders.empty() || body->colliders[0] != &rec) return;
    body->bt->setFriction(rec.collider->dynamicFriction);
    body->bt->setRestitution(rec.collider->bounciness);
}

uint32_t Impl::ListenSteps(ColliderRec& rec) {
    const Object& own = *rec.object;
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

// ---- joints ----------------------------------------------------------------------------

void Impl::AddJoint(Joint& j) {
    if (j.rec_) return;
    auto owner = std::make_unique<JointRec>();
    owner->impl = this;
    owner->joint = &j;
    j.rec_ = owner.get();
    jointRecs.push_back(std::move(owner));
    jointsPending = true;
}

void Impl::RemoveJoint(Joint& j) {
    JointRec* rec = j.rec_;
    if (!rec) return;
    BreakJoint(*rec);
    j.rec_ = nullptr;
    EraseOwned(jointRecs, rec);
}

void Impl::BreakJoint(JointRec& j) {
    if (j.constraint) {
        dyn.removeConstraint(j.constraint.get());
        j.constraint.reset();
        structureChanged = true;
    }
    if (j.a) std::erase(j.a->joints, &j);
    if (j.b) std::erase(j.b->joints, &j);
    j.a = j.b = nullptr;
    jointsPending = true;
}

bool Impl::BuildJoint(JointRec& j) {
    if (j.constraint) return true;
    Joint& joint = *j.joint;
    auto* self = joint.GetObject().GetComponent<Rigidbody>();
    if (!self || !self->rec_) return false;
    Rigidbody* other = joint.connectedBody.Get();
    if (other && !other->rec_) return false;
    BodyRec* a = self->rec_;
    BodyRec* b = other ? other->rec_ : nullptr;
    if (a == b) return false;
    const Transform& t = joint.GetObject().GetTransform();
    // The joint frame: origin at the anchor, first axis along the joint axis.
    Vec3 ax = Normalized(joint.axis);
    if (IsZero(ax)) ax = Axis::Right;
    btVector3 x = ToBt(ax), y, z;
    btPlaneSpace1(x, y, z);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    const btVector3 pivot = ToBt(joint.anchor * t.LossyScale());
    btTransform frameA(basis, pivot);
    const btTransform worldFrame = a->bt->getWorldTransform() * frameA;
    btTransform frameB = b ? b->bt->getWorldTransform().inverse() * worldFrame : worldFrame;
    // Without a connected body the joint holds to Bullet's fixed body, its frame in the world.
    btRigidBody& bodyB = b ? *b->bt : btTypedConstraint::getFixedBody();
    btTypedConstraint* c = nullptr;
    if (joint.JointKind() == Joint::Kind::Hinge) {
        auto& h = static_cast<HingeJoint&>(joint);
        // Bullet's hinge turns about the frame's third axis: rotate the frame so it is ours.
        btMatrix3x3 hb(y.x(), z.x(), x.x(), y.y(), z.y(), x.y(), y.z(), z.z(), x.z());
        frameA.setBasis(hb);
        const btTransform wf = a->bt->getWorldTransform() * frameA;
        frameB = b ? b->bt->getWorldTransform().inverse() * wf : wf;
        btHingeConstraint* hc = new btHingeConstraint(*a->bt, bodyB, frameA, frameB);
        if (h.useLimits) hc->setLimit(h.minLimit * kDeg2Rad, h.maxLimit * kDeg2Rad);
        c = hc;
    } else {
        auto& ct = static_cast<ConeTwistJoint&>(joint);
        btConeTwistConstraint* cc = new btConeTwistConstraint(*a->bt, bodyB, frameA, frameB);
        cc->setLimit(ct.swingLimit1 * kDeg2Rad, ct.swingLimit2 * kDeg2Rad,
                     ct.twistLimit * kDeg2Rad);
        c = cc;
    }
    j.constraint.reset(c);
    j.a = a;
    j.b = b;
    a->joints.push_back(&j);
    if (b) b->joints.push_back(&j);
    dyn.addConstraint(c, !joint.enableCollision);
    a->bt->activate(true);
    if (b) b->bt->activate(true);
    structureChanged = true;
    return true;
}

// ---- stepping --------------------------------------------------------------------------

void Impl::Step(float dt) {
    stepping = true;
    if (jointsPending) {
        jointsPending = false;
        for (auto& j : jointRecs)
            if (j->joint->IsActiveAndEnabled() && !BuildJoint(*j)) jointsPending = true;
    }
    // Static colliders whose transform changed move (or resize) with it.
    for (size_t i = 0; i < statics.size(); ++i) {
        BodyRec* b = statics[i];
        const Transform& t = b->object->GetTransform();
        if (t.ChangeCount() == b->lastChange) continue;
        ColliderRec& rec = *b->colliders[0];
        // Rescaled, reshaped, or moved under a rigid body: the collider is made anew.
        if (t.LossyScale() != rec.scale || NearestBody(*b->object) ||
            !rec.built.SameShape(ValuesOf(*rec.collider, rec.kind))) {
            RebuildCollider(rec);  // replaces this entry of the list
            --i;
            continue;
        }
        WakeAround(*b);
        PlaceStatic(*b);
        dyn.updateSingleAabb(b->bt.get());
        WakeAround(*b);
        structureChanged = true;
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
            const btTransform w = b->bt->getWorldTransform() * ComOffset(*b->rb).inverse();
            Transform& t = b->object->GetTransform();
            t.SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
            b->lastChange = t.ChangeCount();
        }
        for (BodyRec* a : attachments) PlaceAttachment(*a);
    }
    ++stepCount;
    if (run) CollectContacts();
    stepping = false;
    Deliver();
}

void Impl::CollectContacts() {
    events.clear();
    const uint64_t now = stepCount;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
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

// ---- debug drawing ---------------------------------------------------------------------

namespace {
class LineDrawer : public btIDebugDraw {
public:
    explicit LineDrawer(const PhysicsWorld::LineSink& sink) : sink_(sink) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        sink_(FromBt(from), FromBt(to), Color{color.x(), color.y(), color.z(), 1.0f});
    }
    void drawContactPoint(const btVector3& p, const btVector3& n, btScalar, int,
                          const btVector3& color) override {
        drawLine(p, p + n * 0.2f, color);
    }
    void reportErrorWarning(const char* text) override { Log::Warning("[Physics] ", text); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mode_ = mode; }
    int getDebugMode() const override { return mode_; }

private:
    const PhysicsWorld::LineSink& sink_;
    int mode_ = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;
};
}  // namespace

}  // namespace PhysicsDetail

// ---- the subsystem ---------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Of(const World& world) {
    return world.GetSubsystem<PhysicsWorld>();
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    impl_->gravity = g;
    impl_->dyn.setGravity(ToBt(g));
    for (BodyRec* b : impl_->movers) {
        if (b->rb->useGravity) b->bt->setGravity(ToBt(g));
        b->bt->activate(true);
    }
}

Vec3 PhysicsWorld::Gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= PhysicsLayers::kCount || b < 0 || b >= PhysicsLayers::kCount) {
        Log::Error("[Physics] layer pair ", a, ", ", b, " is outside 0..31");
        return;
    }
    const bool before = LayersCollide(a, b);
    if (collide) {
        impl_->matrix[a] |= PhysicsLayers::Bit(b);
        impl_->matrix[b] |= PhysicsLayers::Bit(a);
    } else {
        impl_->matrix[a] &= ~PhysicsLayers::Bit(b);
        impl_->matrix[b] &= ~PhysicsLayers::Bit(a);
    }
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
    const bool was = impl_->Ignores(a, b);
    if (was == ignore) return;
    if (ignore)
        impl_->ignored[key] = PairGenerations(a, b);  // replaces an entry of former colliders
    else
        impl_->ignored.erase(key);
    // Re-adding the two bodies makes the broadphase look at their pair again.
    if (ignore) {
        impl_->RefilterPairs(false);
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

bool Impl::Ignores(const Collider& a, const Collider& b) const {
    auto it = ignored.find(PairKey(a, b));
    return it != ignored.end() && it->second == PairGenerations(a, b);
}

void PhysicsWorld::DrawDebugLines(const LineSink& sink) const {
    LineDrawer drawer(sink);
    impl_->dyn.setDebugDrawer(&drawer);
    impl_->dyn.debugDrawWorld();
    impl_->dyn.setDebugDrawer(nullptr);
}

int PhysicsWorld::BodyCount() const {
    return static_cast<int>(impl_->owned.size());
}

uint64_t PhysicsWorld::StepCount() const {
    return impl_->stepCount;
}

void PhysicsWorld::PhysicsStep(World&, float dt) {
    if (dt <= 0.0f) return;
    impl_->Step(dt);
}

}  // namespace Engine
