/*
 * Adds up frame time while the health reads dead and revives it once the delay is reached,
 * starting again from zero whenever it is alive or absent.
 */
#include "bots/TimedRevive.h"

#include "framework/items/HumanoidHealth.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;
using Gaitwork::Player::HumanoidHealth;

SW_REFLECT(TimedRevive) {
    type.Field("health", &TimedRevive::health);
    type.Field("delay", &TimedRevive::delay);
}

void TimedRevive::OnStart() {
    if (!health) health = GetObject().GetComponent<HumanoidHealth>();
}

void TimedRevive::OnFrame() {
    HumanoidHealth* h = health.Get();
    if (!h || !h->IsDead()) {
        deadFor_ = 0.0f;
        return;
    }
    deadFor_ += GetWorld().GetTime().deltaTime;
    if (deadFor_ < delay) return;
    // Cleared before the call, so another revival needs a full delay again.
    deadFor_ = 0.0f;
    h->Revive();
}
