// libFuzzer target for the project settings reader (project.json: the physics layers and the
// pairs of layers that do not collide). A refused file must say why, name the file and leave
// the layers as they were; an accepted one must give each name it holds one layer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsLayers.h"

namespace {

using namespace Engine;

constexpr const char* kSource = "assets/project.json";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Log::SetStderr(false), true);
    (void)quiet;
    PhysicsLayers::ResetProject();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!PhysicsLayers::ParseProject(text, kSource, error)) {
        if (error.rfind(std::string(kSource) + ": ", 0) != 0) __builtin_trap();
        if (error.size() > 2048) __builtin_trap();  // quotes from the file are cut short
        // Nothing changed: the engine's layers only, everything collides.
        if (PhysicsLayers::NameToLayer("UI") != 5 || !PhysicsLayers::LayerToName(6).empty() ||
            PhysicsLayers::ProjectCollisionRow(0) != PhysicsLayers::kAllLayers)
            __builtin_trap();
        return 0;
    }
    for (int layer = 0; layer < PhysicsLayers::kCount; ++layer) {
        const std::string_view name = PhysicsLayers::LayerToName(layer);
        if (!name.empty() && PhysicsLayers::NameToLayer(name) != layer) __builtin_trap();
    }
    return 0;
}
