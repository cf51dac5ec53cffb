/*
 * Keeps the ring's renderers in step with the target's active state and, while they show, pulses
 * the scale around the size saved at start.
 */
#include "missions/MarkerRing.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

using namespace Engine;

SW_REFLECT(MarkerRing) {
    type.Field("target", &MarkerRing::target, true);
    type.Field("pulse", &MarkerRing::pulse);
    type.Field("pulseSpeed", &MarkerRing::pulseSpeed);
}

void MarkerRing::OnStart() {
    for (MeshRenderer* m : GetObject().GetComponents<MeshRenderer>()) meshes_.emplace_back(m);
    size_ = GetTransform().LocalScale();
}

void MarkerRing::OnLateFrame() {
    const Object* marked = target.Get();
    const bool shown = marked && marked->ActiveInHierarchy();
    for (const Ref<MeshRenderer>& m : meshes_)
        if (MeshRenderer* mesh = m.Get(); mesh && mesh->Enabled() != shown) mesh->SetEnabled(shown);
    if (!shown) return;
    const double t = GetWorld().GetTime().time;
    // A pulse of 0.12 swings the factor between 0.88 and 1.12. Scaling from size_ rather than the
    // current scale keeps the growth from compounding each frame.
    const float grow = 1.0f + pulse * static_cast<float>(std::sin(t * pulseSpeed));
    GetTransform().SetLocalScale(Vec3(size_.x * grow, size_.y, size_.z * grow));
}
