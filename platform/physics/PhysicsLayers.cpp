/*
 * Holds one process-wide table of layer names and collision rows, and answers name, number and
 * mask lookups from it. A project's JSON text is first read into a separate table that starts from
 * the engine's defaults; it replaces the current one only when the whole entry has been accepted.
 * Reading stops at the first fault, and the JSON path and the reason are joined with the source
 * name into one error message. Nothing here locks the table, so loading or resetting must not run
 * alongside lookups on other threads.
 */
#include "platform/physics/PhysicsLayers.h"

#include <array>
#include <nlohmann/json.hpp>

#include "platform/core/JsonPlace.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

// Both arrays are indexed by layer number. An empty name marks a layer as unnamed, and bit b of
// matrix[a] says that layers a and b collide.
struct Project {
    std::array<std::string, PhysicsLayers::kCount> names;
    std::array<uint32_t, PhysicsLayers::kCount> matrix;
};

// The layers the engine itself names; a project may not rename or reuse them.
Project EngineProject() {
    Project p;
    p.names[PhysicsLayers::kDefault] = "Default";
    p.names[PhysicsLayers::kTransparentFX] = "TransparentFX";
    p.names[PhysicsLayers::kIgnoreRaycast] = "IgnoreRaycast";
    p.names[PhysicsLayers::kUI] = "UI";
    // The array has no initial values of its own, so every row must be set here before bits are
    // cleared from it.
    p.matrix.fill(PhysicsLayers::kAllLayers);
    return p;
}

// Built on first use, so lookups work before any project is loaded.
Project& Current() {
    static Project p = EngineProject();
    return p;
}

