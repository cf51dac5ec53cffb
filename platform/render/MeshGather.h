// The renderer's records of the attached mesh renderers and the mesh part of each frame's
// gather. Every attached renderer has a slot; what culling reads of it lies in flat arrays
// (bounding spheres by component, flags), apart from its instance data. A slot is built
// again only when it is queued: attached, its transform (or one above it) moved, its fields
// refreshed, or it is drawn with a correction from a transform above. A frame then tests the
// flat bounds against the view and the light's box four spheres at a time, and keeps the mesh
// lists of the last frame unless something is drawn where it was not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFrame.h"

namespace Engine {

class Frustum;

class MeshGather {
public:
    void Attach(MeshRenderer& mesh);
    void Detach(MeshRenderer& mesh);
    /// Builds the mesh's slot again in the next gather (it must be attached).
    void Queue(MeshRenderer& mesh);
    size_t Count() const { return slots_.size(); }

    /// Fills the frame's mesh and caster lists and its culled count. Without a view every
    /// mesh is in view; without a light box none casts.
    void Gather(RenderFrame& frame, const Frustum* view, const Frustum* lightBox);

private:
    // What is read of a slot only when it is built or checked.
    struct Slot {
        MeshRenderer* renderer = nullptr;  // attached renderers detach before they go
        bool corrected = false;            // drawn with a correction from a transform above
        unsigned char look[MeshRenderer::kLookBytes];  // the drawn fields it was built from
    };
    void Rebuild(size_t slot);
    void Resize(size_t count);
    void Move(size_t from, size_t to);
    void CheckUnrefreshedWrites(bool& sameLists);

    // Per slot, in slot order; the cull arrays hold Count() rounded up to four entries. What
    // filling the lists reads lies in arrays of its own, so that it streams.
    std::vector<Slot> slots_;
    std::vector<MeshInstance> instances_;  // mesh space to world, normals and material
    std::vector<uint8_t> shapes_;          // the list each is drawn in
    std::vector<uint32_t> viewIndex_;      // entries in the frame's lists
    std::vector<uint32_t> shadowIndex_;
    std::vector<float> x_, y_, z_, radius_;  // bounding sphere in world space
    std::vector<uint8_t> flags_;             // kValid, kCasts
    std::vector<uint8_t> drawn_;             // kInView, kInShadow in the last frame gathered
    std::vector<uint8_t> culled_;            // this frame's, compared with drawn_
    std::vector<uint32_t> queue_;            // slots to build (may hold stale and repeated entries)
    std::vector<uint32_t> rebuilt_;          // slots built in the current gather
    // The frame's mesh lists were filled from these slots in this order (no attach or detach
    // since): a frame in which every mesh is drawn where it was keeps them.
    bool listsKept_ = false;
};

}  // namespace Engine
