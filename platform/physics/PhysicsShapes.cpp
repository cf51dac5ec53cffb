// Collider shapes: the authored values a shape is built from, building the Bullet shape,
// and where a collider sits in the world.
#include "platform/physics/PhysicsDetail.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace Engine::PhysicsDetail {

namespace {

// Compares magnitudes, so a mirrored (negative) scale sizes a shape just as the positive one does.
float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

// Takes a snapshot of the authored fields, to be compared later with the one stored in rec.built.
// The downcasts are unchecked, so kind must be the collider's real kind.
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
            // A capsule packs radius into x and height into y; z stays zero so that it never makes
            // two snapshots differ.
            v.dims = Vec3(cp.radius, cp.height, 0.0f);
            v.direction = cp.direction;
            break;
        }
        default:
            break;  // meshes and height fields change only through their setters
    }
    return v;
}

// Step compares this snapshot with the stored one through PickUpFieldWrites. Drag and angular drag
// are left out because Step reads them from the component each time.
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
    v.onlyTriggers = rb.kinematicMeetsOnlyTriggers;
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
        // Changed capsules are only queued here. Step calls ApplyChangedColliders after its pass
        // over the movers, and the rebuilding happens there.
        if (!c->built.SameShape(now) || !c->built.SameMaterial(now)) changedScratch.push_back(c);
    }
}

void Impl::ApplyChangedColliders() {
    for (ColliderRec* c : changedScratch) {
        // The fields are read afresh, so the choice follows their values now, not those at
        // queueing. A capsule whose shape and material both changed takes the rebuild branch.
        if (c->built.SameShape(ValuesOf(*c->collider, c->kind)))
            MaterialChanged(*c);
        else
            RebuildCollider(*c);
    }
    changedScratch.clear();
}

// Builds the Bullet shape at the object's current world scale. On false (a mesh without indices, a
// height field without heights) the record has no shape, though its snapshot, scale, kind and
// trigger flag are already updated.
bool Impl::BuildShape(ColliderRec& rec) {
    Collider& c = *rec.collider;
    rec.built = ValuesOf(c, c.Kind());
    const Vec3 s = c.GetObject().GetTransform().LossyScale();
    rec.scale = s;
    rec.kind = c.Kind();
    rec.trigger = c.isTrigger;
    // The shape goes before the mesh array, because a mesh shape holds a pointer into that array.
    rec.shape.reset();
    rec.mesh.reset();
    switch (rec.kind) {
        case Collider::ShapeKind::Box: {
            auto& b = static_cast<BoxCollider&>(c);
            Vec3 h = glm::abs(b.size * s) * 0.5f;
            // A flattened axis still gets a tiny half extent. Size 2 at scale -3 gives 3, while
            // size 0 gives 0.0001.
            h = glm::max(h, Vec3(1e-4f));
            rec.halfExtents = h;
            auto* shape = rec.shape.emplace<btBoxShape>(ToBt(h));
            // Thin boxes keep a margin that fits inside them.
            const float minHalf = std::min(h.x, std::min(h.y, h.z));
            if (minHalf < 0.08f) shape->setMargin(minHalf * 0.5f);
            break;
        }
        case Collider::ShapeKind::Sphere: {
            auto& sp = static_cast<SphereCollider&>(c);
            // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, -3,
            // 2) becomes 1.5.
            const float k = std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
            rec.radius = std::max(1e-4f, std::fabs(sp.radius) * k);
            rec.shape.emplace<btSphereShape>(rec.radius);
            break;
        }
        case Collider::ShapeKind::Capsule: {
            auto& cp = static_cast<CapsuleCollider&>(c);
            const int ax = std::clamp(cp.direction, 0, 2);
            rec.axis = ax;
            const float along = std::fabs(s[ax]);
            // The two axes other than ax, found by wrapping round: for ax 1 they are 2 and 0.
            const float across = MaxAbs(s[(ax + 1) % 3], s[(ax + 2) % 3]);
            rec.radius = std::max(1e-4f, std::fabs(cp.radius) * across);
            // The height includes both caps and is never less than the diameter, so halfSegment
            // cannot go negative. Radius 0.5 and height 2 give a halfSegment of 0.5; height 0.6 is
            // raised to 1 and leaves a plain sphere.
            const float total = std::max(std::fabs(cp.height) * along, 2.0f * rec.radius);
            rec.halfSegment = total * 0.5f - rec.radius;
            const float cyl = rec.halfSegment * 2.0f;
            if (ax == 0)
                rec.shape.emplace<btCapsuleShapeX>(rec.radius, cyl);
            else if (ax == 1)
                rec.shape.emplace<btCapsuleShape>(rec.radius, cyl);
            else
                rec.shape.emplace<btCapsuleShapeZ>(rec.radius, cyl);
            break;
        }
        case Collider::ShapeKind::Mesh: {
            auto& m = static_cast<MeshCollider&>(c);
            if (m.Indices().empty()) return false;
            auto* arr = new btTriangleIndexVertexArray();
            btIndexedMesh im;
            im.m_numTriangles = static_cast<int>(m.Indices().size() / 3);
            // Bullet keeps these pointers and copies nothing, so the collider's index and vertex
            // arrays must stay in place as long as the shape lives.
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
            // The vertices stay unscaled in the collider's arrays; the scale is applied by the
            // shape, which rebuilds its tree when the scale differs from one.
            shape->setLocalScaling(ToBt(s));
            rec.shape.reset(shape);
            break;
        }
        case Collider::ShapeKind::HeightField: {
            auto& h = static_cast<HeightFieldCollider&>(c);
            if (h.Heights().empty()) return false;
            // The record keeps its own copy because the terrain shape reads the samples through a
            // pointer for its whole life.
            rec.heights = h.Heights();
            float lo = rec.heights[0], hi = rec.heights[0];
            for (float v : rec.heights) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // A flat field still gets some height range: all samples at 2 give 2 to 2.001.
            if (hi - lo < 1e-3f) hi = lo + 1e-3f;
            auto* shape = new btHeightfieldTerrainShape(h.Columns(), h.Rows(), rec.heights.data(),
                                                        1.0f, lo, hi, 1, PHY_FLOAT, false);
            shape->setLocalScaling(btVector3(h.CellSize() * s.x, s.y, h.CellSize() * s.z));
            // For height fields halfSegment holds the scaled mid height: samples from 2 to 6 at
            // scale 1 give 4. CenterPose adds it back.
            rec.halfSegment = (lo + hi) * 0.5f * s.y;  // Bullet centres the field on its mid height
            rec.shape.reset(shape);
            break;
        }
    }
    return true;
}

