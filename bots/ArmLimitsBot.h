// A scripted player for the excavator's arm. In a scene with an arm rig and the arm panel it
// works the arm through the inputs a player uses: first the desktop keys, which take every
// joint to one end of its travel and then to the other in three combinations, then two
// fingers on the panel's buttons. After each phase it checks that the main joints stopped
// exactly at their limits and ends the run: exit code 0 when every check held, 1 otherwise.
//
// Phases (game seconds): 0-1 rest pose; 1-6 first arm down, second arm out, bucket curled;
// 6-11 first arm up, bucket open; 11-16 first arm down, second arm in, bucket curled; 16-21
// fingers on the turn-left and first-arm-up buttons.
#pragma once

#include <string>

#include "platform/core/Subsystem.h"
#include "platform/math/Math.h"

class ExcivtorControllar;

class ArmLimitsBot : public Engine::Subsystem {
public:
    /// Seconds of game time per phase, after the first second of rest.
    static constexpr double kPhase = 5.0;

    void FrameBegin(Engine::World& world) override;

private:
    void Enter(Engine::World& world, int phase);
    void Check(Engine::World& world, int phase);
    bool Expect(const char* what, float value, float want);

    int phase_ = 0;
    bool failed_ = false;
    Engine::Quat bodyBefore_ = Engine::Identity();
};
