// The placement of a scene object: parent, ordered children, local position, rotation and
// scale, and the world placement derived from them (cached, recomputed when dirty).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace Engine {

class Object;

class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& GetObject() const { return owner_; }

    // ---- hierarchy ----
    Transform* Parent() const { return parent_; }
    /// Re-parents; with keepWorld the world placement stays as it was, otherwise the local
    /// values stay and the world placement follows the new parent. Null makes it a root.
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    Transform* Child(size_t i) const { return children_[i]; }
    Transform& Root();
    /// The descendant at a slash-separated path of child names ("Arm/Bucket"), or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);

    // ---- local placement ----
    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& r);
    void SetLocalScale(const Vec3& s);
    Vec3 LocalEulerAngles() const { return Engine::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Euler(degrees)); }
    void SetLocalPositionAndRotation(const Vec3& p, const Quat& r);

    // ---- world placement ----
    Vec3 Position() const {
        UpdateWorld();
        return worldPosition_;
    }
    Quat Rotation() const {
        UpdateWorld();
        return worldRotation_;
    }
    /// World scale, ignoring any shear from rotated parents.
    Vec3 LossyScale() const {
        UpdateWorld();
        return worldScale_;
    }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    void SetPositionAndRotation(const Vec3& p, const Quat& r);
    Vec3 EulerAngles() const { return Engine::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }

    Vec3 Forward() const { return Rotation() * Axis::Forward; }
    Vec3 Right() const { return Rotation() * Axis::Right; }
    Vec3 Up() const { return Rotation() * Axis::Up; }
    /// Turns the object so that its forward axis is `forward`.
    void SetForward(const Vec3& forward) { SetRotation(LookRotation(forward)); }
    void Translate(const Vec3& delta) { SetPosition(Position() + delta); }
    /// Turns about an axis in world space.
    void RotateWorld(const Vec3& axis, float degrees);
    /// Turns so that forward points at a world point.
    void LookAt(const Vec3& point, const Vec3& up = Axis::Up);

    // ---- conversions ----
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    /// Directions turn but do not scale.
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const;
    /// Vectors turn and scale.
    Vec3 TransformVector(const Vec3& local) const;
    Vec3 InverseTransformVector(const Vec3& world) const;
    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;

    /// Grows whenever the world placement of this transform may have changed (its own local
    /// values, its parent, or any ancestor's), so that systems mirroring it (physics,
    /// rendering) can tell a move from none. A read of a clean transform; a dirty one walks
    /// up its dirty part of the chain.
    uint64_t ChangeCount() const { return dirty_ ? DirtyChangeCount() : chainStamp_; }
    /// The same, counting only this transform and its ancestors below `ancestor`: it grows
    /// when the placement relative to `ancestor` may have changed, not when `ancestor` or
    /// anything above it moves. Zero for the ancestor itself; the whole chain when
    /// `ancestor` is not above this transform.
    uint64_t ChangeCountBelow(const Transform& ancestor) const;

    /// A system that mirrors many transforms which rarely move (static colliders) is told
    /// of moves instead of reading every ChangeCount: `TransformMoved` runs when the world
    /// placement, read since the last call, may have changed (own values, parent or any
    /// ancestor). It runs at most once between two reads of the world placement (by anyone),
    /// so a watcher keeps its own "already queued" mark. A transform may have several.
    class Watcher {
    public:
        virtual void TransformMoved(Transform& t) = 0;

    protected:
        ~Watcher() = default;
    };
    /// Adds a watcher (once); the world placement is read here so that the next move is
    /// reported. A watcher must be removed before it goes.
    void AddWatcher(Watcher& watcher);
    void RemoveWatcher(Watcher& watcher);
    bool HasWatcher(const Watcher& watcher) const;

    /// A correction that drawing applies to this transform and everything below it, so that
    /// a body stepped at a fixed rate is drawn between its steps: the drawn placement is
    /// `matrix` × the world placement (`rotation` is the turn of `matrix`) while the
    /// transform's change count is still `change`, so that a later move by code shows as it
    /// is. Game logic reads the world placement; only drawing reads the drawn one.
    struct DrawCorrection {
        Mat4 matrix{1.0f};
        Quat rotation = Identity();
        uint64_t change = 0;
        bool active = false;
    };
    /// Sets (or, with null, clears) the correction; its owner keeps it alive until cleared.
    void SetDrawCorrection(const DrawCorrection* correction);
    const DrawCorrection* GetDrawCorrection() const { return drawCorrection_; }
    /// Where drawing puts this transform: LocalToWorld carried by the active correction of
    /// the nearest transform up the chain (itself included) that has one.
    Mat4 DrawnLocalToWorld() const;
    Vec3 DrawnPosition() const;
    Quat DrawnRotation() const;

private:
    friend class World;
    const DrawCorrection* ActiveCorrection() const;
    void TellWatchers();
    void MarkDirty();
    void MarkSubtreeDirty();
    // The clean case of a read stays inline; the walks are out of line.
    void UpdateWorld() const {
        if (dirty_) CleanWorld();
    }
    void CleanWorld() const;
    uint64_t DirtyChangeCount() const;
    const Mat4& Matrix() const;

    // The fields a dirty mark and a change count walk come first, so that a walk over a
    // hierarchy touches one cache line per transform.
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // The first watcher in place (most watched transforms have one), any more beside it; a
    // transform with no first watcher has no more either.
    Watcher* watcher_ = nullptr;
    mutable bool dirty_ = true;
    uint64_t stamp_ = 0;  // value of the shared change clock at this transform's last change
    // The newest stamp along the chain of parents, itself included, as of the last clean:
    // exact while the transform is clean, since any change along the chain marks it dirty.
    mutable uint64_t chainStamp_ = 0;
    Object& owner_;
    std::vector<Watcher*> moreWatchers_;
    const DrawCorrection* drawCorrection_ = nullptr;
    Vec3 localPosition_{0.0f};
    Quat localRotation_ = Identity();
    Vec3 localScale_{1.0f};

    // The matrix is made when read, not at every clean: most transforms are never asked.
    mutable bool matrixStale_ = true;
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_ = Identity();
    mutable Vec3 worldScale_{1.0f};
    mutable Mat4 localToWorld_{1.0f};
};

}  // namespace Engine
