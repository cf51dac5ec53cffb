#include "platform/vehicle/VehicleModule.h"

#include <memory>

#include "platform/core/BotRegistry.h"

#include "platform/vehicle/SteeringWheelControl.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehicleSwitcher.h"
#include "platform/vehicle/VehicleTourBot.h"

namespace Engine {

void RegisterVehicleModule() {
    TypeRegistry::Register<VehicleController>();
    TypeRegistry::Register<VehicleCamera>();
    TypeRegistry::Register<VehicleControls>();
    TypeRegistry::Register<SteeringWheelControl>();
    TypeRegistry::Register<VehicleSwitcher>();
    BotRegistry::Add({"vehicle-tour",
                      "drives every machine of the scene in turn and steps the control modes",
                      [] { return std::make_unique<VehicleTourBot>(); }, "VehicleYard"});
}

}  // namespace Engine
