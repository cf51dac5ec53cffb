// Registration of the rendering components with the type registry, so scene files can use
// them by name.
#pragma once

namespace Engine {

/// Registers Camera, MeshRenderer, Light and ParticleSystem.
void RegisterRenderTypes();

}  // namespace Engine
