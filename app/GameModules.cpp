#include "app/GameModules.h"

#include "ads/AdsModule.h"
#include "excavator/ExcavatorModule.h"
#include "shell/ShellModule.h"

void RegisterGameModules() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterAdsModule();
    RegisterShellModule();
    RegisterExcavatorModule();
}
