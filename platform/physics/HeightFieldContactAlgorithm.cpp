#include "platform/physics/HeightFieldContactAlgorithm.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace Engine::PhysicsDetail {

namespace {

// The convex shape in the height field's frame, reduced to what the separation tests read.
// Shapes of other kinds are not tested: every triangle goes to Bullet.
struct ConvexExtent {
    enum class Kind { None, Box, Sphere, Capsule } kind = Kind::None;
    btVector3 center{0, 0, 0};
    btVector3 axis[3];                // box: its axes; capsule: axis[0] is its segment's
    btVector3 half{0, 0, 0};          // box: half extents, margin included
    btScalar radius = 0, segment = 0;  // sphere, capsule: radius; capsule: half its segment
    btScalar reach = 0;  // distance beyond the shape at which a triangle may still give a contact

    // How far the shape reaches from its centre along unit direction n.
    btScalar Support(const btVector3& n) const {
        switch (kind) {
            case Kind::Box:
                return half.x() * btFabs(axis[0].dot(n)) + half.y() * btFabs(axis[1].dot(n)) +
                       half.z() * btFabs(axis[2].dot(n));
            case Kind::Sphere:
                return radius;
            case Kind::Capsule:
                return radius + segment * btFabs(axis[0].dot(n));
            case Kind::None:
                break;
        }
        return 0;
    }

    // True when an axis proves the triangle farther from the shape than `reach`.
    bool Separated(const btVector3* t) const {
        if (kind == Kind::None) return false;
        btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
        const btScalar len = n.length();
        if (!(len > SIMD_EPSILON)) return false;  // a sliver: Bullet decides
        n /= len;
        const btScalar d = (center - t[0]).dot(n), r = Support(n);
        if (d - r > reach || d + r < -reach) return true;
        // The normals of the triangle's edges in its plane: a shape beside the triangle, as a
        // capsule standing on flat ground is beside all but the squares under its foot.
        for (int i = 0; i < 3; ++i) {
            const btVector3& a = t[i];
            const btVector3& b = t[(i + 1) % 3];
            btVector3 m = (b - a).cross(n);
            const btScalar edge = m.length();
            if (!(edge > SIMD_EPSILON)) continue;
            m /= edge;
            // The triangle lies on the side of its third vertex: at most 0 along m (m points
            // away from it when that vertex is behind), or the axis is flipped to make it so.
            if ((t[(i + 2) % 3] - a).dot(m) > 0) m = -m;
            if ((center - a).dot(m) - Support(m) > reach) return true;
        }
        if (kind != Kind::Box) return false;
        for (int i = 0; i < 3; ++i) {
            const btScalar a = (t[0] - center).dot(axis[i]), b = (t[1] - center).dot(axis[i]),
                           c = (t[2] - center).dot(axis[i]);
            const btScalar lo = std::min(a, std::min(b, c)), hi = std::max(a, std::max(b, c));
            if (lo > half[i] + reach || hi < -half[i] - reach) return true;
        }
        return false;
    }
};

// Bullet's triangle callback, asked first whether a triangle can give a contact at all.
ATTRIBUTE_ALIGNED16(class) SkippingTriangleCallback : public btConvexTriangleCallback {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();
    using btConvexTriangleCallback::btConvexTriangleCallback;
    ConvexExtent extent;

    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        if (extent.Separated(triangle)) return;
        btConvexTriangleCallback::processTriangle(triangle, partId, triangleIndex);
    }
};

ATTRIBUTE_ALIGNED16(class) HeightFieldContactAlgorithm : public btActivatingCollisionAlgorithm {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    HeightFieldContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                const btCollisionObjectWrapper* body0,
                                const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, body0, body1),
          callback_(ci.m_dispatcher1, body0, body1, swapped),
          swapped_(swapped) {}

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override {
        const btCollisionObjectWrapper* convex = swapped_ ? body1 : body0;
        const btCollisionObjectWrapper* field = swapped_ ? body0 : body1;
        if (!field->getCollisionShape()->isConcave() || !convex->getCollisionShape()->isConvex())
            return;
        const auto* concave = static_cast<const btConcaveShape*>(field->getCollisionShape());
        const btScalar margin = concave->getMargin();
        btPersistentManifold* manifold = callback_.m_manifoldPtr;
        result->setPersistentManifold(manifold);
        callback_.setTimeStepAndCounters(margin, info, convex, field, result);
        manifold->setBodies(convex->getCollisionObject(), field->getCollisionObject());
        Measure(*convex, *field, margin + result->m_closestPointDistanceThreshold +
                                     manifold->getContactBreakingThreshold());
        concave->processAllTriangles(&callback_, callback_.getAabbMin(), callback_.getAabbMax());
        result->refreshContactPoints();
        callback_.clearWrapperData();
    }

    // Bodies move in discrete steps here (fast ones are swept by the world, not the pair).
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (callback_.m_manifoldPtr) manifolds.push_back(callback_.m_manifoldPtr);
    }

private:
    // The convex shape seen from the height field, and how near a triangle must come.
    void Measure(const btCollisionObjectWrapper& convex, const btCollisionObjectWrapper& field,
                 btScalar reach) {
        ConvexExtent& e = callback_.extent;
        const btTransform local = field.getWorldTransform().inverse() * convex.getWorldTransform();
        const btMatrix3x3& basis = local.getBasis();
        e.center = local.getOrigin();
        const btCollisionShape* shape = convex.getCollisionShape();
        // Rounding in the transforms and in Bullet's own distance: a hair more, never less.
        e.reach = reach + btScalar(1e-3) + btScalar(1e-5) * e.center.length();
        e.kind = ConvexExtent::Kind::None;
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                e.kind = ConvexExtent::Kind::Box;
                e.half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
                for (int i = 0; i < 3; ++i) e.axis[i] = basis.getColumn(i);
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                e.kind = ConvexExtent::Kind::Sphere;
                e.radius = static_cast<const btSphereShape*>(shape)->getRadius();
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                e.kind = ConvexExtent::Kind::Capsule;
                e.radius = capsule->getRadius();
                e.segment = capsule->getHalfHeight();
                e.axis[0] = basis.getColumn(capsule->getUpAxis());
                break;
            }
            default:
                break;
        }
    }

    SkippingTriangleCallback callback_;
    bool swapped_;
};

template <bool Swapped>
struct Create : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        // From the heap, not the dispatcher's pool: the pool's blocks are sized for Bullet's own
        // algorithms. The dispatcher frees a block outside its pool with btAlignedFree.
        void* mem = btAlignedAlloc(sizeof(HeightFieldContactAlgorithm), 16);
        return new (mem) HeightFieldContactAlgorithm(ci, body0, body1, Swapped);
    }
};

}  // namespace

void UseHeightFieldContacts(btCollisionDispatcher& dispatcher) {
    static Create<false> convexFirst;
    static Create<true> fieldFirst;
    for (int convex : {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}) {
        dispatcher.registerCollisionCreateFunc(convex, TERRAIN_SHAPE_PROXYTYPE, &convexFirst);
        dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, convex, &fieldFirst);
    }
}

}  // namespace Engine::PhysicsDetail
