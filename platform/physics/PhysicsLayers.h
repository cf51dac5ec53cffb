// The 32 physics layers of the project: their names, lookups by name and number, and the
// masks that filter queries. The engine names only its own layers (Default, TransparentFX,
// IgnoreRaycast, UI); the game names the rest, and sets the collision matrix that new
// physics worlds start from, in its project file (assets/project.json):
//
//   {"physics": {"layers": [{"layer": 4, "name": "Water"}, {"layer": 8, "name": "Ground"}],
//                "noCollisions": [["Water", "Ground"]]}}
//
// Each PhysicsWorld keeps its own copy of the matrix and may change it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

class PhysicsLayers {
public:
    /// Number of layers; an object's layer is 0..31.
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kTransparentFX = 1;
    /// Objects on this layer are skipped by casts given no mask.
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kUI = 5;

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

    /// Row `layer` of the project's collision matrix: the layers it touches (all by default).
    static uint32_t ProjectCollisionRow(int layer);

    /// Reads the layer names and the collision matrix of a project file's "physics" entry
    /// (a file without one changes nothing). On a bad file nothing changes and `error` names
    /// the file and the JSON path of the fault.
    static bool LoadProject(const std::string& file, std::string& error);
    /// The same from text; `source` names it in errors.
    static bool ParseProject(std::string_view text, const std::string& source, std::string& error);
    /// Back to the engine's own names and a matrix where every pair collides.
    static void ResetProject();
};

}  // namespace Engine
