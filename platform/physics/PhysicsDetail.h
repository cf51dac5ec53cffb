// Internal to the physics module: the records that tie components to Bullet objects and the
// world's private state. Only this module's sources include it; nothing outside sees Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/InPlace.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RecordPool.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/StaticTree.h"

class btTriangleIndexVertexArray;

namespace Engine::PhysicsDetail {

inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline Quat FromBt(const btQuaternion& q) {
    return QuatXYZW(q.x(), q.y(), q.z(), q.w());
}

struct Impl;
struct BodyRec;
struct QuietGroup;

/// The authored values a shape was built from, to notice direct field writes.
struct ShapeValues {
    Vec3 center{0.0f}, dims{0.0f};
    int direction = 0;
    bool trigger = false;
    float dynamicFriction = 0.0f, staticFriction = 0.0f, bounciness = 0.0f;
    bool SameShape(const ShapeValues& o) const {
        return center == o.center && dims == o.dims && direction == o.direction &&
               trigger == o.trigger;
    }
    bool SameMaterial(const ShapeValues& o) const {
        return dynamicFriction == o.dynamicFriction && staticFriction == o.staticFriction &&
               bounciness == o.bounciness;
    }
};

/// The pose of a rigid body's centre of mass in its object's frame.
inline btTransform ComOffset(const Rigidbody& rb) {
    return btTransform(btQuaternion::getIdentity(), ToBt(rb.centerOfMass));
}

/// The rigid-body values a body was built from.
struct BodyValues {
    Vec3 centerOfMass{0.0f};
    float mass = 0.0f, sleepThreshold = 0.0f;
    bool kinematic = false, gravity = false, freezeX = false, freezeY = false, freezeZ = false;
    bool onlyTriggers = false;
    bool operator==(const BodyValues&) const = default;
};

/// Room for the primitive shapes (box, sphere, capsules) inside their collider's record.
constexpr size_t kShapeBytes =
    std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape),
              sizeof(btCapsuleShapeX), sizeof(btCapsuleShapeZ)});

/// One collider in the simulation: its Bullet shape and where it sits in its body.
struct ColliderRec {
    Impl* impl = nullptr;
    Collider* collider = nullptr;    // unregisters itself before it goes
    const Object* object = nullptr;  // the collider's object
    BodyRec* body = nullptr;         // null while it cannot be simulated (concave on a body)
    BodyRec* rejectedBy = nullptr;   // the rigid body that could not take it
    int child = 0;                   // index in the body's compound shape
    InPlace<btCollisionShape, kShapeBytes, 16> shape;  // primitives in place, others made
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<float> heights;                      // the height field keeps a pointer into this
    btTransform local = btTransform::getIdentity();  // pose in the body (static: identity)
    Vec3 scale{1.0f};
    Collider::ShapeKind kind = Collider::ShapeKind::Box;
    ShapeValues built;      // the values the shape was built from
    size_t ownedIndex = 0;  // index in Impl::colliderRecs
    // On a body: the change count of the collider's object relative to the body's object
    // when `local` was taken, so that a child moved by an animation or code is followed.
    uint64_t localChange = 0;
    // Analytic query data in the shape's own frame, scaled.
    Vec3 halfExtents{0.5f};
    float radius = 0.5f;
    float halfSegment = 0.0f;  // capsule: half the distance between the cap centres
    int axis = 1;
    bool trigger = false;
    // Listener cache: Step bits of the components on the collider's object and its body's.
    Object* bodyObject = nullptr;
    size_t ownCount = SIZE_MAX, bodyCount = SIZE_MAX;
    uint32_t steps = 0;
};

