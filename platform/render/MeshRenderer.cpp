#include "platform/render/MeshRenderer.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace Engine {

SW_REFLECT(MeshRenderer) {
    type.Field("shape", &MeshRenderer::shape);
    type.Field("size", &MeshRenderer::size);
    type.Field("offset", &MeshRenderer::offset);
    type.Field("rotation", &MeshRenderer::rotation);
    type.Field("color", &MeshRenderer::color);
    type.Field("pattern", &MeshRenderer::pattern);
    type.Field("patternColor", &MeshRenderer::patternColor);
    type.Field("patternScale", &MeshRenderer::patternScale);
    type.Field("castShadows", &MeshRenderer::castShadows);
    type.Field("receiveShadows", &MeshRenderer::receiveShadows);
    type.Field("unlit", &MeshRenderer::unlit);
}

Mat4 MeshRenderer::LocalToWorld() const {
    // The rightmost factor acts first. With size 2, offset 1 and no rotation along X, mesh point
    // 0.5 lands at 0.5 * 2 + 1 = 2 in object space.
    return GetTransform().DrawnLocalToWorld() * TRS(offset, Euler(rotation), size);
}

void MeshRenderer::Refresh() {
    // Queued once until the renderer builds the slot; a renderer not attached is read in
    // full when it is.
    if (queued_ || drawSlot_ < 0) return;
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Changed(*this);
}

void MeshRenderer::OnEnable() {
    Renderer* r = GetWorld().GetSubsystem<Renderer>();
    if (!r) return;
    // Told of every move, so that the renderer keeps the placement of a still mesh.
    if (!watching_) GetTransform().AddWatcher(*this);
    watching_ = true;
    r->Attach(*this);
}

void MeshRenderer::OnDisable() {
    Unwatch();
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Detach(*this);
}

void MeshRenderer::OnDestroy() {
    // Does nothing if OnDisable has already unregistered the watcher.
    Unwatch();
}

void MeshRenderer::Unwatch() {
    if (watching_) GetTransform().RemoveWatcher(*this);
    watching_ = false;
}

}  // namespace Engine
