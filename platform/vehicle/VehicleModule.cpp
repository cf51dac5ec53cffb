#include "platform/vehicle/VehicleModule.h"

#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"

namespace Engine {

void RegisterVehicleModule() {
    TypeRegistry::Register<VehicleController>();
    TypeRegistry::Register<VehicleCamera>();
    TypeRegistry::Register<VehicleControls>();
}

}  // namespace Engine