/// One Bullet collision object: a static collider, a rigid body with its solid colliders, or
/// a trigger collider riding on a rigid body.
struct BodyRec final : Transform::Watcher {
    enum class Kind { Static, Rigid, Attachment };
    /// Static: its object's transform moved; the body is queued to follow before the next step.
    void TransformMoved(Transform& t) override;
    size_t movedIndex = SIZE_MAX;    // Static: index in Impl::movedStatics while queued
    size_t restingIndex = SIZE_MAX;  // Rigid, attachment: index in Impl::restingBodies
    // Rigid and quiet: the group it is queried in (QuietGroups), and whether it is parked out
    // of Bullet's world. A parked body's Bullet pose is brought up to date only when a query
    // meets its group; `quietBox` is then its bounds and `quietChange` the transform change
    // count they were taken at.
    QuietGroup* group = nullptr;
    bool inQuiet = false;  // counted among the quiet bodies (joined, not yet left)
    bool parked = false;
    uint64_t quietChange = UINT64_MAX;
    btDbvtAabbMm quietBox;
    int32_t treeSlot = -1;  // Static: where the query tree holds it (StaticTree)
    Impl* impl = nullptr;
    Kind kind = Kind::Static;
    InPlace<btRigidBody> bt;
    std::unique_ptr<btCompoundShape> compound;
    Rigidbody* rb = nullptr;   // Rigid: the component (unregisters itself before it goes)
    BodyRec* owner = nullptr;  // Attachment: the rigid body it rides on
    Object* object = nullptr;  // whose transform drives the pose
    std::vector<ColliderRec*> colliders;   // Rigid: solid colliders by child index
    std::vector<BodyRec*> attachments;     // Rigid: trigger colliders riding on it
    std::vector<ColliderRec*> rejected;    // Rigid: colliders it cannot simulate
    std::vector<struct JointRec*> joints;  // joints that use this body
    uint64_t lastChange = 0;
    // Rigid: the poses before and after the last step, and the correction that draws the
    // body between them.
    btTransform prevPose = btTransform::getIdentity(), stepPose = btTransform::getIdentity();
    Transform::DrawCorrection draw;
    BodyValues built;  // Rigid: the values the body was built from
    int depth = 0;
    size_t listIndex = 0;   // index in the statics, movers or attachments list
    size_t ownedIndex = 0;  // index in Impl::owned
    bool inWorld = false;
    bool dropping = false;  // Static: leaving the broadphase with its scene (PhysicsUnload)

    // Cached when the body is built, so that the broadphase filter reads only this record.
    bool dynamic = false;
    bool trigger = false;
    bool quiet = false;  // Rigid: kinematic and meeting triggers only
    bool IsDynamic() const { return dynamic; }
    bool IsTrigger() const { return trigger; }
    BodyRec* Owner() { return kind == Kind::Rigid ? this : owner; }
    /// Linear velocity at the start of the last step (zero for static colliders).
    btVector3 VelocityBefore() const {
        return kind == Kind::Rigid ? velocityBefore : btVector3(0, 0, 0);
    }
    btVector3 velocityBefore{0, 0, 0};
    ColliderRec* ColliderAt(int index) const {
        if (colliders.empty()) return nullptr;
        if (!compound) return colliders[0];
        return index >= 0 && static_cast<size_t>(index) < colliders.size()
                   ? colliders[static_cast<size_t>(index)]
                   : colliders[0];
    }
};

/// An object that is not a body but is placed in physics steps (a camera rig), drawn between
/// its poses at the ends of the last two steps as bodies are.
struct TweenRec {
    Ref<Object> object;
    btTransform prevPose = btTransform::getIdentity(), stepPose = btTransform::getIdentity();
    uint64_t change = 0;  // the transform's change count when the step pose was taken
    Transform::DrawCorrection draw;
};

struct JointRec {
    Impl* impl = nullptr;
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRec* a = nullptr;
    BodyRec* b = nullptr;
    bool solved = false;  // in the dynamics world: at least one of its bodies is dynamic
};

/// Quiet bodies queried together (see Impl's quiet section): the top one and those below it.
struct QuietGroup {
    BodyRec* top = nullptr;
    std::vector<BodyRec*> members;  // the top one first
    btDbvtNode* leaf = nullptr;     // in Impl::quietTree
    float radius = 0.0f;            // around the top object's origin, holding every member
    bool inBullet = false;          // the members are in Bullet's world (not parked)
    bool pinned = false;            // a member has a solved joint: it stays in Bullet's world
    uint32_t layers = 0;            // the layer bits of the members' colliders
    /// The transforms from the top down to each member, parents first, read in each step to
    /// size the sphere: `parent` indexes this list (-1: the top), `scale` is the parent's
    /// scale, `shape` how far the member's shapes reach from its origin (-1: not a member).
    struct Link {
        const Transform* t = nullptr;
        int parent = -1;
        float scale = 1.0f, shape = -1.0f, reach = 0.0f;
    };
    std::vector<Link> links;
    uint64_t nearStep = UINT64_MAX;  // the step in which a trigger was last near
};

