// The 32 physics layers of the project: their names, lookups by name and number, and the
// masks that filter queries. The names are project settings, fixed at build time; the
// collision matrix between layers belongs to each PhysicsWorld.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace Engine {

class PhysicsLayers {
public:
    /// Number of layers; an object's layer is 0..31.
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    /// Objects on this layer are skipped by casts given no mask.
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kWater = 4;
    static constexpr int kUI = 5;
    /// Floors that carry a floor type for footsteps.
    static constexpr int kGround = 8;
    /// Character body parts (capsules and ragdoll bones).
    static constexpr int kHumanoid = 9;

    /// Every layer.
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    /// The set of a cast given no mask: every layer but the ignore-ray-cast layer.
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycast);

    /// The layer with this name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    /// The name of a layer; empty for unnamed layers and numbers outside 0..31.
    static std::string_view LayerToName(int layer);
    /// The mask of the named layers; unknown names add nothing.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    /// The bit of one layer; 0 for numbers outside 0..31.
    static constexpr uint32_t Bit(int layer) {
        return layer >= 0 && layer < kCount ? 1u << layer : 0u;
    }
};

}  // namespace Engine
