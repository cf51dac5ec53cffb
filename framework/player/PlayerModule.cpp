#include "framework/player/PlayerModule.h"

#include <memory>

#include "framework/player/PlayerController.h"
#include "framework/player/WalkBot.h"
#include "platform/core/BotRegistry.h"

void RegisterPlayerModule() {
    Engine::TypeRegistry::Register<Gaitwork::Player::PlayerController>();
    Engine::BotRegistry::Add({"walk", "walks the man of the scene with the keys and the mouse",
                              [] { return std::make_unique<Gaitwork::Player::WalkBot>(); },
                              "PlayerTest"});
}
