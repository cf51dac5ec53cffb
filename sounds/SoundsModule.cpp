/*
 * Hands registration straight to PutGameSounds, which fills the registry.
 */
#include "sounds/SoundsModule.h"

#include "sounds/GameSounds.h"

void RegisterSoundsModule() {
    Sounds::PutGameSounds();
}
