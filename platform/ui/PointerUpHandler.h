// Interface for components that want to hear when a pointer that went down on an element of this
// object went up (wherever it is now). Game components derive from it next to their component base;
// the UI system finds them on the object that the pointer's element belongs to.
#pragma once

#include "platform/input/PointerEvent.h"

namespace Engine {

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    /// Called by the UI system during the frame's input dispatch, before the frame steps.
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

}  // namespace Engine
