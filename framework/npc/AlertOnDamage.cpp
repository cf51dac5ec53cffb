/*
 * Compares the character's health between frames and turns a drop into a timed stand. It acts
 * through NpcBehaviour, setting its `aim` and `switchWeapon` and pausing its agent, and lifts the
 * pause of a patrol when the timer runs out.
 */
#include "framework/npc/AlertOnDamage.h"

#include "framework/core/HumanoidCore.h"
#include "framework/items/HumanoidHealth.h"
#include "framework/npc/NpcBehaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"

using namespace Engine;

namespace Gaitwork::Npc {

SW_REFLECT(AlertOnDamage) {
    type.Field("alertTime", &AlertOnDamage::alertTime);
}

void AlertOnDamage::OnStart() {
    npc_ = GetComponent<NpcBehaviour>();
    health_ = GetComponent<Player::HumanoidHealth>();
    if (const Player::HumanoidHealth* h = health_.Get()) lastHealth_ = h->GetHealth();
}

void AlertOnDamage::OnFrame() {
    NpcBehaviour* npc = npc_.Get();
    const Player::HumanoidHealth* health = health_.Get();
    if (!npc || !health || !npc->agent) return;
    const int now = health->GetHealth();
    const bool hit = now < lastHealth_;
    // Stored on healing too: after 50 and a heal to 80, a drop to 70 counts as a hit.
    lastHealth_ = now;
    if (health->IsDead()) {
        alertLeft_ = 0.0f;
        return;
    }
    if (hit) {
        // Later hits during an alert only restart the timer; the weapon is drawn once.
        if (!Alerted()) npc->switchWeapon = true;
        alertLeft_ = alertTime;
        npc->aim = true;
        // The patrol pauses where it is: an agent that does not steer the body is not followed
        // (and not re-planned), a stopped one waits.
        npc->agent->isStopped = true;
        npc->agent->updatePosition = false;
        npc->humanoidCore->SetYAxis(0.0f);
        return;
    }
    if (!Alerted()) return;
    alertLeft_ -= GetWorld().GetTime().deltaTime;
    // The code below runs only on the one frame in which the timer runs out.
    if (Alerted()) return;
    npc->aim = false;
    // A character turned Idle by a fall meanwhile stays stopped.
    if (npc->aiType == NpcBehaviour::AITarget::Waypoints) {
        npc->agent->isStopped = false;
        npc->agent->updatePosition = true;
    }
}

}  // namespace Gaitwork::Npc
