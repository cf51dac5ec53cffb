// A picture on an element: a sprite (stretched, or nine-sliced when the sprite has borders)
// tinted by a colour, or a plain colour without a sprite.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"

namespace Engine {

class UiImage final : public Behaviour {
    SW_COMPONENT(UiImage, Behaviour)
public:
    Color color{1, 1, 1, 1};
    Asset<Sprite> sprite;
    /// Takes pointers over its rectangle (and so blocks what lies below).
    bool takesPointers = true;
    /// Keeps the sprite's aspect ratio inside the rectangle.
    bool keepAspect = false;
    /// Turn of the picture about its rectangle's centre, degrees clockwise on screen (a
    /// steering wheel). Nine-sliced sprites are drawn upright; pointers use the rectangle.
    float rotation = 0.0f;

private:
    friend class UiSystem;
    // The look a button gives this image in the current frame.
    Color stateTint_{1, 1, 1, 1};
    Asset<Sprite> stateSprite_;
};

}  // namespace Engine
