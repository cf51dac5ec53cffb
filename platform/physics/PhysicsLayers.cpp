#include "platform/physics/PhysicsLayers.h"

#include <array>

namespace Engine {

namespace {
// The project's layer names, by number; unnamed layers are empty.
constexpr std::array<std::string_view, PhysicsLayers::kCount> kNames = {"Default",
                                                                        "TransparentFX",
                                                                        "IgnoreRaycast",
                                                                        "",
                                                                        "Water",
                                                                        "UI",
                                                                        "",
                                                                        "",
                                                                        "Ground",
                                                                        "Humanoid",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        "",
                                                                        ""};
}  // namespace

int PhysicsLayers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (kNames[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string_view PhysicsLayers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return kNames[static_cast<size_t>(layer)];
}

uint32_t PhysicsLayers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) mask |= Bit(NameToLayer(n));
    return mask;
}

}  // namespace Engine
