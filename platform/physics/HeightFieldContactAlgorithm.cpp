#include "platform/physics/HeightFieldContactAlgorithm.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/physics/SurfaceClosestPoint.h"
#include "platform/physics/SurfaceSweep.h"

namespace Engine::PhysicsDetail {

namespace {

Vec3 V(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}

// The closest points of segments p0p1 and q0q1 (either may be a point).
void ClosestOfSegments(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1, Vec3& onP,
                       Vec3& onQ) {
    const Vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) {
        s = t = 0;
    } else if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
}

// The closest points of segment p0p1 and triangle t; false when the segment passes through the
// triangle (the shapes' cores overlap, and the depth is a matter for Bullet's own solver).
bool ClosestOfSegmentAndTriangle(const Vec3& p0, const Vec3& p1, const Vec3* t, Vec3& onSegment,
                                 Vec3& onTriangle) {
    const Vec3 n = glm::cross(t[1] - t[0], t[2] - t[0]);
    const float d0 = glm::dot(p0 - t[0], n), d1 = glm::dot(p1 - t[0], n);
    if ((d0 <= 0 && d1 >= 0) || (d0 >= 0 && d1 <= 0)) {
        // Crossing the plane: through the triangle when the crossing point is inside it.
        const float span = d0 - d1;
        const Vec3 x = span != 0 ? p0 + (p1 - p0) * (d0 / span) : p0;
        const Vec3 e0 = glm::cross(t[1] - t[0], x - t[0]), e1 = glm::cross(t[2] - t[1], x - t[1]),
                   e2 = glm::cross(t[0] - t[2], x - t[2]);
        if (glm::dot(e0, n) >= 0 && glm::dot(e1, n) >= 0 && glm::dot(e2, n) >= 0) return false;
    }
    // Otherwise the closest pair has an end of the segment, or a point of a triangle's edge.
    float best = INFINITY;
    auto consider = [&](const Vec3& a, const Vec3& b) {
        const float d = glm::dot(a - b, a - b);
        if (d < best) {
            best = d;
            onSegment = a;
            onTriangle = b;
        }
    };
    consider(p0, ClosestOnTriangle(p0, t[0], t[1], t[2]));
    consider(p1, ClosestOnTriangle(p1, t[0], t[1], t[2]));
    for (int i = 0; i < 3; ++i) {
        Vec3 a, b;
        ClosestOfSegments(p0, p1, t[i], t[(i + 1) % 3], a, b);
        consider(a, b);
    }
    return true;
}

// The convex shape in the height field's frame, reduced to what the separation tests read.
// Shapes of other kinds are not tested: every triangle goes to Bullet.
struct ConvexExtent {
    enum class Kind { None, Box, Sphere, Capsule } kind = Kind::None;
    btVector3 center{0, 0, 0};
    btVector3 axis[3];                 // box: its axes; capsule: axis[0] is its segment's
    btVector3 half{0, 0, 0};           // box: half extents, margin included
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

    // Set for each pass over a pair: the result the contacts go to, the height field's pose
    // and its triangles' margin.
    btManifoldResult* result = nullptr;
    const btCollisionObject* field = nullptr;
    btTransform fieldPose = btTransform::getIdentity();
    btScalar triangleMargin = 0;
    bool direct = true;  // capsules met directly

    void processTriangle(btVector3 * triangle, int partId, int triangleIndex) override {
        if (extent.Separated(triangle)) return;
        if (direct && extent.kind == ConvexExtent::Kind::Capsule &&
            TestTriangleAgainstAabb2(triangle, getAabbMin(), getAabbMax()) &&
            CapsuleContact(triangle, partId, triangleIndex))
            return;
        btConvexTriangleCallback::processTriangle(triangle, partId, triangleIndex);
    }

private:
    // A capsule meets a triangle at the closest points of its segment and the triangle, as
    // Bullet's distance algorithm finds them, but worked out directly. False when the segment
    // passes through the triangle: that depth is left to Bullet.
    bool CapsuleContact(const btVector3* triangle, int partId, int triangleIndex) {
        const Vec3 t[3] = {V(triangle[0]), V(triangle[1]), V(triangle[2])};
        const Vec3 c = V(extent.center), u = V(extent.axis[0]) * extent.segment;
        Vec3 onSegment(0.0f), onTriangle(0.0f);
        if (!ClosestOfSegmentAndTriangle(c - u, c + u, t, onSegment, onTriangle)) return false;
        const Vec3 gap = onSegment - onTriangle;
        const float distance = glm::length(gap);
        if (distance < 1e-4f) return false;  // too close to tell a normal: Bullet decides
        const btVector3 normal = fieldPose.getBasis() * Bt(gap / distance);
        const btVector3 point = fieldPose(Bt(onTriangle)) + normal * triangleMargin;
        const btScalar depth = distance - extent.radius - triangleMargin;
        if (result->getBody0Internal() == field)
            result->setShapeIdentifiersA(partId, triangleIndex);
        else
            result->setShapeIdentifiersB(partId, triangleIndex);
        result->addContactPoint(normal, point, depth);
        return true;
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
        Measure(*convex, *field,
                margin + result->m_closestPointDistanceThreshold +
                    manifold->getContactBreakingThreshold());
        callback_.result = result;
        callback_.field = field->getCollisionObject();
        callback_.fieldPose = field->getWorldTransform();
        callback_.triangleMargin = margin;
        // Closest-point queries (a distance asked beyond contact) keep Bullet's own algorithms.
        callback_.direct = result->m_closestPointDistanceThreshold <= 0;
        concave->processAllTriangles(&callback_, callback_.getAabbMin(), callback_.getAabbMax());
        result->refreshContactPoints();
        callback_.clearWrapperData();
    }

    // Bodies move in discrete steps here (fast ones are swept by the world, not the pair).
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray & manifolds) override {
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
