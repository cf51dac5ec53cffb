#include "app/GameModules.h"

#include "ads/AdsModule.h"
#include "framework/core/CoreModule.h"
#include "shell/ShellModule.h"

void RegisterGameModules() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCoreModule();
    RegisterAdsModule();
    RegisterShellModule();
}
