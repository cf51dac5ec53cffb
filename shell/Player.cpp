#include "shell/Player.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "shell/GamePlay.h"

using namespace Engine;

SW_REFLECT(Player) {
    type.Field("Manager", &Player::Manager);
}

void Player::OnStart() {
    GetWorld().SetTimeScale(1.0f);
}

void Player::OnTriggerEnter(Collider& other) {
    Object& marker = other.GetObject();
    // A marker already on its way out (touched earlier this frame) counts once.
    if (marker.Tag() != "Complete" || marker.DestroyPending()) return;
    if (GamePlay* manager = Manager.Get()) StartSequence(manager->Complete());
    GetWorld().Destroy(&marker);
}
