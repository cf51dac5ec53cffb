#include "framework/items/ItemsModule.h"

#include "framework/items/AlertMessage.h"
#include "framework/items/GameManager.h"
#include "framework/items/HumanoidEquipment.h"
#include "platform/core/Reflection.h"

void RegisterItemsModule() {
    Engine::TypeRegistry::Register<Gaitwork::AlertMessage>();
    Engine::TypeRegistry::Register<Gaitwork::Core::GameManager>();
    Engine::TypeRegistry::Register<Gaitwork::Player::HumanoidEquipment>();
}
