/*
 * Drives the player's character by injected input and ends the program with 0 or 1. In the
 * ProvingGround scene it runs three step-by-step helpers in a fixed order, water, body and drop,
 * each starting only when the one before is done. In other scenes it follows a short timed script
 * of keys and mouse motion and judges the distance covered.
 */
#include "bots/WalkBot.h"

#include "framework/core/HumanoidCore.h"
#include "framework/player/PlayerController.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::PlayerController;

namespace {
// The script, in seconds after the man was found: stand, walk, turn while walking, run, stop.
constexpr double kWalk = 0.5, kTurn = 2.5, kTurnEnd = 3.0, kRun = 4.0, kStop = 6.0, kEnd = 6.5;
// Mouse pixels per frame while turning.
constexpr float kTurnPixels = 6.0f;
}  // namespace

void WalkBot::FrameBegin(World& world) {
    InputService* input = InputService::Find(world);
    PlayerController* controller = world.FindObjectOfType<PlayerController>();
    HumanoidCore* core = controller ? controller->humanoidCore.Get() : nullptr;
    if (!input || !core || !core->playerAnimator) {
        // A missing input service, controller or character is tolerated for the first 2 s of world
        // time, while the scene may still be setting up; after that it ends the run with 1.
        if (world.GetTime().time > 2.0) {
            Log::Error("[WalkBot] no player controller with a character in the scene");
            world.Quit(1);
        }
        return;
    }
    if (world.SceneName() == "ProvingGround") {
        if (!waterDone_) {
            const WaterLegs::Result r = water_.Step(world, *input, *core);
            if (r == WaterLegs::Result::Going) return;
            if (r != WaterLegs::Result::Done) {
                Log::Error("[WalkBot] the water legs are stuck: ", water_.Summary());
                world.Quit(1);
                return;
            }
            Log::Info("[WalkBot] the water legs are done: ", water_.Summary());
            waterDone_ = true;
        }
        // Reached in the same frame in which the water legs finish, so the body legs take their
        // first step without a frame between.
        if (!bodyDone_) {
            const BodyLegs::Result r = body_.Step(world, *input, *core);
            if (r == BodyLegs::Result::Going) return;
            if (r != BodyLegs::Result::Done) {
                Log::Error("[WalkBot] the climbing legs are stuck: ", body_.Summary());
                world.Quit(1);
                return;
            }
            Log::Info("[WalkBot] the climbing legs are done: ", body_.Summary());
            bodyDone_ = true;
        }
        const DropLegs::Result r = drop_.Step(world, *input, *core);
        if (r == DropLegs::Result::Going) return;
        if (r == DropLegs::Result::Done)
            Log::Info("[WalkBot] the drop tower legs are done: ", drop_.Summary());
        else
            Log::Error("[WalkBot] the drop tower legs are stuck: ", drop_.Summary());
        // Both outcomes quit, so this last stage needs no done flag like the two before it.
        world.Quit(r == DropLegs::Result::Done ? 0 : 1);
        return;
    }
    const Vec3 at = core->playerAnimator->GetTransform().Position();
    const double now = world.GetTime().time;
    if (!started_) {
        started_ = true;
        startTime_ = now;
        startPosition_ = at;
    }
    const double t = now - startTime_;
    // The state is sent every frame, so W and Shift are released by the same lines once t reaches
    // 6.0.
    input->InjectKey(KeyCode::W, t >= kWalk && t < kStop);
    input->InjectKey(KeyCode::LeftShift, t >= kRun && t < kStop);
    if (t >= kTurn && t < kTurnEnd) input->InjectMouseMotion(Vec2(kTurnPixels, 0.0f));
    if (t >= kEnd) {
        // The straight line from start to end, not the path walked, half a second after the keys
        // are let go.
        const float travelled = Distance(at, startPosition_);
        Log::Info("[WalkBot] the man travelled " + std::to_string(travelled) + " m");
        world.Quit(travelled > 3.0f ? 0 : 1);
    }
}