/// Layer matrix, ignored pairs and the static/kinematic rules decide which pairs exist.
struct PairFilter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// A contact event, captured after the step and delivered once all are captured.
struct ContactEvent {
    enum class Type : uint8_t { Enter, Stay, Exit };
    Type type = Type::Enter;
    bool trigger = false;
    Ref<Collider> a, b;
    Ref<Object> bodyObjectA, bodyObjectB;
    Vec3 velocityA{0.0f}, velocityB{0.0f};
    float impulse = 0.0f;
    int count = 0;
    ContactPoint points[Collision::kMaxContacts];  // normals point from b toward a
};

struct PairState {
    uint64_t key = 0;
    uint64_t generations = 0;  // of the two colliders, as PairGenerations gives them
    Ref<Collider> a, b;
    Ref<Object> bodyObjectA, bodyObjectB;
    bool trigger = false;
    uint64_t seen = 0;
};

/// Bullet's pools of contact manifolds and pair algorithms, smaller than its default of 4,096
/// each (about 4 MiB, all touched as the world is made, before the first menu frame): a world
/// that needs more takes them from the heap.
inline btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

struct Impl {
    Impl();
    ~Impl();

    // ---- registration ----
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void RebuildCollider(ColliderRec& rec);
    /// A solid capsule of a body's compound shape that only changed its length, radius or
    /// centre (a character crouching) takes its new shape where it is, keeping the body in the
    /// world with its pairs and contacts; false when it needs the full rebuild.
    bool ReshapeInPlace(ColliderRec& rec);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void RebuildRigid(BodyRec& body);
    /// Puts the body's frame on the new centre of mass, the object staying where it is.
    void MoveCenterOfMass(BodyRec& body);
    /// Where the body's frame (its centre of mass) stands for its object's placement.
    static btTransform BodyPose(const BodyRec& body);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    void BreakJoint(JointRec& j);
    bool BuildJoint(JointRec& j);
    /// A joint whose bodies are both kinematic does nothing and leaves the solver (a resting
    /// ragdoll's joints cost nothing); it comes back, with the frames it was made with, when
    /// either body turns dynamic.
    void SolveJointsOf(BodyRec& body);
    void MaterialChanged(ColliderRec& rec);

    // ---- helpers ----
    bool BuildShape(ColliderRec& rec);
    static ShapeValues ValuesOf(const Collider& c, Collider::ShapeKind kind);
    static BodyValues ValuesOf(const Rigidbody& rb);
    void PickUpFieldWrites(BodyRec& body);
    void ApplyChangedColliders();
    BodyRec* NearestBody(const Object& o) const;
    void Home(ColliderRec& rec);
    void Detach(ColliderRec& rec);
    void MakeStatic(ColliderRec& rec);
    void DestroyBody(BodyRec* body);
    void AddToWorld(BodyRec& body);
    void RemoveFromWorld(BodyRec& body);
    // A static collider's way into and out of the broadphase (never the world's object list).
    void AddStatic(BodyRec& body);
    void RemoveStatic(BodyRec& body);
    /// As a scene unloads: the statics it takes along leave the broadphase in one batch.
    void DropStaticsOfScene();
    /// As a scene has loaded: a static dropped with the last scene that is still here returns.
    void ReturnStrayStatics();
    std::vector<BodyRec*> dropScratch;
    std::vector<btDbvtNode*> nodeScratch;
    void PlaceStatic(BodyRec& body);
    void FollowStatic(BodyRec& body);
    void PlaceAttachment(BodyRec& body);
    void TakeLocal(ColliderRec& rec, const BodyRec& owner);
    void FollowChildColliders(BodyRec& body);
    /// Whether the attachment was rebuilt (and so left its place in the list).
    bool FollowAttachment(BodyRec& attachment);
    void WakeInAabb(const btVector3& mn, const btVector3& mx);
    void WakeAround(BodyRec& body);
    bool PairAllowed(BodyRec* a, BodyRec* b) const;
    bool LayersOk(const ColliderRec& a, const ColliderRec& b) const;
    uint32_t ListenSteps(ColliderRec& rec);
    void RefilterPairs(bool readdMovers);
    /// Drops the broadphase pair of the two colliders' bodies when it is no longer allowed
    /// (a collider pair just ignored), without looking at any other pair.
    void DropPairIfDisallowed(const Collider& a, const Collider& b);
    btTransform ColliderWorld(const ColliderRec& rec) const;
    Vec3 ClosestPoint(const ColliderRec& rec, const Vec3& p) const;

