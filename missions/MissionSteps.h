// The steps every mission trigger is made of: switching objects on and off, starting the
// animation on an object, and setting how strongly the player's vehicle is slowed.
#pragma once

#include "platform/core/Ref.h"

namespace Engine {
class Object;
class World;
}  // namespace Engine

namespace MissionSteps {

/// Switches the object (and so its children) on. An empty reference does nothing.
void Show(const Engine::Ref<Engine::Object>& object);
/// Switches the object off. An empty reference does nothing.
void Hide(const Engine::Ref<Engine::Object>& object);
/// Switches on the animator component on the object, so that its animation plays. An object
/// without an animator is an error in the log, naming the trigger.
void StartAnimation(const Engine::Ref<Engine::Object>& object, const char* trigger);
/// Logs that the object lacks the component a step needs (the scene is wired wrong).
void Missing(const char* trigger, const Engine::Object& object, const char* component);
/// Sets the linear drag of the active player vehicle's rigid body (20 stops it quickly, 0.01
/// hardly slows it). With no active vehicle the step is skipped with a log line.
void VehicleDrag(Engine::World& world, float drag, const char* trigger);

}  // namespace MissionSteps
