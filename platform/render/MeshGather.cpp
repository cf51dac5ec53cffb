#include "platform/render/MeshGather.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Frustum.h"

namespace Engine {
namespace {

// flags_: the slot holds a drawable shape; it casts shadows.
constexpr uint8_t kValid = 1, kCasts = 2;
// drawn_: in the camera's view; in the light's box (drawn into the shadow map).
constexpr uint8_t kInView = 1, kInShadow = 2;

bool IsIdentity(const Vec3& v, float value) {
    return v.x == value && v.y == value && v.z == value;
}

// True when the drawn bytes equal the copy kept: eight bytes at a time, the last word
// overlapping.
bool SameLook(const unsigned char* kept, const unsigned char* now) {
    constexpr size_t n = MeshRenderer::kLookBytes;
    static_assert(n >= 8);
    uint64_t diff = 0;
    for (size_t k = 0; k + 8 <= n; k += 8) {
        uint64_t a, b;
        std::memcpy(&a, kept + k, 8);
        std::memcpy(&b, now + k, 8);
        diff |= a ^ b;
    }
    uint64_t a, b;
    std::memcpy(&a, kept + n - 8, 8);
    std::memcpy(&b, now + n - 8, 8);
    return (diff | (a ^ b)) == 0;
}

}  // namespace

void MeshGather::Resize(size_t count) {
    const size_t padded = (count + 3) & ~size_t{3};
    for (std::vector<float>* v : {&x_, &y_, &z_, &radius_}) v->resize(padded);
    flags_.resize(padded);
    drawn_.resize(padded);
    culled_.resize(padded);
    // Entries past the last slot are read by the four-wide tests: they hold nothing drawable.
    for (size_t i = count; i < padded; ++i) {
        x_[i] = y_[i] = z_[i] = radius_[i] = 0.0f;
        flags_[i] = drawn_[i] = 0;
    }
}

void MeshGather::Attach(MeshRenderer& mesh) {
    if (mesh.drawSlot_ >= 0) return;
    const size_t slot = slots_.size();
    mesh.drawSlot_ = static_cast<int>(slot);
    Slot s;
    s.renderer = &mesh;
    slots_.push_back(s);
    instances_.emplace_back();
    shapes_.push_back(0);
    viewIndex_.push_back(0);
    shadowIndex_.push_back(0);
    Resize(slot + 1);
    x_[slot] = y_[slot] = z_[slot] = radius_[slot] = 0.0f;
    flags_[slot] = drawn_[slot] = 0;
    mesh.queued_ = true;
    queue_.push_back(static_cast<uint32_t>(slot));
    listsKept_ = false;
}

void MeshGather::Move(size_t from, size_t to) {
    slots_[to] = slots_[from];
    instances_[to] = instances_[from];
    shapes_[to] = shapes_[from];
    viewIndex_[to] = viewIndex_[from];
    shadowIndex_[to] = shadowIndex_[from];
    x_[to] = x_[from];
    y_[to] = y_[from];
    z_[to] = z_[from];
    radius_[to] = radius_[from];
    flags_[to] = flags_[from];
    drawn_[to] = drawn_[from];
    MeshRenderer& moved = *slots_[to].renderer;
    moved.drawSlot_ = static_cast<int>(to);
    // Its queue entries name the old slot, which is skipped from now on.
    if (moved.queued_) queue_.push_back(static_cast<uint32_t>(to));
}

void MeshGather::Detach(MeshRenderer& mesh) {
    const int slot = mesh.drawSlot_;
    if (slot < 0 || slot >= static_cast<int>(slots_.size()) || slots_[slot].renderer != &mesh)
        return;
    // Swap-remove keeps detaching cheap with thousands of renderers.
    const size_t last = slots_.size() - 1;
    if (static_cast<size_t>(slot) != last) Move(last, static_cast<size_t>(slot));
    slots_.pop_back();
    instances_.pop_back();
    shapes_.pop_back();
    viewIndex_.pop_back();
    shadowIndex_.pop_back();
    Resize(last);
    mesh.drawSlot_ = -1;
    mesh.queued_ = false;
    listsKept_ = false;
    // Without gathers (headless) stale entries would pile up as renderers come and go.
    if (queue_.size() > 2 * slots_.size() + 64) {
        queue_.clear();
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].renderer->queued_) queue_.push_back(static_cast<uint32_t>(i));
    }
}

void MeshGather::Queue(MeshRenderer& mesh) {
    if (mesh.drawSlot_ < 0 || mesh.queued_) return;
    mesh.queued_ = true;
    queue_.push_back(static_cast<uint32_t>(mesh.drawSlot_));
}

