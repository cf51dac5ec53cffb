/*
 * Turns the placement of a camera's object into view and projection matrices and converts between
 * world points and screen pixels both ways. While enabled, a camera is attached to the world's
 * Renderer, which then answers which one is current. The matrices and the pixel ray clamp the
 * field of view alike, so both describe the same cone.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace Engine {

SW_REFLECT(Camera) {
    type.Field("fieldOfView", &Camera::fieldOfView);
    type.Field("nearPlane", &Camera::nearPlane);
    type.Field("farPlane", &Camera::farPlane);
    type.Field("depth", &Camera::depth);
}

void Camera::OnEnable() {
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Attach(*this);
}

void Camera::OnDisable() {
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Detach(*this);
}

Camera* Camera::Current(World& world) {
    if (Renderer* r = world.GetSubsystem<Renderer>()) return r->CurrentCamera();
    // Without a renderer there is no enable order: the first found of the highest depth.
    Camera* best = nullptr;
    // The strict comparison keeps the earlier camera when depths are equal.
    for (Camera* c : world.FindObjectsOfType<Camera>())
        if (c->Enabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // A camera on a body (or below one) sees from the body's drawn pose.
    const Quat inv = Inverse(Normalized(t.DrawnRotation()));
    Mat4 view = glm::mat4_cast(inv);
    // glm::translate multiplies on the right, so a point is first moved by the negated position
    // and then turned.
    view = glm::translate(view, -t.DrawnPosition());
    return view;
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    const float fov = Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad;
    // These limits hold 0 < n < f, without which the projection would divide by zero.
    const float n = std::max(nearPlane, 1e-4f);
    const float f = std::max(farPlane, n * 1.001f);
    return glm::perspectiveLH_NO(fov, aspect > 0 ? aspect : 1.0f, n, f);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, const Vec2& screenSize) const {
    const Vec4 v = ViewMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = ProjectionMatrix(screenSize.x / std::max(screenSize.y, 1.0f)) * v;
    // A point level with the camera has no finite place on screen, so only its depth is returned.
    if (std::fabs(clip.w) < 1e-8f) return {0, 0, v.z};
    const float x = clip.x / clip.w, y = clip.y / clip.w;
    return {(x * 0.5f + 0.5f) * screenSize.x, (0.5f - y * 0.5f) * screenSize.y, v.z};
}

void Camera::ScreenPointToRay(const Vec2& pixel, const Vec2& screenSize, Vec3& origin,
                              Vec3& direction) const {
    const float aspect = screenSize.x / std::max(screenSize.y, 1.0f);
    const float ndcX = pixel.x / std::max(screenSize.x, 1.0f) * 2.0f - 1.0f;
    const float ndcY = 1.0f - pixel.y / std::max(screenSize.y, 1.0f) * 2.0f;
    const float tanHalf = std::tan(Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
    // At 90 degrees tanHalf is 1, so a square screen's top right corner gives (1, 1, 1).
    const Vec3 local(ndcX * tanHalf * aspect, ndcY * tanHalf, 1.0f);
    const Transform& t = GetTransform();
    origin = t.Position();
    direction = Normalized(t.Rotation() * local);
}

}  // namespace Engine
