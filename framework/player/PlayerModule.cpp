/*
 * Enters PlayerController in the type registry, the one component type registered here.
 */
#include "framework/player/PlayerModule.h"

#include "framework/player/PlayerController.h"
#include "platform/core/Reflection.h"

void RegisterPlayerModule() {
    Engine::TypeRegistry::Register<Gaitwork::Player::PlayerController>();
}
