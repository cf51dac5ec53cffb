// The static queries. Rays and swept spheres walk a flat tree of the static colliders
// (StaticTree) and the bounds of the bodies that move, nearest node first, and clip the ray at
// each closer hit, so that a long ray across a large site tests only the few colliders near
// its path. Boxes, spheres, capsules and height fields are tested analytically (a height
// field square by square along the cast, SurfaceSweep); meshes go through Bullet's own
// single-object tests.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/core/Log.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsDetail.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SurfaceClosestPoint.h"
#include "platform/physics/SurfaceSweep.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {

struct Cast {
    Vec3 o{0.0f}, d{0.0f};
    // 1 / d, with ±1e30 for axes the cast does not move along: finite, so that a node's
    // slab never gives 0 × infinity.
    Vec3 inv{0.0f};
    float radius = 0.0f;  // 0 for rays
    uint32_t mask = 0;
    bool triggers = false;
    bool onlyTriggers = false;
    const BodyRec* ignore = nullptr;  // a rigid body whose colliders the cast passes through
    const QuerySkip* skip = nullptr;  // objects whose colliders the cast passes through
#if defined(__SSE2__)
    __m128 o4, inv4, r4;  // the same, four lanes (the fourth unused)
#endif
};

// Whether a cast meets a tree node's box before `tmax`, with the distances it enters and
// leaves it; the test that decides which nodes a walk visits. `kSwept` false leaves out the
// box's growth by the radius, which is 0 for a ray (the same figures, two operations fewer).
template <bool kSwept = true>
[[gnu::always_inline]] inline bool RayAabb(const btDbvtAabbMm& v, const Cast& c, float tmax,
                                           float& tn, float& tf) {
#if defined(__SSE2__)
    __m128 mn = _mm_loadu_ps(static_cast<const btScalar*>(v.Mins()));
    __m128 mx = _mm_loadu_ps(static_cast<const btScalar*>(v.Maxs()));
    if constexpr (kSwept) {
        mn = _mm_sub_ps(mn, c.r4);
        mx = _mm_add_ps(mx, c.r4);
    }
    const __m128 a = _mm_mul_ps(_mm_sub_ps(mn, c.o4), c.inv4);
    const __m128 b = _mm_mul_ps(_mm_sub_ps(mx, c.o4), c.inv4);
    const __m128 n = _mm_min_ps(a, b), f = _mm_max_ps(a, b);
    // The latest entry and the earliest exit over x, y and z (lane 3 is not read).
    __m128 t0 = _mm_max_ss(n, _mm_shuffle_ps(n, n, _MM_SHUFFLE(1, 1, 1, 1)));
    t0 = _mm_max_ss(t0, _mm_shuffle_ps(n, n, _MM_SHUFFLE(2, 2, 2, 2)));
    t0 = _mm_max_ss(t0, _mm_setzero_ps());
    __m128 t1 = _mm_min_ss(f, _mm_shuffle_ps(f, f, _MM_SHUFFLE(1, 1, 1, 1)));
    t1 = _mm_min_ss(t1, _mm_shuffle_ps(f, f, _MM_SHUFFLE(2, 2, 2, 2)));
    t1 = _mm_min_ss(t1, _mm_set_ss(tmax));
    tn = _mm_cvtss_f32(t0);
    tf = _mm_cvtss_f32(t1);
    return tn <= tf;
#else
    const btVector3& mn = v.Mins();
    const btVector3& mx = v.Maxs();
    float t0 = 0.0f, t1 = tmax;
    for (int i = 0; i < 3; ++i) {
        const float a = (mn[i] - c.radius - c.o[i]) * c.inv[i];
        const float b = (mx[i] + c.radius - c.o[i]) * c.inv[i];
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
    }
    tn = t0;
    tf = t1;
    return t0 <= t1;
#endif
}

// The walk's stack: a fixed array for the depths a tree has in practice, the world's
// scratch vector beyond it. The count of spilled entries is kept here, so that the common
// case never reads the vector (whose fields the compiler must reload after every leaf call).
template <class Node>
class NodeStack {
public:
    using Entry = std::pair<Node, float>;
    explicit NodeStack(std::vector<Entry>& spill) : spill_(spill) { spill_.clear(); }
    bool Empty() const { return n_ == 0; }
    void Push(Node node, float enter) {
        if (n_ < kFixed) {
            fixed_[n_++] = Slot{node, enter};
        } else {
            spill_.emplace_back(node, enter);
            ++n_;
        }
    }
    Entry Pop() {
        if (--n_ >= kFixed) {
            const Entry e = spill_.back();
            spill_.pop_back();
            return e;
        }
        return {fixed_[n_].node, fixed_[n_].enter};
    }

private:
    // Plain slots, left unset until pushed: a walk runs per query and most use a few.
    struct Slot {
        Node node;
        float enter;
    };
    static constexpr int kFixed = 64;
    Slot fixed_[kFixed];
    int n_ = 0;  // entries held, the first kFixed in fixed_, the rest in spill_
    std::vector<Entry>& spill_;
};