int Find(const Project& p, std::string_view name) {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // of them, layer 3 in the engine's table.
    if (name.empty()) return -1;
    for (int i = 0; i < PhysicsLayers::kCount; ++i)
        if (p.names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

// Fills `out` from the "physics" entry, or says what is wrong and where.
bool Read(const Json& physics, Project& out, std::string& where, std::string& why) {
    if (!physics.is_object()) {
        where = "/physics";
        why = "must be an object";
        return false;
    }
    // Unknown keys are refused, so a misspelt "noCollision" is reported instead of being silently
    // ignored.
    for (auto it = physics.begin(); it != physics.end(); ++it)
        if (it.key() != "layers" && it.key() != "noCollisions") {
            where = "/physics/" + Log::Escaped(it.key());
            why = "is not a key of the physics entry (layers, noCollisions)";
            return false;
        }
    if (auto layers = physics.find("layers"); layers != physics.end()) {
        if (!layers->is_array()) {
            where = "/physics/layers";
            why = "must be an array of {\"layer\": number, \"name\": text}";
            return false;
        }
        for (size_t i = 0; i < layers->size(); ++i) {
            const Json& e = (*layers)[i];
            where = "/physics/layers/" + std::to_string(i);
            // Exactly two members with both keys present leaves no room for an extra key.
            if (!e.is_object() || e.size() != 2 || !e.contains("layer") || !e.contains("name")) {
                why = "must be {\"layer\": number, \"name\": text}";
                return false;
            }
            const Json& n = e["layer"];
            if (!n.is_number_integer()) {
                where += "/layer";
                why = "must be a whole number";
                return false;
            }
            // A fresh engine table tells the engine's layers apart from those this project has
            // named: layer 2 is "not a free layer", while a second entry for layer 8 is "named
            // already" further down.
            const Project engine = EngineProject();
            const long long layer = n.get<long long>();
            // The range is tested first because the number then indexes the names.
            if (layer < 0 || layer >= PhysicsLayers::kCount ||
                !engine.names[static_cast<size_t>(layer)].empty()) {
                where += "/layer";
                why = "is " + std::to_string(layer) +
                      ", not a free layer (0..31 without the engine's 0, 1, 2 and 5)";
                return false;
            }
            const Json& name = e["name"];
            if (!name.is_string() || name.get<std::string>().empty()) {
                where += "/name";
                why = "must be a non-empty text";
                return false;
            }
            const std::string s = name.get<std::string>();
            // `out` holds the engine's names and those of earlier entries, so a name can stand for
            // one layer only.
            if (Find(out, s) >= 0) {
                where += "/name";
                why = "\"" + Log::Escaped(s) + "\" names a layer already";
                return false;
            }
            if (!out.names[static_cast<size_t>(layer)].empty()) {
                where += "/layer";
                why = "layer " + std::to_string(layer) + " is named already";
                return false;
            }
            out.names[static_cast<size_t>(layer)] = s;
        }
    }
    // Read after the layers, whatever their order in the file, so that pairs can use the names
    // defined there.
    if (auto off = physics.find("noCollisions"); off != physics.end()) {
        if (!off->is_array()) {
            where = "/physics/noCollisions";
            why = "must be an array of pairs of layer names";
            return false;
        }
        for (size_t i = 0; i < off->size(); ++i) {
            const Json& pair = (*off)[i];
            where = "/physics/noCollisions/" + std::to_string(i);
            if (!pair.is_array() || pair.size() != 2) {
                why = "must be a pair of layer names";
                return false;
            }
            int ab[2];
            for (size_t k = 0; k < 2; ++k) {
                const Json& v = pair[k];
                ab[k] = v.is_string() ? Find(out, v.get<std::string>()) : -1;
                if (ab[k] < 0) {
                    where += "/" + std::to_string(k);
                    why = v.is_string()
                              ? "\"" + Log::Escaped(v.get<std::string>()) + "\" is not a layer name"
                              : "must be a layer name";
                    return false;
                }
            }
            // Both rows are cleared to keep the matrix symmetric. With Water on 4 and Ground on 8,
            // full rows become 0xFFFFFEFF for row 4 and 0xFFFFFFEF for row 8. A pair naming one
            // layer twice stops that layer from colliding with itself.
            out.matrix[static_cast<size_t>(ab[0])] &= ~PhysicsLayers::Bit(ab[1]);
            out.matrix[static_cast<size_t>(ab[1])] &= ~PhysicsLayers::Bit(ab[0]);
        }
    }
    return true;
}

}  // namespace

int PhysicsLayers::NameToLayer(std::string_view name) {
    return Find(Current(), name);
}

// The view points into the current table: copy the text if it must outlive a later load or reset.
std::string_view PhysicsLayers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Current().names[static_cast<size_t>(layer)];
}

uint32_t PhysicsLayers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    // An unknown name gives -1, for which Bit returns 0.
    for (std::string_view n : names) mask |= Bit(NameToLayer(n));
    return mask;
}

uint32_t PhysicsLayers::ProjectCollisionRow(int layer) {
    if (layer < 0 || layer >= kCount) return kAllLayers;
    return Current().matrix[static_cast<size_t>(layer)];
}

bool PhysicsLayers::ParseProject(std::string_view text, const std::string& source,
                                 std::string& error) {
    Json doc;
    if (!JsonPlace::Parse(text, source, doc, error)) return false;
    if (!doc.is_object()) {
        error = source + ": must hold a JSON object";
        return false;
    }
    auto physics = doc.find("physics");
    // Success without a "physics" entry keeps the current table, including names from an earlier
    // project.
    if (physics == doc.end()) return true;
    // Starting from the defaults makes a load replace the earlier project's layers instead of
    // adding to them.
    Project p = EngineProject();
    std::string where, why;
    if (!Read(*physics, p, where, why)) {
        error = source + ": " + where + ": " + why;
        return false;
    }
    Current() = std::move(p);
    return true;
}

bool PhysicsLayers::LoadProject(const std::string& file, std::string& error) {
    std::string text, why;
    if (!RegularFile::Read(file, RegularFile::kMaxContentBytes, text, why)) {
        error = file + ": " + why;
        return false;
    }
    return ParseProject(text, file, error);
}

void PhysicsLayers::ResetProject() {
    Current() = EngineProject();
}

}  // namespace Engine
