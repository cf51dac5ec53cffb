#include "app/GameModules.h"

#include "ads/AdsModule.h"
#include "excavator/ExcavatorModule.h"
#include "missions/MissionsModule.h"
#include "platform/vehicle/VehicleModule.h"
#include "framework/core/CoreModule.h"
#include "shell/ShellModule.h"

void RegisterGameModules() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::RegisterVehicleModule();
    RegisterCoreModule();
    RegisterAdsModule();
    RegisterShellModule();
    RegisterExcavatorModule();
    RegisterMissionsModule();
}