// Nearest-first walk of one tree: children are pushed far first so that the near one is
// taken next, and nodes that begin beyond the best hit so far are skipped.
template <class Leaf>
void Walk(const btDbvtNode* root, const Cast& c, float& tmax, bool prune,
          std::vector<std::pair<const btDbvtNode*, float>>& spill, Leaf&& leaf) {
    if (!root) return;
    float tn, tf;
    if (!RayAabb(root->volume, c, tmax, tn, tf)) return;
    NodeStack<const btDbvtNode*> stack(spill);
    stack.Push(root, tn);
    while (!stack.Empty()) {
        const auto [node, enter] = stack.Pop();
        // tmax is the caller's variable, and a leaf may have shortened it since this node was
        // pushed. A node pushed with entry 8 is dropped once a hit at 5 is known. Walks that want
        // every hit pass prune = false.
        if (prune && enter > tmax) continue;
        if (node->isleaf()) {
            leaf(node);
            continue;
        }
        float t0n, t0f, t1n, t1f;
        const bool h0 = RayAabb(node->childs[0]->volume, c, tmax, t0n, t0f);
        const bool h1 = RayAabb(node->childs[1]->volume, c, tmax, t1n, t1f);
        if (h0 && h1) {
            // The stack returns the last entry first, so the nearer child is pushed last. An early
            // near hit shortens tmax and lets more of the remaining nodes be skipped.
            if (t0n <= t1n) {
                stack.Push(node->childs[1], t1n);
                stack.Push(node->childs[0], t0n);
            } else {
                stack.Push(node->childs[0], t0n);
                stack.Push(node->childs[1], t1n);
            }
        } else if (h0) {
            stack.Push(node->childs[0], t0n);
        } else if (h1) {
            stack.Push(node->childs[1], t1n);
        }
    }
}

// Slab test of a ray against a box centred at the origin; false when it misses or starts
// inside. `axis` is the face it enters through.
bool RayBox(const Vec3& o, const Vec3& d, const Vec3& h, float& t, int& axis) {
    // tn is the latest entry and tf the earliest exit over the axes seen so far; the ray is inside
    // the box only between them.
    float tn = -INFINITY, tf = INFINITY;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Without movement along this axis the slab is never crossed: the ray lies outside it for
        // good, or the axis sets no limit. Dividing could give 0 / 0 for an origin on a face.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The strict comparison lets the lower axis keep a tie, so a ray that meets an edge
        // exactly still gets one definite face.
        if (t1 > tn) {
            tn = t1;
            axis = i;
        }
        tf = std::min(tf, t2);
        if (tn > tf) return false;
    }
    // A negative tn means that the ray starts inside the box or that the box lies behind it. axis
    // stays -1 when no component of the direction was large enough to count.
    if (axis < 0 || tn < 0.0f || tf < 0.0f) return false;
    t = tn;
    return true;
}

// A point inside the box comes back unchanged, so the callers that measure the distance to it get
// 0.
Vec3 ClosestOnBox(const Vec3& p, const Vec3& h) {
    return glm::clamp(p, -h, h);
}

// Holds rotation and position but no scale, so lengths measured in this frame are world lengths.
// Shape sizes must therefore have their scale applied already or, as for meshes, be passed
// together with it.
struct LocalFrame {
    Quat rot;
    Vec3 pos;
    Vec3 ToLocal(const Vec3& p) const { return Inverse(rot) * (p - pos); }
    Vec3 DirToLocal(const Vec3& v) const { return Inverse(rot) * v; }
    Vec3 ToWorld(const Vec3& p) const { return rot * p + pos; }
    Vec3 DirToWorld(const Vec3& v) const { return rot * v; }
};

// Gives the ends of the capsule's inner segment in its own frame, without the radius. With axis 1
// and halfSegment 0.5 they are (0,-0.5,0) and (0,0.5,0).
void CapsuleEnds(const ColliderRec& rec, Vec3& a, Vec3& b) {
    Vec3 e{0.0f};
    e[rec.axis] = rec.halfSegment;
    a = -e;
    b = e;
}

// t starts at infinity so that the first real hit always counts as nearer. The shape tests fill
// point and normal in the collider's frame; TestCollider hands them on in world space.
struct Hit {
    float t = INFINITY;
    Vec3 point{0.0f}, normal{0.0f};
};

