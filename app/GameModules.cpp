/*
 * Runs the registration function of each game module at most once per process, in a fixed order
 * that starts with the sounds and ends with the bots.
 */
#include "app/GameModules.h"

#include "ads/AdsModule.h"
#include "bots/BotsModule.h"
#include "excavator/ExcavatorModule.h"
#include "framework/camera/CameraModule.h"
#include "framework/core/CoreModule.h"
#include "framework/items/ItemsModule.h"
#include "framework/npc/NpcModule.h"
#include "framework/player/PlayerModule.h"
#include "framework/weapon/WeaponModule.h"
#include "missions/MissionsModule.h"
#include "platform/vehicle/VehicleModule.h"
#include "shell/ShellModule.h"
#include "sounds/SoundsModule.h"

void RegisterGameModules() {
    static bool done = false;
    if (done) return;
    // Set before the registrations run, so a call made from inside one of them would return at
    // once instead of starting the list again.
    done = true;
    RegisterSoundsModule();  // the synthesised clips, as assets "sounds/<name>"
    Engine::RegisterVehicleModule();
    RegisterCoreModule();
    RegisterItemsModule();
    RegisterCameraModule();
    RegisterPlayerModule();
    RegisterWeaponModule();
    RegisterNpcModule();
    RegisterAdsModule();
    RegisterShellModule();
    RegisterExcavatorModule();
    RegisterMissionsModule();
    RegisterBotsModule();  // above the game modules: the bots play them
}
