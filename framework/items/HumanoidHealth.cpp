#include "framework/items/HumanoidHealth.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "framework/npc/NpcBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/navigation/NavMeshAgent.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(HumanoidHealth) {
    type.Field("health", &HumanoidHealth::health);
    type.Field("maxHealth", &HumanoidHealth::maxHealth);
    type.Field("isDead", &HumanoidHealth::isDead);
    type.Op("Heal", &HumanoidHealth::Heal);
    type.Op("Damage", &HumanoidHealth::Damage);
    type.Op("Kill", &HumanoidHealth::Kill);
    type.Op("Revive", &HumanoidHealth::Revive);
    type.Op("SetHealth", &HumanoidHealth::SetHealth);
}

namespace {

// Health arithmetic saturates at the ends of int: amounts are not checked, and a huge heal or
// damage must not wrap a full or empty health around to the other end.
int Saturated(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// The navigation agent that steers a computer-controlled character without a patrol behaviour:
// on its body (the animator's object) as the character templates have it, else on the root.
NavMeshAgent* AgentOf(const HumanoidCore& core) {
    if (const Animator* animator = core.playerAnimator.Get())
        if (NavMeshAgent* agent = animator->GetObject().GetComponent<NavMeshAgent>()) return agent;
    return core.GetObject().GetComponent<NavMeshAgent>();
}

}  // namespace

void HumanoidHealth::StopComputerCharacter(HumanoidCore& core) {
    // A computer-controlled character stops where it falls: its patrol goes idle for good and
    // its agent no longer steers the body. The patrol behaviour is optional: a character without
    // one (a practice dummy) only loses its input and its agent.
    NavMeshAgent* agent = nullptr;
    if (Npc::NpcBehaviour* npc = GetObject().GetComponent<Npc::NpcBehaviour>()) {
        npc->aiType = Npc::NpcBehaviour::AITarget::Idle;
        npc->SetAgentDestination(std::nullopt, true);
        agent = npc->agent.Get();
    }
    if (!agent) agent = AgentOf(core);
    core.SetXAxis(0);
    core.SetYAxis(0);
    if (agent) {
        agent->isStopped = true;
        agent->updatePosition = false;
    }
}

void HumanoidHealth::OnStart() {
    humanoidCore = GetObject().GetComponent<HumanoidCore>();
}

void HumanoidHealth::Heal(int hp) {
    if (isDead) return;
    health = Saturated(std::min<int64_t>(maxHealth, int64_t{health} + hp));
    Announce();
}

void HumanoidHealth::Damage(int hp) {
    if (isDead) return;
    health = Saturated(int64_t{health} - hp);
    if (health <= 0) Kill();
    Announce();
}

void HumanoidHealth::Kill() {
    isDead = true;
    health = 0;
    HumanoidCore* core = humanoidCore.Get();
    if (core) {
        core->humanoidStatus = HumanoidCore::Status::Dead;
        if (core->humanoidType == HumanoidCore::HumanoidType::Npc) StopComputerCharacter(*core);
        const RagdollHelper* ragdoll = core->ragdollHelper.Get();
        if (!ragdoll || !ragdoll->ragdolled()) core->ToggleRagdoll();
    }
    Announce();
}

void HumanoidHealth::Revive() {
    if (!isDead) return;
    health = maxHealth;
    isDead = false;
    if (HumanoidCore* core = humanoidCore.Get()) {
        core->humanoidStatus = HumanoidCore::Status::Active;
        core->Start();
        core->ToggleRagdoll();
    }
    Announce();
}

void HumanoidHealth::Announce() {
    const HumanoidCore* core = humanoidCore.Get();
    if (!core || core->humanoidType != HumanoidCore::HumanoidType::Player) return;
    if (OnHealthChange.SubscriberCount() > 0) OnHealthChange.Raise(health);
}

}  // namespace Gaitwork::Player
