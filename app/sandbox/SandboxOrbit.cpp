/*
 * Places an object at a set distance from a target point, facing it, and lets pointer drags and
 * the wheel change the angles and distance late in each frame.
 */
#include "app/sandbox/SandboxOrbit.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

using namespace Engine;

SW_REFLECT(SandboxOrbit) {
    type.Field("target", &SandboxOrbit::target)
        .Field("yaw", &SandboxOrbit::yaw)
        .Field("pitch", &SandboxOrbit::pitch)
        .Field("distance", &SandboxOrbit::distance)
        .Field("turnSpeed", &SandboxOrbit::turnSpeed);
}

void SandboxOrbit::OnStart() {
    Place();
}

void SandboxOrbit::OnLateFrame() {
    const Renderer* renderer = GetWorld().GetSubsystem<Renderer>();
    const Window* window = renderer ? renderer->GetWindow() : nullptr;
    if (window) {
        const PointerState& p = window->Pointer();
        if (p.left || p.right) {
            yaw += p.delta.x * turnSpeed;
            pitch += p.delta.y * turnSpeed;
        }
        // Scaling keeps zoom steps proportional: from 10, a wheel value of 1 gives 9 and -1 gives
        // about 11.1.
        distance *= std::pow(0.9f, p.wheel);
    }
    Place();
}

void SandboxOrbit::Place() {
    // The limits are written back to the fields, so dragging past one builds up no excess to undo.
    pitch = Clamp(pitch, 5.0f, 80.0f);
    distance = Clamp(distance, 3.0f, 60.0f);
    const Quat turn = Euler(pitch, yaw, 0.0f);
    Transform& t = GetTransform();
    t.SetPositionAndRotation(target - turn * Axis::Forward * distance, turn);
}
