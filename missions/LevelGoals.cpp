/*
 * Answers where the player should head next by scanning the goal list from its end for an object
 * that is active in the hierarchy. A guide arrow on that object can move the place to its own
 * target and supply way points. Nothing is cached, so each call follows the objects' current
 * switches.
 */
#include "missions/LevelGoals.h"

#include "missions/GuideArrow.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;

SW_REFLECT(LevelGoals) {
    type.Field("goals", &LevelGoals::goals);
}

int LevelGoals::CurrentIndex() const {
    for (int i = static_cast<int>(goals.size()) - 1; i >= 0; --i) {
        const Object* goal = goals[static_cast<size_t>(i)].Get();
        if (goal && goal->ActiveInHierarchy()) return i;
    }
    return -1;
}

Object* LevelGoals::Current() const {
    const int i = CurrentIndex();
    return i < 0 ? nullptr : goals[static_cast<size_t>(i)].Get();
}

Object* LevelGoals::PlaceOf(Object& goal) {
    if (const GuideArrow* arrow = goal.GetComponent<GuideArrow>())
        if (Object* target = arrow->target.Get()) return target;
    return &goal;
}

std::vector<Object*> LevelGoals::RouteOf(Object& goal) {
    std::vector<Object*> points;
    // Empty references are dropped, so the result can be shorter than the arrow's route.
    if (const GuideArrow* arrow = goal.GetComponent<GuideArrow>())
        for (const Ref<Object>& p : arrow->route)
            if (Object* o = p.Get()) points.push_back(o);
    return points;
}

LevelGoals* LevelGoals::Active(World& world) {
    for (LevelGoals* goals : world.FindObjectsOfType<LevelGoals>())
        if (goals->Enabled()) return goals;
    return nullptr;
}
