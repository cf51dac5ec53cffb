// An on-screen steering wheel: a finger that goes down on its rectangle turns it by the angle
// it sweeps about the centre (clockwise steers right), up to `maxAngle` either way; released,
// the wheel springs back to the middle. It sets the input axis `axis` to the turn over
// `maxAngle` (-1..1) and turns the picture `wheelImage` with it.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerDownHandler.h"
#include "platform/ui/PointerDragHandler.h"
#include "platform/ui/PointerUpHandler.h"

namespace Engine {

class UiImage;

class SteeringWheelControl final : public Behaviour,
                                   public PointerDownHandler,
                                   public PointerDragHandler,
                                   public PointerUpHandler {
    SW_COMPONENT(SteeringWheelControl, Behaviour)
public:
    std::string axis = "VehicleSteer";
    float maxAngle = 180.0f;     // turn of full lock, degrees
    float returnSpeed = 540.0f;  // springing back after release, degrees per second
    Ref<UiImage> wheelImage;     // drawn turned by the wheel's angle (optional)

    /// The wheel's turn, degrees clockwise.
    float Angle() const { return angle_; }
    bool IsHeld() const { return pointer_ >= 0; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnFrame() override;
    void OnDisable() override;

private:
    float PointerAngle(const Vec2& screenPoint) const;
    void Publish();
    int pointer_ = -1;
    float angle_ = 0.0f;
    float lastPointerAngle_ = 0.0f;
};

}  // namespace Engine
