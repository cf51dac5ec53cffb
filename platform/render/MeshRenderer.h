// Shows a procedural mesh on its object with a simple material: a colour and an optional
// procedural pattern mixed with a second colour. Drawn while the renderer is enabled and its
// object is active in the hierarchy.
//
// The renderer reads the drawn fields (`shape` to `unlit`) when the mesh is enabled and
// keeps what it built: fields written later show after Refresh(). Moves of the object or of
// any transform above it are seen without a call.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/render/PrimitiveMesh.h"

namespace Engine {

/// Procedural surface patterns, laid out in the mesh's own (scaled) space so they move with
/// the object: a checkerboard, value noise, or diagonal stripes (hazard bands) across X and Y.
SW_ENUM(SurfacePattern, None, Checker, Noise, Stripes)

class MeshRenderer : public Behaviour, private Transform::Watcher {
    SW_COMPONENT(MeshRenderer, Behaviour)
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    Vec3 size{1.0f};                      // scale of the unit shape along its axes, metres
    Vec3 offset{0.0f};                    // centre of the shape in the object's space, metres
    Vec3 rotation{0.0f};                  // turn of the shape in the object's space, Euler degrees
    Color color{0.8f, 0.8f, 0.8f, 1.0f};  // base colour of the material
    SurfacePattern pattern = SurfacePattern::None;
    Color patternColor{0.5f, 0.5f, 0.5f, 1.0f};  // second colour of the pattern
    float patternScale = 1.0f;                   // pattern cells per metre
    bool castShadows = true;
    bool receiveShadows = true;
    bool unlit = false;  // colour shown as is, without light, shadow or fog (markers)
    // (The fields from `shape` to `unlit` lie together: in builds with checks the renderer
    // keeps a copy of their bytes to report writes that were not followed by Refresh().)

    /// Mesh space to world space: the object's placement, then offset, rotation and size.
    Mat4 LocalToWorld() const;

    /// Has the renderer read the drawn fields again in the next frame, after they were written.
    void Refresh();

    /// The bytes of the drawn fields, `shape` to `unlit`.
    const unsigned char* LookBytes() const {
        return reinterpret_cast<const unsigned char*>(&shape);
    }
    static constexpr size_t kLookBytes = sizeof(PrimitiveShape) + 3 * sizeof(Vec3) +
                                         2 * sizeof(Color) + sizeof(SurfacePattern) +
                                         sizeof(float) + 3 * sizeof(bool);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class MeshGather;
    void TransformMoved(Transform&) override { Refresh(); }
    void Unwatch();
    int drawSlot_ = -1;    // the renderer's slot while attached
    bool queued_ = false;  // the slot is to be built again in the next gather
    bool watching_ = false;
};

}  // namespace Engine
