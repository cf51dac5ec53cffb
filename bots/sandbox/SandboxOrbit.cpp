#include "bots/sandbox/SandboxOrbit.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"

using namespace Engine;

SW_REFLECT(SandboxOrbit) {
    type.Field("target", &SandboxOrbit::target);
    type.Field("yaw", &SandboxOrbit::yaw);
    type.Field("pitch", &SandboxOrbit::pitch);
    type.Field("distance", &SandboxOrbit::distance);
    type.Field("turnSpeed", &SandboxOrbit::turnSpeed);
}

void SandboxOrbit::OnStart() {
    Place();
}

void SandboxOrbit::OnLateFrame() {
    // The input service, not the window: a drag that began on an on-screen control belongs
    // to that control and never reaches the camera.
    if (const InputService* in = InputService::Find(GetWorld())) {
        if (in->GetPointerButton(0) || in->GetPointerButton(1)) {
            const Vec2 d = in->PointerDelta();
            yaw += d.x * turnSpeed;
            pitch += d.y * turnSpeed;
        }
        distance *= std::pow(0.9f, in->MouseScrollDelta());
    }
    Place();
}

void SandboxOrbit::Place() {
    pitch = Clamp(pitch, 5.0f, 80.0f);
    distance = Clamp(distance, 3.0f, 60.0f);
    const Quat turn = Euler(pitch, yaw, 0.0f);
    Transform& t = GetTransform();
    t.SetPositionAndRotation(target - turn * Axis::Forward * distance, turn);
}
