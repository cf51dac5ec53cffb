/*
 * Lists the rendering components with the type registry, including WaterSurface; a component type
 * left out here cannot be created by name from a scene.
 */
#include "platform/render/RenderTypes.h"

#include "platform/core/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/WaterSurface.h"

namespace Engine {

void RegisterRenderTypes() {
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<Light>();
    TypeRegistry::Register<ParticleSystem>();
    TypeRegistry::Register<WaterSurface>();
}

}  // namespace Engine
