// The goals of a level, on the level's root: the ordered places the player heads for, as the
// mission reveals them. A goal is open while its object is switched on; the current goal is
// the last open one, since every mission step switches the next goal on and its own off (a
// goal that stays on after its step, such as a trigger that fires on every entry, is passed
// by the next one). The guide arrows mark the goals; the level bot reads them to know where
// to go next.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

class LevelGoals : public Engine::Behaviour {
    SW_COMPONENT(LevelGoals, Engine::Behaviour)
public:
    std::vector<Engine::Ref<Engine::Object>> goals;

    /// Index of the current goal in `goals`, or -1 when none is open.
    int CurrentIndex() const;
    /// The current goal's object, or nullptr.
    Engine::Object* Current() const;
    /// Where a goal is: the target of a guide arrow, or the goal object itself.
    static Engine::Object* PlaceOf(Engine::Object& goal);
    /// The way points that lead to a goal (a guide arrow's route; empty otherwise).
    static std::vector<Engine::Object*> RouteOf(Engine::Object& goal);
    /// The level goals of the level root that is switched on, or nullptr.
    static LevelGoals* Active(Engine::World& world);
};
