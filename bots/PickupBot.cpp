#include "bots/PickupBot.h"

#include <cmath>

#include "framework/core/HumanoidCore.h"
#include "framework/items/ItemPickup.h"
#include "framework/player/PlayerController.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"

using namespace Engine;
using Gaitwork::Core::ItemPickup;
using Gaitwork::Player::PlayerController;

namespace {
// The script, in seconds after the man was found: stand, walk through the items, draw the
// weapon, aim, and end.
constexpr double kWalk = 0.5, kStop = 9.0, kDraw = 9.2, kAim = 9.6, kEnd = 11.0;
// The items on the man's way lie within this distance of x = 0, m; the others lie beside it.
constexpr float kWayHalfWidth = 1.0f;
}  // namespace

void PickupBot::FrameBegin(World& world) {
    InputService* input = InputService::Find(world);
    PlayerController* controller = world.FindObjectOfType<PlayerController>();
    if (!input || !controller || !controller->humanoidCore) {
        if (world.GetTime().time > 2.0) {
            Log::Error("[PickupBot] no player controller with a character in the scene");
            world.Quit(1);
        }
        return;
    }
    const double now = world.GetTime().time;
    if (!started_) {
        started_ = true;
        startTime_ = now;
    }
    const double t = now - startTime_;
    input->InjectKey(KeyCode::W, t >= kWalk && t < kStop);
    input->InjectKey(controller->equipWeaponKey, t >= kDraw && t < kDraw + 0.1);
    input->InjectKey(controller->aimKey, t >= kAim);
    if (t < kEnd) return;
    int left = 0;
    for (const ItemPickup* item : world.FindObjectsOfType<ItemPickup>())
        if (item->Enabled() && std::fabs(item->GetTransform().Position().x) < kWayHalfWidth) ++left;
    Log::Info("[PickupBot] items left on the way: " + std::to_string(left));
    world.Quit(left == 0 ? 0 : 1);
}
