#include "platform/core/Transform.h"

#include <algorithm>
#include <vector>

#include "platform/core/World.h"

namespace Engine {

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    // Would make a cycle. Only a transform with children can be above its new parent, so a
    // new leaf is placed without walking the chain above it.
    if (parent && !children_.empty() && parent->IsChildOf(*this)) return;
    Vec3 pos{}, scale{};
    Quat rot{};
    if (keepWorld) {
        pos = Position();
        rot = Rotation();
        scale = LossyScale();
    }
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        if (parent_) {
            const Quat inv = Inverse(parent_->Rotation());
            const Vec3 ps = parent_->LossyScale();
            localPosition_ = parent_->InverseTransformPoint(pos);
            localRotation_ = inv * rot;
            localScale_ = Vec3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0,
                               ps.z != 0 ? scale.z / ps.z : 0);
        } else {
            localPosition_ = pos;
            localRotation_ = rot;
            localScale_ = scale;
        }
    }
    MarkDirty();
    // The active state in the hierarchy follows the new parent, and so does a destroy on
    // its way: a child given to an object marked for destroy goes with it.
    World& world = owner_.GetWorld();
    if (parent_ && parent_->owner_.DestroyPending() && !owner_.DestroyPending())
        world.MarkDestroy(owner_);
    world.RefreshActive(owner_);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* c : cur->children_)
            if (c->owner_.Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

size_t Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<size_t>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    std::erase(c, this);
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(std::min(index, c.size())), this);
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& r) {
    localRotation_ = r;
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& r) {
    localPosition_ = p;
    localRotation_ = r;
    MarkDirty();
}

namespace {
// One clock for every transform: a change takes the next tick, so the newest tick along a
// transform's chain of parents tells whether anything above it moved since it was read.
uint64_t gChangeClock = 0;
}  // namespace

uint64_t Transform::DirtyChangeCount() const {
    // The dirty part of the chain holds the newest stamps; the clean transform above it (clean
    // means its whole chain is) keeps the newest of everything above.
    uint64_t newest = 0;
    const Transform* t = this;
    for (; t && t->dirty_; t = t->parent_) newest = std::max(newest, t->stamp_);
    return t ? std::max(newest, t->chainStamp_) : newest;
}

namespace {
// Scratch stack of the hierarchy walks below: the engine runs on one thread, so one reused
// stack serves every walk without allocating. A walk started inside another (a watcher that
// moves something) works above the entries of the outer one and leaves them as they were.
std::vector<Transform*>& WalkStack() {
    static std::vector<Transform*> stack;
    return stack;
}
// The same for the chain of parents that a placement is computed along.
std::vector<const Transform*>& ChainStack() {
    static std::vector<const Transform*> stack;
    return stack;
}

// Transforms that have a draw correction; with none, the drawn placement is the world one.
size_t gCorrected = 0;
}  // namespace

Transform::~Transform() {
    if (drawCorrection_) --gCorrected;
}

void Transform::SetDrawCorrection(const DrawCorrection* correction) {
    if (!drawCorrection_ && correction) ++gCorrected;
    if (drawCorrection_ && !correction) --gCorrected;
    drawCorrection_ = correction;
}

const Transform::DrawCorrection* Transform::ActiveCorrection() const {
    if (gCorrected == 0) return nullptr;
    for (const Transform* t = this; t; t = t->parent_)
        if (const DrawCorrection* c = t->drawCorrection_)
            return c->active && t->ChangeCount() == c->change ? c : nullptr;
    return nullptr;
}

Mat4 Transform::DrawnLocalToWorld() const {
    const DrawCorrection* c = ActiveCorrection();
    return c ? c->matrix * LocalToWorld() : LocalToWorld();
}

Vec3 Transform::DrawnPosition() const {
    const DrawCorrection* c = ActiveCorrection();
    return c ? Vec3(c->matrix * Vec4(Position(), 1.0f)) : Position();
}

Quat Transform::DrawnRotation() const {
    const DrawCorrection* c = ActiveCorrection();
    return c ? c->rotation * Rotation() : Rotation();
}

uint64_t Transform::ChangeCountBelow(const Transform& ancestor) const {
    uint64_t newest = 0;
    for (const Transform* t = this; t && t != &ancestor; t = t->parent_)
        newest = std::max(newest, t->stamp_);
    return newest;
}

void Transform::MarkDirty() {
    stamp_ = ++gChangeClock;
    // The descendants of a dirty transform are dirty too (cleaning goes from the root down),
    // so the walk stops at the first one already marked.
    if (dirty_) return;
    MarkSubtreeDirty();
}

void Transform::MarkSubtreeDirty() {
    if (dirty_) return;
    dirty_ = true;
    TellWatchers();
    if (children_.empty()) return;
    // With a stack of its own: a chain built in code may be deeper than the call stack. A
    // child already dirty has its whole subtree dirty, so it is not visited.
    std::vector<Transform*>& stack = WalkStack();
    const size_t base = stack.size();
    for (Transform* c : children_)
        if (!c->dirty_) stack.push_back(c);
    while (stack.size() > base) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->dirty_) continue;  // a watcher's own moves may have marked it meanwhile
        t->dirty_ = true;
        t->TellWatchers();
        for (Transform* c : t->children_)
            if (!c->dirty_) stack.push_back(c);
    }
}

