#include "framework/player/PlayerModule.h"

#include "framework/player/PlayerController.h"

void RegisterPlayerModule() {
    Engine::TypeRegistry::Register<Gaitwork::Player::PlayerController>();
}