// Swaps a capsule's shape inside its body's compound without remaking the body. Every refusal
// comes before the first write, so false leaves the record as it was.
bool Impl::ReshapeInPlace(ColliderRec& rec) {
    BodyRec* body = rec.body;
    if (!body || body->kind != BodyRec::Kind::Rigid || !body->compound || !body->inWorld ||
        body->parked || rec.kind != Collider::ShapeKind::Capsule)
        return false;
    Collider& c = *rec.collider;
    const ShapeValues now = ValuesOf(c, rec.kind);
    if (now.trigger != rec.built.trigger || now.direction != rec.built.direction ||
        c.GetObject().GetTransform().LossyScale() != rec.scale)
        return false;
    // The stored child index is trusted only if that slot still holds this shape and the collider
    // still belongs to this body.
    if (rec.child < 0 || rec.child >= body->compound->getNumChildShapes() ||
        body->compound->getChildShape(rec.child) != rec.shape.get() ||
        NearestBody(c.GetObject()) != body)
        return false;
    // The new shape takes the old one's place in the record (the compound is pointed at it
    // below before anything reads it).
    BuildShape(rec);
    TakeLocal(rec, *body);
    btCompoundShapeChild& child = body->compound->getChildList()[rec.child];
    child.m_childShape = rec.shape.get();
    // The compound caches type and margin beside the pointer, so all three must change together.
    child.m_childShapeType = rec.shape->getShapeType();
    child.m_childMargin = rec.shape->getMargin();
    // Needed even when the local pose is unchanged, since it also refreshes the compound's bounds
    // for the new size.
    body->compound->updateChildTransform(rec.child, rec.local, true);
    btRigidBody& bt = *body->bt;
    if (body->dynamic) {
        // Bullet treats zero mass as static, hence the floor. The inertia comes from the
        // compound's bounds, so this must follow the update above.
        const float mass = std::max(body->rb->mass, 1e-4f);
        btVector3 inertia;
        body->compound->calculateLocalInertia(mass, inertia);
        bt.setMassProps(mass, inertia);
        bt.updateInertiaTensor();
        bt.activate(true);
    }
    WakeAround(*body);
    UpdateAabb(*body);
    ++boundsEpoch;
    // Makes the next check in Step run the simulation even if no body is active.
    structureChanged = true;
    return true;
}

btTransform Impl::ColliderWorld(const ColliderRec& rec) const {
    const btTransform& w = rec.body->bt->getWorldTransform();
    if (rec.body->kind == BodyRec::Kind::Rigid && rec.body->compound) return w * rec.local;
    return w;
}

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
    // The scale moves the centre here but is absent from the returned pose, because the shape
    // already has it built in.
    Vec3 p = t.TransformPoint(center);
    // Lifts the shape along the object's own up axis by the mid height, so that a sample of zero
    // lies level with the object's origin.
    if (rec.kind == Collider::ShapeKind::HeightField)
        p += t.Rotation() * Vec3(0, rec.halfSegment, 0);
    return btTransform(ToBt(t.Rotation()), ToBt(p));
}

}  // namespace Engine::PhysicsDetail