// Sphere (radius r, r = 0 for a ray) swept from o along d against a box: faces of the box
// grown by r, then the rounded edges and corners as capsules.
bool SweepBox(const Vec3& o, const Vec3& d, const Vec3& h, float r, Hit& hit) {
    // A sphere that already touches the box gives no hit, in line with rays that start inside. It
    // also ensures that none of the edge capsules below contains the start.
    if (r > 0.0f && SqrLength(o - ClosestOnBox(o, h)) <= r * r) return false;
    // The grown box encloses the rounded one, so missing it settles the matter. With h = (1,1,1),
    // r = 0.5 and a sweep from (-5,0,0) along +x, the entry is t = 3.5 at x = -1.5; stepping back
    // along the normal by r puts the contact at x = -1.
    const Vec3 grown = h + Vec3(r);
    const bool insideGrown =
        std::fabs(o.x) <= grown.x && std::fabs(o.y) <= grown.y && std::fabs(o.z) <= grown.z;
    if (!insideGrown) {
        float t;
        int axis;
        if (!RayBox(o, d, grown, t, axis)) return false;
        const Vec3 p = o + d * t;
        // The entry counts as a face hit only where the other two coordinates lie over the flat
        // part of that face. In the example above, an entry at y = 1.2 would be beyond h.y = 1, in
        // the region of a rounded edge.
        bool face = true;
        for (int i = 0; i < 3; ++i)
            if (i != axis && std::fabs(p[i]) > h[i]) face = false;
        if (face || r == 0.0f) {
            Vec3 n{0.0f};
            n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
            hit.t = t;
            hit.normal = n;
            hit.point = p - n * r;
            return true;
        }
    } else if (r == 0.0f) {
        return false;  // a ray starting inside
    }
    // Near an edge or corner (or starting in the grown box's corner region): the rounded
    // edges are capsules of radius r.
    float best = INFINITY;
    Vec3 bestPoint{0.0f};
    // Goes through the twelve edges: three directions, each with four sign pairs for the other two
    // axes. The capsules' end spheres cover the corners. The faces need no second test, because a
    // sweep can leave an edge region for a flat face only by crossing the rounded edge first.
    for (int ax = 0; ax < 3; ++ax) {
        const int u = (ax + 1) % 3, v = (ax + 2) % 3;
        for (int su = -1; su <= 1; su += 2)
            for (int sv = -1; sv <= 1; sv += 2) {
                Vec3 a{0.0f}, b{0.0f};
                a[ax] = -h[ax];
                b[ax] = h[ax];
                a[u] = b[u] = h[u] * static_cast<float>(su);
                a[v] = b[v] = h[v] * static_cast<float>(sv);
                float te;
                if (RayCapsule(o, d, a, b, r, te) && te < best) {
                    best = te;
                    // The edge itself lies on the box, so the point on it nearest to the sphere's
                    // centre is the contact, and the normal runs from there to the centre.
                    bestPoint = ClosestOnSegment(o + d * te, a, b);
                }
            }
    }
    if (best == INFINITY) return false;
    hit.t = best;
    hit.point = bestPoint;
    hit.normal = Normalized(o + d * best - bestPoint);
    return true;
}

// The height field's samples as the physics world lays them out; false when they do not fill
// its grid.
bool GridOf(const ColliderRec& rec, HeightGrid& g) {
    const auto& h = static_cast<const HeightFieldCollider&>(*rec.collider);
    g.heights = rec.heights.data();
    g.columns = h.Columns();
    g.rows = h.Rows();
    g.cellX = std::fabs(h.CellSize() * rec.scale.x);
    g.cellZ = std::fabs(h.CellSize() * rec.scale.z);
    g.scaleY = rec.scale.y;
    g.offsetY = rec.halfSegment;
    return rec.heights.size() == static_cast<size_t>(g.columns) * g.rows;
}

// A height field drawn the right way round: its grid is the shape the simulation collides
// with. A mirrored one goes through Bullet's own test.
bool Unmirrored(const ColliderRec& rec) {
    const auto& h = static_cast<const HeightFieldCollider&>(*rec.collider);
    return h.CellSize() > 0.0f && rec.scale.x > 0.0f && rec.scale.y > 0.0f && rec.scale.z > 0.0f;
}

bool Filtered(const ColliderRec& rec, const Cast& c) {
    if (rec.trigger ? !c.triggers : c.onlyTriggers) return true;
    const Object& object = rec.collider->GetObject();
    return !(c.mask & PhysicsLayers::Bit(object.Layer())) || (c.skip && c.skip->Covers(object));
}

// A body whose object the cast skips: its colliders (on that object or below it) are all
// skipped too, so none is tested. A body outside the skip may still carry skipped colliders
// on objects below it; those are left out as any hit is (Filtered).
bool Skipped(const BodyRec& body, const Cast& c) {
    return c.skip && body.object && c.skip->Covers(*body.object);
}

}  // namespace

