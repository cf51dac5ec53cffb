/*
 * Stateless steps that a mission sequence calls one after another. Each call looks up what it
 * needs (object, animator, active vehicle), and a step that finds nothing to act on returns, so
 * the sequence goes on to the next one.
 */
#include "missions/MissionSteps.h"

#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

using namespace Engine;

namespace MissionSteps {

void Show(const Ref<Object>& object) {
    Engine::SetActive(object, true);
}

void Hide(const Ref<Object>& object) {
    Engine::SetActive(object, false);
}

void StartAnimation(const Ref<Object>& object, const char* trigger) {
    Object* o = object.Get();
    if (!o) return;
    if (Animator* animator = o->GetComponent<Animator>()) {
        animator->SetEnabled(true);
        return;
    }
    // Reached only when the object exists but has no animator; an empty reference has already
    // returned without a log line.
    Missing(trigger, *o, "animator");
}

void Missing(const char* trigger, const Object& object, const char* component) {
    Log::Error(trigger, ": \"", object.Name(), "\" has no ", component, " component");
}

void VehicleDrag(World& world, float drag, const char* trigger) {
    VehicleController* vehicle = VehicleController::ActivePlayer(world);
    // A vehicle without a rigid body ends in the same warning as no vehicle at all.
    Rigidbody* body = vehicle ? vehicle->Body() : nullptr;
    if (!body) {
        Log::Warning(trigger, ": no active player vehicle to set the drag of");
        return;
    }
    body->SetDrag(drag);
}

}  // namespace MissionSteps
