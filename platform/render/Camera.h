// The camera component: a perspective view from its object's placement, looking along the
// object's forward axis (+Z) with its up axis (+Y) up. Of the enabled cameras on active
// objects, the one with the highest depth draws the scene; on equal depth the one enabled
// first wins.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Engine {

class World;

class Camera : public Behaviour {
    SW_COMPONENT(Camera, Behaviour)
public:
    float fieldOfView = 60.0f;  // vertical field of view, degrees
    float nearPlane = 0.1f;     // distance of the near clipping plane, metres
    float farPlane = 500.0f;    // distance of the far clipping plane, metres
    float depth = 0.0f;         // drawing priority: the highest enabled camera draws

    /// The camera that draws the scene now (highest depth among enabled cameras), or null.
    static Camera* Current(World& world);

    /// World to view space (the camera looks along +Z of view space).
    Mat4 ViewMatrix() const;
    /// View to clip space for a drawable of this width / height ratio (OpenGL depth -1..1).
    Mat4 ProjectionMatrix(float aspect) const;
    /// A world point on screen: x, y in pixels from the top-left corner of a screen of the
    /// given size, z the distance in front of the camera (negative when behind it).
    Vec3 WorldToScreenPoint(const Vec3& world, const Vec2& screenSize) const;
    /// The ray through a pixel (top-left origin): origin on the camera, unit direction.
    void ScreenPointToRay(const Vec2& pixel, const Vec2& screenSize, Vec3& origin,
                          Vec3& direction) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