namespace PhysicsDetail {

Vec3 Impl::ClosestPoint(const ColliderRec& rec, const Vec3& p) const {
    if (!rec.body) {
        Log::Error("[Physics] ClosestPoint on \"", rec.collider->GetObject().Name(),
                   "\": the collider is not simulated (see the earlier error), so it has no "
                   "surface; returning its object's position");
        return rec.collider->GetObject().GetTransform().Position();
    }
    const btTransform w = ColliderWorld(rec);
    const LocalFrame f{FromBt(w.getRotation()), FromBt(w.getOrigin())};
    const Vec3 lp = f.ToLocal(p);
    switch (rec.kind) {
        case Collider::ShapeKind::Box:
            return f.ToWorld(ClosestOnBox(lp, rec.halfExtents));
        case Collider::ShapeKind::Sphere: {
            const float len = Length(lp);
            return len <= rec.radius ? p : f.ToWorld(lp * (rec.radius / len));
        }
        case Collider::ShapeKind::Capsule: {
            Vec3 a, b;
            CapsuleEnds(rec, a, b);
            const Vec3 q = ClosestOnSegment(lp, a, b);
            const float len = Length(lp - q);
            return len <= rec.radius ? p : f.ToWorld(q + (lp - q) * (rec.radius / len));
        }
        case Collider::ShapeKind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(*rec.collider);
            return f.ToWorld(ClosestOnMesh(lp, m.Vertices(), m.Indices(), rec.scale));
        }
        case Collider::ShapeKind::HeightField: {
            HeightGrid g;
            if (!GridOf(rec, g)) return p;
            const Vec3 q = ClosestOnHeightGrid(lp, g);
            return q == lp ? p : f.ToWorld(q);
        }
    }
    return p;
}

}  // namespace PhysicsDetail