    // ---- stepping ----
    void Step(float dt);
    // Rebuilds a broadphase tree that has grown or shrunk by many leaves since its last build.
    void BalanceBroadphase();
    // After a scene load: what the first step would build (the query tree of the statics,
    // the broadphase trees) is built now, behind the loading panel.
    void Settle();
    /// Sets each body's draw correction to the pose `alpha` (0..1) of the way through its last
    /// step.
    void InterpolateDrawing(float alpha);
    void CollectContacts();
    void Deliver();

    btDefaultCollisionConfiguration config{SmallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    // Every body and every collider record, any order; made in and freed to the pools.
    RecordPool<BodyRec> bodyPool;
    RecordPool<ColliderRec> colliderPool;
    std::vector<BodyRec*> owned;
    std::vector<BodyRec*> statics, movers, attachments;
    // Statics whose transform moved since the last step (told by their transform's watcher),
    // so that a step reads only the moved ones; entries of destroyed bodies are null.
    std::vector<BodyRec*> movedStatics, movedScratch;
    std::vector<ColliderRec*> colliderRecs;
    std::vector<std::unique_ptr<JointRec>> jointRecs;
    std::vector<std::unique_ptr<TweenRec>> tweens;  // kept apart: transforms point into them
    int treeLeaves[2] = {0, 0};  // leaves of each broadphase tree when it was last rebuilt
    bool moversUnsorted = false;
    bool structureChanged = true;
    // The broadphase bounds of the bodies that move and of the triggers riding on them, in
    // the order of those lists, copied once for all the queries until a bound changes: a step,
    // a body in or out, a teleport or a child collider followed bump the epoch.
    const std::vector<std::pair<btDbvtAabbMm, BodyRec*>>& MoverBounds();
    uint64_t boundsEpoch = 0, moverBoundsEpoch = UINT64_MAX;
    std::vector<std::pair<btDbvtAabbMm, BodyRec*>> moverBounds;
    // Bodies at rest share the broadphase's second tree with every static collider; the
    // queries, which find statics in their own tree, read the resting bodies from this list
    // instead of walking that tree, while it holds few of them. Only a step lays bodies to
    // rest, so the list is made once per step; a body leaving the world leaves a null entry,
    // and one moved since (a teleport) has left that tree for the first one, which the
    // queries walk, so they skip it here and read the others' bounds from their proxies.
    const std::vector<BodyRec*>& RestingBodies();
    uint64_t restingListStep = UINT64_MAX;
    std::vector<BodyRec*> restingBodies;
    static constexpr size_t kMaxRestingListed = 64;
    bool jointsPending = false;

    // ---- quiet bodies (kinematic, meeting only triggers; PhysicsQuiet.cpp) ----
    // Such bodies (a character's animated bones) stay out of Bullet's world and broadphase:
    // each group of them (a quiet body and the quiet bodies below it) is one leaf of a tree
    // of its own, bounded by a sphere around the group's top body that holds every member
    // however the members turn. Queries that meet a group's leaf bring its members' poses up
    // to date and test them; a group joins Bullet's world only while a trigger is near or one
    // of its joints is solved, so that trigger contacts and joints work as for any body.
    void QuietJoined(BodyRec& body);
    void QuietLeft(BodyRec& body);
    /// Rebuilds the groups after quiet bodies joined or left, or joints changed.
    void EnsureQuietGroups();
    /// Before the Bullet step: the groups' bounds, and which groups are in Bullet's world.
    void RefreshQuiet();
    /// Brings the parked members' Bullet poses and bounds up to date.
    void SyncQuiet(QuietGroup& group);
    /// The leaves of groups SyncQuiet widened take their new size (never during a walk).
    void GrowQuietLeaves();
    std::vector<QuietGroup*> quietGrown;
    void Unpark(QuietGroup& group);
    void Park(QuietGroup& group);
    /// A body's bounds into Bullet's broadphase, if it is there (a parked body is not).
    void UpdateAabb(BodyRec& body);
    std::vector<std::unique_ptr<QuietGroup>> quietGroups;
    btDbvt quietTree;
    bool quietDirty = false;
    uint64_t quietLayerChanges = 0;        // the world's layer change count the groups' bits are of
    std::vector<BodyRec*> staticTriggers;  // static trigger colliders, for the groups near them

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    uint32_t matrix[PhysicsLayers::kCount];
    bool anyLayerPairOff = false;  // lets the pair filter skip reading layers
    // Ignored pairs by slot pair, with the generations of the two colliders they were set for.
    std::unordered_map<uint64_t, uint64_t> ignored;
    bool Ignores(const Collider& a, const Collider& b) const;

    std::vector<PairState> pairs;
    std::unordered_map<uint64_t, size_t> pairIndex;
    std::vector<ContactEvent> events;
    uint64_t stepCount = 0;
    bool stepping = false;

    // Query scratch, reused so that queries do not allocate once warm.
    mutable std::vector<std::pair<const btDbvtNode*, float>> stack;
    mutable std::vector<std::pair<int32_t, float>> flatStack;
    // The statics as the queries walk them.
    StaticTree staticTree;
    mutable std::vector<RayHit> hitScratch;
    std::vector<ColliderRec*> changedScratch;
    std::vector<ColliderRec*> rescaledScratch;  // child colliders whose scale changed
};

/// Key of an unordered pair of colliders: their two handle slots.
inline uint64_t PairKey(const Collider& a, const Collider& b) {
    uint32_t x = a.GetHandle().index, y = b.GetHandle().index;
    if (x > y) std::swap(x, y);
    return (static_cast<uint64_t>(x) << 32) | y;
}

/// The generations of the pair's two handles, in the order of PairKey: together with the key
/// it names these two colliders and no later occupants of their slots.
inline uint64_t PairGenerations(const Collider& a, const Collider& b) {
    Handle x = a.GetHandle(), y = b.GetHandle();
    if (x.index > y.index) std::swap(x, y);
    return (static_cast<uint64_t>(x.generation) << 32) | y.generation;
}

/// How many ancestors an object has.
inline int Depth(const Object& o) {
    int d = 0;
    for (const Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) ++d;
    return d;
}

/// An object's world pose, without scale.
inline btTransform PoseOf(const Object& o) {
    const Transform& t = o.GetTransform();
    return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

/// Removes a body from one of the world's lists by its list index; the last entry fills the gap.
template <class T>
void SwapRemove(std::vector<T*>& list, BodyRec* body) {
    const size_t i = body->listIndex;
    if (i >= list.size() || list[i] != body) return;
    list[i] = list.back();
    list[i]->listIndex = i;
    list.pop_back();
}

/// Frees one record of a list that owns them; the order of the others does not matter.
template <class T>
void EraseOwned(std::vector<std::unique_ptr<T>>& owners, const T* rec) {
    for (size_t i = 0; i < owners.size(); ++i)
        if (owners[i].get() == rec) {
            owners[i] = std::move(owners.back());
            owners.pop_back();
            return;
        }
}

/// The collider's centre pose in world space (static and attachment colliders carry it
/// directly; solid colliders of a body store it relative to the body).
btTransform CenterPose(const ColliderRec& rec);

}  // namespace Engine::PhysicsDetail
