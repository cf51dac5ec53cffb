/*
 * Steps an object along a path held in the frame of a reference object. Starting or advancing
 * turns the current point into a world target, and each physics step closes part of the distance
 * to it. Arrival is not tested: the target changes only when NextState is called, and advancing
 * past the last point resets the path.
 */
#include "framework/core/TransformPathMaker.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(TransformPathMaker) {
    type.Field("play", &TransformPathMaker::play);
    type.Field("reference", &TransformPathMaker::reference);
    type.Field("state", &TransformPathMaker::state);
    type.Field("points", &TransformPathMaker::points);
    type.Field("pointsTime", &TransformPathMaker::pointsTime);
    type.Field("correctPosition", &TransformPathMaker::correctPosition);
    type.Op("Play", &TransformPathMaker::Play);
    type.Op("NextState", &TransformPathMaker::NextState);
    type.Op("Reset", &TransformPathMaker::Reset);
}

void TransformPathMaker::OnStart() {
    rb = GetObject().GetComponent<Rigidbody>();
}

Vec3 TransformPathMaker::Target() const {
    const size_t i = static_cast<size_t>(state);
    const Object* frame = reference.Get();
    // Without a valid point or reference the last target stands.
    if (i >= points.size() || !frame) return correctPosition;
    const Transform& t = frame->GetTransform();
    const Vec3& p = points[i];
    // With the reference at (10, 2, 5), right along +x and forward along +z, point (1, 3, 2) gives
    // (11, 3, 7).
    Vec3 target = t.Position() + t.Right() * p.x + t.Forward() * p.z;
    target.y = p.y;
    return target;
}

void TransformPathMaker::Play() {
    if (play) return;
    // Computed once per point, so a reference that moves later does not drag the target along.
    correctPosition = Target();
    if (Rigidbody* body = rb.Get()) body->SetKinematic(true);
    play = true;
}

void TransformPathMaker::NextState() {
    if (state < 0 || static_cast<size_t>(state) >= points.size()) return;
    ++state;
    if (static_cast<size_t>(state) < points.size())
        correctPosition = Target();
    else
        Reset();
}

void TransformPathMaker::Reset() {
    if (Rigidbody* body = rb.Get()) body->SetKinematic(false);
    play = false;
    state = 0;
}

void TransformPathMaker::OnPhysicsStep() {
    if (!play || state < 0 || static_cast<size_t>(state) >= points.size()) return;
    const size_t i = static_cast<size_t>(state);
    const float rate = i < pointsTime.size() ? pointsTime[i] : 0.0f;
    // Rate 5 with a 0.02 s step gives 0.1: 1 m left becomes 0.9, then 0.81. A point without a rate
    // gets 0 and holds the object still.
    const float t = Clamp01(rate * GetWorld().GetTime().deltaTime);
    Transform& own = GetTransform();
    own.SetPosition(Lerp(own.Position(), correctPosition, t));
}

}  // namespace Gaitwork::Player