namespace {

// Does the same work as LocalFrame on Bullet's matrix, which spares the conversion to a quaternion
// for every collider tested. A vector times the basis multiplies by its transpose, which is the
// inverse only because the basis is a pure rotation.
struct BtFrame {
    btTransform w;
    Vec3 ToLocal(const Vec3& p) const { return FromBt(w.invXform(ToBt(p))); }
    Vec3 DirToLocal(const Vec3& v) const { return FromBt(ToBt(v) * w.getBasis()); }
    Vec3 ToWorld(const Vec3& p) const { return FromBt(w * ToBt(p)); }
    Vec3 DirToWorld(const Vec3& v) const { return FromBt(w.getBasis() * ToBt(v)); }
};

// Tests one collider against a cast up to tmax; fills hit when it is nearer.
// `pose` is the collider's world pose when the caller holds it, else null.
bool TestCollider(Impl& impl, ColliderRec& rec, const Cast& c, float tmax,
                  const btDbvtAabbMm& leafBox, const btTransform* pose, Hit& hit) {
    const BtFrame f{pose ? *pose : impl.ColliderWorld(rec)};
    const Vec3 lo = f.ToLocal(c.o), ld = f.DirToLocal(c.d);
    Hit h;
    bool ok = false;
    switch (rec.kind) {
        case Collider::ShapeKind::Box:
            ok = SweepBox(lo, ld, rec.halfExtents, c.radius, h);
            break;
        case Collider::ShapeKind::Sphere: {
            float t;
            if (RaySphere(lo, ld, Vec3(0.0f), rec.radius + c.radius, t)) {
                h.t = t;
                h.normal = Normalized(lo + ld * t);
                h.point = h.normal * rec.radius;
                ok = true;
            }
            break;
        }
        case Collider::ShapeKind::Capsule: {
            Vec3 a, b;
            CapsuleEnds(rec, a, b);
            float t;
            if (RayCapsule(lo, ld, a, b, rec.radius + c.radius, t)) {
                const Vec3 p = lo + ld * t;
                const Vec3 q = ClosestOnSegment(p, a, b);
                h.t = t;
                h.normal = Normalized(p - q);
                h.point = q + h.normal * rec.radius;
                ok = true;
            }
            break;
        }
        case Collider::ShapeKind::HeightField:
            if (HeightGrid g; Unmirrored(rec) && GridOf(rec, g)) {
                SweepHit s;
                ok = SweepSphereHeightGrid(lo, ld, c.radius, tmax, g, s);
                h.t = s.t;
                h.point = s.point;
                h.normal = s.normal;
                break;
            }
            [[fallthrough]];
        case Collider::ShapeKind::Mesh: {
            float tn, leafExit;
            RayAabb(leafBox, c, tmax, tn, leafExit);
            const float len = std::min(tmax, leafExit + 1.0f);
            if (!(len > 0.0f)) return false;
            const btVector3 from = ToBt(c.o), to = ToBt(c.o + c.d * len);
            const btTransform tf(btQuaternion::getIdentity(), from),
                tt(btQuaternion::getIdentity(), to);
            if (c.radius <= 0.0f) {
                btCollisionWorld::ClosestRayResultCallback cb(from, to);
                btCollisionWorld::rayTestSingle(tf, tt, rec.body->bt.get(), rec.shape.get(), f.w,
                                                cb);
                if (!cb.hasHit()) return false;
                h.t = cb.m_closestHitFraction * len;
                h.point = FromBt(cb.m_hitPointWorld);
                h.normal = Normalized(FromBt(cb.m_hitNormalWorld));
            } else {
                btSphereShape sphere(c.radius);
                btCollisionWorld::ClosestConvexResultCallback cb(from, to);
                btCollisionWorld::objectQuerySingle(&sphere, tf, tt, rec.body->bt.get(),
                                                    rec.shape.get(), f.w, cb, 0.0f);
                if (!cb.hasHit()) return false;
                h.t = cb.m_closestHitFraction * len;
                h.point = FromBt(cb.m_hitPointWorld);
                h.normal = Normalized(FromBt(cb.m_hitNormalWorld));
            }
            if (h.t >= tmax || h.t >= hit.t || Filtered(rec, c)) return false;
            hit = h;
            return true;
        }
    }
    // The layer is read only for a nearer hit: it lives on the object, away from the shape.
    if (!ok || h.t > tmax || h.t >= hit.t || Filtered(rec, c)) return false;
    hit.t = h.t;
    hit.point = f.ToWorld(h.point);
    hit.normal = f.DirToWorld(h.normal);
    return true;
}

// Translates the internal hit for the caller. rigidbody is null when the collider's body has no
// owner.
void Fill(const ColliderRec& rec, const Hit& h, RayHit& out) {
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.t;
    out.collider = rec.collider;
    out.object = &rec.collider->GetObject();
    out.rigidbody = rec.body && rec.body->Owner() ? rec.body->Owner()->rb : nullptr;
}

bool MakeCast(const Vec3& origin, const Vec3& direction, float radius, uint32_t mask,
              QueryTriggers triggers, Cast& c) {
    const Vec3 d = Normalized(direction);
    if (IsZero(d)) return false;
    c.o = origin;
    c.d = d;
    for (int i = 0; i < 3; ++i)
        c.inv[i] = std::fabs(d[i]) > 1e-30f ? 1.0f / d[i] : std::copysign(1e30f, d[i]);
#if defined(__SSE2__)
    c.o4 = _mm_setr_ps(origin.x, origin.y, origin.z, 0.0f);
    c.inv4 = _mm_setr_ps(c.inv.x, c.inv.y, c.inv.z, 0.0f);
    c.r4 = _mm_set1_ps(radius);
#endif
    c.radius = radius;
    c.mask = mask;
    c.triggers = triggers != QueryTriggers::Ignore;
    c.onlyTriggers = triggers == QueryTriggers::Only;
    return true;
}

// Every body whose bounds a cast meets before `tmax`, as leaf(body, colliders, count, bounds,
// pose of a static's collider or null):
// the statics from
// the flat query tree and its loose list, then the bodies that move (by their bounds when
// they are few, else through Bullet's trees).
// The quiet groups' members a cast meets, their poses brought up to date first (the groups in
// Bullet's world are found with the bodies that move).
template <class Leaf>
void QuietCandidates(Impl& impl, const Cast& c, float& tmax, bool prune, Leaf&& leaf) {
    if (!impl.quietTree.m_root) return;
    auto group = [&](const btDbvtNode* node) {
        QuietGroup& g = *static_cast<QuietGroup*>(node->data);
        // Only solid colliders ride on quiet bodies. What the cast skips covers the top body's
        // object and so every member below it.
        if (g.inBullet || !g.top || !(c.mask & g.layers) || c.onlyTriggers || Skipped(*g.top, c))
            return;
        // The group's sphere, tighter than its leaf's box, before any member is read.
        const Vec3 center = g.top->object->GetTransform().Position();
        const float reach = g.radius + c.radius;
        if (SqrLength(ClosestOnSegment(center, c.o, c.o + c.d * tmax) - center) > reach * reach)
            return;
        impl.SyncQuiet(g);
        float tn, tf;
        for (BodyRec* m : g.members)
            if (RayAabb(m->quietBox, c, tmax, tn, tf))
                leaf(*m, m->colliders.data(), m->colliders.size(), m->quietBox, nullptr);
    };
    Walk(impl.quietTree.m_root, c, tmax, prune, impl.stack, group);
    impl.GrowQuietLeaves();
}

template <class Leaf>
void MovingCandidates(Impl& impl, const Cast& c, float& tmax, bool prune, Leaf&& leaf);

// The flat tree of the statics, nearest node first.
template <bool kSwept, class Leaf>
void StaticCandidates(Impl& impl, const Cast& c, float& tmax, bool prune, Leaf& leaf) {
    const StaticTree& tree = impl.staticTree;
    float tn, tf;
    const std::vector<StaticTree::Node>& nodes = tree.Nodes();
    if (!nodes.empty() && RayAabb<kSwept>(nodes[0].box, c, tmax, tn, tf)) {
        const StaticTree::Node* const base = nodes.data();
        const StaticTree::Item* const items = tree.Items().data();
        NodeStack<int32_t> stack(impl.flatStack);
        // The walk descends straight into the nearer child it meets (its entry lies before
        // tmax, as the box test clips at it) and keeps only the farther one on the stack; a
        // node taken from the stack is skipped when it begins beyond the best hit so far.
        int32_t index = 0;
        for (;;) {
            const StaticTree::Node& node = base[index];
            if (node.count > 0) {
                const StaticTree::Item* const end = items + node.second + node.count;
                for (const StaticTree::Item* item = items + node.second; item != end; ++item)
                    if (item->body && RayAabb<kSwept>(item->box, c, tmax, tn, tf))
                        leaf(*item->body, &item->rec, 1, item->box, &item->pose);
            } else {
                const int32_t a = index + 1, b = node.second;
                float an, af, bn, bf;
                const bool ha = RayAabb<kSwept>(base[a].box, c, tmax, an, af);
                const bool hb = RayAabb<kSwept>(base[b].box, c, tmax, bn, bf);
                if (ha && hb) {
                    if (an <= bn) {
                        stack.Push(b, bn);
                        index = a;
                    } else {
                        stack.Push(a, an);
                        index = b;
                    }
                    continue;
                }
                if (ha || hb) {
                    index = ha ? a : b;
                    continue;
                }
            }
            bool next = false;
            while (!stack.Empty()) {
                const auto [i, enter] = stack.Pop();
                if (prune && enter > tmax) continue;
                index = i;
                next = true;
                break;
            }
            if (!next) break;
        }
    }
}

template <class Leaf>
void Candidates(Impl& impl, const Cast& c, float& tmax, bool prune, Leaf&& leaf) {
    impl.EnsureQuietGroups();
    StaticTree& tree = impl.staticTree;
    tree.Refresh();
    if (c.radius > 0.0f)
        StaticCandidates<true>(impl, c, tmax, prune, leaf);
    else
        StaticCandidates<false>(impl, c, tmax, prune, leaf);
    float tn, tf;
    for (BodyRec* b : tree.Loose()) {
        const btDbvtAabbMm box = StaticTree::BoundsOf(*b);
        if (RayAabb(box, c, tmax, tn, tf))
            leaf(*b, b->colliders.data(), b->colliders.size(), box, nullptr);
    }
    MovingCandidates(impl, c, tmax, prune, leaf);
    QuietCandidates(impl, c, tmax, prune, leaf);
}

// The bodies that move, in Bullet's world: by their bounds when they are few, else through
// Bullet's trees.
template <class Leaf>
void MovingCandidates(Impl& impl, const Cast& c, float& tmax, bool prune, Leaf&& leaf) {
    float tn, tf;
    if (impl.movers.size() + impl.attachments.size() <= 64) {
        for (const auto& [box, b] : impl.MoverBounds())
            if (RayAabb(box, c, tmax, tn, tf))
                leaf(*b, b->colliders.data(), b->colliders.size(), box, nullptr);
        return;
    }
    auto moving = [&](const btDbvtNode* node) {
        auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
        auto* body = static_cast<BodyRec*>(
            static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (body && body->kind != BodyRec::Kind::Static)
            leaf(*body, body->colliders.data(), body->colliders.size(), node->volume, nullptr);
    };
    Walk(impl.broadphase.m_sets[0].m_root, c, tmax, prune, impl.stack, moving);
    const std::vector<BodyRec*>& resting = impl.RestingBodies();
    if (resting.size() > Impl::kMaxRestingListed) {
        Walk(impl.broadphase.m_sets[1].m_root, c, tmax, prune, impl.stack, moving);
        return;
    }
    for (BodyRec* b : resting) {
        if (!b) continue;  // left the world since the step
        const auto* proxy = static_cast<const btDbvtProxy*>(b->bt->getBroadphaseHandle());
        if (!proxy || proxy->stage != btDbvtBroadphase::STAGECOUNT) continue;  // walked above
        const btDbvtAabbMm box = StaticTree::BoundsOf(*b);
        if (RayAabb(box, c, tmax, tn, tf))
            leaf(*b, b->colliders.data(), b->colliders.size(), box, nullptr);
    }
}

// The nearest hit of a cast over every body.
bool Nearest(Impl& impl, const Cast& c, float maxDistance, RayHit* out) {
    float tmax = maxDistance;
    Hit best;
    ColliderRec* bestRec = nullptr;
    auto leaf = [&](BodyRec& body, ColliderRec* const* recs, size_t n, const btDbvtAabbMm& box,
                    const btTransform* pose) {
        if (c.ignore && body.Owner() == c.ignore) return;
        if (Skipped(body, c)) return;
        for (size_t i = 0; i < n; ++i) {
            ColliderRec* rec = recs[i];
            if (rec->trigger && !c.triggers) continue;
            if (TestCollider(impl, *rec, c, tmax, box, pose, best)) {
                bestRec = rec;
                tmax = best.t;
            }
        }
    };
    Candidates(impl, c, tmax, true, leaf);
    if (!bestRec) return false;
    if (out) Fill(*bestRec, best, *out);
    return true;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RayHit& hit,
                           float maxDistance, uint32_t layerMask, QueryTriggers triggers) const {
    Cast c;
    // Written as a negated comparison so that a NaN distance is refused as well. `hit` keeps its
    // old content whenever the result is false.
    if (!(maxDistance > 0.0f) || !MakeCast(origin, direction, 0.0f, layerMask, triggers, c))
        return false;
    return Nearest(*impl_, c, maxDistance, &hit);
}

bool PhysicsWorld::RaycastIgnoring(const Rigidbody* ignore, const Vec3& origin,
                                   const Vec3& direction, RayHit& hit, float maxDistance,
                                   uint32_t layerMask, QueryTriggers triggers) const {
    Cast c;
    if (!(maxDistance > 0.0f) || !MakeCast(origin, direction, 0.0f, layerMask, triggers, c))
        return false;
    // Set after MakeCast has succeeded. With a null `ignore` this behaves like the plain Raycast.
    c.ignore = ignore ? ignore->rec_ : nullptr;
    return Nearest(*impl_, c, maxDistance, &hit);
}

bool PhysicsWorld::Raycast(const QuerySkip& skip, const Vec3& origin, const Vec3& direction,
                           RayHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggers triggers) const {
    Cast c;
    if (!(maxDistance > 0.0f) || !MakeCast(origin, direction, 0.0f, layerMask, triggers, c))
        return false;
    c.skip = &skip;
    return Nearest(*impl_, c, maxDistance, &hit);
}

bool PhysicsWorld::SphereCast(const QuerySkip& skip, const Vec3& origin, float radius,
                              const Vec3& direction, RayHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers) const {
    Cast c;
    if (!(maxDistance > 0.0f) || !(radius >= 0.0f) ||
        !MakeCast(origin, direction, radius, layerMask, triggers, c))
        return false;
    c.skip = &skip;
    return Nearest(*impl_, c, maxDistance, &hit);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           uint32_t layerMask, QueryTriggers triggers) const {
    Cast c;
    if (!(maxDistance > 0.0f) || !MakeCast(origin, direction, 0.0f, layerMask, triggers, c))
        return false;
    return Nearest(*impl_, c, maxDistance, nullptr);
}

// hit.distance is how far the sphere's centre travels, while hit.point lies on the collider. A
// radius of 0 gives the same result as a ray. Boxes, spheres and capsules that the sphere touches
// at its start are not reported.
bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RayHit& hit,
                              float maxDistance, uint32_t layerMask, QueryTriggers triggers) const {
    Cast c;
    if (!(maxDistance > 0.0f) || !(radius >= 0.0f) ||
        !MakeCast(origin, direction, radius, layerMask, triggers, c))
        return false;
    return Nearest(*impl_, c, maxDistance, &hit);
}

bool PhysicsWorld::Linecast(const Vec3& start, const Vec3& end, RayHit* hit, uint32_t layerMask,
                            QueryTriggers triggers) const {
    // The length becomes the cast's limit, so hit.distance is in world units and no fraction of
    // the line. Equal end points give no hit.
    const float len = Distance(start, end);
    Cast c;
    if (!(len > 0.0f) || !MakeCast(start, end - start, 0.0f, layerMask, triggers, c)) return false;
    return Nearest(*impl_, c, len, hit);
}

namespace {

// Every hit along a ray into the world's scratch, nearest first; returns the count.
size_t AllHits(Impl& impl, const Cast& c, float maxDistance) {
    impl.hitScratch.clear();
    float tmax = maxDistance;
    auto leaf = [&](BodyRec& body, ColliderRec* const* recs, size_t n, const btDbvtAabbMm& box,
                    const btTransform* pose) {
        if (Skipped(body, c)) return;
        for (size_t i = 0; i < n; ++i) {
            ColliderRec* rec = recs[i];
            if (rec->trigger && !c.triggers) continue;
            Hit h;
            if (TestCollider(impl, *rec, c, tmax, box, pose, h)) {
                RayHit r;
                Fill(*rec, h, r);
                impl.hitScratch.push_back(r);
            }
        }
    };
    Candidates(impl, c, tmax, false, leaf);
    std::stable_sort(impl.hitScratch.begin(), impl.hitScratch.end(),
                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    return impl.hitScratch.size();
}

}  // namespace

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, RayHit* out, int capacity,
                             float maxDistance, uint32_t layerMask, QueryTriggers triggers) const {
    Cast c;
    if (capacity <= 0 || !(maxDistance > 0.0f) ||
        !MakeCast(origin, direction, 0.0f, layerMask, triggers, c))
        return 0;
    const size_t found = AllHits(*impl_, c, maxDistance);
    // The hits are sorted before the cut, so with 5 found and room for 3 the caller gets the
    // nearest 3.
    const int n = static_cast<int>(std::min(static_cast<size_t>(capacity), found));
    std::copy_n(impl_->hitScratch.begin(), n, out);
    return n;
}

int PhysicsWorld::RaycastAll(const QuerySkip& skip, const Vec3& origin, const Vec3& direction,
                             RayHit* out, int capacity, float maxDistance, uint32_t layerMask,
                             QueryTriggers triggers) const {
    Cast c;
    if (capacity <= 0 || !(maxDistance > 0.0f) ||
        !MakeCast(origin, direction, 0.0f, layerMask, triggers, c))
        return 0;
    c.skip = &skip;
    const size_t found = AllHits(*impl_, c, maxDistance);
    const int n = static_cast<int>(std::min(static_cast<size_t>(capacity), found));
    std::copy_n(impl_->hitScratch.begin(), n, out);
    return n;
}

std::vector<RayHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                             float maxDistance, uint32_t layerMask,
                                             QueryTriggers triggers) const {
    Cast c;
    if (!(maxDistance > 0.0f) || !MakeCast(origin, direction, 0.0f, layerMask, triggers, c))
        return {};
    // One allocation of the exact size: the hits are gathered in the world's scratch first.
    const size_t found = AllHits(*impl_, c, maxDistance);
    return std::vector<RayHit>(impl_->hitScratch.begin(),
                               impl_->hitScratch.begin() + static_cast<std::ptrdiff_t>(found));
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, Collider** out, int capacity,
                                uint32_t layerMask, QueryTriggers triggers) const {
    if (capacity <= 0 || !(radius >= 0.0f)) return 0;
    Impl& impl = *impl_;
    const btDbvtAabbMm box = btDbvtAabbMm::FromCR(ToBt(center), radius);
    Cast c;
    c.mask = layerMask;
    c.triggers = triggers != QueryTriggers::Ignore;
    c.onlyTriggers = triggers == QueryTriggers::Only;
    int count = 0;
    auto test = [&](ColliderRec& rec) {
        const BtFrame f{impl.ColliderWorld(rec)};
        const Vec3 lc = f.ToLocal(center);
        switch (rec.kind) {
            case Collider::ShapeKind::Box:
                return SqrLength(lc - ClosestOnBox(lc, rec.halfExtents)) <= radius * radius;
            case Collider::ShapeKind::Sphere: {
                const float r = radius + rec.radius;
                return SqrLength(lc) <= r * r;
            }
            case Collider::ShapeKind::Capsule: {
                Vec3 a, b;
                CapsuleEnds(rec, a, b);
                const float r = radius + rec.radius;
                return SqrLength(lc - ClosestOnSegment(lc, a, b)) <= r * r;
            }
            default: {
                struct Cb : btCollisionWorld::ContactResultCallback {
                    bool found = false;
                    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int,
                                             int, const btCollisionObjectWrapper*, int,
                                             int) override {
                        found = true;
                        return 0;
                    }
                } cb;
                btSphereShape sphere(std::max(radius, 1e-4f));
                btCollisionObject probe;
                probe.setCollisionShape(&sphere);
                probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
                impl.dyn.contactPairTest(&probe, rec.body->bt.get(), cb);
                return cb.found;
            }
        }
    };
    auto& stack = impl.stack;
    for (int s = 0; s < 2 && count < capacity; ++s) {
        const btDbvtNode* root = impl.broadphase.m_sets[s].m_root;
        if (!root) continue;
        stack.clear();
        stack.emplace_back(root, 0.0f);
        while (!stack.empty() && count < capacity) {
            const btDbvtNode* node = stack.back().first;
            stack.pop_back();
            if (!Intersect(node->volume, box)) continue;
            if (!node->isleaf()) {
                stack.emplace_back(node->childs[1], 0.0f);
                stack.emplace_back(node->childs[0], 0.0f);
                continue;
            }
            auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
            auto* body = static_cast<BodyRec*>(
                static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
            if (!body) continue;
            for (ColliderRec* rec : body->colliders) {
                if (count >= capacity) break;
                if (Filtered(*rec, c)) continue;
                if (test(*rec)) out[count++] = rec->collider;
            }
        }
    }
    impl.EnsureQuietGroups();
    if (impl.quietTree.m_root && count < capacity) {
        struct Groups : btDbvt::ICollide {
            std::vector<QuietGroup*> met;
            void Process(const btDbvtNode* leaf) override {
                met.push_back(static_cast<QuietGroup*>(leaf->data));
            }
        } groups;
        impl.quietTree.collideTV(impl.quietTree.m_root, box, groups);
        for (QuietGroup* g : groups.met) {
            // Found in the broadphase above, or with no collider the overlap looks for.
            if (g->inBullet || !g->top || !(c.mask & g->layers) || c.onlyTriggers) continue;
            impl.SyncQuiet(*g);
            for (BodyRec* m : g->members) {
                if (!Intersect(m->quietBox, box)) continue;
                for (ColliderRec* rec : m->colliders) {
                    if (count >= capacity) break;
                    if (Filtered(*rec, c)) continue;
                    if (test(*rec)) out[count++] = rec->collider;
                }
            }
        }
        impl.GrowQuietLeaves();
    }
    return count;
}

}  // namespace Engine