void Transform::TellWatchers() {
    if (!watcher_) return;
    watcher_->TransformMoved(*this);
    for (Watcher* w : moreWatchers_) w->TransformMoved(*this);
}

void Transform::AddWatcher(Watcher& watcher) {
    if (!HasWatcher(watcher)) {
        if (!watcher_)
            watcher_ = &watcher;
        else
            moreWatchers_.push_back(&watcher);
    }
    // A clean placement is what makes the next move turn it dirty, and so be reported.
    UpdateWorld();
}

void Transform::RemoveWatcher(Watcher& watcher) {
    if (watcher_ == &watcher) {
        watcher_ = nullptr;
        if (!moreWatchers_.empty()) {
            watcher_ = moreWatchers_.back();
            moreWatchers_.pop_back();
        }
        return;
    }
    std::erase(moreWatchers_, &watcher);
}

bool Transform::HasWatcher(const Watcher& watcher) const {
    return watcher_ == &watcher ||
           std::find(moreWatchers_.begin(), moreWatchers_.end(), &watcher) != moreWatchers_.end();
}

void Transform::CleanWorld() const {
    // The dirty part of the chain above, cleaned from its top down.
    std::vector<const Transform*>& chain = ChainStack();
    const size_t base = chain.size();
    for (const Transform* t = this; t && t->dirty_; t = t->parent_) chain.push_back(t);
    while (chain.size() > base) {
        const Transform& t = *chain.back();
        chain.pop_back();
        if (const Transform* p = t.parent_) {
            t.worldRotation_ = p->worldRotation_ * t.localRotation_;
            t.worldScale_ = p->worldScale_ * t.localScale_;
            t.worldPosition_ = Vec3(p->Matrix() * Vec4(t.localPosition_, 1.0f));
            t.chainStamp_ = std::max(t.stamp_, p->chainStamp_);
        } else {
            t.worldRotation_ = t.localRotation_;
            t.worldScale_ = t.localScale_;
            t.worldPosition_ = t.localPosition_;
            t.chainStamp_ = t.stamp_;
        }
        t.matrixStale_ = true;
        t.dirty_ = false;
    }
}

const Mat4& Transform::Matrix() const {
    if (!matrixStale_) return localToWorld_;
    // Called on a clean transform, whose chain is clean: the parent's matrix times the local
    // one, made for the stale part of the chain from its top down. A transform whose
    // children are placed has its matrix made then; a leaf's waits for a reader.
    std::vector<const Transform*>& chain = ChainStack();
    const size_t base = chain.size();
    for (const Transform* t = this; t && t->matrixStale_; t = t->parent_) chain.push_back(t);
    while (chain.size() > base) {
        const Transform& c = *chain.back();
        chain.pop_back();
        const Mat4 local = TRS(c.localPosition_, c.localRotation_, c.localScale_);
        c.localToWorld_ = c.parent_ ? c.parent_->localToWorld_ * local : local;
        c.matrixStale_ = false;
    }
    return localToWorld_;
}

const Mat4& Transform::LocalToWorld() const {
    UpdateWorld();
    return Matrix();
}

Mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& r) {
    SetLocalRotation(parent_ ? Inverse(parent_->Rotation()) * r : r);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = Inverse(parent_->Rotation()) * r;
    } else {
        localPosition_ = p;
        localRotation_ = r;
    }
    MarkDirty();
}

void Transform::RotateWorld(const Vec3& axis, float degrees) {
    SetRotation(AngleAxis(degrees, axis) * Rotation());
}

void Transform::LookAt(const Vec3& point, const Vec3& up) {
    const Vec3 d = point - Position();
    if (!IsZero(d)) SetRotation(LookRotation(d, up));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    // Undo translation, rotation, then scale, without inverting a matrix.
    UpdateWorld();
    Vec3 p = Inverse(worldRotation_) * (world - worldPosition_);
    const Vec3& s = worldScale_;
    return Vec3(s.x != 0 ? p.x / s.x : 0, s.y != 0 ? p.y / s.y : 0, s.z != 0 ? p.z / s.z : 0);
}

Vec3 Transform::InverseTransformDirection(const Vec3& world) const {
    return Inverse(Rotation()) * world;
}

Vec3 Transform::TransformVector(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 0.0f));
}

Vec3 Transform::InverseTransformVector(const Vec3& world) const {
    UpdateWorld();
    Vec3 p = Inverse(worldRotation_) * world;
    const Vec3& s = worldScale_;
    return Vec3(s.x != 0 ? p.x / s.x : 0, s.y != 0 ? p.y / s.y : 0, s.z != 0 ? p.z / s.z : 0);
}

}  // namespace Engine
