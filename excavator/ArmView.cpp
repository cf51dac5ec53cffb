#include "excavator/ArmView.h"

#include "excavator/ButtonType.h"
#include "excavator/ButtonsInfo.h"
#include "excavator/ExcivtorControllar.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleController.h"

using namespace Engine;

SW_REFLECT(ArmView) {
    type.Field("reach", &ArmView::reach);
}

namespace {

bool AnyArmButtonHeld() {
    for (int i = 0; i < kButtonTypeCount; ++i)
        if (ButtonsInfo::IsPressed(static_cast<ButtonType>(i))) return true;
    return false;
}

bool IsBelow(const Transform& t, const Transform& root) {
    for (const Transform* p = &t; p; p = p->Parent())
        if (p == &root) return true;
    return false;
}

}  // namespace

VehicleController* ArmView::Vehicle() {
    if (!vehicle_.Get()) vehicle_ = GetObject().GetComponentInParent<VehicleController>();
    return vehicle_.Get();
}

void ArmView::OnStart() {
    VehicleController* v = Vehicle();
    if (!v) return;  // an upper body on a stand: no vehicle camera to tell
    if (!v->workPart.Get()) v->workPart = &GetObject();
    if (!v->workTool.Get())
        if (const ExcivtorControllar* rig = GetObject().GetComponent<ExcivtorControllar>())
            v->workTool = rig->bucket;
}

void ArmView::OnFrame() {
    VehicleController* v = Vehicle();
    if (!v || !v->IsActivePlayer()) return;
    if (AnyArmButtonHeld()) v->NoteWork();

    hasTarget_ = false;
    if (const PhysicsWorld* pw = PhysicsWorld::Of(GetWorld())) {
        const Vec3 centre = GetTransform().Position();
        const Transform& machine = v->GetTransform();
        Collider* found[16];
        const int n = pw->OverlapSphere(centre, reach, found, 16, PhysicsLayers::kAllLayers,
                                        QueryTriggers::Only);
        float best = INFINITY;
        for (int i = 0; i < n; ++i) {
            const Collider* c = found[i];
            if (!c->isTrigger || IsBelow(c->GetTransform(), machine)) continue;
            const Vec3 at = c->GetTransform().Position();
            Vec3 flat = at - centre;
            flat.y = 0.0f;
            if (Length(flat) < best) {
                best = Length(flat);
                target_ = at;
                hasTarget_ = true;
            }
        }
    }
    if (hasTarget_)
        v->SetWorkTarget(target_);
    else
        v->ClearWorkTarget();
}
