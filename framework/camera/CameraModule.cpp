/*
 * Registers the orbit camera component with the type registry.
 */
#include "framework/camera/CameraModule.h"

#include "framework/camera/CameraCore.h"

void RegisterCameraModule() {
    Engine::TypeRegistry::Register<Gaitwork::Camera::CameraCore>();
}
