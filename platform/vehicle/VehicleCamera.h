// The vehicle camera: on a camera object (beside the engine's Camera component, which the
// game switches on and off), it follows the active player vehicle as it is drawn, either from
// behind and above (the chase view) or from the driver's seat (the cab view). It moves late in the
// frame with exponential smoothing measured in seconds, so it glides the same at any frame rate,
// and jumps straight into place when the vehicle changes or its camera is switched on.
// The key C, or an on-screen button that holds it, switches between the two views.
//
// A machine that works in place (VehicleController::workPart) gets a third view while its tool
// is worked: from behind its turning part, framing the tool and the place it works next; a
// finger (or the mouse) dragged across the free screen turns that view round the machine.
// Driving brings back the chase view behind the machine's own forward end, so that the
// forward control always drives away from the camera.
//
// The camera keeps out of terrain and static props: a sphere is swept from the point looked
// at to the wanted spot and the camera stops short of the first thing it meets.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace Engine {

class Camera;
class VehicleController;

class VehicleCamera : public Behaviour {
    SW_COMPONENT(VehicleCamera, Behaviour)
public:
    /// Drawing priority given to the Camera on this object when it starts, so that the
    /// vehicle view wins over any character camera left enabled (which use lower depths).
    float cameraDepth = 10.0f;
    float followTime = 0.25f;      // time to close most of the gap to the chase point, seconds
    float turnTime = 0.35f;        // time for the view to swing most of the way behind, seconds
    float lookHeight = 1.8f;       // point looked at above the vehicle's origin, metres
    float pitchOffset = 4.0f;      // extra downward look of the chase view, degrees
    float collisionMargin = 0.3f;  // distance kept from walls between vehicle and camera, m
    float collisionRadius = 0.4f;  // radius of the sphere swept to keep the camera clear, m
    /// Work view: seen this much round to the left of straight behind the tool, so that the
    /// arm shows its side rather than hiding the tool behind it, degrees.
    float workSideTurn = 20.0f;
    /// Work view: how far a drag across the whole shorter side of the screen turns it, degrees.
    float dragTurn = 180.0f;
    bool cabView = false;  // the view from the cab instead of the chase view

    /// The vehicle followed in the last frame (the active player vehicle), or null.
    VehicleController* Target() const { return target_.Get(); }
    /// Whether the last frame showed the work view.
    bool InWorkView() const { return workView_; }
    /// The turn the player has given the work view by dragging, degrees.
    float WorkTurn() const { return workTurn_; }
    /// Switches between the chase and the cab view.
    void ToggleView() {
        cabView = !cabView;
        snap_ = true;
    }

    void OnStart() override;
    void OnEnable() override;
    void OnLateFrame() override;

private:
    /// Follows the pointers dragging the view; `turn`: their moves turn the work view.
    void ReadDrag(bool turn);
    Vec3 KeepClear(const VehicleController& v, const Vec3& from, const Vec3& to) const;

    Ref<VehicleController> target_;
    bool snap_ = true;
    bool cameraWasOn_ = false;
    bool warned_ = false;
    float yaw_ = 0.0f;  // heading of the chase or work view, degrees
    bool workView_ = false;
    float workTurn_ = 0.0f;  // the player's turn of the work view, degrees
    // Pointers dragging the view (went down on no control), by id; -1 is a free slot.
    int dragging_[4] = {-1, -1, -1, -1};
};

}  // namespace Engine
