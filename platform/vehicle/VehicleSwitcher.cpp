/*
 * Turns two key presses into a change of vehicle and a change of controller mode. Both steps run
 * in a cycle and can also be called by name as reflected operations.
 */
#include "platform/vehicle/VehicleSwitcher.h"

#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

namespace Engine {

SW_REFLECT(VehicleSwitcher) {
    type.Field("key", &VehicleSwitcher::key);
    type.Field("modeKey", &VehicleSwitcher::modeKey);
    type.Op("Next", &VehicleSwitcher::Next);
    type.Op("NextMode", &VehicleSwitcher::NextMode);
}

void VehicleSwitcher::Next() {
    World& world = GetWorld();
    std::vector<VehicleController*> all;
    for (VehicleController* v : world.FindObjectsOfType<VehicleController>())
        if (v->Enabled() && v->canControl) all.push_back(v);
    if (all.empty()) return;
    VehicleController* active = VehicleController::ActivePlayer(world);
    // Stays 0 when no listed vehicle is active, so the first one takes over. With three vehicles
    // and the last active, (2 + 1) % 3 gives 0 again.
    size_t next = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == active) next = (i + 1) % all.size();
    all[next]->TakeControl();
}

void VehicleSwitcher::NextMode() {
    // Relies on Joystick being the last mode, with values running up from 0 without gaps.
    const int count = static_cast<int>(MobileControllerMode::Joystick) + 1;
    const int next = (static_cast<int>(VehicleSettings::Mode(GetWorld())) + 1) % count;
    VehicleSettings::SetMode(GetWorld(), static_cast<MobileControllerMode>(next));
}

void VehicleSwitcher::OnFrame() {
    const InputService* in = InputService::Find(GetWorld());
    if (!in) return;
    if (in->GetKeyDown(key)) Next();
    if (in->GetKeyDown(modeKey)) NextMode();
}

}  // namespace Engine
