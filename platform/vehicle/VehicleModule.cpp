/*
 * Enters the five vehicle component classes in the TypeRegistry, one Register call per class; a
 * new component class of the package needs its own line here.
 */
#include "platform/vehicle/VehicleModule.h"

#include "platform/vehicle/SteeringWheelControl.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehicleSwitcher.h"

namespace Engine {

void RegisterVehicleModule() {
    TypeRegistry::Register<VehicleController>();
    TypeRegistry::Register<VehicleCamera>();
    TypeRegistry::Register<VehicleControls>();
    TypeRegistry::Register<SteeringWheelControl>();
    TypeRegistry::Register<VehicleSwitcher>();
}

}  // namespace Engine
