/*
 * Links the arm to the vehicle camera's work view. At start it fills in the vehicle's work part
 * and tool where they are unset; after that, each frame of the actively played vehicle reports arm
 * activity, drops the old work target and, while the vehicle is in its work state, picks the
 * nearest trigger volume outside the machine. The target itself is stored in the vehicle, which
 * the getters read.
 */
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

// The root counts as below itself, so a trigger on the machine's top object is excluded as well.
bool IsBelow(const Transform& t, const Transform& root) {
    for (const Transform* p = &t; p; p = p->Parent())
        if (p == &root) return true;
    return false;
}

}  // namespace

VehicleController* ArmView::Vehicle() {
    // The search is repeated on later calls until a vehicle is found. The const getters read only
    // this cached reference, so they report no target before then.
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

bool ArmView::HasTarget() const {
    const VehicleController* v = vehicle_.Get();
    return v && v->HasWorkTarget();
}

Vec3 ArmView::Target() const {
    const VehicleController* v = vehicle_.Get();
    return v ? v->WorkTarget() : Vec3(0.0f);
}

void ArmView::OnFrame() {
    VehicleController* v = Vehicle();
    if (!v || !v->IsActivePlayer()) return;
    if (AnyArmButtonHeld()) v->NoteWork();
    // Cleared before the early returns below, so a place from an earlier frame does not outlive
    // the search that found it.
    v->ClearWorkTarget();
    // Only the work view frames the work place: while driving it is not looked for.
    if (!v->Working()) return;
    const PhysicsWorld* pw = PhysicsWorld::Of(GetWorld());
    if (!pw) return;
    const Vec3 centre = GetTransform().Position();
    const Transform& machine = v->GetTransform();
    constexpr int kMaxPlaces = 16;
    Collider* found[kMaxPlaces];
    const int n = pw->OverlapSphere(centre, reach, found, kMaxPlaces, PhysicsLayers::kAllLayers,
                                    QueryTriggers::Only);
    float best = INFINITY;
    for (int i = 0; i < n; ++i) {
        if (IsBelow(found[i]->GetTransform(), machine)) continue;
        const Vec3 at = found[i]->GetTransform().Position();
        // Height is left out of the ranking: a place 3 m across, 4 m along and 6 m down counts as
        // 5 m away.
        const float away = Length(Vec3(at.x - centre.x, 0.0f, at.z - centre.z));
        if (away < best) {
            best = away;
            v->SetWorkTarget(at);
        }
    }
}
