#include "platform/vehicle/VehicleSwitcher.h"

#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/vehicle/VehicleController.h"

namespace Engine {

SW_REFLECT(VehicleSwitcher) {
    type.Field("key", &VehicleSwitcher::key);
    type.Op("Next", &VehicleSwitcher::Next);
}

void VehicleSwitcher::Next() {
    World& world = GetWorld();
    std::vector<VehicleController*> all;
    for (VehicleController* v : world.FindObjectsOfType<VehicleController>())
        if (v->Enabled() && v->canControl) all.push_back(v);
    if (all.empty()) return;
    VehicleController* active = VehicleController::ActivePlayer(world);
    size_t next = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == active) next = (i + 1) % all.size();
    all[next]->TakeControl();
}

void VehicleSwitcher::OnFrame() {
    if (const InputService* in = InputService::Find(GetWorld()); in && in->GetKeyDown(key)) Next();
}

}  // namespace Engine
