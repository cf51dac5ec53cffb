// Interface for components that want to hear when a pointer went down on an element of this object.
// Game components derive from it next to their component base; the UI system finds them on the
// object that the pointer's element belongs to.
#pragma once

#include "platform/input/PointerEvent.h"

namespace Engine {

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    /// Called by the UI system during the frame's input dispatch, before the frame steps.
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

}  // namespace Engine
