// Taps on the game's interface as a finger would give them, for bots and tests: a button is
// found by its object's name and tapped in the middle of its rectangle, but only when a
// finger could reach it there (shown, interactable, on top, and no full-screen ad over it).
// A tap is a touch down and up injected before the next frame's input snapshot.
#pragma once

#include <string_view>

#include "platform/math/Math.h"

namespace Engine {
class Object;
class UiButton;
class World;
}  // namespace Engine

class ButtonTaps {
public:
    /// A finger put down at this screen point now would press `widget`: it shows, nothing
    /// that takes pointers lies over it there, and no full-screen ad covers the screen.
    static bool Reaches(Engine::World& world, const Engine::Object& widget, const Engine::Vec2& at);
    /// The button a finger could tap now under this object name, or null.
    static Engine::UiButton* Tappable(Engine::World& world, std::string_view name);
    /// Taps it; false (and nothing injected) when it cannot be tapped now.
    static bool Tap(Engine::World& world, std::string_view name);
    /// The same for a button already found.
    static bool Tappable(Engine::World& world, const Engine::UiButton& button);
    static bool Tap(Engine::World& world, const Engine::UiButton& button);
    /// A full-screen ad can be closed now.
    static bool AdClosable(Engine::World& world);
    /// Taps the close button of the full-screen ad; false when there is none to close.
    static bool CloseAd(Engine::World& world);
    /// Numbers the taps' fingers from the first again, as in a fresh process.
    static void ResetFingers();
};
