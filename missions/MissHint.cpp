/*
 * Shows the step message when the bucket dips beside the volume and rises again without having
 * been inside it. Each frame places the bucket in the volume's local space; below the top face the
 * flags record where it went, and rising above that face judges the dip and clears them for the
 * next.
 */
#include "missions/MissHint.h"

#include <cmath>

#include "missions/MissionSteps.h"
#include "missions/StepMessage.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"

using namespace Engine;

SW_REFLECT(MissHint) {
    type.Field("volume", &MissHint::volume, true);
    type.Field("probe", &MissHint::probe, true);
    type.Field("reach", &MissHint::reach);
}

void MissHint::OnStart() {
    message_ = GetObject().GetComponent<StepMessage>();
    if (!message_.Get()) MissionSteps::Missing("MissHint", GetObject(), "step message");
}

void MissHint::OnFrame() {
    const Object* place = volume.Get();
    Object* bucket = probe.Get();
    const BoxCollider* box = place ? place->GetComponent<BoxCollider>() : nullptr;
    if (!box || !bucket || !place->ActiveInHierarchy() || !bucket->ActiveInHierarchy()) {
        // Clearing cameDown_ too means the bucket must be seen above the top again before a dip
        // counts.
        dipped_ = entered_ = cameDown_ = false;
        return;
    }
    if (!tip_.Get()) tip_ = bucket->GetComponentInChildren<BoxCollider>();
    const BoxCollider* tip = tip_.Get();
    const Vec3 at =
        tip ? tip->GetTransform().TransformPoint(tip->center) : bucket->GetTransform().Position();
    const Vec3 half = box->size * 0.5f;
    const Vec3 local = place->GetTransform().InverseTransformPoint(at) - box->center;
    const bool across = std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
    const bool below = local.y <= half.y;
    if (!below) {
        if (dipped_ && !entered_ && message_.Get()) message_->Show();
        dipped_ = entered_ = false;
        cameDown_ = true;
        return;
    }
    // Only a bucket seen coming down counts: one resting low when the watch begins has not
    // tried yet.
    if (!cameDown_) return;
    if (across) {
        entered_ = true;
    } else if (std::abs(local.x) <= half.x + reach && std::abs(local.z) <= half.z + reach) {
        // With half.x 2 and reach 1, local x 2.5 is a near miss, while 3.5 is ignored.
        dipped_ = true;
    }
}