void MeshGather::Rebuild(size_t slot) {
    Slot& s = slots_[slot];
    MeshRenderer& m = *s.renderer;
    m.queued_ = false;
    std::memcpy(s.look, m.LookBytes(), MeshRenderer::kLookBytes);
    // Bodies between physics steps are drawn at their interpolated pose: a mesh below a
    // transform with a draw correction is built again every frame, as its correction moves
    // without its transform. (Reading the placement re-arms the transform's report of the
    // next move.)
    const Transform& t = m.GetTransform();
    s.corrected = false;
    for (const Transform* up = &t; up && !s.corrected; up = up->Parent())
        s.corrected = up->GetDrawCorrection() != nullptr;
    const Mat4 objectToWorld = t.DrawnLocalToWorld();
    MeshInstance& inst = instances_[slot];
    if (IsIdentity(m.offset, 0.0f) && IsIdentity(m.rotation, 0.0f)) {
        inst.model = glm::scale(objectToWorld, m.size);
    } else {
        inst.model = objectToWorld * TRS(m.offset, Euler(m.rotation), m.size);
    }
    const glm::mat3 linear(inst.model);
    inst.scale = Vec4(glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2]), 0);
    const int shape = static_cast<int>(m.shape);
    const bool known = shape >= 0 && shape < kPrimitiveShapeCount;
    shapes_[slot] = static_cast<uint8_t>(known ? shape : 0);
    // A bounding sphere of the unit shape, grown by the largest axis scale.
    x_[slot] = inst.model[3].x;
    y_[slot] = inst.model[3].y;
    z_[slot] = inst.model[3].z;
    radius_[slot] = (known ? PrimitiveBoundingRadius(m.shape) : 0.0f) *
                    std::max(inst.scale.x, std::max(inst.scale.y, inst.scale.z));
    flags_[slot] = static_cast<uint8_t>((known ? kValid : 0) | (m.castShadows ? kCasts : 0));
    const glm::mat3 normal = glm::inverseTranspose(linear);
    inst.normal[0] = Vec4(normal[0], 0.0f);
    inst.normal[1] = Vec4(normal[1], 0.0f);
    inst.normal[2] = Vec4(normal[2], 0.0f);
    inst.color = m.color;
    inst.patternColor = m.patternColor;
    inst.params = Vec4(static_cast<float>(m.pattern), m.patternScale,
                       m.receiveShadows ? 1.0f : 0.0f, m.unlit ? 1.0f : 0.0f);
}

void MeshGather::CheckUnrefreshedWrites(bool& sameLists) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        MeshRenderer& m = *slots_[i].renderer;
        if (SameLook(slots_[i].look, m.LookBytes())) continue;
        Log::Error("[Renderer] the drawn fields of the mesh renderer on \"", m.GetObject().Name(),
                   "\" were written without Refresh(): without checks they would not show");
        const uint8_t shape = shapes_[i];
        Rebuild(i);
        if (shapes_[i] != shape) sameLists = false;
        rebuilt_.push_back(static_cast<uint32_t>(i));
    }
}

void MeshGather::Gather(RenderFrame& f, const Frustum* view, const Frustum* lightBox) {
    const size_t count = slots_.size();
    bool sameLists = listsKept_;
    rebuilt_.clear();
    for (uint32_t i : queue_) {
        // Entries of slots that were detached or built since are skipped.
        if (i >= count || !slots_[i].renderer->queued_) continue;
        const uint8_t shape = shapes_[i];
        Rebuild(i);
        if (shapes_[i] != shape) sameLists = false;
        rebuilt_.push_back(i);
    }
    queue_.clear();
#ifndef NDEBUG
    CheckUnrefreshedWrites(sameLists);
#endif
    for (uint32_t i : rebuilt_)
        if (slots_[i].corrected) Queue(*slots_[i].renderer);

    // Culling: the flat bounds four at a time against each volume, then the slot's flags.
    const size_t padded = x_.size();
    uint8_t* culled = culled_.data();
    std::fill(culled_.begin(), culled_.end(), view ? uint8_t{0} : kInView);
    if (view)
        view->TouchesEach(x_.data(), y_.data(), z_.data(), radius_.data(), padded, kInView, culled);
    if (lightBox)
        lightBox->TouchesEach(x_.data(), y_.data(), z_.data(), radius_.data(), padded, kInShadow,
                              culled);
    size_t outOfView = 0;
    uint8_t changed = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t flags = flags_[i];
        const uint8_t valid = flags & kValid;
        const uint8_t allowed =
            static_cast<uint8_t>(valid ? (kInView | ((flags & kCasts) ? kInShadow : 0)) : 0);
        const uint8_t drawn = culled[i] & allowed;
        outOfView += valid & ~drawn & kInView;
        changed |= drawn ^ drawn_[i];
        drawn_[i] = drawn;
    }
    f.culled += outOfView;
    if (changed) sameLists = false;

    // The lists of the last frame are kept when every mesh is drawn where it was (same lists,
    // same order): then only the entries of rebuilt meshes are written again, in place.
    if (sameLists) {
        for (uint32_t i : rebuilt_) {
            const uint8_t shape = shapes_[i];
            if (drawn_[i] & kInView) f.meshes[shape][viewIndex_[i]] = instances_[i];
            if (drawn_[i] & kInShadow) f.casters[shape][shadowIndex_[i]] = instances_[i].model;
        }
    } else {
        for (auto& list : f.meshes) list.clear();
        for (auto& list : f.casters) list.clear();
        for (size_t i = 0; i < count; ++i) {
            const uint8_t drawn = drawn_[i];
            if (!drawn) continue;
            const uint8_t shape = shapes_[i];
            if (drawn & kInView) {
                viewIndex_[i] = static_cast<uint32_t>(f.meshes[shape].size());
                f.meshes[shape].push_back(instances_[i]);
            }
            if (drawn & kInShadow) {
                shadowIndex_[i] = static_cast<uint32_t>(f.casters[shape].size());
                f.casters[shape].push_back(instances_[i].model);
            }
        }
    }
    listsKept_ = true;
}

}  // namespace Engine
