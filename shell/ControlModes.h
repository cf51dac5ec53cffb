// The stored control mode ("Control": 0 touch screen, 1 tilt, 2 steering wheel) and how it
// reaches the vehicle package and the three mode markers. The main menu and the gameplay
// settings panel share it.
#pragma once

#include "platform/core/Ref.h"

namespace Engine {
class Object;
class World;
}  // namespace Engine

class ControlModes {
public:
    /// The markers of one screen.
    struct Markers {
        Engine::Ref<Engine::Object> steering, gyro, touch;
    };
    /// Stores `control` under "Control", hands its mode to the vehicle package and shows
    /// only its marker.
    static void Choose(Engine::World& world, int control, const Markers& markers);
    /// Applies the stored value as a screen does when it starts; a value outside 0..2
    /// changes neither the mode nor the markers. Without a stored value it applies the mode
    /// the vehicle package has (a mode stored by an earlier version of it, or the touch
    /// screen).
    static void ApplyStored(Engine::World& world, const Markers& markers);

private:
    static void Apply(Engine::World& world, int control, const Markers& markers);
};
