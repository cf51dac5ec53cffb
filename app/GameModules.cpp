/*
 * Runs the registration function of each game module, one after another and once per process.
 */
#include "app/GameModules.h"

#include "ads/AdsModule.h"
#include "excavator/ExcavatorModule.h"
#include "missions/MissionsModule.h"
#include "platform/vehicle/VehicleModule.h"
#include "framework/camera/CameraModule.h"
#include "framework/core/CoreModule.h"
#include "framework/player/PlayerModule.h"
#include "shell/ShellModule.h"

void RegisterGameModules() {
    static bool done = false;
    if (done) return;
    // Set before the calls, so a repeated call returns at once, even one made from inside a
    // registration.
    done = true;
    Engine::RegisterVehicleModule();
    RegisterCoreModule();
    RegisterCameraModule();
    RegisterPlayerModule();
    RegisterAdsModule();
    RegisterShellModule();
    RegisterExcavatorModule();
    RegisterMissionsModule();
}
