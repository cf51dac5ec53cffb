// An on-screen drag area: while a finger that went down on it moves, the movement feeds the
// look axes of the input service for that frame.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/PointerDownHandler.h"
#include "platform/ui/PointerDragHandler.h"
#include "platform/ui/PointerUpHandler.h"

namespace Engine {

class TouchPad final : public Behaviour,
                       public PointerDownHandler,
                       public PointerDragHandler,
                       public PointerUpHandler {
    SW_COMPONENT(TouchPad, Behaviour)
public:
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";
    /// Axis units per canvas unit of finger movement.
    float sensitivity = 0.1f;

    bool IsDragging() const { return pointer_ >= 0; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnDisable() override;

private:
    int pointer_ = -1;
};

}  // namespace Engine
